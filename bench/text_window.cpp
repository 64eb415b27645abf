// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The start-up baseline: a bare Qt window of the splash's size that draws
// one line of text, as the splash's status bar does.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(128, 147);
    QLabel status(QStringLiteral("load .\\"), &window);
    status.move(2, 130);
    window.show();
    return QApplication::exec();
}
