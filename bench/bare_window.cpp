// The baseline of the start-up benchmark: a bare Qt window of the splash's
// size, shown once.

#include "FirstPaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(128, 147);
    bench::quitAfterFirstPaint(window);
    window.show();
    return QApplication::exec();
}
