#include "Platform.h"

#include "WindowManager.h"
#include "core/Game.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

QByteArray platformFor(QByteArrayView chosen, QByteArrayView display, QByteArrayView waylandDisplay,
                       QByteArrayView sessionType)
{
    const bool wayland = !waylandDisplay.isEmpty() || sessionType == "wayland";
    if (!chosen.isEmpty() || display.isEmpty() || !wayland)
        return {};
    return QByteArrayLiteral("xcb;wayland"); // tried in this order
}

void preferX11()
{
    const QByteArray platform = platformFor(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                                            qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

namespace {

// The last key release the program was sent, in whichever window.
struct Release
{
    int key = 0;
    quint64 timestamp = 0;
};
Release lastRelease;

// Watches the whole program's events; see below.
void watchApplication();

} // namespace

bool isRepeat(const QKeyEvent &event)
{
    if (event.isAutoRepeat())
        return true;
    // Made-up events carry no time stamp; they say themselves what they are.
    return event.type() == QEvent::KeyPress && event.timestamp() != 0 &&
           event.timestamp() == lastRelease.timestamp && event.key() == lastRelease.key;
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
    watchApplication();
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

// The frame the window manager put round a window; none before it has.
QMargins frameOf(const QWidget &window)
{
    if (!window.testAttribute(Qt::WA_WState_Created) || !window.isVisible())
        return {};
    const QRect frame = window.frameGeometry(), inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The frame our windows were last given (they all have the same kind), or
// the one the window manager said it would give; none while nobody knows.
struct FrameKnowledge
{
    std::optional<QMargins> frame;
    bool askedWindowManager = false;
};
FrameKnowledge &known()
{
    static FrameKnowledge knowledge;
    return knowledge;
}
std::optional<QMargins> &seenFrame()
{
    return known().frame;
}

// One watcher of the whole program's events, since it sees every one of
// them: it keeps the front-to-back order when the user activates a window
// himself, and the last key release, which tells X's key repeats.
class ApplicationWatch : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow())
                bringToFront(*w);
        } else if (event->type() == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(event);
            lastRelease = {key->key(), key->timestamp()};
        }
        return false;
    }
};

void watchApplication()
{
    qApp->installEventFilter(new ApplicationWatch(qApp));
}

bool framed(const QWidget &window)
{
    return !(window.windowFlags() & Qt::FramelessWindowHint);
}

// The frame a window has, or the one it is expected to get.
QMargins expectedFrame(const QWidget &window)
{
    if (!framed(window))
        return {};
    const QMargins own = frameOf(window);
    return own.isNull() ? seenFrame().value_or(QMargins()) : own;
}

} // namespace

QSize outerSize(const QWidget &window)
{
    return window.size().grownBy(expectedFrame(window));
}

namespace {

enum class Rule { AtCreation = 1, FirstShown = 2 };
const char *const ruleProperty = "kemlotCentring";
const char *const placedProperty = "kemlotPlaced";

QPoint centred(const QWidget &window, Rule rule)
{
    const QSize outer = outerSize(window);
    return rule == Rule::AtCreation ? centredAtCreation(desktopSize(), outer)
                                    : centredFirstShown(desktopSize(), outer);
}

// Puts a window's outer top-left corner at a place. Where the frame is known
// the client area is placed inside it, which every window manager honours
// as it is; Qt would take a frame it has not seen yet as none.
void putFrameAt(QWidget &window, QPoint place)
{
    const QMargins frame = expectedFrame(window);
    if (frame.isNull())
        window.move(place);
    else
        window.setGeometry(QRect(place + QPoint(frame.left(), frame.top()), window.size()));
}

// Watches a window placed before its frame was known, until the frame
// arrives, and then centres it again by the real outer size if the frame
// is not the one it was placed for.
class FrameWatch : public QObject
{
public:
    FrameWatch(QWidget &window, Rule centring)
        : QObject(&window)
        , rule(centring)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Expose:
        case QEvent::WindowActivate:
            break;
        default:
            return false;
        }
        auto &window = static_cast<QWidget &>(*watched);
        const QMargins frame = frameOf(window);
        if (frame.isNull())
            return false;
        const bool expected = seenFrame() == frame;
        seenFrame() = frame;
        if (!expected) {
            const QPoint place = centred(window, rule);
            if (place != window.pos())
                putFrameAt(window, place);
        }
        window.removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    Rule rule;
};

// Puts a window where its rule says, by the outer size it will have: the
// frame our other windows have, else the one the window manager promises.
// Where neither is known, it is placed by its client size and centred again
// once its frame arrives. Without a window manager there is no frame.
void placeBeforeFirstShow(QWidget &window)
{
    const Rule rule = Rule(window.property(ruleProperty).toInt());
    if (framed(window) && !seenFrame() && !known().askedWindowManager) {
        known().askedWindowManager = true;
        seenFrame() = frameExtentsBeforeShowing(window);
    }
    putFrameAt(window, centred(window, rule));
    if (framed(window))
        new FrameWatch(window, rule);
    window.setProperty(placedProperty, true);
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
    if (!window.property(ruleProperty).isValid())
        window.setProperty(ruleProperty, int(Rule::FirstShown));
    if (!window.property(placedProperty).toBool())
        placeBeforeFirstShow(window);
    window.show();
    bringUp(window);
    bringToFront(window);
}

void forgetFrames()
{
    known() = {};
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

void FixedWindow::keyPressEvent(QKeyEvent *event)
{
    if (keyCode(*event) != KeyEnter) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (QPushButton *button = enterButton(); button && !isRepeat(*event))
        button->click();
}

QPushButton *FixedWindow::enterButton() const
{
    QPushButton *button = qobject_cast<QPushButton *>(focusWidget());
    return button && button->isEnabled() && button->isVisible() ? button : nullptr;
}

} // namespace kemlot::ui
