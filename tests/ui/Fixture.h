// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Shared set-up of the window tests: all nine windows as the program creates
// them, on a records file of their own, with the process ending observed
// instead of done, and keys typed where the keyboard really is.

#include "ui/About.h"
#include "ui/Application.h"
#include "ui/Help.h"
#include "ui/Keys.h"
#include "ui/Look.h"
#include "ui/Main.h"
#include "ui/Name.h"
#include "ui/Options.h"
#include "ui/Placement.h"
#include "ui/Records.h"
#include "ui/SplScr.h"
#include "ui/Stat.h"
#include "ui/Win.h"
#include "ui/WindowStack.h"
#include "ui/Windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "XServer.h"
#include "support/Controls.h"
#include "support/MatchDriver.h"
#include "support/Program.h"

#include <memory>

namespace fixture {

using namespace kemlot::ui;
using kemlot::driver::control;

inline int processEnds = 0;

inline void setUpOnce()
{
    setUpApplication();
    endProcess = [] { ++processEnds; };
}

struct Program : kemlot::driver::Program
{
    explicit Program(bool splashRunning = false)
        : kemlot::driver::Program(splashRunning)
    {
        processEnds = 0;
    }

    const kemlot::GameState &state() const { return frmKemlot->game().state(); }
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

// Key presses the keyboard repeats, wherever they go.
class RepeatCounter : public QObject
{
public:
    RepeatCounter() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->isAutoRepeat())
            ++repeats;
        return false;
    }
    int repeats = 0;
};

// A key held down for a while, going wherever the keyboard is meanwhile.
// On an X server these are the server's own key events, repeated by the
// server while the key is down (the suite's X runs turn repeat on); on the
// offscreen platform the press, the release and press pairs X repeats
// with, and the release.
class HeldKey
{
public:
    explicit HeldKey(Qt::Key key)
        : qtKey(key)
        , text(key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"))
    {
        send(true, false);
    }
    ~HeldKey() { release(); }

    // Keeps the key down for a while, repeating as a keyboard does.
    void holdFor(int ms)
    {
        if (real) {
            QTest::qWait(ms);
            return;
        }
        constexpr int firstRepeatAfter = 300, repeatEvery = 33;
        for (int t = firstRepeatAfter; t <= ms; t += repeatEvery) {
            send(false, true);
            send(true, true);
        }
        QTest::qWait(ms);
    }

    void release()
    {
        if (down)
            send(false, false);
    }

private:
    // Counts the server's key events of this key that reach the program.
    class Arrivals : public QObject
    {
    public:
        explicit Arrivals(Qt::Key key)
            : watched(key)
        {
            qApp->installEventFilter(this);
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            const auto type = event->type();
            if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && event->spontaneous() &&
                static_cast<QKeyEvent *>(event)->key() == watched)
                ++(type == QEvent::KeyPress ? presses : releases);
            return false;
        }
        Qt::Key watched;
        int presses = 0;
        int releases = 0;
    };

    void send(bool press, bool autoRepeat)
    {
        down = press;
        if (real) {
            // Until the server's event is through, however busy the machine;
            // one that reaches no window of ours is not waited for long.
            const int before = press ? arrivals.presses : arrivals.releases;
            if (QWidget *active = QApplication::activeWindow(); active && press) {
                if (!QTest::qWaitFor([&] { return serverFocusOn(*active); }, 2000))
                    qWarning("a key goes down while the server's focus is not on %s",
                             qPrintable(active->objectName()));
            }
            serverKey(qtKey, press);
            // A key that reaches no window of ours is what some tests look
            // for: whether it arrived, their own checks tell.
            [[maybe_unused]] const bool arrived = QTest::qWaitFor(
                [&] { return (press ? arrivals.presses : arrivals.releases) > before; }, 2000);
            QTest::qWait(10);
            return;
        }
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier, text,
                        autoRepeat);
        if (QWidget *w = keyboard()) // none while no window of ours has it
            QApplication::sendEvent(w, &event);
    }

    Qt::Key qtKey;
    QString text;
    bool real = serverKeysAvailable();
    bool down = false;
    Arrivals arrivals{qtKey};
};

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

// The same match, with every press made but one player's last: player 2's
// (Enter) or player 1's (Space).
inline bool matchOnePressFromItsEnd(Qt::Key last = Qt::Key_Return)
{
    if (!matchInGameWindow())
        return false;
    const bool spaceLast = last == Qt::Key_Space;
    for (int i = 0; i < (spaceLast ? 9 : 10); ++i)
        type(Qt::Key_Space);
    for (int i = 0; i < (spaceLast ? 10 : 9); ++i)
        type(Qt::Key_Return);
    const kemlot::GameState &s = frmKemlot->game().state();
    return s.Playing && s.PressesLeft1 + s.PressesLeft2 == 1;
}

// Buttons of the program's windows held down now.
inline QStringList buttonsDown()
{
    QStringList down;
    for (QWidget *window : QApplication::topLevelWidgets())
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (button->isDown())
                down << window->objectName() + "." + button->objectName();
    return down;
}

// The message windows shown now.
inline QList<QWidget *> shownMessages()
{
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MessageWindow") && w->isVisible())
            shown.append(w);
    return shown;
}

} // namespace fixture
