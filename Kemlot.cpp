// Kemlot: a two-player reaction game for one keyboard.

#include "Platform.h"
#include "SplScr.h"
#include "Windows.h"
#include "core/Records.h"

#include <QApplication>
#include <QIcon>

#ifdef KEMLOT_BENCH_STARTUP
#include "FirstPaint.h"
#endif

int main(int argc, char *argv[])
{
    kemlot::ui::preferX11();
    QApplication app(argc, argv);
    // The title the desktop shows for the program; window captions stay as they are.
    QApplication::setApplicationName(QStringLiteral("VUSK_Tolmar v1.0"));
    QApplication::setDesktopFileName(QStringLiteral("org.kemlot.Kemlot"));
    kemlot::ui::setUpApplication();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));

    const kemlot::ui::Windows windows(kemlot::RecordsFileName);
#ifdef KEMLOT_BENCH_STARTUP
    // The start-up benchmark's build: ends once the splash has been drawn.
    bench::quitAfterFirstPaint(*kemlot::ui::frmSplScr);
#endif
    kemlot::ui::frmSplScr->show();
    return QApplication::exec();
}
