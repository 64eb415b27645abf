// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// All nine windows as the program creates them, on a records file of their
// own in a fresh folder, with the splash's timer stopped unless asked for.
// The player's own state folder, where results wait that the records did
// not take, is in that folder too.
// Shared by the window tests, the screenshot tool and the benchmarks.

#include "ui/Placement.h"
#include "ui/SplScr.h"
#include "ui/Windows.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace kemlot::driver {

struct Program
{
    explicit Program(bool splashRunning = false)
    {
        ui::forgetFrames(); // as in a program just started
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
        windows = std::make_unique<ui::Windows>(dir.filePath("stat.stt"));
        if (!splashRunning)
            ui::frmSplScr->Timer1.stop();
    }
    ~Program() { windows.reset(); }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    QString recordsPath() const { return dir.filePath("stat.stt"); }

    QTemporaryDir dir;
    std::unique_ptr<ui::Windows> windows;
};

} // namespace kemlot::driver
