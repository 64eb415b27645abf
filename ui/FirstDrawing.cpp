// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FirstDrawing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace kemlot::ui {

namespace {

bool drawn = false;

// Watches the program's events for as long as work waits, then goes.
class FirstDrawingWatch : public QObject
{
public:
    explicit FirstDrawingWatch(std::function<void()> work)
        : QObject(qApp)
    {
        waiting.append(std::move(work));
        qApp->installEventFilter(this);
    }

    void add(std::function<void()> work) { waiting.append(std::move(work)); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || drawn)
            return false;
        if (event->type() == QEvent::Paint && !queued) {
            queued = true;
            QTimer::singleShot(0, this, &FirstDrawingWatch::runAll); // once this drawing is on the server
        } else if (event->type() == QEvent::Show && widget->isWindow() &&
                   !(widget->windowFlags() & Qt::FramelessWindowHint))
            runAll(); // its X window is made but not yet mapped
        return false;
    }

    static FirstDrawingWatch *current;

private:
    void runAll()
    {
        if (drawn)
            return;
        drawn = true;
        qApp->removeEventFilter(this);
        current = nullptr;
        for (const std::function<void()> &work : std::as_const(waiting))
            work();
        deleteLater();
    }

    QList<std::function<void()>> waiting;
    bool queued = false;
};

FirstDrawingWatch *FirstDrawingWatch::current = nullptr;

} // namespace

void forgetFirstDrawing()
{
    drawn = false;
    delete std::exchange(FirstDrawingWatch::current, nullptr); // its filter goes with it
}

void afterFirstDrawing(std::function<void()> work)
{
    if (drawn)
        work();
    else if (FirstDrawingWatch::current)
        FirstDrawingWatch::current->add(std::move(work));
    else
        FirstDrawingWatch::current = new FirstDrawingWatch(std::move(work));
}

} // namespace kemlot::ui
