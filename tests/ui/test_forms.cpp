// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The windows as their forms lay them out: controls, captions, sizes,
// the menu, and every text in its box.

#include "Fixture.h"

#include "core/CodePage.h"
#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"
#include "core/Speed.h"

#include <QAccessible>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtMath>

using namespace fixture;
using kemlot::fromCp1251;

// Builds the program's windows afresh for each test and compares what stands on them with expected
// tables: places, sizes, captions, shortcuts, the names and languages a screen reader gets, and
// whether texts fit. Each test function constructs a Program first and only then uses the global
// frm pointers. Dialogs go through built() or are shown before their controls are looked up,
// because their controls come with the form. Functions ending in _data fill rows that QtTest feeds
// one by one to the function of the same name, each row with its own Program. Matches are driven
// by direct calls on the game object, without real key events.
Q_DECLARE_METATYPE(QWidget *)

namespace {

// The dialogs build their forms at their first show; a form is looked at
// here as it stands then, before the show changes anything on it.
QWidget *built(QWidget *window)
{
    // The cast gives null for a window of another class, which then comes back unchanged, so
    // callers can pass whatever top-level widget they have.
    if (auto *dialog = dynamic_cast<FixedWindow *>(window))
        dialog->buildForm();
    return window;
}

// Finds one of four windows by object name and returns null for other names, which the caller has
// to check. Windows ahead of the match in the list are built too, as a side effect.
QWidget *windowByName(const QString &name)
{
    // The pointers are of different classes, and a braced list in a range-for needs one common
    // type, hence the casts.
    for (QWidget *w : {static_cast<QWidget *>(frmKemlot), static_cast<QWidget *>(frmName),
                       static_cast<QWidget *>(frmOptions), static_cast<QWidget *>(frmWin)})
        if (built(w)->objectName() == name)
            return w;
    return nullptr;
}

} // namespace

class TestForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the first test function, so the shared set-up is done before a
    // Program exists.
    void initTestCase() { setUpOnce(); }

    void controlsStandWhereTheFormsPutThem_data();
    void controlsStandWhereTheFormsPutThem();
    void windowsHaveOnlyACloseBoxAndAFixedSize();
    void everyTextFitsItsBox();
    void namesAreShownAsPlainText();
    void speedButtonsSayTheSpeedsTheyChoose();
    void russianWordsSayTheirLanguage_data();
    void russianWordsSayTheirLanguage();
};

// One row a control. The rectangles are x, y, width and height in the coordinates of the control's
// parent, as QWidget::geometry() gives them, so a control inside a group is measured from the
// group and not from the window. An empty text stands for a control that shows none.
void TestForms::controlsStandWhereTheFormsPutThem_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    const auto row = [](const char *window, const char *control, QRect g, const QString &text) {
        // The row is named after both parts, such as "TfrmWin.btnOK", so a failure names the
        // control.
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
    // The small first letter matters: findChild matches object names exactly, and this one differs
    // in case from its neighbour Label2.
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

void TestForms::controlsStandWhereTheFormsPutThem()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    Program program;
    QWidget *w = windowByName(window);
    QVERIFY(w);
    auto *c = w->findChild<QWidget *>(control);
    QVERIFY2(c, qPrintable(control));
    // For the two labels of TfrmName the widths in the table, 78 and 72, are not compared, since
    // the width depends on the font.
    if (qobject_cast<QLabel *>(c) && window == "TfrmName") {
        // Sized to their texts: the place and height hold, the width fits the text.
        QCOMPARE(c->pos(), geometry.topLeft());
        QCOMPARE(c->height(), geometry.height());
        QCOMPARE(c->width(), c->sizeHint().width());
    } else {
        QCOMPARE(c->geometry(), geometry);
    }
    // Stays null for a widget that is none of the four kinds below, and a null QString equals the
    // empty text of such a row. QAbstractButton covers push buttons and radio buttons alike.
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

void TestForms::windowsHaveOnlyACloseBoxAndAFixedSize()
{
    Program program;
    struct Expect
    {
        // The widget whose size is the client area. For the game window that is the central
        // widget, which leaves the menu bar out of the measure; for the dialogs it is the window
        // itself.
        QWidget *window;
        QString caption;
        QSize client;
    };
    const Expect all[] = {
        {frmKemlot->centralWidget(), "VUSK TOLMAR", {314, 125}},
        {frmName, "Names", {288, 97}},
        {frmOptions, "Options", {197, 87}},
        {frmWin, "Win", {222, 74}},
    };
    for (const Expect &e : all) {
        // window() climbs from the central widget to its top-level window and returns a dialog
        // unchanged. The form is built before the caption and sizes are read.
        QWidget *top = built(e.window->window());
        QCOMPARE(top->windowTitle(), e.caption);
        QCOMPARE(e.window->size(), e.client);
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(top->minimumSize(), top->maximumSize());
        QVERIFY(top->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(top->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!top->parentWidget());
        // Building a form must not show it.
        QVERIFY(!top->isVisible());
    }
    // The menu: items, shortcuts, and the idle state.
    QCOMPARE(control<QAction>(*frmKemlot, "N1")->shortcut(), QKeySequence("Ctrl+A"));
    QCOMPARE(control<QAction>(*frmKemlot, "Stop1")->shortcut(), QKeySequence("Ctrl+S"));
    QCOMPARE(control<QAction>(*frmKemlot, "Options1")->shortcut(), QKeySequence("Ctrl+O"));
    QCOMPARE(control<QAction>(*frmKemlot, "N2")->shortcut(), QKeySequence("Ctrl+E"));
    QCOMPARE(control<QAction>(*frmKemlot, "Help1")->shortcut(), QKeySequence("F1"));
    // The captions as the player sees them (a letter's "&" mark is not
    // shown), and as a screen reader names them: "?" says what it holds.
    const auto shown = [](QString caption) { return caption.replace(QRegularExpression("&(.)"), "\\1"); };
    QAccessibleInterface *bar =
        QAccessible::queryAccessibleInterface(control<QMenuBar>(*frmKemlot, "MainMenu1"));
    QStringList menus, read;
    // Walks two trees by the same indexes: the QActions for the captions, and the accessible
    // objects for the spoken names. In the latter a title's first child is its popup, whose
    // children are the items, so both trees must hold the same entries in the same order.
    for (int m = 0; m < bar->childCount(); ++m) {
        QAction *menu = control<QMenuBar>(*frmKemlot, "MainMenu1")->actions().at(m);
        QAccessibleInterface *popup = bar->child(m)->child(0);
        QStringList items, itemsRead;
        for (int i = 0; i < popup->childCount(); ++i) {
            items.append(shown(menu->menu()->actions().at(i)->text()));
            itemsRead.append(popup->child(i)->text(QAccessible::Name));
        }
        menus.append(shown(menu->text()) + ": " + items.join(", "));
        read.append(bar->child(m)->text(QAccessible::Name) + ": " + itemsRead.join(", "));
    }
    QCOMPARE(menus,
             (QStringList{"Menu: Start, Stop, Options, Exit", "View: Statistic, Records", "?: Help, About"}));
    QCOMPARE(read, (QStringList{"Menu: Start, Stop, Options, Exit", "View: Statistic, Records",
                                "Help: Help, About"}));
    QVERIFY(control<QAction>(*frmKemlot, "N1")->isEnabled());
    QVERIFY(!control<QAction>(*frmKemlot, "Stop1")->isEnabled());
    QVERIFY(control<QAction>(*frmKemlot, "Options1")->isEnabled());
    QVERIFY(!frmKemlot->Timer1.isActive());
    // In milliseconds, the interval before another speed is accepted; the keyboard tests expect 20
    // once "medium" is.
    QCOMPARE(frmKemlot->Timer1.interval(), 10);
    // Qt's default coarse timer may be off by some five percent of the interval; the precise type
    // keeps to the millisecond where the system can.
    QCOMPARE(frmKemlot->Timer1.timerType(), Qt::PreciseTimer);
    QVERIFY(!control<QPushButton>(*frmName, "btnStart")->autoDefault());
    QVERIFY(!control<QPushButton>(*frmWin, "btnOK")->isDefault());
}

// Each text the windows show at creation, and the splash's every text,
// against the box its window gives it, by the metrics of the font it is
// drawn in. Boxes that scroll are left out.
void TestForms::everyTextFitsItsBox()
{
    Program program;
    // Misfits are collected and reported together at the end, so that one run lists them all.
    QStringList cut;
    const auto check = [&](const QWidget &box, const QString &text, QRect room, const QFont &font) {
        // The flags include no word wrap, so only line breaks in the text start new lines. The
        // rectangle is where the text is laid, not a limit: a text needing 130x16 in a room of
        // 127x22 comes back 130 wide and is listed, though its height fits.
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
        // A label's margin is not part of its contents margins, so it is taken off contentsRect()
        // separately.
        for (QLabel *label : window.findChildren<QLabel *>())
            if (!label->text().isEmpty())
                check(*label, label->text(),
                      label->contentsRect().marginsRemoved(
                          QMargins(label->margin(), label->margin(), label->margin(), label->margin())),
                      label->font());
        for (QPlainTextEdit *box : window.findChildren<QPlainTextEdit *>()) {
            // The document margin is a fraction-capable number; rounding it up never makes the
            // room look larger than it is.
            const int margin = qCeil(box->document()->documentMargin());
            check(*box, box->toPlainText(),
                  box->viewport()->rect().marginsRemoved({margin, margin, margin, margin}), box->font());
        }
    };
    // Qt counts popup menus among the top-level widgets as well; the name prefix picks out the
    // program's forms.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName().startsWith(QLatin1String("Tfrm")))
            checkAll(*window);
    // The splash's status line runs through its texts.
    frmSplScr->Timer1.stop();
    for (int tick = 0; tick < TfrmSplScr::EndTick; ++tick) {
        frmSplScr->Timer1Timer();
        check(*control<QLabel>(*frmSplScr, "Panel2"), control<QLabel>(*frmSplScr, "Panel2")->text(),
              control<QLabel>(*frmSplScr, "Panel2")->contentsRect(),
              control<QLabel>(*frmSplScr, "Panel2")->font());
    }
    // A text that stays up for several ticks is measured at each of them and would be listed as
    // often.
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

// The options and records windows' forms hold the speeds' names again, as
// their buttons' texts; each button says the speed it chooses, and checked
// chooses it: the options' level, the records' table of that speed.
void TestForms::speedButtonsSayTheSpeedsTheyChoose()
{
    Program program;
    // Levels count from 1, matching the numbers in the buttons' names: level 1 is RadioButton1,
    // "Hard".
    for (int level = 1; level <= kemlot::SpeedCount; ++level) {
        const QString name = QString::fromLatin1(kemlot::speed(level).name);
        const QString button = QStringLiteral("RadioButton%1").arg(level);
        QRadioButton *const options = control<QRadioButton>(*frmOptions, button);
        QCOMPARE(options->text(), name);
        options->setChecked(true);
        QCOMPARE(frmOptions->speedLevel(), level);
        QRadioButton *const records = control<QRadioButton>(*frmRecords, button);
        QCOMPARE(records->text(), name);
        records->setChecked(true);
        // Checked after the speed's button, and the table must still be the one for this level, so
        // this choice has to leave the speed in force.
        control<QRadioButton>(*frmRecords, "RadioButton4")->setChecked(true);
        QCOMPARE(frmRecords->selectedTable(), kemlot::recordTableNumber(level, false));
    }
}

// Names that look like markup have to appear letter for letter, in the heading and in the result.
void TestForms::namesAreShownAsPlainText()
{
    Program program;
    frmKemlot->game().StartMatch("<b>x</b>", "<img src=y>");
    // No Tick is called in this match, so both players catch the same value ten times and it ends
    // in a draw. Each KeyDown needs its KeyUp, because a key held down scores once.
    for (int i = 0; i < 10; ++i) {
        frmKemlot->game().KeyDown(kemlot::Player2Key);
        frmKemlot->game().KeyUp(kemlot::Player2Key);
        frmKemlot->game().KeyDown(kemlot::Player1Key);
        frmKemlot->game().KeyUp(kemlot::Player1Key);
    }
    // The number in brackets is the presses left, down from 10 to 0.
    QCOMPARE(control<QLabel>(*frmKemlot, "Label1")->text(), "<b>x</b> (0)");
    QCOMPARE(control<QLabel>(*frmKemlot, "Label1")->textFormat(), Qt::PlainText);
    QCOMPARE(control<QLabel>(*frmWin, "Label1")->text(), QStringLiteral("Победила Дружба!"));
    // Player 2 catches ten zeros, player 1 ten ones.
    frmKemlot->game().StartMatch("<b>x</b>", "<img src=y>");
    for (int i = 0; i < 10; ++i) {
        frmKemlot->game().KeyDown(kemlot::Player2Key);
        frmKemlot->game().KeyUp(kemlot::Player2Key);
    }
    // This single step, from 0 to 1, is the whole difference between the players, and it makes
    // player 1 the winner.
    frmKemlot->game().Tick();
    for (int i = 0; i < 10; ++i) {
        frmKemlot->game().KeyDown(kemlot::Player1Key);
        frmKemlot->game().KeyUp(kemlot::Player1Key);
    }
    QCOMPARE(control<QLabel>(*frmWin, "Label1")->text(), QStringLiteral("Победил <b>x</b>"));
    QCOMPARE(control<QLabel>(*frmWin, "Label1")->textFormat(), Qt::PlainText);
    // 127 is the label's width on the form, as the table of controls has it; the longer result
    // must widen the label but not the dialog.
    QVERIFY(control<QLabel>(*frmWin, "Label1")->width() > 127); // sized to its text, cut by the dialog
    QCOMPARE(frmWin->size(), QSize(222, 74));
}

void TestForms::russianWordsSayTheirLanguage_data()
{
    QTest::addColumn<QString>("where"); // window.control
    QTest::addColumn<QString>("text");  // none: the form's own
    // Written as "[start,end)" with " ru" after a Russian run. Offsets count QString characters,
    // so a Cyrillic letter is one: "Олег (10)" has 4 letters, then 5 characters from the space to
    // the bracket, giving [0,4) and [4,9).
    QTest::addColumn<QString>("runs");  // the languages a reader walks, offset by offset
    QTest::newRow("heading at creation") << "TfrmKemlot.Label1" << QString() << "[0,6) ru";
    QTest::newRow("player 2's heading at creation") << "TfrmKemlot.Label2" << QString() << "[0,6) ru";
    QTest::newRow("a heading with a name") << "TfrmKemlot.Label1"
                                           << "Anna (10)"
                                           << "[0,9)";
    QTest::newRow("a heading with a name in Cyrillic") << "TfrmKemlot.Label1"
                                                       << "Олег (10)"
                                                       << "[0,4) ru, [4,9)";
    QTest::newRow("the result at creation") << "TfrmWin.Label1" << QString() << "[0,13) ru";
    QTest::newRow("who won") << "TfrmWin.Label1"
                             << "Победил Anna"
                             << "[0,7) ru, [7,12)";
    QTest::newRow("friendship won") << "TfrmWin.Label1"
                                    << "Победила Дружба!"
                                    << "[0,16) ru";
    // 7 letters, then " Anna " with both its spaces makes 6 more up to 13, then 5 letters up to
    // 18.
    QTest::newRow("a name between") << "TfrmWin.Label1"
                                    << "Победил Anna Игрок"
                                    << "[0,7) ru, [7,13), [13,18) ru";
    // The doubled backslash is one character in the string, so the text is 13 long.
    QTest::newRow("a loading text") << "TfrmSplScr.Panel2"
                                    << ".\\ХренВам.дам"
                                    << "[0,13) ru";
    QTest::newRow("another loading text") << "TfrmSplScr.Panel2"
                                          << ".\\rx34.dll"
                                          << "[0,10)";
    QTest::newRow("a name typed in Cyrillic") << "TfrmName.edtName1"
                                              << "Аня"
                                              << "[0,3) ru";
    QTest::newRow("a name typed in Latin") << "TfrmName.edtName1"
                                           << "Anja"
                                           << "[0,4)";
}

// The game's Russian words tell a screen reader their language, so that
// it can read them in a Russian voice; the players' names in Latin letters
// and the other texts are left to the reader's own.
void TestForms::russianWordsSayTheirLanguage()
{
    QFETCH(QString, where);
    QFETCH(QString, text);
    QFETCH(QString, runs);
    Program program;
    // Hides the fixture's control() template for the rest of this function.
    QWidget *control = nullptr;
    // Searches all top-level widgets, because windowByName() does not know the splash. Each is
    // built before its name is compared and its children are searched.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (built(window)->objectName() == where.section('.', 0, 0))
            control = window->findChild<QWidget *>(where.section('.', 1));
    QVERIFY(control);
    // An empty text leaves what the form itself put there. Texts can be set on labels and line
    // edits only; a row naming another kind of control would call setText on null.
    if (!text.isEmpty()) {
        if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(text);
        else
            qobject_cast<QLineEdit *>(control)->setText(text);
    }
    QAccessibleTextInterface *read = QAccessible::queryAccessibleInterface(control)->textInterface();
    QVERIFY(read);
    QStringList walked;
    // attributes() sets start and end to the run around the offset, and the walk then jumps to
    // that end. For "Победил Anna" it asks at 0 and at 7, then stops at 12, the character count.
    // Taking at least offset + 1 keeps the walk moving forward.
    for (int offset = 0, start = 0, end = 0; offset < read->characterCount();
         offset = std::max(end, offset + 1)) {
        const QString attributes = read->attributes(offset, &start, &end);
        QVERIFY2(start <= offset && offset < end,
                 qPrintable(QString("%1: [%2,%3)").arg(offset).arg(start).arg(end)));
        // The attributes come as "name:value;" pairs: "language:ru;" gives "ru", and a string
        // without a language gives an empty one.
        const QString language = attributes.section("language:", 1).section(';', 0, 0);
        walked.append(QString("[%1,%2)%3").arg(start).arg(end).arg(language.isEmpty() ? "" : " " + language));
    }
    QCOMPARE(walked.join(", "), runs);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here, after
// the declaration.
QTEST_MAIN(TestForms)
#include "test_forms.moc"
