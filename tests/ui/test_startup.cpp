// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up: the windows the program creates, the splash sequence, the help
// and about windows, and the title picture's decoder.

#include "Fixture.h"

#include "core/RecordsFile.h"
#include "ui/CommandLine.h"
#include "ui/FirstDrawing.h"
#include "ui/Jpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTextEdit>
#include <QWindow>

using namespace fixture;

namespace {

// Returns an empty array when the resource cannot be opened. The "title picture" row then fails on
// its size, because an empty input is expected to decode to a 0 by 0 image.
QByteArray titleJpeg()
{
    QFile file(QStringLiteral(":/assets/title.jpg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order they are
// declared. Cases that need the windows build their own Program, so none of them relies on what an
// earlier one left open.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot of this name once, before the first case.
    void initTestCase() { setUpOnce(); }

    void everyWindowIsCreatedHidden();
    void workWaitsForTheFirstDrawing();
    void splashPlaysItsSequence();
    void clickOnThePictureEndsTheSplashAtTheNextTick();
    void escapeOnTheSplashEndsTheProgram();
    void splashTimerRunsOnItsOwn();
    void helpWindowShowsTheRules();
    void aboutWindowTextBoxesDragInsteadOfSelecting();
    void desktopGameRunsInTheDataFolder();
    // A slot ending in _data fills the table for the slot of the same name without that ending,
    // which then runs once for each row.
    void commandLine_data();
    void commandLine();
    void platformChoice_data();
    void platformChoice();
    void jpegDecoder_data();
    void jpegDecoder();
};

namespace {

// Every widget announces its creation; the ones without a parent are windows.
class CreationOrder : public QObject
{
public:
    // Installed on the application, the filter sees the events of every object before the object
    // does. It must return false, or the widgets would never get the events it has looked at.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Create && watched->isWidgetType() && !watched->parent())
            windows.append(watched);
        return false;
    }
    // In the order of creation. The pointers are taken while the widgets are still being
    // constructed, so they serve for comparing addresses only.
    QList<const QObject *> windows;
};

} // namespace

void TestStartup::everyWindowIsCreatedHidden()
{
    CreationOrder order;
    // The filter is in place only while Program is constructed, so a top-level widget made before
    // or after that cannot get into the list.
    qApp->installEventFilter(&order);
    Program program;
    qApp->removeEventFilter(&order);

    // Both the order and the number count: a window more, a window less or two swapped fails the
    // comparison.
    const QList<const QObject *> expected{frmSplScr, frmKemlot,  frmOptions, frmWin, frmStat,
                                          frmName,   frmRecords, frmAbout,   frmHelp};
    QCOMPARE(order.windows, expected);
    for (const QObject *o : expected) {
        // The cast needs no check at run time, as the list holds nothing but the window pointers
        // named above.
        const auto *w = static_cast<const QWidget *>(o);
        QVERIFY(!w->isVisible());
        QVERIFY(w->isWindow());
    }
    // The dialogs cost next to nothing until they are needed: with the
    // splash up and drawn, not one of them has a control yet; the first show
    // builds the form.
    frmSplScr->show(); // as the program shows it
    QVERIFY(QTest::qWaitForWindowExposed(frmSplScr));
    // findChildren searches the whole tree below the dialog, so an empty result means no control
    // at any depth. The class name is printed on failure to tell which dialog was built too early.
    for (const QWidget *dialog : std::initializer_list<const QWidget *>{frmOptions, frmWin, frmStat, frmName,
                                                                        frmRecords, frmAbout, frmHelp})
        QVERIFY2(dialog->findChildren<QWidget *>().isEmpty(), dialog->metaObject()->className());
    // The same dialog that had no child a moment ago must have its full size and its table after
    // one show.
    QVERIFY(showAndActivate(*frmStat));
    QCOMPARE(frmStat->size(), QSize(186, 270));
    QVERIFY(frmStat->findChild<QTableWidget *>());
    // Destroying the windows must also clear the global pointers, or later code would reach for
    // freed windows through them.
    program.windows.reset();
    QVERIFY(!frmSplScr && !frmKemlot && !frmHelp);
}

// What the first drawing need not wait for runs once a window has been
// drawn, not as a frameless window like the splash is shown; where a framed
// window shows first, it runs as that window shows, before the server has
// it on the screen.
void TestStartup::workWaitsForTheFirstDrawing()
{
    for (const bool framedFirst : {false, true}) {
        // Whether a first drawing has happened is remembered beyond a single window, so each round
        // has to clear it. Otherwise the second round would find it done already and run its work
        // at once.
        forgetFirstDrawing();
        QWidget window(nullptr, framedFirst ? Qt::Window : Qt::Window | Qt::FramelessWindowHint);
        window.resize(60, 40);
        // The waiting work refers to this counter and to the window by reference. The guard below
        // is declared after both, so on leaving the scope it runs while they still exist.
        int runs = 0;
        // Work still waiting when a check fails would reach for this case's
        // window once another test draws.
        const auto dropWaiting = qScopeGuard([] {
            // A failed check returns from the function early, perhaps with the work still queued.
            // After a pass the work has run, and there is nothing to drop.
            if (!QTest::currentTestFailed())
                return;
            forgetFirstDrawing();
        });
        bool onScreenAtRun = false, exposedAtRun = false;
        // The work records the state of the window at the moment it runs. Looking after show() has
        // returned would be too late to tell "before it was on the screen" from "after it was
        // drawn".
        afterFirstDrawing([&] {
            ++runs;
            onScreenAtRun = screenPosition(window).has_value();
            // windowHandle() is null until the widget has a native window, hence the test before
            // isExposed().
            exposedAtRun = window.windowHandle() && window.windowHandle()->isExposed();
        });
        window.show();
        // Checked right after show(), before the event loop has run: a framed window has already
        // triggered the work, a frameless one has not.
        QCOMPARE(runs, framedFirst ? 1 : 0);
        if (framedFirst) {
            QVERIFY(!onScreenAtRun);
            QVERIFY(!exposedAtRun);
        }
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The drawing arrives through the event loop, so the count is polled. For the framed
        // window it is 1 already and must not have grown.
        QTRY_COMPARE(runs, 1);
        // Frameless: exposed is true and framedFirst false. Framed: exposed is false and
        // framedFirst true. The two differ in both rounds when the work ran at the right moment.
        QVERIFY(exposedAtRun != framedFirst); // drawn first where frameless
        // Gives the event loop time for further drawing, which would show up as a second run.
        QTest::qWait(50);
        QCOMPARE(runs, 1); // once
        int later = 0;
        // No event loop runs between this call and the check, so the work must be run inside the
        // call itself.
        afterFirstDrawing([&] { ++later; });
        QCOMPARE(later, 1); // once drawn, at once
    }
}

void TestStartup::splashPlaysItsSequence()
{
    Program program;
    // The height is the 128 pixels of the picture plus the 19 of the status bar below it.
    QCOMPARE(frmSplScr->size(), QSize(128, 147));
    QVERIFY(frmSplScr->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(frmSplScr->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(control<QLabel>(*frmSplScr, "Image1")->geometry(), QRect(0, 0, 128, 128));
    QCOMPARE(control<QLabel>(*frmSplScr, "Image1")->pixmap().size(), QSize(128, 128));
    QCOMPARE(control<QFrame>(*frmSplScr, "StatusBar1")->geometry(), QRect(0, 128, 128, 19));
    QCOMPARE(control<QLabel>(*frmSplScr, "Panel1")->width(), 25);
    QCOMPARE(control<QLabel>(*frmSplScr, "Panel1")->text(), "load");
    QCOMPARE(control<QLabel>(*frmSplScr, "Panel2")->text(), ".\\");
    // QRect::right() is left + width - 1, so 127 is the last pixel column of a splash 128 wide:
    // the panel reaches the edge.
    QCOMPARE(control<QLabel>(*frmSplScr, "Panel2")->geometry().right(), 127);

    QVERIFY(showAndActivate(*frmSplScr));
    // Keyed by tick number. A tick without an entry keeps the text of the one before it.
    const QMap<int, QString> expected{
        {1, ".\\autoexec.bat"},     {2, ".\\kernel32.dll"},
        {10, ".\\keyboard.drv"},    {15, ".\\internat.exe"},
        {20, ".\\avp32cfg.dll"},    {25, ".\\porno.gif"},
        {35, ".\\rx34.dll"},        {55, ".\\paint.exe"},
        {58, ".\\photoshop70.exe"}, {61, ".\\command.com"},
        {64, ".\\byte\\bit.bat"},   {67, ".\\directX90.lnk"},
        {70, ".\\OpenGL.bat"},      {75, QStringLiteral(".\\ХренВам.дам")},
        {80, ".\\VUSK_tolmar.dll"}, {90, "That Is All!"},
    };
    // The game window after five seconds of ticks, the splash gone after ten.
    const int tickMs = frmSplScr->Timer1.interval();
    // The text the panel has before any tick, as checked above. It stands in until tick 1 brings
    // the first entry.
    QString shown = ".\\";
    // Ticks are called by hand, so the twelve seconds need not pass in real time. At an interval
    // of 100 ms this is ticks 1 to 120, the last twenty of them after the splash has gone, to show
    // that late ticks change nothing.
    for (int tick = 1; tick * tickMs <= 12000; ++tick) {
        frmSplScr->Timer1Timer();
        // The running text is the default of the lookup: tick 2 gives ".\\kernel32.dll", ticks 3
        // to 9 find no entry and keep it, tick 10 moves on to ".\\keyboard.drv".
        shown = expected.value(tick, shown);
        QCOMPARE(control<QLabel>(*frmSplScr, "Panel2")->text(), shown);
        QCOMPARE(control<QLabel>(*frmSplScr, "Panel1")->text(), "load");
        // At 100 ms a tick, the game window is hidden through tick 49 and visible from tick 50.
        QCOMPARE(frmKemlot->isVisible(), tick * tickMs >= 5000);
        // Visible through tick 99 and hidden from tick 100, so both windows are up for fifty
        // ticks.
        QCOMPARE(frmSplScr->isVisible(), tick * tickMs < 10000);
        // Activation comes from the window system and needs the event loop, so it is awaited once,
        // on the tick that shows the game window. The equality holds for an interval that divides
        // 5000.
        if (tick * tickMs == 5000)
            QVERIFY(QTest::qWaitForWindowActive(frmKemlot)); // the game window takes the keyboard
    }
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
}

void TestStartup::clickOnThePictureEndsTheSplashAtTheNextTick()
{
    Program program;
    QVERIFY(showAndActivate(*frmSplScr));
    // Ten ticks leave ".\\keyboard.drv" in the panel, a text that would change at tick 15. That
    // makes it a marker for ticks run by mistake later on.
    for (int tick = 1; tick <= 10; ++tick)
        frmSplScr->Timer1Timer();
    QTest::mouseClick(control<QLabel>(*frmSplScr, "Image1"), Qt::LeftButton, {}, QPoint(60, 60));
    // The click alone changes neither window; the switch is left to the next tick.
    QVERIFY(frmSplScr->isVisible());
    QVERIFY(!frmKemlot->isVisible());
    // One tick does both steps, which the undisturbed sequence has five seconds apart: it shows
    // the game window and hides the splash.
    frmSplScr->Timer1Timer();
    QVERIFY(frmKemlot->isVisible());
    QVERIFY(!frmSplScr->isVisible());
    QCOMPARE(control<QLabel>(*frmSplScr, "Panel2")->text(),
             ".\\keyboard.drv"); // no tick between 11 and the end ran
    frmSplScr->Timer1Timer();    // a tick after the end brings nothing back
    QVERIFY(!frmSplScr->isVisible());
    QCOMPARE(control<QLabel>(*frmSplScr, "Panel2")->text(), ".\\keyboard.drv");
    QVERIFY(!frmSplScr->Timer1.isActive()); // nothing is left for it to do
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));

    // A click on the status bar is not a click on the picture.
    Program again;
    QVERIFY(showAndActivate(*frmSplScr));
    // y = 138 lies within the status bar, which covers 128 to 146. No tick is called on this
    // splash, so a count still at 0 shows that the click left it alone.
    QTest::mouseClick(frmSplScr, Qt::LeftButton, {}, QPoint(60, 138));
    QCOMPARE(frmSplScr->SplashTick, 0);
}

void TestStartup::escapeOnTheSplashEndsTheProgram()
{
    Program program;
    QVERIFY(showAndActivate(*frmSplScr));
    // Space and Return are the players' keys in the game and A opens the names dialog with Ctrl.
    // On the splash they must not end the program.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_A})
        type(key);
    QCOMPARE(processEnds, 0);
    type(Qt::Key_Escape);
    QCOMPARE(processEnds, 1);
}

void TestStartup::splashTimerRunsOnItsOwn()
{
    Program program(true);
    QVERIFY(frmSplScr->Timer1.isActive());
    QCOMPARE(frmSplScr->Timer1.interval(), 100); // a tick every tenth of a second
    // The text belongs to tick 1 alone and is replaced at tick 2, so it is on show for about 100
    // ms. It is polled for, with a limit generous enough for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(*frmSplScr, "Panel2")->text(), ".\\autoexec.bat", 1000);
}

void TestStartup::helpWindowShowsTheRules()
{
    Program program;
    control<QAction>(*frmKemlot, "Help1")->trigger();
    QVERIFY(frmHelp->isVisible());
    QCOMPARE(frmHelp->windowTitle(), "Help (Vusk Tolmar)");
    QCOMPARE(frmHelp->size(), QSize(265, 217));
    QCOMPARE(control<QTextEdit>(*frmHelp, "RichEdit1")->geometry(), QRect(8, 8, 249, 169));
    QCOMPARE(control<QPushButton>(*frmHelp, "Button1")->geometry(), QRect(96, 184, 75, 25));
    QVERIFY(control<QTextEdit>(*frmHelp, "RichEdit1")->isReadOnly());
    QCOMPARE(control<QTextEdit>(*frmHelp, "RichEdit1")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // In the Tab order, and a caret the arrows move.
    QCOMPARE(control<QTextEdit>(*frmHelp, "RichEdit1")->focusPolicy(), Qt::StrongFocus);
    QVERIFY(control<QTextEdit>(*frmHelp, "RichEdit1")->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // The comparison is exact, including the blanks at the ends of some lines. The breaks are part
    // of the text itself, not of the wrapping at the window's width, which toPlainText() does not
    // report.
    const QStringList lines{
        "Vusk Tolmar v1.0  ",
        "---------------------------",
        "The purpose of game:",
        "To collect a maximum quantity of points.",
        "Rules of game:",
        "1) At start of game (Ctrl+A) it is necessary to ",
        "enter names for both players.",
        "2) Each player has 10 pressing: ",
        "For the first player - a key a Space; ",
        "For the second player - key Enter.",
        "3) By pressing by the player of the key, his ",
        "account ",
        "points which run in the centre of a game ",
        "window are transferred.",
        "4) If the player collects 333 points his sum ",
        "is nulled.",
    };
    QCOMPARE(control<QTextEdit>(*frmHelp, "RichEdit1")->toPlainText().split('\n'), lines);
    QTest::mouseClick(control<QPushButton>(*frmHelp, "Button1"), Qt::LeftButton);
    QVERIFY(!frmHelp->isVisible());
}

void TestStartup::aboutWindowTextBoxesDragInsteadOfSelecting()
{
    Program program;
    control<QAction>(*frmKemlot, "About1")->trigger();
    QVERIFY(QTest::qWaitForWindowActive(frmAbout));
    QCOMPARE(frmAbout->windowTitle(), "About");
    QCOMPARE(frmAbout->size(), QSize(289, 142));
    QCOMPARE(control<QLabel>(*frmAbout, "Image1")->geometry(), QRect(8, 8, 128, 128));
    QCOMPARE(control<QLabel>(*frmAbout, "Image1")->pixmap().size(), QSize(128, 128));
    QCOMPARE(control<QPlainTextEdit>(*frmAbout, "Memo1")->toPlainText(), "Vusk Tolmar\nversion 1.0");
    QCOMPARE(control<QPlainTextEdit>(*frmAbout, "Memo1")->geometry(), QRect(152, 8, 121, 32));
    QCOMPARE(control<QFrame>(*frmAbout, "Bevel1")->geometry(), QRect(152, 40, 121, 2));
    // Only the first line is compared; the rest of the box is left open.
    QCOMPARE(control<QPlainTextEdit>(*frmAbout, "Memo2")->toPlainText().section('\n', 0, 0), "Made by:");
    QCOMPARE(control<QPlainTextEdit>(*frmAbout, "Memo2")->geometry(), QRect(152, 48, 121, 27));
    QCOMPARE(control<QFrame>(*frmAbout, "Bevel2")->geometry(), QRect(152, 80, 121, 2));
    QCOMPARE(control<QPlainTextEdit>(*frmAbout, "Memo3")->geometry(), QRect(152, 88, 121, 17));
    QCOMPARE(control<QPushButton>(*frmAbout, "Button1")->geometry(), QRect(184, 112, 65, 25));
    QCOMPARE(control<QPlainTextEdit>(*frmAbout, "Memo1")->focusPolicy(), Qt::NoFocus);
    // Tested as a flag, since policies such as StrongFocus contain TabFocus along with other bits.
    // Memo1, in contrast, must take no focus whatever.
    QVERIFY(control<QPlainTextEdit>(*frmAbout, "Memo2")->focusPolicy() & Qt::TabFocus);
    QVERIFY(control<QPlainTextEdit>(*frmAbout, "Memo3")->focusPolicy() & Qt::TabFocus);

    for (QPlainTextEdit *memo :
         {control<QPlainTextEdit>(*frmAbout, "Memo1"), control<QPlainTextEdit>(*frmAbout, "Memo2"),
          control<QPlainTextEdit>(*frmAbout, "Memo3")}) {
        QVERIFY(memo->isReadOnly());
        // A QPlainTextEdit gets its mouse events through its viewport, so that is where they have
        // to be sent.
        QWidget *area = memo->viewport();
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(2, 5));
        // The override cursor belongs to the whole application and is null when none is set. This
        // check also guards the dereference on the next line.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
        // In an ordinary text box, a move across the text with the button down would select it.
        QTest::mouseMove(area, QPoint(60, 8));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(60, 8));
        // The release has to take back the cursor the press set, or it would stay over every
        // window of the program.
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!memo->textCursor().hasSelection());
        // A double click normally selects the word under it. Here it must select nothing, and the
        // release after it must leave no override cursor.
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!memo->textCursor().hasSelection());
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    QTest::mouseClick(control<QPushButton>(*frmAbout, "Button1"), Qt::LeftButton);
    QVERIFY(!frmAbout->isVisible());
}

void TestStartup::jpegDecoder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    const QByteArray good = titleJpeg();
    QTest::newRow("title picture") << good << QSize(128, 128);
    // Half a picture must give no picture: the expected size is that of a null QImage, not of one
    // decoded down to the cut.
    QTest::newRow("truncated") << good.left(good.size() / 2) << QSize(0, 0);
    QTest::newRow("header only") << good.left(200) << QSize(0, 0);
    QTest::newRow("garbage") << QByteArray(3000, '\x5a') << QSize(0, 0);
    // The first two bytes open any JPEG and the next two start a segment, so a look at the
    // signature alone would accept this input.
    QTest::newRow("jpeg marker then garbage")
        << QByteArray("\xff\xd8\xff\xe0") + QByteArray(500, '\x01') << QSize(0, 0);
    QTest::newRow("empty") << QByteArray() << QSize(0, 0);
    QByteArray flipped = good;
    // Damages every 97th byte from a third of the way in and leaves the last ten alone, so the
    // beginning and end stay intact. XOR with a value other than zero changes each byte it
    // touches. For an empty array the loop does not run.
    for (qsizetype i = good.size() / 3; i < good.size() - 10; i += 97)
        flipped[i] = char(flipped[i] ^ 0x55);
    QTest::newRow("damaged scan") << flipped << QSize(0, 0);
}

void TestStartup::jpegDecoder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const QImage image = kemlot::ui::decodeJpeg(bytes);
    QCOMPARE(image.size(), size);
    // Pixels are read only where a picture is expected; a null image has none to read.
    if (!size.isEmpty()) {
        // Not a blank: the picture has the dark ground at its corner and colour in it.
        QVERIFY(qGray(image.pixel(0, 0)) < 80);
        QVERIFY(image.pixelColor(45, 46).green() > 120);
    }
}

// Started from the desktop's menu, the game runs in kemlot in the user's
// data folder, made where missing, and keeps "stat.stt" there.
void TestStartup::desktopGameRunsInTheDataFolder()
{
    const QString startedIn = QDir::currentPath();
    // qgetenv() returns a null array for a variable that is not set and an empty one for a
    // variable set to nothing. The guard uses this to unset XDG_DATA_HOME again where it was
    // missing.
    const QByteArray home = qgetenv("HOME"), dataHome = qgetenv("XDG_DATA_HOME");
    // The current folder and the environment belong to the whole process, so they are put back
    // even when a check fails and returns early.
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(startedIn);
        qputenv("HOME", home);
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
    });
    const QTemporaryDir dir;
    // QDir::currentPath() gives the path with symbolic links resolved. The temporary folder may
    // lie behind one, and the comparisons below would then fail without this step.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();

    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
    // Neither "data" nor "kemlot" exists yet, so the call has to make both levels.
    QVERIFY(enterDesktopDataFolder());
    QCOMPARE(QDir::currentPath(), root + "/data/kemlot");
    // Saved without a path and read back by the full path: this proves that the file landed in the
    // new current folder.
    QVERIFY(kemlot::SaveStat({"Here", 5}, {"There", 6}, 1));
    QCOMPARE(kemlot::LoadRecordTables(root + "/data/kemlot/stat.stt")[3][0], (kemlot::TScoreRec{"Here", 5}));

    // Without the variable the folder is .local/share below HOME, which is pointed into the
    // temporary folder to keep the test out of the user's own data.
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(root + "/home"));
    QVERIFY(enterDesktopDataFolder());
    QCOMPARE(QDir::currentPath(), root + "/home/.local/share/kemlot");
    // A relative path there is no data folder: the default stands, wherever the game started.
    qputenv("XDG_DATA_HOME", "relative");
    // Moves away from the folder of the last check, so that arriving there again is the work of
    // the call. It also fixes where a relative path would have been created, which the last check
    // of this step looks at.
    QVERIFY(QDir::setCurrent(root));
    QVERIFY(enterDesktopDataFolder());
    QCOMPARE(QDir::currentPath(), root + "/home/.local/share/kemlot");
    QVERIFY(!QFileInfo::exists(root + "/relative"));

    // A data folder that cannot be made: the process stays where it was.
    QFile file(root + "/file");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    file.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/file"));
    QString reason;
    QVERIFY(!enterDesktopDataFolder(&reason));
    QCOMPARE(reason, QStringLiteral("Not a directory"));
    // Still the folder of the last call that succeeded.
    QCOMPARE(QDir::currentPath(), root + "/home/.local/share/kemlot");
}

void TestStartup::commandLine_data()
{
    using Action = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("dataFolder");
    QTest::addColumn<QString>("text"); // how the printed text starts
    QTest::newRow("nothing") << QStringList{"kemlot"} << int(Action::Play) << false << "";
    QTest::newRow("data folder") << QStringList{"kemlot", "--data-folder"} << int(Action::Play) << true << "";
    // Options for Qt itself are let through with their values: "offscreen" must not count as a
    // stray argument.
    QTest::newRow("Qt's options") << QStringList{"kemlot", "-platform", "offscreen", "-reverse"}
                                  << int(Action::Play) << false << "";
    // The game keeps its own look.
    QTest::newRow("a style") << QStringList{"kemlot", "-style", "Fusion"} << int(Action::Refuse) << false
                             << "kemlot: Unknown option 'style' (see kemlot --help)\n";
    QTest::newRow("help") << QStringList{"kemlot", "--help"} << int(Action::ShowHelp) << false
                          << "Usage: kemlot [options]\n";
    // Help wins over playing, and dataFolder stays false although --data-folder is given after -h.
    QTest::newRow("-h") << QStringList{"kemlot", "-h", "--data-folder"} << int(Action::ShowHelp) << false
                        << "Usage: kemlot [options]\n";
    QTest::newRow("version") << QStringList{"kemlot", "--version"} << int(Action::ShowVersion) << false
                             << "kemlot 1.0.0\n";
    QTest::newRow("unknown option") << QStringList{"kemlot", "--no-such-option"} << int(Action::Refuse)
                                    << false
                                    << "kemlot: Unknown option 'no-such-option' (see kemlot --help)\n";
    QTest::newRow("a stray argument") << QStringList{"kemlot", "stat.stt"} << int(Action::Refuse) << false
                                      << "kemlot: unexpected argument 'stat.stt' (see kemlot --help)\n";
    // Only the start of the message is fixed here; the test checks separately that it is a single
    // line.
    QTest::newRow("Qt's option without its value")
        << QStringList{"kemlot", "-platform"} << int(Action::Refuse) << false
        << "kemlot: Missing value after '-platform'";
}

void TestStartup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(bool, dataFolder);
    QFETCH(QString, text);
    const CommandLine line = readCommandLine(arguments);
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.dataFolder, dataFolder);
    // Every string starts with the empty one, so startsWith() would accept anything for these
    // rows. Nothing to print has to be checked as exactly that.
    if (text.isEmpty())
        QVERIFY2(line.text.isEmpty(), qPrintable(line.text));
    else
        QVERIFY2(line.text.startsWith(text), qPrintable(line.text));
    if (line.action == CommandLine::Action::Refuse)
        QCOMPARE(line.text.count('\n'), 1); // one line
    // The row compares only the first line of the help, so the option is looked for separately.
    if (line.action == CommandLine::Action::ShowHelp)
        QVERIFY(line.text.contains("--data-folder"));
}

void TestStartup::platformChoice_data()
{
    QTest::addColumn<QByteArray>("chosen"); // QT_QPA_PLATFORM
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("platform"); // empty: left as it is
    // Qt tries the platforms of such a list in order, so X through XWayland comes first and
    // Wayland is the fallback.
    QTest::newRow("Wayland desktop with XWayland")
        << QByteArray() << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("wayland")
        << QByteArray("xcb;wayland");
    QTest::newRow("Wayland display, no session type")
        << QByteArray() << QByteArray(":1") << QByteArray("wayland-1") << QByteArray()
        << QByteArray("xcb;wayland");
    QTest::newRow("Wayland alone") << QByteArray() << QByteArray() << QByteArray("wayland-0")
                                   << QByteArray("wayland") << QByteArray("wayland");
    QTest::newRow("Wayland alone, no session type")
        << QByteArray() << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray("wayland");
    // No Wayland display is present, so there is nothing to override and the result is empty.
    QTest::newRow("X desktop") << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray("x11")
                               << QByteArray();
    // The same desktop as in the first row, but with a platform already chosen: the answer turns
    // from "xcb;wayland" to empty, so the choice stands.
    QTest::newRow("the user's choice") << QByteArray("wayland") << QByteArray(":0") << QByteArray("wayland-0")
                                       << QByteArray("wayland") << QByteArray();
}

void TestStartup::platformChoice()
{
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, platform);
    // The four values are passed in as arguments, so the rows need no change to the environment of
    // the running test.
    QCOMPARE(platformFor(chosen, display, waylandDisplay, sessionType), platform);
}

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
