// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Application.h"

#include "core/UserFolders.h"
#include "ui/AccessibleMenu.h"
#include "ui/AccessibleText.h"
#include "ui/FirstDrawing.h"
#include "ui/FixedWindow.h"
#include "ui/Keys.h"
#include "ui/Look.h"
#include "ui/Pictures.h"
#include "ui/WindowStack.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

#include <array>
#include <cerrno>
#include <cstdlib>

#include <unistd.h>

// The pictures are compiled into this static library; the linker keeps them
// only when something names their initialiser.
static void initialisePictures()
{
    Q_INIT_RESOURCE(assets);
}

namespace kemlot::ui {

QByteArray platformFor(QByteArrayView chosen, QByteArrayView display, QByteArrayView waylandDisplay,
                       QByteArrayView sessionType)
{
    const bool wayland = !waylandDisplay.isEmpty() || sessionType == "wayland";
    if (!chosen.isEmpty() || !wayland)
        return {};
    if (display.isEmpty())
        return QByteArrayLiteral("wayland"); // whatever Qt would take by default
    return QByteArrayLiteral("xcb;wayland"); // tried in this order
}

void preferX11(const QString &platformOption, const QString &displayOption)
{
    const QByteArray chosen =
        platformOption.isEmpty() ? qgetenv("QT_QPA_PLATFORM") : platformOption.toLocal8Bit();
    const QByteArray display = displayOption.isEmpty() ? qgetenv("DISPLAY") : displayOption.toLocal8Bit();
    const QByteArray platform =
        platformFor(chosen, display, qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

QString desktopDataFolder()
{
    return xdgDataHome() + QStringLiteral("/kemlot");
}

bool enterDesktopDataFolder(QString *reason)
{
    const QString folder = desktopDataFolder();
    const QByteArray name = QFile::encodeName(folder);
    errno = 0;
    if (!QDir().mkpath(folder) || ::chdir(name.constData()) != 0) {
        if (reason)
            *reason = qt_error_string(errno ? errno : ENOENT);
        return false;
    }
    return true;
}

std::function<void()> endProcess = [] { std::_Exit(0); };

namespace {

// A window that loses the keyboard or hides leaves no button of its down:
// the release that would let it up goes elsewhere.
void letButtonsUp(QWidget &window)
{
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        if (button->isDown())
            button->setDown(false);
}

// One watcher of the whole program's events, since it sees every one of
// them: it keeps the front-to-back order when the user activates a window
// himself; it keeps keys from acting where they did not go down, and the
// last key release, which tells X's key repeats.
class ApplicationWatch : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (w->isWindow())
                noteActivated(*w);
            return false;
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            if (w->isWindow())
                letButtonsUp(*w);
            return false;
        case QEvent::Show:
            if (w->isWindow())
                noteShown(*w);
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // A key event that the focus widget left goes on to its parents:
            // it was judged where it went first.
            if (const QWidget *focus = QApplication::focusWidget();
                focus && w != focus && w->isAncestorOf(focus))
                return false;
            auto *key = static_cast<QKeyEvent *>(event);
            const bool acts = keyEventActs(*w, *key);
            if (event->type() == QEvent::KeyRelease)
                noteKeyRelease(*key);
            if (acts)
                return false;
            key->accept(); // goes no further
            return true;
        }
        default:
            return false;
        }
    }
};

// A screen reader hears the dialogs as dialogs, those whose point is their
// message as alerts (read whole as they appear), and the splash as a frame,
// where a plain top-level widget would be a mere filler.
QAccessibleInterface *accessibleWindow(const QString &className, QObject *object)
{
    auto *window = qobject_cast<QWidget *>(object);
    if (className != QLatin1String("QWidget") || !window || !window->isWindow())
        return nullptr;
    if (const auto *fixed = dynamic_cast<FixedWindow *>(window))
        return new QAccessibleWidget(window,
                                     fixed->isAlert() ? QAccessible::AlertMessage : QAccessible::Dialog);
    return new QAccessibleWidget(window, QAccessible::Window);
}

// The classic style: group box titles on the frame line and radio buttons
// whose texts fit the widths the dialogs were drawn with. Its menu bar's
// overflow arrows are read as the PNGs they are: the style's own reading, as
// the game window is made, would load every picture plugin there is first.
class ClassicStyle : public QProxyStyle
{
public:
    ClassicStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
    {}

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        const bool horizontal = icon == SP_ToolBarHorizontalExtensionButton;
        if (!horizontal && icon != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        const bool rightToLeft =
            (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        const QLatin1String kind =
            horizontal ? QLatin1String(rightToLeft ? "h-rtl-" : "h-") : QLatin1String("v-");
        QIcon arrows;
        for (const int size : horizontal ? std::array{8, 16, 32} : std::array{5, 10, 20}) {
            const QImage picture = builtInPicture(
                QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-%1%2.png")
                    .arg(kind)
                    .arg(size),
                "png");
            if (!picture.isNull())
                arrows.addPixmap(QPixmap::fromImage(picture));
        }
        return arrows.isNull() ? QProxyStyle::standardIcon(icon, option, widget) : arrows;
    }
};

} // namespace

void setUpApplication()
{
    initialisePictures();
    // Metric-compatible stand-ins for the fonts the layouts were drawn with.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QApplication::setStyle(new ClassicStyle);
    QApplication::setPalette(lightPalette());
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    qApp->installEventFilter(new ApplicationWatch(qApp));
    QAccessible::installFactory(accessibleWindow);
    QAccessible::installFactory(accessibleLineEdit);
    QAccessible::installFactory(accessibleTextBox);
    QAccessible::installFactory(accessibleLabel);
    QAccessible::installFactory(accessibleMenuTitle);
    // The splash, drawn first, has no entry in the task bar to show it.
    afterFirstDrawing([] {
        QApplication::setWindowIcon(
            QIcon(QPixmap::fromImage(builtInPicture(QStringLiteral(":/assets/icon.png"), "png"))));
    });
}

} // namespace kemlot::ui
