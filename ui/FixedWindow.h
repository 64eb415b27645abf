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

protected:
    // Call after the form is set up: fixes the size the form gave.
    void fixSize();
    // The button hides the window, as its close box does.
    void hideOnClick(QPushButton &button);
    void closeEvent(QCloseEvent *event) override;
    // Enter presses the button below, when the key really goes down: a held
    // Enter repeating into a window that just came up presses nothing.
    void keyPressEvent(QKeyEvent *event) override;
    // The button Enter presses: the push button that has the keyboard focus.
    virtual QPushButton *enterButton() const;
};

} // namespace kemlot::ui
