// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The baseline of the idle benchmark: a bare Qt window of the splash's
// size, shown once.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(128, 147);
    window.show();
    return QApplication::exec();
}
