#pragma once

// For start-up benchmarks: ends the event loop once a window has been drawn.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace bench {

class QuitAfterFirstPaint : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            // Queued, so the paint itself runs to its end first.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted = false;
};

inline void quitAfterFirstPaint(QWidget &window)
{
    window.installEventFilter(new QuitAfterFirstPaint(&window));
}

} // namespace bench
