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

// One window and its global pointer, set while the window lives.
template <class Window> class Owned
{
public:
    template <class... Args>
    explicit Owned(Window *&pointer, Args &&...args)
        : global(pointer)
        , window(std::make_unique<Window>(std::forward<Args>(args)...))
    {
        global = window.get();
    }
    ~Owned()
    {
        window.reset();
        global = nullptr;
    }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;

    Window *operator->() const { return window.get(); }

private:
    Window *&global;
    std::unique_ptr<Window> window;
};

} // namespace

// Made in this order, and gone in the other.
struct Windows::All
{
    explicit All(const QString &recordsPath)
        : kemlot(frmKemlot, recordsPath)
    {}

    Owned<TfrmSplScr> splScr{frmSplScr};
    Owned<TfrmKemlot> kemlot;
    Owned<TfrmOptions> options{frmOptions};
    Owned<TfrmWin> win{frmWin};
    Owned<TfrmStat> stat{frmStat};
    Owned<TfrmName> name{frmName};
    Owned<TfrmRecords> records{frmRecords};
    Owned<TfrmAbout> about{frmAbout};
    Owned<TfrmHelp> help{frmHelp};
};

Windows::Windows(const QString &recordsPath)
    : all(std::make_unique<All>(recordsPath))
{}

Windows::~Windows()
{
    // The timers would otherwise reach for windows already gone.
    all->splScr->Timer1.stop();
    all->kemlot->Timer1.stop();
    closeMessages();
}

} // namespace kemlot::ui
