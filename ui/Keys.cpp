#include "ui/Keys.h"

#include "core/Game.h"

#include <QKeyEvent>

namespace kemlot::ui {

namespace {

struct Release
{
    int key = 0;
    quint64 timestamp = 0;
};
Release lastRelease;

} // namespace

std::uint16_t keyCode(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Space:
        return KeySpace;
    case Qt::Key_Return:
    case Qt::Key_Enter: // on the keypad
        return KeyEnter;
    case Qt::Key_Escape:
        return KeyEscape;
    default:
        return 0; // modifiers too: Qt's codes for them would alias Space in 16 bits
    }
}

bool isRepeat(const QKeyEvent &event)
{
    if (event.isAutoRepeat())
        return true;
    // Made-up events carry no time stamp; they say themselves what they are.
    return event.type() == QEvent::KeyPress && event.timestamp() != 0 &&
           event.timestamp() == lastRelease.timestamp && event.key() == lastRelease.key;
}

void noteKeyRelease(const QKeyEvent &event)
{
    lastRelease = {event.key(), event.timestamp()};
}

} // namespace kemlot::ui
