// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Windows.h"

#include "ui/About.h"
#include "ui/Help.h"
#include "ui/Main.h"
#include "ui/Message.h"
#include "ui/Name.h"
#include "ui/Options.h"
#include "ui/Records.h"
#include "ui/SplScr.h"
#include "ui/Stat.h"
#include "ui/Win.h"

namespace kemlot::ui {

namespace {

template <class Window, class... Args> std::unique_ptr<Window> create(Window *&global, Args &&...args)
{
    auto window = std::make_unique<Window>(std::forward<Args>(args)...);
    global = window.get();
    return window;
}

} // namespace

Windows::Windows(const QString &recordsPath)
    : splScr(create(frmSplScr))
    , kemlot(create(frmKemlot, recordsPath))
    , options(create(frmOptions))
    , win(create(frmWin))
    , stat(create(frmStat))
    , name(create(frmName))
    , records(create(frmRecords))
    , about(create(frmAbout))
    , help(create(frmHelp))
{}

Windows::~Windows()
{
    // The splash timer would otherwise reach for windows already gone.
    splScr->Timer1.stop();
    kemlot->Timer1.stop();
    closeMessages();
    help.reset();
    about.reset();
    records.reset();
    name.reset();
    stat.reset();
    win.reset();
    options.reset();
    kemlot.reset();
    splScr.reset();
    frmHelp = nullptr;
    frmAbout = nullptr;
    frmRecords = nullptr;
    frmName = nullptr;
    frmStat = nullptr;
    frmWin = nullptr;
    frmOptions = nullptr;
    frmKemlot = nullptr;
    frmSplScr = nullptr;
}

} // namespace kemlot::ui
