// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Keys.h"

#include "core/KeyCodes.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>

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
        return KeyReturn;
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

namespace {

// The keys down now, each with the window it went down in; none for one
// that went down where it may not act.
struct HeldKey
{
    int key;
    QPointer<const QWidget> window;
};
QList<HeldKey> &keysDown()
{
    static QList<HeldKey> keys;
    return keys;
}

// The last key that went up, and where it had gone down: on a busy machine
// the release of a repeat pair can come alone, its press a moment later.
struct LetGo
{
    int key = 0;
    quint64 timestamp = 0;
    QPointer<const QWidget> window;
};
LetGo &lastLetGo()
{
    static LetGo letGo;
    return letGo;
}

bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

const char *const guardProperty = "kemlotKeyGuardMs";
const char *const shownAtProperty = "kemlotShownAt";

// Space, Enter and Esc press buttons and close windows.
bool activates(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool inGuardTime(const QWidget &window, int key)
{
    const QVariant guard = window.property(guardProperty), shown = window.property(shownAtProperty);
    if (!activates(key) || !guard.isValid() || !shown.isValid())
        return false;
    return QDeadlineTimer::current().deadline() < shown.toLongLong() + guard.toInt();
}

} // namespace

bool keyEventActs(const QWidget &target, const QKeyEvent &event)
{
    const int key = event.key();
    // Keys Qt knows no code for (typed characters of some layouts) and the
    // modifiers, which do nothing alone, are not followed.
    if (key == 0 || key == Qt::Key_unknown || isModifier(key))
        return true;
    const QWidget *window = target.window();
    auto &down = keysDown();
    const auto held = std::find_if(down.begin(), down.end(), [&](const HeldKey &k) { return k.key == key; });
    const bool heldHere = held != down.end() && held->window == window;
    if (event.type() == QEvent::KeyPress) {
        if (isRepeat(event)) {
            // The press of a pair whose release came alone: the key was
            // never let go, and still belongs where it went down.
            LetGo &letGo = lastLetGo();
            if (held == down.end() && letGo.key == key && letGo.timestamp == event.timestamp() &&
                event.timestamp() != 0) {
                down.append({key, letGo.window});
                return letGo.window == window;
            }
            return heldHere;
        }
        // A key that really goes down: it acts here from now on, unless
        // the window is still in its guard time.
        const bool acts = !inGuardTime(*window, key);
        if (held != down.end())
            down.erase(held);
        down.append({key, acts ? window : nullptr});
        return acts;
    }
    if (event.isAutoRepeat())
        return heldHere;
    if (held != down.end()) {
        lastLetGo() = {key, event.timestamp(), held->window};
        down.erase(held);
    } else {
        lastLetGo() = {};
    }
    return heldHere;
}

void guardKeysAfterShow(QWidget &window, int ms)
{
    window.setProperty(guardProperty, ms);
}

void noteShown(QWidget &window)
{
    if (window.property(guardProperty).isValid())
        window.setProperty(shownAtProperty, QDeadlineTimer::current().deadline());
}

} // namespace kemlot::ui
