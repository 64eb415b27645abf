// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The base of the program's dialogs and windows but the game window and
// the splash.

#include <QWidget>

class QKeyEvent;
class QPushButton;

namespace kemlot::ui {

// A fixed-size top-level window with only a close box, which only hides it.
class FixedWindow : public QWidget
{
public:
    FixedWindow();

    bool isAlert() const { return alert; }

protected:
    // Call after the form is set up: fixes the size the form gave.
    void fixSize();
    // The button hides the window, as its close box does.
    void hideOnClick(QPushButton &button);
    // The window's own button (OK, Accept, Start): Enter presses it wherever
    // the focus is in the window.
    void setOwnButton(QPushButton &button);
    // The window's point is its message: a screen reader reads it whole as
    // it appears, as an alert.
    void readAsAlert();
    void closeEvent(QCloseEvent *event) override;
    // Enter presses the window's own button and Esc does what the close box
    // does, when the key really goes down: a held key repeating into a
    // window does nothing there.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *ownButton = nullptr;
    bool alert = false;
};

} // namespace kemlot::ui
