#include "ui/Application.h"

#include "ui/Keys.h"
#include "ui/WindowStack.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QWidget>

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

QString desktopDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kemlot");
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
                noteActivated(*w);
        } else if (event->type() == QEvent::KeyRelease) {
            noteKeyRelease(*static_cast<QKeyEvent *>(event));
        }
        return false;
    }
};

} // namespace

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
    qApp->installEventFilter(new ApplicationWatch(qApp));
}

} // namespace kemlot::ui
