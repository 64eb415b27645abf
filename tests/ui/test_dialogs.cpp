// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The names, options and result dialogs and the menu commands behind
// them: what each accepts, what it changes, and where the keyboard goes.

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
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtMath>

using namespace fixture;
using kemlot::fromCp1251;

Q_DECLARE_METATYPE(QWidget *)

class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpOnce(); }

    void stopFromTheMenu();
    void namesAreRefusedOrAccepted_data();
    void namesAreRefusedOrAccepted();
    void nameFieldsTakeOnlyWhatTheRecordsCanHold();
    void optionsAcceptSetsTheSpeedClosingKeepsIt_data();
    void optionsAcceptSetsTheSpeedClosingKeepsIt();
    void optionsArrowsMoveTheSpeedFromTheOneInForce();
    void closeBoxesHideAndTheGameWindowEndsTheProgram();
    void hiddenWindowPassesTheKeyboardToTheFrontmost();
    void tabReachesEveryControl_data();
    void tabReachesEveryControl();
    void typedNamesReplaceTheDefaults();
    void rulesAreWalkedByKeyboard();
};

void TestDialogs::stopFromTheMenu()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    frmKemlot->game().StartMatch("Anna", "Boris");
    QTest::qWait(30);
    type(Qt::Key_Space);
    const QString shown = control<QLabel>(*frmKemlot, "Edit3")->text();
    control<QAction>(*frmKemlot, "Stop1")->trigger();
    QVERIFY(!frmKemlot->Timer1.isActive());
    QVERIFY(control<QAction>(*frmKemlot, "N1")->isEnabled());
    QVERIFY(control<QAction>(*frmKemlot, "Options1")->isEnabled());
    QVERIFY(!control<QAction>(*frmKemlot, "Stop1")->isEnabled());
    QTest::qWait(30);
    QCOMPARE(control<QLabel>(*frmKemlot, "Edit3")->text(), shown); // no tick redraws it
    QCOMPARE(control<QLabel>(*frmKemlot, "Label1")->text(), "Anna (9)");
    QVERIFY(!frmWin->isVisible());
    QVERIFY(!QFileInfo::exists(program.recordsPath()));
}

void TestDialogs::namesAreRefusedOrAccepted_data()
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
    QTest::newRow("case differs") << "Anna"
                                  << "anna" << true;
    QTest::newRow("cyrillic") << QStringLiteral("Аня") << QStringLiteral("Борис") << true;
}

void TestDialogs::namesAreRefusedOrAccepted()
{
    QFETCH(QString, name1);
    QFETCH(QString, name2);
    QFETCH(bool, starts);
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    control<QAction>(*frmKemlot, "N1")->trigger();
    QVERIFY(QTest::qWaitForWindowActive(frmName));
    control<QLineEdit>(*frmName, "edtName1")->setText(name1);
    control<QLineEdit>(*frmName, "edtName2")->setText(name2);
    // Enter in the second field, then the button itself.
    control<QLineEdit>(*frmName, "edtName2")->setFocus();
    type(Qt::Key_Return);
    QCOMPARE(program.state().Playing, starts);
    QCOMPARE(frmName->isVisible(), !starts);
    if (!starts) {
        QTest::mouseClick(control<QPushButton>(*frmName, "btnStart"), Qt::LeftButton);
        QVERIFY(!program.state().Playing);
        QVERIFY(frmName->isVisible());
        QCOMPARE(program.state().PlayerName1, QByteArray("Player1"));
    } else {
        QCOMPARE(fromCp1251(program.state().PlayerName1), name1);
        QCOMPARE(control<QLabel>(*frmKemlot, "Label2")->text(), name2 + " (10)");
    }
}

void TestDialogs::nameFieldsTakeOnlyWhatTheRecordsCanHold()
{
    Program program;
    QVERIFY(showAndActivate(*frmName));
    control<QLineEdit>(*frmName, "edtName1")->setFocus();
    control<QLineEdit>(*frmName, "edtName1")->clear();
    typeText(QStringLiteral("Ж✓ё€Ω") + QString(30, 'x'));
    // The check mark and the Greek letter have no byte in the code page.
    QCOMPARE(control<QLineEdit>(*frmName, "edtName1")->text(), QStringLiteral("Жё€") + QString(21, 'x'));
    QCOMPARE(control<QLineEdit>(*frmName, "edtName1")->text().size(), 24);
}

void TestDialogs::optionsAcceptSetsTheSpeedClosingKeepsIt_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close box") << false;
    QTest::newRow("Esc") << true;
}

// "Accept" sets the speed; a choice closed away without it changes
// nothing: the match runs and is recorded at the speed in force, and the
// dialog shows that speed again.
void TestDialogs::optionsAcceptSetsTheSpeedClosingKeepsIt()
{
    QFETCH(bool, escape);
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    control<QAction>(*frmKemlot, "Options1")->trigger();
    QVERIFY(QTest::qWaitForWindowActive(frmOptions));
    QTest::mouseClick(control<QRadioButton>(*frmOptions, "RadioButton3"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(*frmOptions, "btnAccept"), Qt::LeftButton);
    QVERIFY(!frmOptions->isVisible());
    QCOMPARE(frmKemlot->Timer1.interval(), 30);
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));

    control<QAction>(*frmKemlot, "Options1")->trigger();
    QVERIFY(QTest::qWaitForWindowActive(frmOptions));
    QTest::mouseClick(control<QRadioButton>(*frmOptions, "RadioButton2"),
                      Qt::LeftButton); // "medium", never accepted
    QVERIFY(control<QRadioButton>(*frmOptions, "RadioButton2")->isChecked());
    if (escape)
        type(Qt::Key_Escape);
    else
        frmOptions->close();
    QVERIFY(!frmOptions->isVisible());
    QCOMPARE(frmKemlot->Timer1.interval(), 30);

    frmKemlot->game().StartMatch("Anna", "Boris");
    QVERIFY(!control<QAction>(*frmKemlot, "Options1")->isEnabled());
    for (int i = 0; i < 10; ++i) {
        frmKemlot->game().KeyDown(kemlot::Player1Key);
        frmKemlot->game().KeyUp(kemlot::Player1Key);
        frmKemlot->game().KeyDown(kemlot::Player2Key);
        frmKemlot->game().KeyUp(kemlot::Player2Key);
    }
    QVERIFY(!program.state().Playing);
    // Lose tables: Hard 4, medium 5, easy 6.
    const kemlot::RecordTables tables = kemlot::LoadRecordTables(program.recordsPath());
    QCOMPARE(tables[5][0].Name, QByteArray("Anna"));
    QCOMPARE(tables[5][1].Name, QByteArray("Boris"));
    QCOMPARE(tables[3], kemlot::defaultRecordTables()[3]);
    QCOMPARE(tables[4], kemlot::defaultRecordTables()[4]);

    control<QAction>(*frmKemlot, "Options1")->trigger();
    QVERIFY(QTest::qWaitForWindowActive(frmOptions));
    QVERIFY(control<QRadioButton>(*frmOptions, "RadioButton3")->isChecked());
    QVERIFY(!control<QRadioButton>(*frmOptions, "RadioButton2")->isChecked());
}

// By keyboard alone: the dialog opens with the keyboard on the speed in
// force, even after a choice left with Esc; every arrow moves the choice
// (Up and Left faster, Down and Right slower, stopping at the ends), and
// Enter accepts the speed it stopped on.
void TestDialogs::optionsArrowsMoveTheSpeedFromTheOneInForce()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    const auto open = [] {
        control<QAction>(*frmKemlot, "Options1")->trigger();
        return QTest::qWaitForWindowActive(frmOptions);
    };
    QVERIFY(open());
    QTRY_COMPARE(QApplication::focusWidget(),
                 control<QRadioButton>(*frmOptions, "RadioButton1")); // Hard, the first speed
    type(Qt::Key_Down);
    type(Qt::Key_Down);
    QVERIFY(control<QRadioButton>(*frmOptions, "RadioButton3")->isChecked());
    QCOMPARE(QApplication::focusWidget(), control<QRadioButton>(*frmOptions, "RadioButton3"));
    type(Qt::Key_Escape); // abandoned
    QVERIFY(!frmOptions->isVisible());

    QVERIFY(open());
    QVERIFY(control<QRadioButton>(*frmOptions, "RadioButton1")->isChecked());
    QTRY_COMPARE(QApplication::focusWidget(), control<QRadioButton>(*frmOptions, "RadioButton1"));
    const QList<std::pair<Qt::Key, QRadioButton *>> steps{
        {Qt::Key_Up, control<QRadioButton>(*frmOptions, "RadioButton1")},
        {Qt::Key_Right, control<QRadioButton>(*frmOptions, "RadioButton2")},
        {Qt::Key_Down, control<QRadioButton>(*frmOptions, "RadioButton3")},
        {Qt::Key_Down, control<QRadioButton>(*frmOptions, "RadioButton3")},
        {Qt::Key_Left, control<QRadioButton>(*frmOptions, "RadioButton2")}};
    for (const auto &[key, checked] : steps) {
        type(key);
        QVERIFY2(checked->isChecked(), qPrintable(checked->objectName()));
        QCOMPARE(QApplication::focusWidget(), checked);
    }
    type(Qt::Key_Return);
    QVERIFY(!frmOptions->isVisible());
    QCOMPARE(frmKemlot->Timer1.interval(), 20);
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    QVERIFY(open());
    QTRY_COMPARE(QApplication::focusWidget(), control<QRadioButton>(*frmOptions, "RadioButton2"));
}

void TestDialogs::closeBoxesHideAndTheGameWindowEndsTheProgram()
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
    QCOMPARE(processEnds, 0);

    frmKemlot->close();
    QCOMPARE(processEnds, 1);
    stroke(Qt::Key_E, Qt::ControlModifier); // "Exit"
    QCOMPARE(processEnds, 2);
}

void TestDialogs::hiddenWindowPassesTheKeyboardToTheFrontmost()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    QVERIFY(showAndActivate(*frmStat));
    QVERIFY(showAndActivate(*frmName));
    // The statistics window was in front of the game window.
    QTest::mouseClick(control<QPushButton>(*frmName, "btnStart"), Qt::LeftButton);
    QVERIFY(program.state().Playing);
    QVERIFY(QTest::qWaitForWindowActive(frmStat));

    // The user brings the game window forward himself; then "OK" on the
    // statistics window leaves the keyboard with the game.
    frmKemlot->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    QTest::mouseClick(control<QPushButton>(*frmStat, "btnOK"), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    type(Qt::Key_Space);
    QCOMPARE(program.state().PressesLeft1, 9);
}

void TestDialogs::tabReachesEveryControl_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order"); // from where the window first puts the focus
    QTest::newRow("names") << "names" << QStringList{"edtName1", "edtName2", "btnStart"};
    QTest::newRow("options") << "options" << QStringList{"RadioButton1", "btnAccept"};
    QTest::newRow("statistics") << "statistics" << QStringList{"ListView1", "RadioButton2", "btnOK"}; // "Now"
    QTest::newRow("records") << "records"
                             << QStringList{"ListView1", "RadioButton1", "RadioButton4", "Button1"};
    QTest::newRow("about") << "about" << QStringList{"Memo2", "Memo3", "Button1"};
    QTest::newRow("help") << "help" << QStringList{"RichEdit1", "Button1"};
}

// Each window opened from the menu: Tab goes round every control in order
// (a radio group by its checked button, a list as one stop whose arrows
// stay inside it), Shift+Tab the other way round.
void TestDialogs::tabReachesEveryControl()
{
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    const QHash<QString, std::pair<QAction *, QWidget *>> opened{
        {"names", {control<QAction>(*frmKemlot, "N1"), frmName}},
        {"options", {control<QAction>(*frmKemlot, "Options1"), frmOptions}},
        {"statistics", {control<QAction>(*frmKemlot, "LastGame1"), frmStat}},
        {"records", {control<QAction>(*frmKemlot, "Records1"), frmRecords}},
        {"about", {control<QAction>(*frmKemlot, "About1"), frmAbout}},
        {"help", {control<QAction>(*frmKemlot, "Help1"), frmHelp}}};
    const auto [item, shown] = opened.value(window);
    item->trigger();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    const auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    QStringList forward{focused()}, backward{focused()};
    for (int i = 1; i <= order.size(); ++i) {
        type(Qt::Key_Tab);
        forward << focused();
    }
    for (int i = 1; i <= order.size(); ++i) {
        type(Qt::Key_Tab, Qt::ShiftModifier);
        backward << focused();
    }
    QCOMPARE(forward, order + QStringList{order.first()});
    QStringList reversed{order.first()};
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        reversed << *it;
    QCOMPARE(backward, reversed);
    if (window == "records") { // the arrows move inside the list and stay there
        control<QTableWidget>(*frmRecords, "ListView1")->setFocus();
        type(Qt::Key_Down);
        QCOMPARE(focused(), QStringLiteral("ListView1"));
        QCOMPARE(control<QTableWidget>(*frmRecords, "ListView1")->currentRow(),
                 0); // the first Down, the first row
    }
}

// The names dialog opened with Ctrl+A: typing replaces the default names.
void TestDialogs::typedNamesReplaceTheDefaults()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    type(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(frmName));
    QTRY_VERIFY(control<QLineEdit>(*frmName, "edtName1")->hasSelectedText());
    typeText(QStringLiteral("Anna"));
    type(Qt::Key_Tab);
    typeText(QStringLiteral("Boris"));
    QCOMPARE(control<QLineEdit>(*frmName, "edtName1")->text(), QStringLiteral("Anna"));
    QCOMPARE(control<QLineEdit>(*frmName, "edtName2")->text(), QStringLiteral("Boris"));
    // Shown again, the field that had the focus has its text selected again.
    hideWindow(*frmName);
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));
    QVERIFY(showAndActivate(*frmName));
    QTRY_COMPARE(control<QLineEdit>(*frmName, "edtName2")->selectedText(), QStringLiteral("Boris"));
    type(Qt::Key_Return);
    QCOMPARE(program.state().PlayerName1, QByteArray("Anna"));
    QCOMPARE(program.state().PlayerName2, QByteArray("Boris"));
}

// The rules take the keyboard as they open, with a caret on their first
// line: the arrows walk them a line at a time, Ctrl+End and the page keys
// scroll them, from the button as from the text; Enter presses "OK" from
// the text, Esc closes them, and the next opening starts at the top again.
void TestDialogs::rulesAreWalkedByKeyboard()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    type(Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(frmHelp));
    QTextEdit *const rules = control<QTextEdit>(*frmHelp, "RichEdit1");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rules));
    const auto caretLine = [rules] { return rules->textCursor().block().text(); };
    QCOMPARE(rules->textCursor().position(), 0);
    QScrollBar *bar = rules->verticalScrollBar();
    QVERIFY(bar->maximum() > 0); // the last rule is below the fold
    QCOMPARE(bar->value(), 0);
    type(Qt::Key_Down);
    QCOMPARE(caretLine(), QStringLiteral("---------------------------"));
    type(Qt::Key_Down);
    QCOMPARE(caretLine(), QStringLiteral("The purpose of game:"));
    type(Qt::Key_Up);
    QCOMPARE(caretLine(), QStringLiteral("---------------------------"));
    QVERIFY(!rules->textCursor().hasSelection());
    type(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(caretLine(), QStringLiteral("is nulled."));
    QVERIFY(rules->viewport()->rect().contains(rules->cursorRect())); // scrolled to the last rule
    QVERIFY(bar->value() > 0);
    type(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(rules->textCursor().position(), 0);
    QVERIFY(rules->viewport()->rect().contains(rules->cursorRect()));
    const int top = bar->value();
    type(Qt::Key_PageDown);
    QVERIFY(bar->value() > top);
    type(Qt::Key_Return); // Enter from the text presses "OK"
    QVERIFY(!frmHelp->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(frmKemlot));

    type(Qt::Key_F1);
    QVERIFY(QTest::qWaitForWindowActive(frmHelp));
    QCOMPARE(rules->textCursor().position(), 0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rules));
    type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<QPushButton>(*frmHelp, "Button1")));
    type(Qt::Key_Down);
    QCOMPARE(caretLine(), QStringLiteral("---------------------------"));
    type(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(caretLine(), QStringLiteral("is nulled."));
    QVERIFY(rules->viewport()->rect().contains(rules->cursorRect()));
    type(Qt::Key_Escape);
    QVERIFY(!frmHelp->isVisible());
}

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
