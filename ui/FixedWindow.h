// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The base of the program's dialogs and windows but the game window and
// the splash.

#include <QWidget>

#include <memory>

class QKeyEvent;
class QPushButton;

namespace kemlot::ui {

// A fixed-size top-level window with only a close box, which only hides it.
// Its form is built when it is first needed: at its first show, or when one
// of its controls is first reached. Until then the window costs next to
// nothing.
class FixedWindow : public QWidget
{
public:
    FixedWindow();

    bool isAlert() const { return alert; }
    // Builds the form now, if it is not built yet.
    void buildForm();
    void setVisible(bool visible) override;

protected:
    // Sets the form up: its controls, their looks and handlers.
    virtual void FormCreate() {}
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
    bool formBuilt = false;
};

// A fixed window with the form uic made of its .ui file. The controls are
// the form's own: the window reaches them through form(), which builds the
// form first if it is not built yet; other windows ask the window itself.
template <class Form> class FormWindow : public FixedWindow
{
protected:
    Form &form() const
    {
        // Building the form at its first need changes nothing a caller sees.
        const_cast<FormWindow *>(this)->buildForm();
        return *ui;
    }
    // The first step of FormCreate: the form's controls on the window.
    void setUpForm()
    {
        ui = std::make_unique<Form>();
        ui->setupUi(this);
    }

private:
    std::unique_ptr<Form> ui;
};

} // namespace kemlot::ui
