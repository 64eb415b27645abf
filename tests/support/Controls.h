// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A control of a window, found by its name in the window's form, as the
// tests, the screenshot tool and the benchmarks reach it.

#include "ui/FixedWindow.h"

#include <QString>
#include <QWidget>

namespace kemlot::driver {

// The window's control of that name and kind; a dialog's form is built
// first if it is not yet. A control the form does not have, or has as
// another kind, ends the run with its name.
template <class Control> Control *control(QWidget &window, const QString &name)
{
    if (auto *fixed = dynamic_cast<ui::FixedWindow *>(&window))
        fixed->buildForm();
    auto *found = window.findChild<Control *>(name);
    if (!found)
        qFatal("%s has no %s %s", qPrintable(window.objectName()), Control::staticMetaObject.className(),
               qPrintable(name));
    return found;
}

} // namespace kemlot::driver
