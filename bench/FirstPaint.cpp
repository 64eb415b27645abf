// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// For the start-up benchmarks: loaded into a program by LD_PRELOAD, it ends
// the program's event loop once its first window has been drawn. So the
// game is measured as it is shipped, and its baselines the same way.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace {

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

// Runs as the program's application object is made.
void watchForFirstPaint()
{
    qApp->installEventFilter(new QuitAfterFirstPaint(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForFirstPaint)
