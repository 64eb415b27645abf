// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The statistics and records windows: what their lists show, and when they
// are filled again.

#include "Fixture.h"

#include "core/CodePage.h"
#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

using namespace fixture;

namespace {

// A cell that holds no item yields a null QString, which compares equal to "". The tests therefore
// cannot tell a missing item from an empty one, and both count as blank.
QStringList column(const QTableWidget &list, int c)
{
    QStringList cells;
    for (int r = 0; r < list.rowCount(); ++r)
        cells.append(list.item(r, c) ? list.item(r, c)->text() : QString());
    return cells;
}

// Unlike column(), this has no fallback for a missing item: each column must already have its
// header item, so the form must be built before the call.
QStringList titles(const QTableWidget &list)
{
    QStringList t;
    for (int c = 0; c < list.columnCount(); ++c)
        t.append(list.horizontalHeaderItem(c)->text());
    return t;
}

// Passing {} for the text gives null strings, the same value column() returns for cells without an
// item, so the two lists compare equal.
QStringList repeated(const QString &text, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(text);
    return out;
}

// The real game, ticked to v, then pressed.
bool pressAt(std::uint16_t key, int v)
{
    return kemlot::driver::pressAt(frmKemlot->game(), key, v);
}

// The first list holds player 1's values and the second player 2's, ten each in these tests. The
// result is false when the driver could not play them, so callers wrap it in QVERIFY.
bool playMatch(const QList<int> &one, const QList<int> &two)
{
    return kemlot::driver::playMatch(frmKemlot->game(), one, two);
}

// WriteOnly truncates, so an existing file is replaced as a whole. A failed open or a short write
// gives false. The file is closed on return, so the program can read the full contents in the
// caller's next step.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Both windows call their list "ListView1", so the lookup has to start from the right form. The
// pointer is dereferenced unchecked: the form must be built first.
QTableWidget &statList()
{
    return *control<QTableWidget>(*frmStat, "ListView1");
}
QTableWidget &recordsList()
{
    return *control<QTableWidget>(*frmRecords, "ListView1");
}

} // namespace

// Each test creates its own Program before it touches a window, then drives the global forms
// through menu actions, clicks, keys or the game itself, and compares what the list cells hold. Qt
// Test finds the private slots by name, so a new test needs a declaration here, and a slot ending
// in _data feeds the test of the same name.
class TestLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once, before the first test function, so anything that must be fresh
    // for each test belongs in that test's Program instead.
    void initTestCase() { setUpOnce(); }

    void listsAreLaidOutAsTheirForms();
    void statisticsBeforeAnyMatch();
    void statisticsFollowTheMatchLive();
    void statisticsSumsIgnoreThe333Rule();
    void statisticsWithOldChecked();
    void statisticsStayUntouchedWhileHidden();
    void recordsWithoutAFile();
    void tabReachesEachChoiceAtItsCheckedButton();
    void recordsSelectionShowsItsTableAtOnce();
    void recordsClickOnTheCheckedButtonDoesNothing();
    void recordsWindowUpdatesAtTheEndOfAMatch();
    void recordsFromADamagedFile();
    void failedSaveIsToldAndTheRecordsStayAsTheFileHasThem();
    void namesFromTheCodePagesUpperHalfShowAsTyped_data();
    void namesFromTheCodePagesUpperHalfShowAsTyped();
};

void TestLists::listsAreLaidOutAsTheirForms()
{
    Program program;
    // The forms as they stand when the windows first show.
    frmStat->buildForm();
    frmRecords->buildForm();
    QCOMPARE(frmStat->windowTitle(), "Statistic");
    QCOMPARE(frmStat->size(), QSize(186, 270));
    QCOMPARE(frmRecords->windowTitle(), "Records");
    QCOMPARE(frmRecords->size(), QSize(186, 298));

    struct Control
    {
        QWidget *widget;
        // Relative to the widget's parent, as QWidget::geometry() reports it, not to the screen.
        QRect geometry;
        // Compared for buttons and group boxes; the tables leave it empty because they have no
        // caption to check.
        QString text;
    };
    const Control controls[] = {
        {control<QTableWidget>(*frmStat, "ListView1"), {8, 8, 169, 177}, {}},
        {control<QPushButton>(*frmStat, "btnOK"), {56, 240, 75, 25}, "OK"},
        {control<QGroupBox>(*frmStat, "GroupBox1"), {8, 192, 169, 41}, "Game"},
        {control<QRadioButton>(*frmStat, "RadioButton1"), {16, 16, 57, 17}, "Old"},
        {control<QRadioButton>(*frmStat, "RadioButton2"), {96, 16, 57, 17}, "Now"},
        {control<QTableWidget>(*frmRecords, "ListView1"), {8, 8, 169, 163}, {}},
        {control<QPushButton>(*frmRecords, "Button1"), {56, 272, 75, 25}, "OK"},
        {control<QGroupBox>(*frmRecords, "GroupBox1"), {9, 176, 168, 41}, "Speed"},
        {control<QRadioButton>(*frmRecords, "RadioButton1"), {8, 16, 49, 17}, "Hard"},
        {control<QRadioButton>(*frmRecords, "RadioButton2"), {56, 16, 57, 17}, "medium"},
        {control<QRadioButton>(*frmRecords, "RadioButton3"), {120, 16, 41, 17}, "easy"},
        {control<QGroupBox>(*frmRecords, "GroupBox2"), {40, 224, 105, 41}, ""},
        {control<QRadioButton>(*frmRecords, "RadioButton4"), {8, 16, 41, 17}, "Best"},
        {control<QRadioButton>(*frmRecords, "RadioButton5"), {56, 16, 41, 17}, "Lose"},
    };
    // Push buttons and radio buttons share QAbstractButton and its text(). QGroupBox is not a
    // button and keeps its caption in title(), so it needs a cast of its own.
    for (const Control &c : controls) {
        QCOMPARE(c.widget->geometry(), c.geometry);
        if (auto *button = qobject_cast<QAbstractButton *>(c.widget))
            QCOMPARE(button->text(), c.text);
        if (auto *group = qobject_cast<QGroupBox *>(c.widget))
            QCOMPARE(group->title(), c.text);
    }
    // The starting choices are "Now" in the statistics and "Hard" with "Best" in the records.
    // Other tests rely on them when they click away from a default.
    QVERIFY(control<QRadioButton>(*frmStat, "RadioButton2")->isChecked());
    QVERIFY(control<QRadioButton>(*frmRecords, "RadioButton1")->isChecked());
    QVERIFY(control<QRadioButton>(*frmRecords, "RadioButton4")->isChecked());

    QCOMPARE(titles(statList()), (QStringList{"N", "Player1", "Player2"}));
    // Eleven rows: ten values and, at row index 10, the sum "S". The first column is filled as the
    // form is built, while the players' cells stay blank until the first refresh.
    QCOMPARE(column(statList(), 0), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "S"}));
    QCOMPARE(column(statList(), 1), repeated({}, 11));
    QCOMPARE(titles(recordsList()), (QStringList{"N", "Name", "Points"}));
    QCOMPARE(column(recordsList(), 0), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // The widths add up to 20 + 70 + 70 = 160, which fits in the 169 pixels of either list. With
    // the horizontal bar switched off, wider columns would be cut off with no way to scroll to
    // them.
    for (QTableWidget *list : {&statList(), &recordsList()}) {
        QCOMPARE(list->columnWidth(0), 20);
        QCOMPARE(list->columnWidth(1), 70);
        QCOMPARE(list->columnWidth(2), 70);
        QVERIFY(list->showGrid());
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    // Every row fits: no vertical scroll bar once shown.
    QVERIFY(showAndActivate(*frmStat));
    // A scroll bar reports itself invisible as long as its window is hidden, so the two checks
    // below mean something only once both windows are on screen.
    QVERIFY(showAndActivate(*frmRecords));
    QVERIFY(!statList().verticalScrollBar()->isVisible());
    QVERIFY(!recordsList().verticalScrollBar()->isVisible());

    // Read-only: a double click opens no editor.
    control<QAction>(*frmKemlot, "Records1")->trigger();
    // visualRect() answers in viewport coordinates, so the double click is sent to the viewport
    // and not to the table itself.
    const QRect cell = recordsList().visualRect(recordsList().model()->index(0, 1));
    QTest::mouseDClick(recordsList().viewport(), Qt::LeftButton, {}, cell.center());
    // The default editor for a text cell is a QLineEdit created below the view, so finding none
    // shows that editing did not start.
    QCOMPARE(recordsList().findChildren<QLineEdit *>().size(), 0);
}

void TestLists::statisticsBeforeAnyMatch()
{
    Program program;
    control<QAction>(*frmKemlot, "LastGame1")->trigger();
    QVERIFY(frmStat->isVisible());
    QCOMPARE(titles(statList()), (QStringList{"N", "Player1", "Player2"}));
    // Opening the window from the menu fills the list: the cells that are blank in a freshly built
    // form now read "0", the sum row included.
    QCOMPARE(column(statList(), 1), repeated("0", 11));
    QCOMPARE(column(statList(), 2), repeated("0", 11));

    QTest::mouseClick(control<QRadioButton>(*frmStat, "RadioButton1"), Qt::LeftButton);
    QVERIFY(control<QRadioButton>(*frmStat, "RadioButton1")->isChecked());
    // With no earlier match there are no earlier names, so "Old" leaves both headings empty while
    // the values are still filled with zeros.
    QCOMPARE(titles(statList()), (QStringList{"N", "", ""}));
    QCOMPARE(column(statList(), 1), repeated("0", 11));
}

void TestLists::statisticsFollowTheMatchLive()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    // The window has to be open before the match starts, because a hidden one is not refreshed by
    // the presses.
    control<QAction>(*frmKemlot, "LastGame1")->trigger();
    frmKemlot->game().StartMatch("Anna", "Boris");
    QVERIFY(pressAt(kemlot::Player1Key, 20));
    QVERIFY(pressAt(kemlot::Player1Key, 30));
    QVERIFY(pressAt(kemlot::Player1Key, 40));
    QVERIFY(pressAt(kemlot::Player2Key, 7));

    // The refresh that the start made ran before the names changed; the
    // presses since then refreshed under the new names.
    QCOMPARE(titles(statList()), (QStringList{"N", "Anna", "Boris"}));
    // Each press takes the player's next row, and rows not yet played stay at 0. The last row is
    // 20 + 30 + 40 = 90.
    QCOMPARE(column(statList(), 1), (QStringList{"20", "30", "40", "0", "0", "0", "0", "0", "0", "0", "90"}));
    QCOMPARE(column(statList(), 2), (QStringList{"7", "0", "0", "0", "0", "0", "0", "0", "0", "0", "7"}));
}

void TestLists::statisticsSumsIgnoreThe333Rule()
{
    Program program;
    control<QAction>(*frmKemlot, "LastGame1")->trigger();
    frmKemlot->game().StartMatch("Anna", "Boris");
    // Player 1's first four values make 85 + 85 + 85 + 78 = 333, and the six ones after them bring
    // the plain total to 339. Score1 ends at 6, the part after 333, while the "S" row keeps the
    // whole 339.
    QVERIFY(playMatch({85, 85, 85, 78, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    QCOMPARE(program.state().Score1, 6);
    QCOMPARE(statList().item(10, 1)->text(), "339");
    QCOMPARE(statList().item(10, 2)->text(), "10");
}

void TestLists::statisticsWithOldChecked()
{
    Program program;
    frmKemlot->game().StartMatch("Anna", "Boris");
    // A complete match is needed here, as it becomes the one "Old" shows. Its sums are 10 and 20,
    // and none of its values occurs in the second match, so each check tells which match is on
    // display.
    QVERIFY(playMatch({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    frmKemlot->game().StartMatch("Carl", "Dora");
    QVERIFY(pressAt(kemlot::Player1Key, 5));

    control<QAction>(*frmKemlot, "LastGame1")->trigger();
    QTest::mouseClick(control<QRadioButton>(*frmStat, "RadioButton1"), Qt::LeftButton);
    QCOMPARE(titles(statList()), (QStringList{"N", "Anna", "Boris"}));
    // Ten ones of Anna's. The match of Carl and Dora is running but does not show up here.
    QCOMPARE(statList().item(10, 1)->text(), "10");

    // From the menu: the current match under the current names, "Old" stays checked.
    control<QAction>(*frmKemlot, "LastGame1")->trigger();
    QVERIFY(control<QRadioButton>(*frmStat, "RadioButton1")->isChecked());
    QCOMPARE(titles(statList()), (QStringList{"N", "Carl", "Dora"}));
    QCOMPARE(statList().item(0, 1)->text(), "5");

    // Presses do not refresh it, nor does a click on the checked "Old".
    QVERIFY(pressAt(kemlot::Player1Key, 6));
    QTest::mouseClick(control<QRadioButton>(*frmStat, "RadioButton1"), Qt::LeftButton);
    // The 6 went into the game's second row, but the list still has the 0 from the last menu
    // refresh. The same check covers the click: had it refreshed, the headings would be back to
    // Anna and Boris.
    QCOMPARE(statList().item(1, 1)->text(), "0");
    QCOMPARE(titles(statList()), (QStringList{"N", "Carl", "Dora"}));

    // "Now" then "Old" shows the match before again.
    QTest::mouseClick(control<QRadioButton>(*frmStat, "RadioButton2"), Qt::LeftButton);
    // Switching to "Now" is a real change of choice, so it refreshes and brings in the press that
    // was missed.
    QCOMPARE(statList().item(1, 1)->text(), "6");
    QTest::mouseClick(control<QRadioButton>(*frmStat, "RadioButton1"), Qt::LeftButton);
    QCOMPARE(titles(statList()), (QStringList{"N", "Anna", "Boris"}));
    QCOMPARE(statList().item(0, 2)->text(), "2");

    // A start refused for equal names still refreshes "Old".
    frmKemlot->game().StopMatch();
    // The refresh is expected to write the value that is already there, so an untouched cell would
    // look the same as a refreshed one. The marker makes the difference visible: it survives
    // unless the cell is written again.
    statList().item(0, 2)->setText("mark");
    control<QLineEdit>(*frmName, "edtName1")->setText("Same");
    control<QLineEdit>(*frmName, "edtName2")->setText("Same");
    QTest::mouseClick(control<QPushButton>(*frmName, "btnStart"), Qt::LeftButton);
    // Still Boris's 2 from the finished match. Dora had not pressed, so a 0 here would mean the
    // stopped match had taken the place of the earlier one.
    QCOMPARE(statList().item(0, 2)->text(), "2");
}

void TestLists::statisticsStayUntouchedWhileHidden()
{
    Program program;
    control<QAction>(*frmKemlot, "LastGame1")->trigger();
    // "OK" hides the window without discarding its contents, which is what the stale values
    // checked below depend on.
    QTest::mouseClick(control<QPushButton>(*frmStat, "btnOK"), Qt::LeftButton);
    QVERIFY(!frmStat->isVisible());
    frmKemlot->game().StartMatch("Anna", "Boris");
    QVERIFY(pressAt(kemlot::Player1Key, 9));
    // Kept from before it was hidden; stale until the next refresh.
    QCOMPARE(titles(statList()), (QStringList{"N", "Player1", "Player2"}));
    QCOMPARE(statList().item(0, 1)->text(), "0");
    control<QAction>(*frmKemlot, "LastGame1")->trigger();
    // Opening from the menu refreshes, so the press made while the window was hidden appears now.
    QCOMPARE(statList().item(0, 1)->text(), "9");
}

// Tab goes round a list window's controls and reaches each group of radio
// buttons at its checked one, as on the usual desktops; the arrows move the
// choice within the group.
void TestLists::tabReachesEachChoiceAtItsCheckedButton()
{
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    control<QAction>(*frmKemlot, "LastGame1")->trigger();
    QVERIFY(QTest::qWaitForWindowActive(frmStat));
    // Gives the Tab sequence a known starting point, whatever had the focus when the window
    // opened.
    control<QTableWidget>(*frmStat, "ListView1")->setFocus();
    QVERIFY(control<QRadioButton>(*frmStat, "RadioButton2")->isChecked()); // "Now"
    type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QRadioButton>(*frmStat, "RadioButton2"));
    type(Qt::Key_Up); // to "Old"
    QVERIFY(control<QRadioButton>(*frmStat, "RadioButton1")->isChecked());
    type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>(*frmStat, "btnOK"));
    // Going back from "OK" must land on "Old", which the arrow key has just checked, and not on
    // "Now", where the focus first entered the group.
    type(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), control<QRadioButton>(*frmStat, "RadioButton1"));

    control<QAction>(*frmKemlot, "Records1")->trigger();
    QVERIFY(QTest::qWaitForWindowActive(frmRecords));
    // Checks the second button of its group, so that a Tab order which merely stops at the first
    // button of each group would fail.
    control<QRadioButton>(*frmRecords, "RadioButton5")->setChecked(true); // "Lose"
    control<QTableWidget>(*frmRecords, "ListView1")->setFocus();
    // One stop for each group and then the button. RadioButton2, RadioButton3 and RadioButton4 are
    // unchecked and must be passed over.
    const QList<QWidget *> round{control<QRadioButton>(*frmRecords, "RadioButton1"),
                                 control<QRadioButton>(*frmRecords, "RadioButton5"),
                                 control<QPushButton>(*frmRecords, "Button1")};
    for (QWidget *next : round) {
        type(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestLists::recordsWithoutAFile()
{
    Program program;
    control<QAction>(*frmKemlot, "Records1")->trigger();
    QVERIFY(frmRecords->isVisible());
    QCOMPARE(column(recordsList(), 1), repeated("Unknown", 10));
    QCOMPARE(column(recordsList(), 2), repeated("0", 10));
    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton5"), Qt::LeftButton);
    QCOMPARE(column(recordsList(), 1), repeated("Unknown", 10));
    // "Lose" ranks the smallest total first, so its blank entries carry 999 and a lower result
    // goes ahead of them, while the blank "Best" entries carry 0.
    QCOMPARE(column(recordsList(), 2), repeated("999", 10));
}

void TestLists::recordsSelectionShowsItsTableAtOnce()
{
    Program program;
    // The six tables are "Best" for Hard, medium and easy at indices 0 to 2, then "Lose" in the
    // same order at 3 to 5. The points are (t + 1) * 100 + s, so the hundreds give the table and
    // the last digit the row: 609 is the last row of index 5.
    kemlot::RecordTables tables = kemlot::defaultRecordTables();
    for (int t = 0; t < 6; ++t)
        for (int s = 0; s < 10; ++s)
            tables[t][s] = {kemlot::toCp1251(QStringLiteral("Таб%1").arg(t + 1)), (t + 1) * 100 + s};
    // Written before the window opens, since opening it is what reads the file.
    QVERIFY(writeFile(program.recordsPath(), kemlot::encodeRecordTables(tables)));
    control<QAction>(*frmKemlot, "Records1")->trigger();
    QCOMPARE(recordsList().item(0, 1)->text(), QStringLiteral("Таб1"));

    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton2"), Qt::LeftButton); // medium
    QCOMPARE(recordsList().item(0, 1)->text(), QStringLiteral("Таб2"));
    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton5"), Qt::LeftButton); // Lose
    // Medium is 1 and "Lose" adds 3, which gives index 4, named with t + 1 = 5. The speed chosen
    // before is kept when the other group changes.
    QCOMPARE(recordsList().item(0, 1)->text(), QStringLiteral("Таб5"));
    QCOMPARE(column(recordsList(), 2),
             (QStringList{"500", "501", "502", "503", "504", "505", "506", "507", "508", "509"}));
    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton3"), Qt::LeftButton); // easy
    QCOMPARE(recordsList().item(9, 2)->text(), "609");
    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton4"), Qt::LeftButton); // Best
    QCOMPARE(recordsList().item(9, 2)->text(), "309");
}

void TestLists::recordsClickOnTheCheckedButtonDoesNothing()
{
    Program program;
    control<QAction>(*frmKemlot, "Records1")->trigger();
    QCOMPARE(recordsList().item(0, 1)->text(), "Unknown");
    // The file changes behind the window's back.
    kemlot::RecordTables tables = kemlot::defaultRecordTables();
    // Index 0 is what Hard with "Best" shows and index 3 is Hard with "Lose". The first would
    // reveal an unwanted reread on the clicks below, the second proves the wanted one.
    tables[0][0] = {"Sneaky", 5};
    tables[3][0] = {"Sneaky", 5};
    QVERIFY(writeFile(program.recordsPath(), kemlot::encodeRecordTables(tables)));
    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton1"), Qt::LeftButton);
    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton4"), Qt::LeftButton);
    QVERIFY(control<QRadioButton>(*frmRecords, "RadioButton1")->isChecked());
    QCOMPARE(recordsList().item(0, 1)->text(), "Unknown");
    // A real change of selection reads the file once more.
    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton5"), Qt::LeftButton);
    QCOMPARE(recordsList().item(0, 1)->text(), "Sneaky");
}

void TestLists::recordsWindowUpdatesAtTheEndOfAMatch()
{
    Program program;
    control<QAction>(*frmKemlot, "Records1")->trigger();
    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton5"), Qt::LeftButton);
    // The game takes names as code page 1251 bytes, so a Cyrillic name is converted first; plain
    // ASCII literals are the same bytes either way.
    frmKemlot->game().StartMatch(kemlot::toCp1251(QStringLiteral("Аня")), "Boris");
    QVERIFY(playMatch({3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
    QCOMPARE(column(recordsList(), 1).mid(0, 3), (QStringList{QStringLiteral("Аня"), "Boris", "Unknown"}));
    // The totals are 10 * 3 = 30 and 10 * 4 = 40, the lower one first, and the third row is still
    // a blank entry.
    QCOMPARE(column(recordsList(), 2).mid(0, 3), (QStringList{"30", "40", "999"}));

    // Hidden, it reads nothing and is not redrawn; the file is still written.
    frmRecords->close();
    frmKemlot->game().StartMatch("Carl", "Dora");
    QVERIFY(playMatch({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    QCOMPARE(recordsList().item(0, 1)->text(), QStringLiteral("Аня"));
    control<QAction>(*frmKemlot, "Records1")->trigger();
    // Both totals are 10, ahead of the 30 from the first match. On equal totals player 1 stays in
    // front of player 2.
    QCOMPARE(column(recordsList(), 1).mid(0, 2), (QStringList{"Carl", "Dora"}));
}

void TestLists::recordsFromADamagedFile()
{
    Program program;
    kemlot::RecordTables tables = kemlot::defaultRecordTables();
    tables[0][0] = {"Whole", 42};
    // An entry counts as 2 units plus one for each character of its name, at 4 bytes a unit: 7 for
    // "Whole", 9 for "Unknown", then 1 unit of the third. That leaves 17 * 4 = 68 bytes.
    QByteArray bytes = kemlot::encodeRecordTables(tables).left(4 * (2 + 5 + 2 + 7 + 1)); // cut in entry 3
    QVERIFY(writeFile(program.recordsPath(), bytes));
    control<QAction>(*frmKemlot, "Records1")->trigger();
    // Entries read before the cut are kept, and those from the cut onwards fall back to the
    // defaults, so damage at the end does not cost the whole table.
    QCOMPARE(column(recordsList(), 1), (QStringList{"Whole"} + repeated("Unknown", 9)));
    QCOMPARE(recordsList().item(0, 2)->text(), "42");

    QVERIFY(writeFile(program.recordsPath(), QByteArray(5000, '\xff')));
    // Choosing another speed makes the window read the file again; a click on the checked one
    // would leave the old rows in place.
    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton2"), Qt::LeftButton);
    QCOMPARE(column(recordsList(), 1), repeated("Unknown", 10));
}

void TestLists::failedSaveIsToldAndTheRecordsStayAsTheFileHasThem()
{
    Program program;
    // The first match is saved normally and leaves a file with known contents. It also shows that
    // a successful save brings up no message.
    frmKemlot->game().StartMatch("Kept", "Also");
    QVERIFY(playMatch({3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
    QVERIFY(shownMessages().isEmpty());
    // Closes this result window, so that finding it visible later can be due to the second match
    // alone.
    QTest::mouseClick(control<QPushButton>(*frmWin, "btnOK"), Qt::LeftButton);
    // Makes the next save fail. This relies on a user whom the permission bits bind; root may
    // write regardless, and then no message would appear.
    QVERIFY(QFile::setPermissions(program.recordsPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QFile file(program.recordsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed because the same QFile object is opened again after the failed save, and open() fails
    // on a file that is already open.
    file.close();

    QVERIFY(showAndActivate(*frmKemlot));
    control<QAction>(*frmKemlot, "Records1")->trigger();
    // Its activation is through before the match ends: the result is shown
    // over it and takes the keyboard after the message, never before.
    QVERIFY(QTest::qWaitForWindowActive(frmRecords));
    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton5"), Qt::LeftButton);
    frmKemlot->game().StartMatch("Lost", "Gone");
    QVERIFY(playMatch({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));

    // The match ended as any other ...
    QVERIFY(!program.state().Playing);
    QVERIFY(frmWin->isVisible());
    // The equal totals of 10 and 10 make this a draw.
    QCOMPARE(control<QLabel>(*frmWin, "Label1")->text(), QStringLiteral("Победила Дружба!"));
    // ... the records window shows what the file holds, which is what it held ...
    QCOMPARE(column(recordsList(), 1).mid(0, 3), (QStringList{"Kept", "Also", "Unknown"}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    // ... and one message, in a window of its own that has the keyboard,
    // says where and why.
    const QList<QWidget *> told = shownMessages();
    QCOMPARE(told.size(), 1);
    // A player's Enter right after the last press closes neither.
    type(Qt::Key_Return);
    QCOMPARE(shownMessages().size(), 1);
    QVERIFY(frmWin->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(told[0]));
    // Lets the time pass during which the message ignores keys. Without this wait the next Enter
    // would be swallowed like the one above.
    QTest::qWait(KeyGuardMs);
    const QString text = told[0]->findChild<QLabel *>("Text")->text();
    QVERIFY2(text.contains(QFileInfo(program.recordsPath()).absoluteFilePath()), qPrintable(text));
    QVERIFY2(text.contains("Permission denied"), qPrintable(text));
    QVERIFY(told[0] != frmWin);

    QVERIFY(!frmWin->isActiveWindow()); // not yet: a screen reader reads the message first
    // Enter on its "OK" takes it away; the result is still there, with the keyboard.
    type(Qt::Key_Return);
    QVERIFY(shownMessages().isEmpty());
    QVERIFY(QTest::qWaitForWindowActive(frmWin));

    // Every failed save says so once more.
    QTest::mouseClick(control<QPushButton>(*frmWin, "btnOK"), Qt::LeftButton);
    frmKemlot->game().StartMatch("Lost", "Again");
    QVERIFY(playMatch({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // The first message was dismissed above, so a count of one here means that the second failure
    // raised a new one.
    QCOMPARE(shownMessages().size(), 1);
}

void TestLists::namesFromTheCodePagesUpperHalfShowAsTyped_data()
{
    // The names and types of these columns must match the QFETCH lines of the test, which looks
    // them up by name at run time.
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("name2");
    QTest::addColumn<QByteArray>("bytes1"); // as the records file keeps them
    QTest::addColumn<QByteArray>("bytes2");
    // 0x80 to 0xBF: signs, quotes and the letters outside А..я.
    QTest::newRow("№7 and Ё") << QStringLiteral("№7") << QStringLiteral("Ё")
                              << QByteArray("\xb9"
                                            "7")
                              << QByteArray("\xa8");
    // The byte literals are split in two because a hex escape takes in every hex digit that
    // follows it: "\x885" would be read as one oversized escape, not as 0x88 and the character 5.
    QTest::newRow("€, quotes, Ї and ў") << QStringLiteral("€5") << QStringLiteral("«Їў»")
                                        << QByteArray("\x88"
                                                      "5")
                                        << QByteArray("\xab\xaf\xa2\xbb");
    // The letters of the first name are 0xC0, 0xED and 0xFF, so both ends of the upper block are
    // covered. In the second, ё sits apart at 0xB8 while ж is 0xE6.
    QTest::newRow("Cyrillic from 0xC0 up") << QStringLiteral("Аня") << QStringLiteral("ёж")
                                           << QByteArray("\xc0\xed\xff") << QByteArray("\xb8\xe6");
}

// Names typed into the names dialog read the same in the headings, the
// statistics, the records and their file.
void TestLists::namesFromTheCodePagesUpperHalfShowAsTyped()
{
    QFETCH(QString, name1);
    QFETCH(QString, name2);
    QFETCH(QByteArray, bytes1);
    QFETCH(QByteArray, bytes2);
    Program program;
    QVERIFY(showAndActivate(*frmKemlot));
    type(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(frmName));
    // Waits until the dialog has selected the old text, so that typing replaces it. Keys sent
    // earlier could be added to the previous name instead.
    QTRY_VERIFY(control<QLineEdit>(*frmName, "edtName1")->hasSelectedText());
    typeText(name1);
    // Moving into a QLineEdit with Tab selects its contents, so the second name replaces the old
    // text as well.
    type(Qt::Key_Tab);
    typeText(name2);
    type(Qt::Key_Return);
    QVERIFY(program.state().Playing);
    QCOMPARE(control<QLabel>(*frmKemlot, "Label1")->text(), name1 + " (10)");
    QCOMPARE(control<QLabel>(*frmKemlot, "Label2")->text(), name2 + " (10)");
    control<QAction>(*frmKemlot, "LastGame1")->trigger();
    // The statistics are opened after the start, so the refresh already finds the new names.
    QCOMPARE(titles(statList()).mid(1, 2), (QStringList{name1, name2}));
    control<QAction>(*frmKemlot, "Records1")->trigger();
    QTest::mouseClick(control<QRadioButton>(*frmRecords, "RadioButton5"),
                      Qt::LeftButton); // "Lose": every result goes in
    QVERIFY(playMatch({3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
    QCOMPARE(column(recordsList(), 1).mid(0, 2), (QStringList{name1, name2}));
    // Reads the file back without the window, so the check covers the stored bytes and not just
    // their display. Index 3 is "Lose" at the untouched Hard speed, where 30 points put the first
    // name ahead of the second with 40.
    const kemlot::RecordTables tables = kemlot::LoadRecordTables(program.recordsPath());
    QCOMPARE(tables[3][0].Name, bytes1);
    QCOMPARE(tables[3][1].Name, bytes2);
}

// Expands to a main() that creates the QApplication the widgets need and runs the slots. The moc
// include after it is required because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestLists)
#include "test_lists.moc"
