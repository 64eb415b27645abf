// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Choices.h"

#include "core/Speed.h"

#include <QEvent>
#include <QKeyEvent>
#include <QList>

#include <algorithm>

namespace kemlot::ui {

namespace {

// Every arrow moves the choice along the group, in its order, whichever way
// the buttons stand: Up and Left to the one before, Down and Right to the
// one after, stopping at the ends.
class ChoiceKeys : public QObject
{
public:
    ChoiceKeys(const QList<QRadioButton *> &group, QObject *owner)
        : QObject(owner)
        , buttons(group)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Zero stands for a key that is no arrow, which the check below lets through to the
        // button.
        const int step = key->key() == Qt::Key_Up || key->key() == Qt::Key_Left      ? -1
                         : key->key() == Qt::Key_Down || key->key() == Qt::Key_Right ? 1
                                                                                     : 0;
        const auto at = std::find(buttons.begin(), buttons.end(), watched);
        if (step == 0 || key->modifiers() != Qt::NoModifier || at == buttons.end())
            return false;
        // The clamp keeps the index inside the group: in a group of three, Down on the last gives
        // 3, held to 2, and Up on the first gives -1, held to 0.
        QRadioButton *to = buttons[std::clamp(int(at - buttons.begin()) + step, 0, int(buttons.size()) - 1)];
        to->setChecked(true);
        to->setFocus(Qt::TabFocusReason);
        // Taken even at the ends, where nothing moves, so that the button's own arrow handling
        // never runs after this one.
        return true;
    }

private:
    QList<QRadioButton *> buttons;
};

} // namespace

void makeChoice(const QList<QRadioButton *> &group)
{
    // One filter serves the whole group and is deleted with its first button; the group must not
    // be empty.
    auto *keys = new ChoiceKeys(group, group.first());
    for (QRadioButton *button : group) {
        const auto follow = [button](bool checked) {
            button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        };
        // The signal tells only of later changes, so the state at the start is applied by hand.
        follow(button->isChecked());
        QObject::connect(button, &QRadioButton::toggled, button, follow);
        button->installEventFilter(keys);
    }
}

SpeedChoice::SpeedChoice(const QWidget &group)
{
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const QString name = QStringLiteral("RadioButton%1").arg(Speeds[i].level);
        buttons[i] = group.findChild<QRadioButton *>(name, Qt::FindDirectChildrenOnly);
        // Ends the program, so the other methods use the pointers without a null check.
        if (!buttons[i])
            qFatal("The form's group %s has no button %s", qPrintable(group.objectName()), qPrintable(name));
    }
}

int SpeedChoice::level() const
{
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return Speeds[i].level;
    return Speeds.back().level;
}

QRadioButton &SpeedChoice::button(int level) const
{
    // Levels count from 1 in the list's order: level 1 is at index 0.
    return *buttons[std::size_t(speed(level).level - 1)];
}

void SpeedChoice::makeChoice() const
{
    // Without the qualifier the name would find this member, which takes no arguments.
    ui::makeChoice({buttons.begin(), buttons.end()});
}

} // namespace kemlot::ui
