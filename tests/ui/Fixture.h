#pragma once

// Shared set-up of the window tests: all nine windows as the program creates
// them, on a records file of their own, with the process ending observed
// instead of done, and keys typed where the keyboard really is.

#include "About.h"
#include "Help.h"
#include "Main.h"
#include "Name.h"
#include "Options.h"
#include "Platform.h"
#include "Records.h"
#include "SplScr.h"
#include "Stat.h"
#include "Win.h"
#include "Windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace fixture {

using namespace kemlot::ui;

inline int processEnds = 0;

inline void setUpOnce()
{
    setUpApplication();
    endProcess = [] { ++processEnds; };
}

struct Program
{
    explicit Program(bool splashRunning = false)
    {
        processEnds = 0;
        windows = std::make_unique<Windows>(dir.filePath("stat.stt"));
        if (!splashRunning)
            frmSplScr->Timer1.stop();
    }
    ~Program() { windows.reset(); }

    QString recordsPath() const { return dir.filePath("stat.stt"); }
    const kemlot::GameState &state() const { return frmKemlot->game().state(); }

    QTemporaryDir dir;
    std::unique_ptr<Windows> windows;
};

// The widget the keyboard goes to: the focus widget, else the active window.
inline QWidget *keyboard()
{
    if (QWidget *w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}

inline void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyboard(), key, modifiers);
}

// One stroke alone: the key with its modifiers already held, without the
// separate presses of the modifier keys that type() sends first.
inline void stroke(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text = {})
{
    QTest::simulateEvent(keyboard(), true, key, modifiers, text, false);
    QTest::simulateEvent(keyboard(), false, key, modifiers, text, false);
}

// Typed characters, any of Unicode, as a keyboard layout would send them.
inline void typeText(const QString &text)
{
    for (QChar c : text)
        stroke(Qt::Key_unknown, Qt::NoModifier, QString(c));
}

inline void keyEvent(QEvent::Type type, Qt::Key key, bool autoRepeat, const QString &text = {})
{
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(keyboard(), &event);
}

inline bool showAndActivate(QWidget &window)
{
    showWindow(window);
    return QTest::qWaitForWindowActive(&window);
}

// The game window up with the keyboard, and a match of Anna and Boris running.
inline bool matchInGameWindow()
{
    if (!showAndActivate(*frmKemlot))
        return false;
    frmKemlot->game().StartMatch("Anna", "Boris");
    return QTest::qWaitForWindowActive(frmKemlot) && frmKemlot->game().state().Playing;
}

} // namespace fixture
