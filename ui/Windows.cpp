#include "Windows.h"

#include "About.h"
#include "Help.h"
#include "Main.h"
#include "Message.h"
#include "Name.h"
#include "Options.h"
#include "Records.h"
#include "SplScr.h"
#include "Stat.h"
#include "Win.h"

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
