// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The keyboard in the game window and the dialogs: presses, held and
// repeated keys, menu shortcuts and Enter, with real key events.

#include "Fixture.h"

#include "core/CodePage.h"
#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <QtMath>

#include <algorithm>

using namespace fixture;
using kemlot::fromCp1251;

Q_DECLARE_METATYPE(QWidget *)

namespace {

// Marks the statistics list, so a refresh can be seen: the mark goes when
// the list is filled again.
void markStatList()
{
    control<QTableWidget>(*frmStat, "ListView1")->item(0, 0)->setText(QStringLiteral("1"));
    control<QTableWidget>(*frmStat, "ListView1")->horizontalHeaderItem(1)->setText(QStringLiteral("mark"));
}
bool statListRefreshed()
{
    return control<QTableWidget>(*frmStat, "ListView1")->horizontalHeaderItem(1)->text() != "mark";
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpOnce(); }

    void wholeMatchFromTheKeyboard();
    void menuShortcutsNeverReachTheKeyHandler();
    void f10OpensTheMenuBar();
    void menuLettersOpenMenusAndChooseItems_data();
    void menuLettersOpenMenusAndChooseItems();
    void menuLettersAreOneAMenuAndNoGameKey();
    void menuLettersDuringAMatchLeaveThePlayersKeys();
    void shiftSpaceScoresTabAndOtherKeysDoNot();
    void heldSpaceWithAutoRepeatScoresOnce();
    void bothPlayersHoldTheirKeysAtOnce();
    void keyReleasedInAnotherWindowDoesNotStickTheKey();
    void keyHeldWhileTheKeyboardGoesAwayAndBackScoresOnce();
    void enterHeldOnTheNamesDialogIsNoPressInTheGame();
    void repeatQtDidNotMarkIsKnownByItsTimeStamp();
    void enterPressesTheWindowsOwnButton_data();
    void enterPressesTheWindowsOwnButton();
    void keyHeldIntoTheResultLeavesItShown_data();
    void keyHeldIntoTheResultLeavesItShown();
    void repeatsQtLeftUnmarkedActNowhereButWhereTheKeyWentDown_data();
    void repeatsQtLeftUnmarkedActNowhereButWhereTheKeyWentDown();
    void repeatPairsArrivingApartRepeatInTheirWindow_data();
    void repeatPairsArrivingApartRepeatInTheirWindow();
    void keysRightAfterTheEndOfAMatchAnswerNothing_data();
    void keysRightAfterTheEndOfAMatchAnswerNothing();
};

void TestKeyboard::wholeMatchFromTheKeyboard()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    QCOMPARE(frmKemlot->pos(), creationPlace(desktopArea(), outerSize(*frmKemlot)));

    type(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(frmName));
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(*frmName, "edtName1"));
    QCOMPARE(frmName->pos(), firstShowPlace(desktopArea(), outerSize(*frmName)));
    type(Qt::Key_A, Qt::ControlModifier); // select all in the field
    typeText(QStringLiteral("Anna"));
    type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(*frmName, "edtName2"));
    type(Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("Boris"));
    type(Qt::Key_Return);

    QVERIFY(!frmName->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    QVERIFY(frmKemlot->Timer1.isActive());
    QVERIFY(!control<QAction>(*frmKemlot, "N1")->isEnabled());
    QVERIFY(control<QAction>(*frmKemlot, "Stop1")->isEnabled());
    QCOMPARE(control<QLabel>(*frmKemlot, "Label1")->text(), "Anna (10)");
    QCOMPARE(control<QLabel>(*frmKemlot, "Label2")->text(), "Boris (10)");

    for (int i = 0; i < 10; ++i) {
        QTest::qWait(7);
        type(Qt::Key_Space);
        QCOMPARE(control<QLabel>(*frmKemlot, "Label1")->text(), QString("Anna (%1)").arg(9 - i));
        QCOMPARE(control<QLabel>(*frmKemlot, "Label3")->text(),
                 QString::number(program.state().NowPresses1[i]));
        QCOMPARE(control<QLabel>(*frmKemlot, "Edit1")->text(), QString::number(program.state().Score1));
        QTest::qWait(5);
        type(i < 9 ? Qt::Key_Return : Qt::Key_Enter); // keypad Enter counts as Enter
        QCOMPARE(control<QLabel>(*frmKemlot, "Label2")->text(), QString("Boris (%1)").arg(9 - i));
    }
    QVERIFY(!program.state().Playing);
    QVERIFY(!frmKemlot->Timer1.isActive());
    QVERIFY(frmWin->isVisible());
    const auto &s = program.state();
    const QString expected = s.Score1 > s.Score2   ? QStringLiteral("Победил Anna")
                             : s.Score1 < s.Score2 ? QStringLiteral("Победил Boris")
                                                   : QStringLiteral("Победила Дружба!");
    QCOMPARE(control<QLabel>(*frmWin, "Label1")->text(), expected);
    QVERIFY(control<QAction>(*frmKemlot, "N1")->isEnabled());
    QVERIFY(!control<QAction>(*frmKemlot, "Stop1")->isEnabled());

    const kemlot::RecordTables tables = kemlot::LoadRecordTables(program.recordsPath());
    const bool annaFirst = s.Score1 <= s.Score2;
    QCOMPARE(tables[3][annaFirst ? 0 : 1], (kemlot::TScoreRec{"Anna", s.Score1}));
    QCOMPARE(tables[3][annaFirst ? 1 : 0], (kemlot::TScoreRec{"Boris", s.Score2}));
    QFile file(program.recordsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kemlot::encodeRecordTables(tables)); // 60 whole entries, nothing more

    // "OK" hides the result dialog and the game window has the keyboard again.
    QTest::mouseClick(control<QPushButton>(*frmWin, "btnOK"), Qt::LeftButton);
    QVERIFY(!frmWin->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
}

// F10 opens the menu bar's first menu, as on the usual desktops; the arrows
// and Enter then choose from it, and the key never reaches the match.
void TestKeyboard::f10OpensTheMenuBar()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    stroke(Qt::Key_F10, Qt::NoModifier);
    QMenu *first = control<QMenuBar>(*frmKemlot, "MainMenu1")->actions().value(0)->menu();
    QVERIFY(first);
    QTRY_VERIFY(first->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(control<QMenuBar>(*frmKemlot, "MainMenu1"))
                 ->child(0)
                 ->text(QAccessible::Name),
             QStringLiteral("Menu"));
    QTest::keyClick(first, Qt::Key_Down); // the first item
    QCOMPARE(first->activeAction(), control<QAction>(*frmKemlot, "N1"));
    QTest::keyClick(first, Qt::Key_Return);
    QTRY_VERIFY(frmName->isVisible());
    QCOMPARE(program.state().PressesLeft1, 10);
}

// The letter a menu's caption marks: Alt and it open the menu from the bar,
// alone it chooses the item in an open menu.
QChar markedLetter(const QAction &action)
{
    const QKeySequence letter = QKeySequence::mnemonic(action.text());
    return letter.isEmpty() ? QChar() : QChar(letter[0].key()).toLower();
}

void TestKeyboard::menuLettersOpenMenusAndChooseItems_data()
{
    QTest::addColumn<Qt::Key>("menuLetter");
    QTest::addColumn<Qt::Key>("itemLetter");
    QTest::addColumn<QString>("shows"); // the window's name; none: the program ends
    QTest::newRow("Alt+M, S: Start") << Qt::Key_M << Qt::Key_S << "TfrmName";
    QTest::newRow("Alt+M, O: Options") << Qt::Key_M << Qt::Key_O << "TfrmOptions";
    QTest::newRow("Alt+V, S: Statistic") << Qt::Key_V << Qt::Key_S << "TfrmStat";
    QTest::newRow("Alt+V, R: Records") << Qt::Key_V << Qt::Key_R << "TfrmRecords";
    // "?" marks no letter: F10 and Left reach it from the first menu.
    QTest::newRow("F10, Left, H: Help") << Qt::Key_unknown << Qt::Key_H << "TfrmHelp";
    QTest::newRow("F10, Left, A: About") << Qt::Key_unknown << Qt::Key_A << "TfrmAbout";
    QTest::newRow("Alt+M, X: Exit") << Qt::Key_M << Qt::Key_X << QString();
}

// Alt and a menu's letter open it, as on the usual desktops, and an item's
// letter then chooses it; the keys never reach the game.
void TestKeyboard::menuLettersOpenMenusAndChooseItems()
{
    QFETCH(Qt::Key, menuLetter);
    QFETCH(Qt::Key, itemLetter);
    QFETCH(QString, shows);
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    if (menuLetter == Qt::Key_unknown) {
        stroke(Qt::Key_F10, Qt::NoModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Left);
    } else {
        stroke(menuLetter, Qt::AltModifier);
    }
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(open);
    QCOMPARE(markedLetter(*open->menuAction()),
             menuLetter == Qt::Key_unknown ? QChar() : QChar(menuLetter).toLower());
    QTest::keyClick(open, itemLetter);
    if (!shows.isEmpty()) {
        // The dialog the item shows, its form built by the show.
        const auto shown = [&shows] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::any_of(windows.begin(), windows.end(), [&shows](const QWidget *w) {
                return w->isVisible() && w->objectName() == shows;
            });
        };
        QTRY_VERIFY(shown());
    } else {
        QTRY_COMPARE(processEnds, 1);
    }
    QVERIFY(!open->isVisible());
    QCOMPARE(program.state().PressesLeft1, 10);
}

// In the bar and in each menu every letter marks one caption, and none is a
// key the game or its windows take for themselves.
void TestKeyboard::menuLettersAreOneAMenuAndNoGameKey()
{
    Program program;
    const auto lettersOf = [](const QList<QAction *> &captions) {
        QList<QChar> letters;
        for (const QAction *caption : captions)
            if (const QChar letter = markedLetter(*caption); !letter.isNull())
                letters.append(letter);
        return letters;
    };
    QList<QList<QAction *>> levels{control<QMenuBar>(*frmKemlot, "MainMenu1")->actions()};
    for (QAction *title : control<QMenuBar>(*frmKemlot, "MainMenu1")->actions())
        levels.append(title->menu()->actions());
    for (const QList<QAction *> &captions : levels) {
        const QList<QChar> letters = lettersOf(captions);
        const QSet<QChar> distinct(letters.begin(), letters.end());
        QCOMPARE(distinct.size(), letters.size());
        for (QChar letter : letters)
            QVERIFY2(letter.isLetter(), qPrintable(QString(letter)));
        // every caption with a letter in it marks one
        for (const QAction *caption : captions) {
            const QString text = caption->text();
            const bool hasLetter =
                std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
            QVERIFY2(markedLetter(*caption).isNull() != hasLetter, qPrintable(caption->text()));
        }
    }
}

// A match runs on with the letters there: a letter alone is a key like any
// other, the game's keys score, and a menu opened by its letter offers
// nothing the match has disabled.
void TestKeyboard::menuLettersDuringAMatchLeaveThePlayersKeys()
{
    Program program;
    QVERIFY(matchInGameWindow());
    for (Qt::Key key : {Qt::Key_M, Qt::Key_V, Qt::Key_S, Qt::Key_X})
        type(key);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(program.state().Playing);
    type(Qt::Key_Space);
    type(Qt::Key_Return);
    QCOMPARE(program.state().PressesLeft1, 9);
    QCOMPARE(program.state().PressesLeft2, 9);

    stroke(Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(open);
    QTest::keyClick(open, Qt::Key_S); // Start: disabled during a match
    QTest::keyClick(open, Qt::Key_O); // Options: disabled too
    QVERIFY(!frmName->isVisible());
    QVERIFY(!frmOptions->isVisible());
    QVERIFY(program.state().Playing);
    QTest::keyClick(open, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The menu bar may keep the keyboard a moment after Esc: a second one
    // leaves it, as on the desktops.
    if (control<QMenuBar>(*frmKemlot, "MainMenu1")->activeAction())
        QTest::keyClick(control<QMenuBar>(*frmKemlot, "MainMenu1"), Qt::Key_Escape);
    QTRY_VERIFY(!control<QMenuBar>(*frmKemlot, "MainMenu1")->activeAction());
    type(Qt::Key_Space);
    type(Qt::Key_Return);
    QCOMPARE(program.state().PressesLeft1, 8);
    QCOMPARE(program.state().PressesLeft2, 8);

    // Stop's letter, enabled during a match, stops it through the menu.
    stroke(Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_T);
    QTRY_VERIFY(!program.state().Playing);
    QCOMPARE(program.state().PressesLeft1, 8);
}

void TestKeyboard::menuShortcutsNeverReachTheKeyHandler()
{
    Program program;
    QVERIFY(matchInGameWindow());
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
    for (Qt::Key key : {Qt::Key_A, Qt::Key_O}) {
        markStatList();
        stroke(key, Qt::ControlModifier);
        QVERIFY(!statListRefreshed());
        QVERIFY(!frmName->isVisible());
        QVERIFY(!frmOptions->isVisible());
    }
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

void TestKeyboard::shiftSpaceScoresTabAndOtherKeysDoNot()
{
    Program program;
    QVERIFY(matchInGameWindow());
    QVERIFY(showAndActivate(*frmStat));
    frmKemlot->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));

    type(Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(program.state().PressesLeft1, 9);
    type(Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(program.state().PressesLeft2, 9);

    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        markStatList();
        type(key);
        QVERIFY2(!statListRefreshed(), "Tab reached the key handler");
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr,
                 static_cast<QWidget *>(frmKemlot));
    }
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Escape, Qt::Key_X, Qt::Key_0, Qt::Key_F5}) {
        markStatList();
        type(key);
        QVERIFY(statListRefreshed());
    }
    QCOMPARE(program.state().PressesLeft1, 9);
    QCOMPARE(program.state().PressesLeft2, 9);
}

void TestKeyboard::heldSpaceWithAutoRepeatScoresOnce()
{
    Program program;
    QVERIFY(matchInGameWindow());
    keyEvent(QEvent::KeyPress, Qt::Key_Space, false, " ");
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

void TestKeyboard::bothPlayersHoldTheirKeysAtOnce()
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

void TestKeyboard::keyReleasedInAnotherWindowDoesNotStickTheKey()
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
    frmKemlot->game().StartMatch("Carl", "Dora");
    type(Qt::Key_Return);
    QCOMPARE(program.state().PressesLeft2, 9);
}

void TestKeyboard::keyHeldWhileTheKeyboardGoesAwayAndBackScoresOnce()
{
    Program program;
    QVERIFY(matchInGameWindow());
    const RepeatCounter repeats;
    {
        HeldKey tap(Qt::Key_Space);
    }
    QCOMPARE(program.state().PressesLeft1, 9);

    HeldKey space(Qt::Key_Space);
    space.holdFor(400);
    QCOMPARE(program.state().PressesLeft1, 8);
    // Another window takes the keyboard and gives it back; the key is down all along.
    QVERIFY(showAndActivate(*frmStat));
    space.holdFor(400);
    frmKemlot->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    space.holdFor(800);
    space.release();
    QVERIFY(repeats.repeats > 0);
    QCOMPARE(program.state().PressesLeft1, 8);
    QCOMPARE(control<QLabel>(*frmKemlot, "Label1")->text(), "Anna (8)");
}

void TestKeyboard::enterHeldOnTheNamesDialogIsNoPressInTheGame()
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
    QCOMPARE(control<QLabel>(*frmKemlot, "Label2")->text(), "Player2 (10)");
    type(Qt::Key_Return);
    QCOMPARE(program.state().PressesLeft2, 9);
}

// On a busy machine Qt may take the release and press that X repeats a held
// key with for real ones; they still share one time stamp.
void TestKeyboard::repeatQtDidNotMarkIsKnownByItsTimeStamp()
{
    Program program;
    QVERIFY(matchInGameWindow());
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
    send(QEvent::KeyRelease, Qt::Key_Return, 2300);
    send(QEvent::KeyPress, Qt::Key_Return, 2300);
    QVERIFY(frmWin->isVisible());
}

void TestKeyboard::enterPressesTheWindowsOwnButton_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    for (auto [key, name] : {std::pair{Qt::Key_Return, "Enter"}, std::pair{Qt::Key_Escape, "Esc"}}) {
        for (const char *window : {"result", "statistics", "records", "help", "about", "options"})
            QTest::addRow("%s, %s", window, name) << QString(window) << int(key);
    }
}

// Each window opened as a player opens it, wherever it puts the focus:
// Enter presses its own button, Esc does what its close box does. Repeats
// of either do nothing.
void TestKeyboard::enterPressesTheWindowsOwnButton()
{
    QFETCH(QString, window);
    QFETCH(int, key);
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    QWidget *shown = nullptr;
    if (window == "result") {
        QVERIFY(matchOnePressFromItsEnd());
        type(Qt::Key_Return);
        shown = frmWin;
        QTest::qWait(KeyGuardMs + 50);
    } else {
        const QHash<QString, std::pair<QAction *, QWidget *>> opened{
            {"statistics", {control<QAction>(*frmKemlot, "LastGame1"), frmStat}},
            {"records", {control<QAction>(*frmKemlot, "Records1"), frmRecords}},
            {"help", {control<QAction>(*frmKemlot, "Help1"), frmHelp}},
            {"about", {control<QAction>(*frmKemlot, "About1"), frmAbout}},
            {"options", {control<QAction>(*frmKemlot, "Options1"), frmOptions}}};
        frmKemlot->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
        const auto [item, w] = opened.value(window);
        item->trigger(); // chosen from the menu
        shown = w;
    }
    QVERIFY(QTest::qWaitForWindowActive(shown));
    if (window == "options")
        type(Qt::Key_Right); // "Hard" is checked; the arrow checks "medium"

    keyEvent(QEvent::KeyPress, Qt::Key(key), true, key == Qt::Key_Return ? "\r" : "\x1b");
    QVERIFY(shown->isVisible());
    type(Qt::Key(key));
    QVERIFY(!shown->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    if (window == "options") // "Accept" applied the speed; the close box keeps the one before
        QCOMPARE(frmKemlot->Timer1.interval(), key == Qt::Key_Return ? 20 : 10);
}

void TestKeyboard::keyHeldIntoTheResultLeavesItShown_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space, player 1's last press") << int(Qt::Key_Space);
    QTest::newRow("Enter, player 2's last press") << int(Qt::Key_Return);
}

// A player's last press held down: it ends the match, and the result that
// comes up and takes the keyboard stays, with its button up.
void TestKeyboard::keyHeldIntoTheResultLeavesItShown()
{
    QFETCH(int, key);
    Program program;
    QVERIFY(matchOnePressFromItsEnd(Qt::Key(key)));
    const RepeatCounter repeats;
    HeldKey held{Qt::Key(key)}; // the last press brings up the result
    QVERIFY(QTest::qWaitForWindowActive(frmWin));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<QPushButton>(*frmWin, "btnOK")));
    held.holdFor(800);
    held.release();
    QVERIFY(repeats.repeats > 0);
    QVERIFY(frmWin->isVisible());
    QCOMPARE(buttonsDown(), QStringList());
    // Pressed again, the key takes the result away.
    type(Qt::Key(key));
    QVERIFY(!frmWin->isVisible());
    QCOMPARE(buttonsDown(), QStringList());
}

void TestKeyboard::repeatsQtLeftUnmarkedActNowhereButWhereTheKeyWentDown_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("saved");
    for (auto [key, name] : {std::pair{Qt::Key_Space, "Space"}, std::pair{Qt::Key_Return, "Enter"}})
        for (bool marked : {true, false})
            for (bool saved : {true, false})
                QTest::addRow("%s, %s, %s", name, marked ? "marked" : "unmarked",
                              saved ? "saved" : "records not saved")
                    << int(key) << marked << saved;
}

// On a busy machine Qt may leave the repeat marks off the release and press
// pairs X repeats a held key with. The last press of a match held past the
// result's guard time: neither the result nor the failed-save message over
// it takes the repeats or the release, marked or not; a fresh press does.
void TestKeyboard::repeatsQtLeftUnmarkedActNowhereButWhereTheKeyWentDown()
{
    QFETCH(int, key);
    QFETCH(bool, marked);
    QFETCH(bool, saved);
    Program program;
    if (!saved)
        QVERIFY(QDir(program.dir.path()).mkdir("stat.stt")); // a folder where the records belong
    QVERIFY(matchOnePressFromItsEnd(Qt::Key(key)));
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    const auto send = [&](QEvent::Type type, quint64 timestamp, bool repeat) {
        QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
        event.setTimestamp(timestamp);
        if (QWidget *w = keyboard()) // none once no window of ours has it
            QApplication::sendEvent(w, &event);
    };
    send(QEvent::KeyPress, 1000, false); // the last press
    QVERIFY(!program.state().Playing);
    QWidget *front = saved ? static_cast<QWidget *>(frmWin) : shownMessages().value(0);
    QVERIFY(front);
    QVERIFY(QTest::qWaitForWindowActive(front));
    QTest::qWait(KeyGuardMs + 50);
    for (quint64 t = 1300; t < 2300; t += 33) {
        send(QEvent::KeyRelease, t, marked);
        send(QEvent::KeyPress, t, marked);
    }
    send(QEvent::KeyRelease, 2400, false);
    QVERIFY(frmWin->isVisible());
    QCOMPARE(shownMessages().size(), saved ? 0 : 1);
    QCOMPARE(buttonsDown(), QStringList());

    // A press that starts in the window answers it: the message first, then the result.
    send(QEvent::KeyPress, 2600, false);
    send(QEvent::KeyRelease, 2650, false);
    if (!saved) {
        QCOMPARE(shownMessages().size(), 0);
        QVERIFY(frmWin->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(frmWin));
        send(QEvent::KeyPress, 2800, false);
        send(QEvent::KeyRelease, 2850, false);
    }
    QVERIFY(!frmWin->isVisible());
    QCOMPARE(buttonsDown(), QStringList());
}

void TestKeyboard::repeatPairsArrivingApartRepeatInTheirWindow_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("server"); // the X server's own key events, where there is one
    for (const char *where : {"name field", "list"})
        for (bool server : {false, true})
            QTest::addRow("%s, %s", where, server ? "the server's events" : "events with time stamps")
                << QString(where) << server;
}

// On a busy machine the release of a held key's repeat pair reaches the
// program alone, and its press, with the same time stamp, a moment later.
// The key still repeats in the window it went down in: Backspace held in a
// name field deletes once a repeat, Down held in a list moves once a repeat.
void TestKeyboard::repeatPairsArrivingApartRepeatInTheirWindow()
{
    QFETCH(QString, where);
    QFETCH(bool, server);
    if (server && !serverKeysAvailable())
        QSKIP("the server's own key events need an X server");
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    const bool field = where == "name field";
    const Qt::Key key = field ? Qt::Key_Backspace : Qt::Key_Down;
    if (field) {
        control<QAction>(*frmKemlot, "N1")->trigger();
        QVERIFY(QTest::qWaitForWindowActive(frmName));
        QTRY_VERIFY(control<QLineEdit>(*frmName, "edtName1")->hasSelectedText()); // as it shows
        control<QLineEdit>(*frmName, "edtName1")->setText(QString(20, 'x'));
        control<QLineEdit>(*frmName, "edtName1")->setFocus();
        control<QLineEdit>(*frmName, "edtName1")->end(false);
    } else {
        control<QAction>(*frmKemlot, "LastGame1")->trigger();
        QVERIFY(QTest::qWaitForWindowActive(frmStat));
        control<QTableWidget>(*frmStat, "ListView1")->setFocus();
        control<QTableWidget>(*frmStat, "ListView1")->setCurrentCell(0, 0);
    }
    QWidget *const front = QApplication::activeWindow();
    QVERIFY(front);
    if (server)
        QVERIFY(QTest::qWaitFor([&] { return serverFocusOn(*front); }, 2000));
    constexpr int pairs = 6;
    int presses = 0;
    const auto sendPress = [&](quint64 t, QEvent::Type type) {
        QKeyEvent event(type, key, Qt::NoModifier);
        event.setTimestamp(t);
        if (QWidget *w = keyboard())
            QApplication::sendEvent(w, &event);
    };
    // Counts the presses that reach the program.
    struct Count : QObject
    {
        Qt::Key key;
        int *presses;
        Count(Qt::Key k, int *p)
            : key(k)
            , presses(p)
        {
            qApp->installEventFilter(this);
        }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            // Once a press: at the widget, not at the window that hands it on.
            if (e->type() == QEvent::KeyPress && e->spontaneous() && o->isWidgetType() &&
                static_cast<QKeyEvent *>(e)->key() == key)
                ++*presses;
            return false;
        }
    } count(key, &presses);
    if (server) {
        // Only the pairs sent here: the server's own repeats would come together.
        const bool repeating = serverAutoRepeat(false);
        const auto restore = qScopeGuard([&] { serverAutoRepeat(repeating); });
        serverKey(key, true);
        // Let go on every way out, or the key stays down on the server.
        const auto letGo = qScopeGuard([&] {
            serverKey(key, false);
            QTest::qWait(50);
        });
        QVERIFY(QTest::qWaitFor([&] { return presses == 1; }, 2000));
        for (int i = 0; i < pairs; ++i) {
            serverRepeatApart(key);
            QVERIFY(QTest::qWaitFor([&] { return presses == i + 2; }, 2000));
        }
    } else {
        sendPress(1000, QEvent::KeyPress);
        for (int i = 0; i < pairs; ++i) {
            const quint64 t = 1300 + quint64(i) * 33;
            sendPress(t, QEvent::KeyRelease);
            QCoreApplication::processEvents(); // the release alone
            sendPress(t, QEvent::KeyPress);
        }
        sendPress(1600, QEvent::KeyRelease);
    }
    QCOMPARE(QApplication::activeWindow(), front);
    if (field)
        QCOMPARE(control<QLineEdit>(*frmName, "edtName1")->text(), QString(20 - 1 - pairs, 'x'));
    else
        QCOMPARE(control<QTableWidget>(*frmStat, "ListView1")->currentRow(), 1 + pairs);
}

void TestKeyboard::keysRightAfterTheEndOfAMatchAnswerNothing_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("the result") << true;
    QTest::newRow("the result and the failed-save message over it") << false;
}

// Players press on past their tenth press: no key answers the windows the
// end of a match brings up for a moment, while the mouse does at once.
void TestKeyboard::keysRightAfterTheEndOfAMatchAnswerNothing()
{
    QFETCH(bool, saved);
    Program program;
    if (!saved)
        QVERIFY(QDir(program.dir.path()).mkdir("stat.stt")); // a folder where the records belong
    QVERIFY(matchOnePressFromItsEnd());
    type(Qt::Key_Return); // the last press
    // A message goes when it is closed: held where it can tell.
    QPointer<QWidget> front = saved ? static_cast<QWidget *>(frmWin) : shownMessages().value(0);
    QVERIFY(front);
    QVERIFY(QTest::qWaitForWindowActive(front));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter, Qt::Key_Escape})
        type(key);
    QVERIFY(front && front->isVisible());
    QVERIFY(frmWin->isVisible());
    QCOMPARE(buttonsDown(), QStringList());
    QTest::mouseClick(front->findChild<QPushButton *>(saved ? "btnOK" : "OK"), Qt::LeftButton);
    QVERIFY(!front || !front->isVisible());
    if (!saved) {
        QVERIFY(QTest::qWaitForWindowActive(frmWin));
        QTest::mouseClick(control<QPushButton>(*frmWin, "btnOK"), Qt::LeftButton);
    }
    QVERIFY(!frmWin->isVisible());

    // The next match's windows: once the moment is over, Space presses "OK".
    frmKemlot->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    frmKemlot->game().StartMatch("Carl", "Dora");
    for (int i = 0; i < 10; ++i) {
        type(Qt::Key_Space);
        type(Qt::Key_Return);
    }
    front = saved ? static_cast<QWidget *>(frmWin) : shownMessages().value(0);
    QVERIFY(front);
    QVERIFY(QTest::qWaitForWindowActive(front));
    QTest::qWait(KeyGuardMs);
    type(Qt::Key_Space);
    QVERIFY(!front || !front->isVisible());
    QCOMPARE(shownMessages().size(), 0);
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
