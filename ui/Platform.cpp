#include "Platform.h"

#include "core/Game.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The pictures are compiled into this static library; the linker keeps them
// only when something names their initialiser.
static void initialisePictures()
{
    Q_INIT_RESOURCE(assets);
}

namespace kemlot::ui {

std::uint16_t keyCode(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Space:
        return KeySpace;
    case Qt::Key_Return:
    case Qt::Key_Enter: // on the keypad
        return KeyEnter;
    case Qt::Key_Escape:
        return KeyEscape;
    default:
        return 0; // modifiers too: Qt's codes for them would alias Space in 16 bits
    }
}

std::function<void()> endProcess = [] { std::_Exit(0); };

void setUpApplication()
{
    initialisePictures();
    // Metric-compatible stand-ins for the fonts the layouts were drawn with.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    // The classic style: group box titles on the frame line and radio
    // buttons whose texts fit the widths the dialogs were drawn with.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    QApplication::setFont(font);
}

void setLook(QWidget &widget, const Look &look)
{
    QFont font(QString::fromLatin1(look.family));
    font.setPixelSize(look.pixelSize);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    widget.setFont(font);
    if (!look.text.isValid() && !look.background.isValid())
        return;
    QPalette palette = widget.palette();
    // The same in every state: the game's edit boxes are disabled and stay readable.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (look.text.isValid()) {
            palette.setColor(group, QPalette::WindowText, look.text);
            palette.setColor(group, QPalette::Text, look.text);
        }
        if (look.background.isValid()) {
            palette.setColor(group, QPalette::Base, look.background);
            palette.setColor(group, QPalette::Window, look.background);
        }
    }
    widget.setPalette(palette);
}

QPoint centredAtCreation(QSize desktop, QSize outer)
{
    return {static_cast<int>(std::trunc(desktop.width() / 2.0 - outer.width() / 2.0)),
            static_cast<int>(std::trunc(desktop.height() / 2.0 - outer.height() / 2.0))};
}

QPoint centredFirstShown(QSize desktop, QSize outer)
{
    return {std::max(0, (desktop.width() - outer.width()) / 2),
            std::max(0, (desktop.height() - outer.height()) / 2)};
}

QSize desktopSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualSize() : QSize();
}

namespace {

// Our top-level windows, the one that last had the keyboard first.
QList<QPointer<QWidget>> &frontToBack()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void bringToFront(QWidget &window)
{
    auto &order = frontToBack();
    order.removeIf([&](const QPointer<QWidget> &w) { return w.isNull() || w == &window; });
    order.prepend(&window);
}

// Frame margins of a window the window manager has framed, for windows it
// has not framed yet.
QMargins knownFrame(const QWidget &window)
{
    const auto margins = [](const QWidget &w) {
        const QRect frame = w.frameGeometry(), inner = w.geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    };
    if (window.testAttribute(Qt::WA_WState_Created) && window.isVisible())
        return margins(window);
    for (const QPointer<QWidget> &w : frontToBack())
        if (w && w->isVisible() && !(w->windowFlags() & Qt::FramelessWindowHint))
            return margins(*w);
    return {};
}

// Keeps the front-to-back order when the user activates a window himself.
class ActivationTracker : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow())
                bringToFront(*w);
        return false;
    }
};

void trackActivation()
{
    static const bool installed = [] {
        qApp->installEventFilter(new ActivationTracker(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

QSize outerSize(const QWidget &window)
{
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return window.size();
    const QMargins frame = knownFrame(window);
    return window.size().grownBy(frame);
}

namespace {

enum class Rule { AtCreation = 1, FirstShown = 2 };
const char *const ruleProperty = "kemlotCentring";
const char *const framedProperty = "kemlotFramed";

QPoint centred(const QWidget &window, Rule rule)
{
    const QSize outer = outerSize(window);
    return rule == Rule::AtCreation ? centredAtCreation(desktopSize(), outer)
                                    : centredFirstShown(desktopSize(), outer);
}

void bringUp(QWidget &window)
{
    raiseWindow(window);
    window.activateWindow();
}

} // namespace

void raiseWindow(QWidget &window)
{
    // The offscreen platform keeps no stacking order and warns on every raise.
    static const bool stacking = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (stacking)
        window.raise();
}

void centreAtCreation(QWidget &window)
{
    window.move(centred(window, Rule::AtCreation));
    window.setProperty(ruleProperty, int(Rule::AtCreation));
}

void showWindow(QWidget &window)
{
    trackActivation();
    if (!window.property(ruleProperty).isValid()) {
        window.move(centred(window, Rule::FirstShown));
        window.setProperty(ruleProperty, int(Rule::FirstShown));
    }
    window.show();
    // The frame is known once the window is shown; centre again by it, once.
    if (!window.property(framedProperty).toBool()) {
        window.setProperty(framedProperty, true);
        const QPoint place = centred(window, Rule(window.property(ruleProperty).toInt()));
        if (place != window.pos())
            window.move(place);
    }
    bringUp(window);
    bringToFront(window);
}

void hideWindow(QWidget &window)
{
    if (!window.isVisible())
        return;
    const bool hadKeyboard = window.isActiveWindow() || frontToBack().value(0) == &window;
    window.hide();
    frontToBack().removeIf([&](const QPointer<QWidget> &w) { return w.isNull() || w == &window; });
    if (!hadKeyboard)
        return;
    for (const QPointer<QWidget> &w : frontToBack()) {
        if (w && w->isVisible()) {
            QWidget &next = *w;
            bringUp(next);
            bringToFront(next);
            return;
        }
    }
}

FixedWindow::FixedWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{}

void FixedWindow::fixSize()
{
    setFixedSize(size());
}

void FixedWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hideWindow(*this);
}

} // namespace kemlot::ui
