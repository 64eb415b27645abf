// Kemlot: a two-player reaction game for one keyboard.

#include "core/RecordsFile.h"
#include "ui/Application.h"
#include "ui/SplScr.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>

int main(int argc, char *argv[])
{
    kemlot::ui::preferX11();
    QApplication app(argc, argv);
    // The title the desktop shows for the program; window captions stay as they are.
    QApplication::setApplicationName(QStringLiteral("VUSK_Tolmar v1.0"));
    QApplication::setDesktopFileName(QStringLiteral("org.kemlot.Kemlot"));
    // Started from the desktop's menu, the game keeps its records in the
    // user's data folder; from a terminal, in the folder it was started in.
    if (QApplication::arguments().contains(QStringLiteral("--data-folder"))) {
        QString reason;
        if (!kemlot::ui::enterDesktopDataFolder(&reason))
            std::fprintf(stderr, "kemlot: cannot keep the records in %s (%s); they stay in %s\n",
                         qPrintable(kemlot::ui::desktopDataFolder()), qPrintable(reason),
                         qPrintable(QDir::currentPath()));
    }
    kemlot::ui::setUpApplication();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));

    const kemlot::ui::Windows windows(kemlot::RecordsFileName);
    kemlot::ui::frmSplScr->show();
    return QApplication::exec();
}
