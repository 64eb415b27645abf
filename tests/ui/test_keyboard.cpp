// The keyboard in the game window and the dialogs: presses, held and
// repeated keys, menu shortcuts and Enter, with real key events.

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

// Marks the statistics list, so a refresh can be seen: the mark goes when
// the list is filled again.
void markStatList()
{
    frmStat->ListView1->item(0, 0)->setText(QStringLiteral("1"));
    frmStat->ListView1->horizontalHeaderItem(1)->setText(QStringLiteral("mark"));
}
bool statListRefreshed()
{
    return frmStat->ListView1->horizontalHeaderItem(1)->text() != "mark";
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpOnce(); }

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
};

void TestKeyboard::wholeMatchFromTheKeyboard()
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

    for (int i = 0; i < 10; ++i) {
        QTest::qWait(7);
        type(Qt::Key_Space);
        QCOMPARE(frmKemlot->Label1->text(), QString("Anna (%1)").arg(9 - i));
        QCOMPARE(frmKemlot->Label3->text(), QString::number(program.state().NowPresses1[i]));
        QCOMPARE(frmKemlot->Edit1->text(), QString::number(program.state().Score1));
        QTest::qWait(5);
        type(i < 9 ? Qt::Key_Return : Qt::Key_Enter); // keypad Enter counts as Enter
        QCOMPARE(frmKemlot->Label2->text(), QString("Boris (%1)").arg(9 - i));
    }
    QVERIFY(!program.state().Playing);
    QVERIFY(!frmKemlot->Timer1.isActive());
    QVERIFY(frmWin->isVisible());
    const auto &s = program.state();
    const QString expected = s.Score1 > s.Score2   ? QStringLiteral("Победил Anna")
                             : s.Score1 < s.Score2 ? QStringLiteral("Победил Boris")
                                                   : QStringLiteral("Победила Дружба!");
    QCOMPARE(frmWin->Label1->text(), expected);
    QVERIFY(frmKemlot->N1->isEnabled());
    QVERIFY(!frmKemlot->Stop1->isEnabled());

    const kemlot::RecordTables tables = kemlot::LoadRecordTables(program.recordsPath());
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
    QCOMPARE(frmKemlot->Label1->text(), "Anna (8)");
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
    QCOMPARE(frmKemlot->Label2->text(), "Player2 (10)");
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

void TestKeyboard::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button"); // window.button
    QTest::newRow("result") << "frmWin.btnOK";
    QTest::newRow("statistics") << "frmStat.btnOK";
    QTest::newRow("records") << "frmRecords.Button1";
    QTest::newRow("help") << "frmHelp.Button1";
    QTest::newRow("about") << "frmAbout.Button1";
    QTest::newRow("options") << "frmOptions.btnAccept";
}

void TestKeyboard::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    Program program;
    const QHash<QString, QWidget *> windows{{"frmWin", frmWin},         {"frmStat", frmStat},
                                            {"frmRecords", frmRecords}, {"frmHelp", frmHelp},
                                            {"frmAbout", frmAbout},     {"frmOptions", frmOptions}};
    QWidget *window = windows.value(button.section('.', 0, 0));
    QVERIFY(window);
    auto *target = window->findChild<QPushButton *>(button.section('.', 1));
    QVERIFY(target);
    QVERIFY(showAndActivate(*frmKemlot));
    QVERIFY(showAndActivate(*window));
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

void TestKeyboard::enterHeldIntoTheResultLeavesItShown()
{
    Program program;
    QVERIFY(matchOnePressFromItsEnd());
    const RepeatCounter repeats;
    HeldKey enter(Qt::Key_Return); // the last press brings up the result
    QVERIFY(QTest::qWaitForWindowActive(frmWin));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(frmWin->btnOK));
    enter.holdFor(800);
    enter.release();
    QVERIFY(repeats.repeats > 0);
    QVERIFY(frmWin->isVisible());
    // Pressed again, Enter takes the result away.
    type(Qt::Key_Return);
    QVERIFY(!frmWin->isVisible());
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
