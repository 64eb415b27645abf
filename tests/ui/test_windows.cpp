// The game window and the names, options and result dialogs, driven with
// real key and mouse events on the offscreen platform.

#include "Fixture.h"

#include "core/CodePage.h"
#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtMath>

using namespace fixture;
using kemlot::fromCp1251;

Q_DECLARE_METATYPE(QWidget *)

namespace {

// Finds one of four forms by its object name, for the rows of controlsStandWhereTheFormsPutThem.
// An unknown name gives a null pointer, which the caller turns into a failed check.
QWidget *windowByName(const QString &name)
{
    // The casts are needed because a braced list must hold one type, and the four globals point to
    // different window classes. The pointers are read on each call, so a call after a new Program
    // sees the current windows.
    for (QWidget *w : {static_cast<QWidget *>(frmKemlot), static_cast<QWidget *>(frmName),
                       static_cast<QWidget *>(frmOptions), static_cast<QWidget *>(frmWin)})
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// Marks the statistics list, so a refresh can be seen: the mark goes when
// the list is filled again.
void markStatList()
{
    // Both items must already exist, since the returned pointers are used unchecked. The tests
    // therefore start a match and show the statistics window before they call this.
    frmStat->ListView1->item(0, 0)->setText(QStringLiteral("1"));
    frmStat->ListView1->horizontalHeaderItem(1)->setText(QStringLiteral("mark"));
}
// Looks only at the header text, not at the marked cell. Once the list has been refilled the
// answer stays true, so markStatList has to run again before each new check.
bool statListRefreshed()
{
    return frmStat->ListView1->horizontalHeaderItem(1)->text() != "mark";
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a _data twin once per row
// of that twin. The tests that touch windows first build a local Program, then reach the windows
// through the shared frm pointers, so windows, match state and records path belong to one test or
// row. Input goes either through the active window as key and mouse events, or straight into the
// game object when the keyboard is not what is tested. Steps that move the keyboard wait for the
// window to become active before they go on.
class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpOnce(); }

    void controlsStandWhereTheFormsPutThem_data();
    void controlsStandWhereTheFormsPutThem();
    void windowsHaveOnlyACloseBoxAndAFixedSize();
    void centringRules_data();
    void centringRules();
    void wholeMatchFromTheKeyboard();
    void menuShortcutsNeverReachTheKeyHandler();
    void shiftSpaceScoresTabAndOtherKeysDoNot();
    void heldSpaceWithAutoRepeatScoresOnce();
    void bothPlayersHoldTheirKeysAtOnce();
    void keyReleasedInAnotherWindowDoesNotStickTheKey();
    void keyHeldWhileTheKeyboardGoesAwayAndBackScoresOnce();
    void enterHeldOnTheNamesDialogIsNoPressInTheGame();
    void repeatQtDidNotMarkIsKnownByItsTimeStamp();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterHeldIntoTheResultLeavesItShown();
    void gameWindowTakesItsPlaceWithoutAJump();
    void everyTextFitsItsBox();
    void stopFromTheMenu();
    void namesAreRefusedOrAccepted_data();
    void namesAreRefusedOrAccepted();
    void nameFieldsTakeOnlyWhatTheRecordsCanHold();
    void optionsAcceptSetsTheIntervalCloseKeepsIt();
    void namesAreShownAsPlainText();
    void closeBoxesHideAndTheGameWindowEndsTheProgram();
    void dialogsKeepTheirPlaceWhenShownAgain();
    void hiddenWindowPassesTheKeyboardToTheFrontmost();
};

void TestWindows::controlsStandWhereTheFormsPutThem_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // Names each row "window.control", so a failure tells which control is off. The rectangle is
    // x, y, width and height, relative to the control's parent widget as QWidget::geometry gives
    // it.
    const auto row = [](const char *window, const char *control, QRect g, const QString &text) {
        QTest::addRow("%s.%s", window, control) << QString(window) << QString(control) << g << text;
    };
    row("TfrmKemlot", "Panel1", {8, 0, 297, 121}, {});
    row("TfrmKemlot", "Label1", {8, 8, 105, 16}, QStringLiteral("Игрок1"));
    row("TfrmKemlot", "Label2", {168, 8, 113, 16}, QStringLiteral("Игрок2"));
    row("TfrmKemlot", "Edit1", {40, 32, 49, 30}, "0");
    row("TfrmKemlot", "Edit2", {200, 32, 49, 30}, "0");
    row("TfrmKemlot", "Image1", {128, 16, 32, 32}, {});
    row("TfrmKemlot", "Edit3", {120, 64, 49, 45}, "00");
    row("TfrmKemlot", "Label3", {56, 80, 20, 22}, "00");
    row("TfrmKemlot", "Label4", {216, 80, 20, 22}, "00");
    // The widths 78 and 72 of these two labels are not compared, only their place and height. The
    // small first letter of "label1" matters, because findChild matches names with case.
    row("TfrmName", "label1", {16, 24, 78, 13}, "Player1 (Space):");
    row("TfrmName", "Label2", {152, 24, 72, 13}, "Player2 (Enter):");
    row("TfrmName", "edtName1", {16, 40, 121, 21}, "Player1");
    row("TfrmName", "edtName2", {152, 40, 121, 21}, "Player2");
    row("TfrmName", "btnStart", {104, 72, 75, 25}, "Start");
    row("TfrmOptions", "GroupBox1", {8, 8, 177, 41}, "Speed");
    row("TfrmOptions", "RadioButton1", {8, 16, 49, 17}, "Hard");
    row("TfrmOptions", "RadioButton2", {64, 16, 57, 17}, "medium");
    row("TfrmOptions", "RadioButton3", {128, 16, 41, 17}, "easy");
    row("TfrmOptions", "btnAccept", {56, 56, 75, 25}, "Accept");
    row("TfrmWin", "Label1", {8, 8, 127, 22}, QStringLiteral("Победил Игрок"));
    row("TfrmWin", "btnOK", {64, 40, 75, 25}, "OK");
}

void TestWindows::controlsStandWhereTheFormsPutThem()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    Program program;
    QWidget *w = windowByName(window);
    QVERIFY(w);
    // findChild searches the whole tree below the window, so a control nested in a panel or a
    // group box is found by its name alone.
    auto *c = w->findChild<QWidget *>(control);
    QVERIFY2(c, qPrintable(control));
    if (qobject_cast<QLabel *>(c) && window == "TfrmName") {
        // Sized to their texts: the place and height hold, the width fits the text.
        QCOMPARE(c->pos(), geometry.topLeft());
        QCOMPARE(c->height(), geometry.height());
        QCOMPARE(c->width(), c->sizeHint().width());
    } else {
        QCOMPARE(c->geometry(), geometry);
    }
    // Stays null for a control that is none of the four kinds below, such as a bare panel. A null
    // QString equals an empty one, so rows with {} as text pass.
    QString shown;
    if (auto *label = qobject_cast<QLabel *>(c))
        shown = label->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(c))
        shown = edit->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(c))
        shown = button->text();
    else if (auto *group = qobject_cast<QGroupBox *>(c))
        shown = group->title();
    QCOMPARE(shown, text);
}

void TestWindows::windowsHaveOnlyACloseBoxAndAFixedSize()
{
    Program program;
    struct Expect
    {
        QWidget *window;
        QString caption;
        QSize client;
    };
    // The game window is measured at its central widget, so the menu bar does not count towards
    // 314 by 125. The dialogs are measured whole; window() then leads from either kind to the
    // top-level window for the other checks.
    const Expect all[] = {
        {frmKemlot->centralWidget(), "VUSK TOLMAR", {314, 125}},
        {frmName, "Names", {288, 97}},
        {frmOptions, "Options", {197, 87}},
        {frmWin, "Win", {222, 74}},
    };
    for (const Expect &e : all) {
        QWidget *top = e.window->window();
        QCOMPARE(top->windowTitle(), e.caption);
        QCOMPARE(e.window->size(), e.client);
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(top->minimumSize(), top->maximumSize());
        QVERIFY(top->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(top->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!top->parentWidget());
        QVERIFY(!top->isVisible());
    }
    // The menu: items, shortcuts, and the idle state.
    QCOMPARE(frmKemlot->N1->shortcut(), QKeySequence("Ctrl+A"));
    QCOMPARE(frmKemlot->Stop1->shortcut(), QKeySequence("Ctrl+S"));
    QCOMPARE(frmKemlot->Options1->shortcut(), QKeySequence("Ctrl+O"));
    QCOMPARE(frmKemlot->N2->shortcut(), QKeySequence("Ctrl+E"));
    QCOMPARE(frmKemlot->Help1->shortcut(), QKeySequence("F1"));
    QStringList menus;
    // Joins each menu into one string, so order, wording and number of items are compared at once.
    // A separator would add an empty entry and a mnemonic would add an ampersand, and either would
    // fail the comparison.
    for (QAction *menu : frmKemlot->MainMenu1->actions()) {
        QStringList items;
        for (QAction *item : menu->menu()->actions())
            items.append(item->text());
        menus.append(menu->text() + ": " + items.join(", "));
    }
    QCOMPARE(menus,
             (QStringList{"Menu: Start, Stop, Options, Exit", "View: Statistic, Records", "?: Help, About"}));
    QVERIFY(frmKemlot->N1->isEnabled());
    QVERIFY(!frmKemlot->Stop1->isEnabled());
    QVERIFY(frmKemlot->Options1->isEnabled());
    QVERIFY(!frmKemlot->Timer1.isActive());
    QCOMPARE(frmKemlot->Timer1.interval(), 10);
    QCOMPARE(frmKemlot->Timer1.timerType(), Qt::PreciseTimer);
    // In a Qt dialog a default or auto-default button can be pressed by an Enter typed into
    // another widget. These flags must be off for Enter to press only what has the focus.
    QVERIFY(!frmName->btnStart->autoDefault());
    QVERIFY(!frmWin->btnOK->isDefault());
}

// The creation place is the monitor's origin plus half the difference between desktop and outer
// size. The first row gives (1920 - 320) / 2 = 800 and (1080 - 170) / 2 = 455. The first-shown
// place differs only where that would lie left of or above the monitor.
void TestWindows::centringRules_data()
{
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("atCreation");
    QTest::addColumn<QPoint>("firstShown");
    QTest::newRow("even") << QRect(0, 0, 1920, 1080) << QSize(320, 170) << QPoint(800, 455)
                          << QPoint(800, 455);
    QTest::newRow("odd halves truncate")
        << QRect(0, 0, 1025, 769) << QSize(322, 171) << QPoint(351, 299) << QPoint(351, 299);
    QTest::newRow("odd window") << QRect(0, 0, 1024, 768) << QSize(129, 153) << QPoint(447, 307)
                                << QPoint(447, 307);
    // Halves truncate towards zero below zero too: 200 - 301 = -101 gives -50, not -51, and 100 -
    // 151 = -51 gives -25. The first-shown place is then held at the desktop's corner.
    QTest::newRow("larger than the desktop")
        << QRect(0, 0, 200, 100) << QSize(301, 151) << QPoint(-50, -25) << QPoint(0, 0);
    // The primary monitor right of another one, or below it: centred on
    // that monitor, never across the seam.
    QTest::newRow("primary on the right")
        << QRect(1920, 0, 1280, 1024) << QSize(320, 170) << QPoint(2400, 427) << QPoint(2400, 427);
    // The limit is the monitor's own corner, not the origin of the whole desktop: 1080 - 25 = 1055
    // is pulled down to 1080, while x goes from -50 to 0.
    QTest::newRow("primary below, larger window")
        << QRect(0, 1080, 200, 100) << QSize(301, 151) << QPoint(-50, 1055) << QPoint(0, 1080);
}

// Both functions take plain rectangles and sizes, so monitor layouts the test machine does not
// have can be tried without building a Program.
void TestWindows::centringRules()
{
    QFETCH(QRect, desktop);
    QFETCH(QSize, outer);
    QFETCH(QPoint, atCreation);
    QFETCH(QPoint, firstShown);
    QCOMPARE(creationPlace(desktop, outer), atCreation);
    QCOMPARE(firstShowPlace(desktop, outer), firstShown);
}

void TestWindows::wholeMatchFromTheKeyboard()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    QCOMPARE(frmKemlot->pos(), creationPlace(desktopArea(), outerSize(*frmKemlot)));

    type(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(frmName));
    QCOMPARE(QApplication::focusWidget(), frmName->edtName1);
    QCOMPARE(frmName->pos(), firstShowPlace(desktopArea(), outerSize(*frmName)));
    type(Qt::Key_A, Qt::ControlModifier); // select all in the field
    typeText(QStringLiteral("Anna"));
    type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), frmName->edtName2);
    type(Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("Boris"));
    type(Qt::Key_Return);

    QVERIFY(!frmName->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    QVERIFY(frmKemlot->Timer1.isActive());
    QVERIFY(!frmKemlot->N1->isEnabled());
    QVERIFY(frmKemlot->Stop1->isEnabled());
    QCOMPARE(frmKemlot->Label1->text(), "Anna (10)");
    QCOMPARE(frmKemlot->Label2->text(), "Boris (10)");

    // The short waits let the 10 ms timer move the count between presses, so the caught values
    // differ from run to run. That is why the fields are compared with the program's state and not
    // with fixed numbers. Only the remaining presses are fixed: 9 - i gives 9 after the first
    // press and 0 after the tenth.
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(7);
        type(Qt::Key_Space);
        QCOMPARE(frmKemlot->Label1->text(), QString("Anna (%1)").arg(9 - i));
        QCOMPARE(frmKemlot->Label3->text(), QString::number(program.state().NowPresses1[i]));
        QCOMPARE(frmKemlot->Edit1->text(), QString::number(program.state().Score1));
        QTest::qWait(5);
        // In the last round Space has already used up player 1's presses, so the match is still
        // running until this key goes down. It is the keypad key, so that key has to be able to
        // end a match as well.
        type(i < 9 ? Qt::Key_Return : Qt::Key_Enter); // keypad Enter counts as Enter
        QCOMPARE(frmKemlot->Label2->text(), QString("Boris (%1)").arg(9 - i));
    }
    QVERIFY(!program.state().Playing);
    QVERIFY(!frmKemlot->Timer1.isActive());
    QVERIFY(frmWin->isVisible());
    const auto &s = program.state();
    // The larger sum wins, and equal sums make a draw. The text is worked out from the state
    // because the timing of the presses decides the result.
    const QString expected = s.Score1 > s.Score2   ? QStringLiteral("Победил Anna")
                             : s.Score1 < s.Score2 ? QStringLiteral("Победил Boris")
                                                   : QStringLiteral("Победила Дружба!");
    QCOMPARE(frmWin->Label1->text(), expected);
    QVERIFY(frmKemlot->N1->isEnabled());
    QVERIFY(!frmKemlot->Stop1->isEnabled());

    const kemlot::RecordTables tables = kemlot::LoadRecordTables(program.recordsPath());
    // With the options untouched the match is entered in table 3. The smaller score is expected in
    // the first place, with Anna ahead when the scores are equal, and both players ahead of the
    // entries already there.
    const bool annaFirst = s.Score1 <= s.Score2;
    QCOMPARE(tables[3][annaFirst ? 0 : 1], (kemlot::TScoreRec{"Anna", s.Score1}));
    QCOMPARE(tables[3][annaFirst ? 1 : 0], (kemlot::TScoreRec{"Boris", s.Score2}));
    QFile file(program.recordsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kemlot::encodeRecordTables(tables)); // 60 whole entries, nothing more

    // "OK" hides the result dialog and the game window has the keyboard again.
    QTest::mouseClick(frmWin->btnOK, Qt::LeftButton);
    QVERIFY(!frmWin->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
}

void TestWindows::menuShortcutsNeverReachTheKeyHandler()
{
    Program program;
    QVERIFY(matchInGameWindow());
    // The list refresh serves as the sign that a key reached the handler, so the statistics window
    // must be open. It takes the keyboard when shown, which is why the game window is activated
    // again afterwards.
    QVERIFY(showAndActivate(*frmStat));
    frmKemlot->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));

    // A plain key reaches the key handler, which refreshes the open "Now" list.
    markStatList();
    type(Qt::Key_B);
    QVERIFY(statListRefreshed());

    // Ctrl+A, Ctrl+O (items disabled during a match): nothing at all. The
    // Ctrl key going down on its own is a key like any other.
    markStatList();
    QTest::simulateEvent(keyboard(), true, Qt::Key_Control, Qt::NoModifier, {}, false);
    QVERIFY(statListRefreshed());
    // The Ctrl key alone has just been seen to refresh the list, so stroke must deliver the letter
    // without a separate Ctrl press. Otherwise the checks for an untouched list would fail for the
    // wrong key.
    for (Qt::Key key : {Qt::Key_A, Qt::Key_O}) {
        markStatList();
        stroke(key, Qt::ControlModifier);
        QVERIFY(!statListRefreshed());
        QVERIFY(!frmName->isVisible());
        QVERIFY(!frmOptions->isVisible());
    }
    // Shows that none of the keys so far was taken for a press by player 1 or ended the match.
    QCOMPARE(program.state().PressesLeft1, 10);
    QVERIFY(program.state().Playing);

    // Ctrl+S, enabled, stops the match through the menu only.
    markStatList();
    stroke(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!program.state().Playing);
    QVERIFY(!statListRefreshed());

    // F1 opens the help window.
    frmKemlot->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    type(Qt::Key_F1);
    QVERIFY(frmHelp->isVisible());
}

void TestWindows::shiftSpaceScoresTabAndOtherKeysDoNot()
{
    Program program;
    QVERIFY(matchInGameWindow());
    QVERIFY(showAndActivate(*frmStat));
    frmKemlot->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));

    // The modifiers do not matter to scoring: Shift+Space counts for player 1, and Ctrl+Alt+Return
    // below counts for player 2.
    type(Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(program.state().PressesLeft1, 9);
    type(Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(program.state().PressesLeft2, 9);

    // Tab and Backtab have to do nothing at all: no call of the key handler, and no focus moving
    // out of the game window. With no focus widget the comparison fails on a null pointer instead
    // of reading through it.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        markStatList();
        type(key);
        QVERIFY2(!statListRefreshed(), "Tab reached the key handler");
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr,
                 static_cast<QWidget *>(frmKemlot));
    }
    // These keys do reach the handler, as the refresh shows, but score for nobody: both counts are
    // still 9 after the loop.
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Escape, Qt::Key_X, Qt::Key_0, Qt::Key_F5}) {
        markStatList();
        type(key);
        QVERIFY(statListRefreshed());
    }
    QCOMPARE(program.state().PressesLeft1, 9);
    QCOMPARE(program.state().PressesLeft2, 9);
}

void TestWindows::heldSpaceWithAutoRepeatScoresOnce()
{
    Program program;
    QVERIFY(matchInGameWindow());
    keyEvent(QEvent::KeyPress, Qt::Key_Space, false, " ");
    // One real press and six repeat pairs must cost one press only, 10 to 9. The releases marked
    // as repeats must not count as letting the key go, or each press after them would score.
    for (int i = 0; i < 6; ++i) {
        // X11 repeats a held key as release and press pairs.
        keyEvent(QEvent::KeyRelease, Qt::Key_Space, true, " ");
        keyEvent(QEvent::KeyPress, Qt::Key_Space, true, " ");
    }
    QCOMPARE(program.state().PressesLeft1, 9);
    keyEvent(QEvent::KeyRelease, Qt::Key_Space, false, " ");
    keyEvent(QEvent::KeyPress, Qt::Key_Space, false, " ");
    QCOMPARE(program.state().PressesLeft1, 8);
}

// Each key has its own held state. Releasing Space frees only Space, so its second press counts
// and leaves 8, while the repeat of Return is still a held key and leaves player 2 at 9.
void TestWindows::bothPlayersHoldTheirKeysAtOnce()
{
    Program program;
    QVERIFY(matchInGameWindow());
    keyEvent(QEvent::KeyPress, Qt::Key_Space, false, " ");
    keyEvent(QEvent::KeyPress, Qt::Key_Return, false, "\r");
    keyEvent(QEvent::KeyRelease, Qt::Key_Space, false, " ");
    keyEvent(QEvent::KeyPress, Qt::Key_Space, false, " ");
    keyEvent(QEvent::KeyPress, Qt::Key_Return, true, "\r");
    QCOMPARE(program.state().PressesLeft1, 8);
    QCOMPARE(program.state().PressesLeft2, 9);
}

void TestWindows::keyReleasedInAnotherWindowDoesNotStickTheKey()
{
    Program program;
    QVERIFY(matchOnePressFromItsEnd());
    // The last press: the result dialog comes up and takes the keyboard
    // before Enter is released.
    keyEvent(QEvent::KeyPress, Qt::Key_Return, false, "\r");
    QVERIFY(QTest::qWaitForWindowActive(frmWin));
    keyEvent(QEvent::KeyRelease, Qt::Key_Return, false, "\r");

    frmKemlot->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    // Enter went down in the game window, but its release went to the result dialog. If the game
    // window still took the key for held, the press in this new match would be ignored and player
    // 2 would stay at 10.
    frmKemlot->game().StartMatch("Carl", "Dora");
    type(Qt::Key_Return);
    QCOMPARE(program.state().PressesLeft2, 9);
}

void TestWindows::keyHeldWhileTheKeyboardGoesAwayAndBackScoresOnce()
{
    Program program;
    QVERIFY(matchInGameWindow());
    // Counts the repeats that arrive during the test. The check near the end that there were some
    // keeps the test from passing merely because the held key never repeated.
    const RepeatCounter repeats;
    {
        // The object lives only to the closing brace, which makes this a full tap. The key has to
        // be up before it is held below, or that second press would not bring the count to 8.
        HeldKey tap(Qt::Key_Space);
    }
    QCOMPARE(program.state().PressesLeft1, 9);

    HeldKey space(Qt::Key_Space);
    space.holdFor(400);
    QCOMPARE(program.state().PressesLeft1, 8);
    // Another window takes the keyboard and gives it back; the key is down all along.
    QVERIFY(showAndActivate(*frmStat));
    // The key also repeats while the statistics window has the keyboard, so the game window sees
    // repeats again on its return without having seen a release. They must still belong to the old
    // press, and the count stays at 8.
    space.holdFor(400);
    frmKemlot->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    space.holdFor(800);
    space.release();
    QVERIFY(repeats.repeats > 0);
    QCOMPARE(program.state().PressesLeft1, 8);
    QCOMPARE(frmKemlot->Label1->text(), "Anna (8)");
}

// The press that starts the match belongs to the names dialog, and the game window only gets its
// repeats. Player 2 must keep all 10 presses until Enter has been let go and pressed afresh, which
// then gives 9.
void TestWindows::enterHeldOnTheNamesDialogIsNoPressInTheGame()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    type(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(frmName));
    const RepeatCounter repeats;
    HeldKey enter(Qt::Key_Return); // starts the match; the dialog hides
    QVERIFY(program.state().Playing);
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    enter.holdFor(800); // the repeats now go to the game window
    enter.release();
    QVERIFY(repeats.repeats > 0);
    QCOMPARE(program.state().PressesLeft2, 10);
    QCOMPARE(frmKemlot->Label2->text(), "Player2 (10)");
    type(Qt::Key_Return);
    QCOMPARE(program.state().PressesLeft2, 9);
}

// On a busy machine Qt may take the release and press that X repeats a held
// key with for real ones; they still share one time stamp.
void TestWindows::repeatQtDidNotMarkIsKnownByItsTimeStamp()
{
    Program program;
    QVERIFY(matchInGameWindow());
    // Builds the events by hand because the time stamp must be chosen and the repeat flag left
    // off, as if Qt had missed it. sendEvent delivers at once, so the state can be checked on the
    // next line, and keyboard() is asked on each call, so the events follow a change of window.
    const auto send = [](QEvent::Type type, Qt::Key key, quint64 timestamp) {
        QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "\r");
        event.setTimestamp(timestamp);
        QApplication::sendEvent(keyboard(), &event);
    };
    send(QEvent::KeyPress, Qt::Key_Space, 1000);
    QCOMPARE(program.state().PressesLeft1, 9);
    // The keyboard goes away and comes back while Space is held.
    QVERIFY(showAndActivate(*frmStat));
    frmKemlot->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    // Sends seven pairs, from 1300 to 1498 in steps of 33, with release and press on the same
    // stamp. None may score. The pair after the loop has 1600 and 1720, and that gap makes it a
    // real press.
    for (quint64 t = 1300; t < 1500; t += 33) {
        send(QEvent::KeyRelease, Qt::Key_Space, t);
        send(QEvent::KeyPress, Qt::Key_Space, t);
    }
    QCOMPARE(program.state().PressesLeft1, 9);
    // Released and pressed again: a press.
    send(QEvent::KeyRelease, Qt::Key_Space, 1600);
    send(QEvent::KeyPress, Qt::Key_Space, 1720);
    QCOMPARE(program.state().PressesLeft1, 8);

    // Nor does such a repeat of Enter press the result's "OK".
    send(QEvent::KeyRelease, Qt::Key_Space, 1800);
    frmKemlot->game().StopMatch();
    QVERIFY(matchOnePressFromItsEnd());
    send(QEvent::KeyPress, Qt::Key_Return, 2000);
    QVERIFY(QTest::qWaitForWindowActive(frmWin));
    // The press at 2000 ended the match in the game window. This pair shares the stamp 2300 and
    // goes to the result dialog, where it has to be recognised as a repeat too, or the dialog
    // would close.
    send(QEvent::KeyRelease, Qt::Key_Return, 2300);
    send(QEvent::KeyPress, Qt::Key_Return, 2300);
    QVERIFY(frmWin->isVisible());
}

void TestWindows::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button"); // window.button
    // The part before the dot is a key of the table in the test and the part after it is the
    // button's object name. The rows hold names, so the widgets are looked up only once that row's
    // Program exists.
    QTest::newRow("result") << "frmWin.btnOK";
    QTest::newRow("statistics") << "frmStat.btnOK";
    QTest::newRow("records") << "frmRecords.Button1";
    QTest::newRow("help") << "frmHelp.Button1";
    QTest::newRow("about") << "frmAbout.Button1";
    QTest::newRow("options") << "frmOptions.btnAccept";
}

void TestWindows::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    Program program;
    // The keys are the names of the global pointers, not the object names that windowByName
    // compares. A key missing here gives a null window and fails the next check.
    const QHash<QString, QWidget *> windows{{"frmWin", frmWin},         {"frmStat", frmStat},
                                            {"frmRecords", frmRecords}, {"frmHelp", frmHelp},
                                            {"frmAbout", frmAbout},     {"frmOptions", frmOptions}};
    QWidget *window = windows.value(button.section('.', 0, 0));
    QVERIFY(window);
    auto *target = window->findChild<QPushButton *>(button.section('.', 1));
    QVERIFY(target);
    // The game window is shown first so that it can take the keyboard when the tested window
    // hides, which is checked at the end.
    QVERIFY(showAndActivate(*frmKemlot));
    QVERIFY(showAndActivate(*window));
    // The interval starts at 10 ms, so another speed has to be chosen for "Accept" to show an
    // effect: medium makes it 20.
    if (window == frmOptions)
        frmOptions->RadioButton2->setChecked(true);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(target));

    // A repeated Enter presses nothing; the real one does.
    keyEvent(QEvent::KeyPress, Qt::Key_Return, true, "\r");
    QVERIFY(window->isVisible());
    type(Qt::Key_Return);
    QVERIFY(!window->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    if (window == frmOptions)
        QCOMPARE(frmKemlot->Timer1.interval(), 20); // "Accept" applied the speed
}

void TestWindows::enterHeldIntoTheResultLeavesItShown()
{
    Program program;
    QVERIFY(matchOnePressFromItsEnd());
    const RepeatCounter repeats;
    HeldKey enter(Qt::Key_Return); // the last press brings up the result
    QVERIFY(QTest::qWaitForWindowActive(frmWin));
    // With the focus on "OK", a repeat of the held Enter would press it unless repeats are kept
    // out. This check makes sure the test really stands in that situation.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(frmWin->btnOK));
    enter.holdFor(800);
    enter.release();
    QVERIFY(repeats.repeats > 0);
    QVERIFY(frmWin->isVisible());
    // Pressed again, Enter takes the result away.
    type(Qt::Key_Return);
    QVERIFY(!frmWin->isVisible());
}

// Where a window manager frames windows, the game window is centred by its
// outer size from the start, not moved once its frame turns up: from the
// moment it is mapped until it has settled, the server shows its client
// area in one place.
void TestWindows::gameWindowTakesItsPlaceWithoutAJump()
{
    Program program;
    QList<QPoint> shownAt;
    QTimer sample;
    // Samples run whenever the event loop does, that is during the waits below. Moments when the
    // window has no known position or is not visible are skipped, so only places a user could have
    // seen are collected.
    QObject::connect(&sample, &QTimer::timeout, [&] {
        if (const auto p = screenPosition(*frmKemlot); p && frmKemlot->isVisible())
            shownAt.append(*p);
    });
    // Started before the window is shown, so that a wrong first place would be caught and not only
    // the settled one.
    sample.start(2);
    QVERIFY(showAndActivate(*frmKemlot));
    QTest::qWait(300);
    sample.stop();
    const QPoint place = creationPlace(desktopArea(), outerSize(*frmKemlot));
    QCOMPARE(frmKemlot->pos(), place);
    // Elsewhere there may be no samples, and only the final position counts. pos() includes the
    // frame while geometry() leaves it out, so the samples of the client area are compared with
    // geometry().
    if (serverKeysAvailable()) { // on X
        QVERIFY(!shownAt.isEmpty());
        const QPoint client = frmKemlot->geometry().topLeft();
        for (QPoint p : std::as_const(shownAt))
            QCOMPARE(p, client);
    }
}

// Each text the windows show at creation, and the splash's every text,
// against the box its window gives it, by the metrics of the font it is
// drawn in. Boxes that scroll are left out.
void TestWindows::everyTextFitsItsBox()
{
    Program program;
    QStringList cut;
    // No word wrap is asked for, so lines break only where the text itself breaks. A text that
    // exactly fills its box passes. Misfits are collected and not failed at once, so one run
    // reports them all with their sizes.
    const auto check = [&](const QWidget &box, const QString &text, QRect room, const QFont &font) {
        const QSize needed = QFontMetrics(font).boundingRect(room, Qt::AlignLeft | Qt::AlignTop, text).size();
        if (needed.width() > room.width() || needed.height() > room.height())
            cut.append(QStringLiteral("%1.%2 \"%3\": needs %4x%5, has %6x%7")
                           .arg(box.window()->objectName(), box.objectName(), text)
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(room.width())
                           .arg(room.height()));
    };
    const auto checkAll = [&](QWidget &window) {
        showWindow(window); // text boxes lay out their insides when shown
        // The contents rectangle of a QLabel still includes the label's own margin, so that is
        // taken off on all four sides to get the room left for text.
        for (QLabel *label : window.findChildren<QLabel *>())
            if (!label->text().isEmpty())
                check(*label, label->text(),
                      label->contentsRect().marginsRemoved(
                          QMargins(label->margin(), label->margin(), label->margin(), label->margin())),
                      label->font());
        for (QPlainTextEdit *box : window.findChildren<QPlainTextEdit *>()) {
            // The document margin is a fractional number. Rounding it up makes the room slightly
            // too small rather than too large, so a tight text is reported and not missed.
            const int margin = qCeil(box->document()->documentMargin());
            check(*box, box->toPlainText(),
                  box->viewport()->rect().marginsRemoved({margin, margin, margin, margin}), box->font());
        }
    };
    // The name prefix picks out the program's forms and leaves out other top-level widgets, such
    // as the pop-up menus.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName().startsWith(QLatin1String("Tfrm")))
            checkAll(*window);
    // The splash's status line runs through its texts.
    frmSplScr->Timer1.stop();
    // The splash's timer is stopped, so the text changes only through these direct calls and none
    // slips by unchecked. Texts that come round again would be reported more than once, hence the
    // removal of duplicates below.
    for (int tick = 0; tick < 100; ++tick) {
        frmSplScr->Timer1Timer();
        check(*frmSplScr->Panel2, frmSplScr->Panel2->text(), frmSplScr->Panel2->contentsRect(),
              frmSplScr->Panel2->font());
    }
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

void TestWindows::stopFromTheMenu()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    frmKemlot->game().StartMatch("Anna", "Boris");
    // About three intervals of 10 ms, so that the count has begun to move before the match is
    // stopped.
    QTest::qWait(30);
    type(Qt::Key_Space);
    // The event loop does not run between this read and the trigger, so no tick can change the
    // field before the timer stops. The same text after another 30 ms then shows that ticking has
    // ended.
    const QString shown = frmKemlot->Edit3->text();
    frmKemlot->Stop1->trigger();
    QVERIFY(!frmKemlot->Timer1.isActive());
    QVERIFY(frmKemlot->N1->isEnabled());
    QVERIFY(frmKemlot->Options1->isEnabled());
    QVERIFY(!frmKemlot->Stop1->isEnabled());
    QTest::qWait(30);
    QCOMPARE(frmKemlot->Edit3->text(), shown); // no tick redraws it
    QCOMPARE(frmKemlot->Label1->text(), "Anna (9)");
    QVERIFY(!frmWin->isVisible());
    // A stopped match must not be recorded. The check relies on a new Program starting without a
    // records file.
    QVERIFY(!QFileInfo::exists(program.recordsPath()));
}

void TestWindows::namesAreRefusedOrAccepted_data()
{
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("name2");
    QTest::addColumn<bool>("starts");
    QTest::newRow("first empty") << ""
                                 << "Boris" << false;
    QTest::newRow("second empty") << "Anna"
                                  << "" << false;
    QTest::newRow("equal") << "Anna"
                           << "Anna" << false;
    // Names are compared with case, so these two count as different players and the match starts.
    QTest::newRow("case differs") << "Anna"
                                  << "anna" << true;
    QTest::newRow("cyrillic") << QStringLiteral("Аня") << QStringLiteral("Борис") << true;
}

void TestWindows::namesAreRefusedOrAccepted()
{
    QFETCH(QString, name1);
    QFETCH(QString, name2);
    QFETCH(bool, starts);
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    frmKemlot->N1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(frmName));
    frmName->edtName1->setText(name1);
    frmName->edtName2->setText(name2);
    // Enter in the second field, then the button itself.
    frmName->edtName2->setFocus();
    type(Qt::Key_Return);
    QCOMPARE(program.state().Playing, starts);
    QCOMPARE(frmName->isVisible(), !starts);
    // A refusal leaves the dialog open and the match unstarted by either way in, Enter or the
    // button. Player 1's name in the state is still the default, so refused names are not stored.
    if (!starts) {
        QTest::mouseClick(frmName->btnStart, Qt::LeftButton);
        QVERIFY(!program.state().Playing);
        QVERIFY(frmName->isVisible());
        QCOMPARE(program.state().PlayerName1, QByteArray("Player1"));
    } else {
        // The state keeps names as bytes in code page 1251, so they are turned back into text
        // before the comparison. The Cyrillic row would show a loss on the way.
        QCOMPARE(fromCp1251(program.state().PlayerName1), name1);
        QCOMPARE(frmKemlot->Label2->text(), name2 + " (10)");
    }
}

void TestWindows::nameFieldsTakeOnlyWhatTheRecordsCanHold()
{
    Program program;
    QVERIFY(showAndActivate(*frmName));
    frmName->edtName1->setFocus();
    frmName->edtName1->clear();
    // 35 characters are typed: two are refused and 33 would remain, but the field stops at 24. The
    // refused ones take up no room, so the three accepted characters leave space for 21 of the 30
    // x's.
    typeText(QStringLiteral("Ж✓ё€Ω") + QString(30, 'x'));
    // The check mark and the Greek letter have no byte in the code page.
    QCOMPARE(frmName->edtName1->text(), QStringLiteral("Жё€") + QString(21, 'x'));
    QCOMPARE(frmName->edtName1->text().size(), 24);
}

void TestWindows::optionsAcceptSetsTheIntervalCloseKeepsIt()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    frmKemlot->Options1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(frmOptions));
    QTest::mouseClick(frmOptions->RadioButton3, Qt::LeftButton);
    QTest::mouseClick(frmOptions->btnAccept, Qt::LeftButton);
    QVERIFY(!frmOptions->isVisible());
    // Easy stands for 30 ms, against 20 for medium and 10 at the start.
    QCOMPARE(frmKemlot->Timer1.interval(), 30);
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));

    // Chosen and closed without "Accept": the interval stays, the records
    // follow the selection shown.
    frmKemlot->Options1->trigger();
    QTest::mouseClick(frmOptions->RadioButton2, Qt::LeftButton);
    frmOptions->close();
    QVERIFY(!frmOptions->isVisible());
    QVERIFY(frmOptions->RadioButton2->isChecked());
    QCOMPARE(frmKemlot->Timer1.interval(), 30);

    frmKemlot->game().StartMatch("Anna", "Boris");
    QVERIFY(!frmKemlot->Options1->isEnabled());
    // The calls go straight into the game and the event loop never runs here, so the timer cannot
    // tick. Both players catch the same values, and Anna comes first on equal scores.
    for (int i = 0; i < 10; ++i) {
        frmKemlot->game().KeyDown(kemlot::KeySpace);
        frmKemlot->game().KeyUp(kemlot::KeySpace);
        frmKemlot->game().KeyDown(kemlot::KeyEnter);
        frmKemlot->game().KeyUp(kemlot::KeyEnter);
    }
    const kemlot::RecordTables tables = kemlot::LoadRecordTables(program.recordsPath());
    // The match ran at the easy interval of 30 ms, but the dialog was closed with medium selected,
    // so it is entered in table 4. The tables on either side must still hold their defaults.
    QCOMPARE(tables[4][0].Name, QByteArray("Anna"));
    QCOMPARE(tables[4][1].Name, QByteArray("Boris"));
    QCOMPARE(tables[3], kemlot::defaultRecordTables()[3]);
    QCOMPARE(tables[5], kemlot::defaultRecordTables()[5]);
}

void TestWindows::namesAreShownAsPlainText()
{
    Program program;
    // Names that look like markup would lose their tags if a label guessed the format of its text.
    // The exact text and the format are both checked, here and on the result dialog.
    frmKemlot->game().StartMatch("<b>x</b>", "<img src=y>");
    for (int i = 0; i < 10; ++i) {
        frmKemlot->game().KeyDown(kemlot::KeyEnter);
        frmKemlot->game().KeyUp(kemlot::KeyEnter);
        frmKemlot->game().KeyDown(kemlot::KeySpace);
        frmKemlot->game().KeyUp(kemlot::KeySpace);
    }
    QCOMPARE(frmKemlot->Label1->text(), "<b>x</b> (0)");
    QCOMPARE(frmKemlot->Label1->textFormat(), Qt::PlainText);
    QCOMPARE(frmWin->Label1->text(), QStringLiteral("Победила Дружба!"));
    // Player 2 catches ten zeros, player 1 ten ones.
    frmKemlot->game().StartMatch("<b>x</b>", "<img src=y>");
    // No tick has happened yet in this new match, so player 2's ten presses all catch zero. The
    // single Tick afterwards moves the count to one for player 1, whose sum of 10 beats 0.
    for (int i = 0; i < 10; ++i) {
        frmKemlot->game().KeyDown(kemlot::KeyEnter);
        frmKemlot->game().KeyUp(kemlot::KeyEnter);
    }
    frmKemlot->game().Tick();
    for (int i = 0; i < 10; ++i) {
        frmKemlot->game().KeyDown(kemlot::KeySpace);
        frmKemlot->game().KeyUp(kemlot::KeySpace);
    }
    QCOMPARE(frmWin->Label1->text(), QStringLiteral("Победил <b>x</b>"));
    QCOMPARE(frmWin->Label1->textFormat(), Qt::PlainText);
    // 127 is the label's width in the form's layout. The longer text has to widen the label, while
    // the dialog keeps its fixed size.
    QVERIFY(frmWin->Label1->width() > 127); // sized to its text, cut by the dialog
    QCOMPARE(frmWin->size(), QSize(222, 74));
}

void TestWindows::closeBoxesHideAndTheGameWindowEndsTheProgram()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    for (QWidget *dialog : {static_cast<QWidget *>(frmName), static_cast<QWidget *>(frmOptions),
                            static_cast<QWidget *>(frmWin)}) {
        QVERIFY(showAndActivate(*dialog));
        dialog->close();
        QVERIFY(!dialog->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    }
    QVERIFY(!program.state().Playing);
    // Compared with absolute counts, so the counter has to stand at zero when this test begins.
    // Hiding the dialogs must not have asked the program to end.
    QCOMPARE(processEnds, 0);

    frmKemlot->close();
    // The test goes on after this close, so the end of the program is only counted here. "Exit"
    // through its shortcut must ask for it once more, giving 2.
    QCOMPARE(processEnds, 1);
    stroke(Qt::Key_E, Qt::ControlModifier); // "Exit"
    QCOMPARE(processEnds, 2);
}

void TestWindows::dialogsKeepTheirPlaceWhenShownAgain()
{
    Program program;
    QVERIFY(showAndActivate(*frmOptions));
    const QPoint first = frmOptions->pos();
    QCOMPARE(first, firstShowPlace(desktopArea(), outerSize(*frmOptions)));
    // The centred place applies to the first showing only. An offset that differs in x and y shows
    // whether either coordinate is put back when the dialog is shown again.
    frmOptions->move(first + QPoint(37, 21)); // dragged by the user
    hideWindow(*frmOptions);
    QVERIFY(showAndActivate(*frmOptions));
    QCOMPARE(frmOptions->pos(), first + QPoint(37, 21));
}

void TestWindows::hiddenWindowPassesTheKeyboardToTheFrontmost()
{
    Program program;
    // The order of showing builds the stack: the game window at the back, then the statistics,
    // then the names dialog in front.
    QVERIFY(showAndActivate(*frmKemlot));
    QVERIFY(showAndActivate(*frmStat));
    QVERIFY(showAndActivate(*frmName));
    // The statistics window was in front of the game window.
    QTest::mouseClick(frmName->btnStart, Qt::LeftButton);
    QVERIFY(program.state().Playing);
    // Hiding the names dialog gives the keyboard to the next window in the stack, even though the
    // match has just started in the game window behind it.
    QVERIFY(QTest::qWaitForWindowActive(frmStat));

    // The user brings the game window forward himself; then "OK" on the
    // statistics window leaves the keyboard with the game.
    frmKemlot->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    QTest::mouseClick(frmStat->btnOK, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    // Being active is not enough: the press has to score, which shows that the keys really arrive
    // at the game after the statistics window has gone.
    type(Qt::Key_Space);
    QCOMPARE(program.state().PressesLeft1, 9);
}

// Supplies main with the application object that widgets need. The moc file is included because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWindows)
#include "test_windows.moc"
