// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the windows are to the desktop around them: readable on any
// palette, heard by a screen reader, and one task-bar entry.

#include "Fixture.h"

#include "core/RecordsFile.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>

using namespace fixture;

namespace {

// The contrast of two colours by WCAG 2: relative luminances of sRGB.
double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A dark desktop: its palette is the application's until the game sets up.
        QPalette dark(QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
        setUpOnce();
    }

    void everyTextReadsOnADarkDesktop();
    void oneTaskBarEntryForTheProgram();
    void windowManagerGivesTheSplashTheKeyboard();
    void altTabReachesEveryDialog_data();
    void altTabReachesEveryDialog();
};

// Every text of every window against the face it is drawn on: 4.5:1 or better.
void TestDesktop::everyTextReadsOnADarkDesktop()
{
    Program program;
    QStringList poor;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->objectName().startsWith(QLatin1String("Tfrm")))
            continue;
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue;
            const QWidget *under = label->autoFillBackground() ? label : label->parentWidget();
            const double ratio = contrast(label->palette().color(QPalette::Active, QPalette::WindowText),
                                          under->palette().color(QPalette::Active, QPalette::Window));
            if (ratio < 4.5)
                poor << QStringLiteral("%1.%2: %3").arg(window->objectName(), label->objectName()).arg(ratio);
        }
        for (QPlainTextEdit *box : window->findChildren<QPlainTextEdit *>()) {
            const double ratio = contrast(box->palette().color(QPalette::Active, QPalette::Text),
                                          box->palette().color(QPalette::Active, QPalette::Base));
            if (ratio < 4.5)
                poor << QStringLiteral("%1.%2: %3").arg(window->objectName(), box->objectName()).arg(ratio);
        }
    }
    QVERIFY2(poor.isEmpty(), qPrintable(poor.join('\n')));
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 200);
}

// The splash and every dialog skip the task bar, set before they are first
// shown; none is held above the others; the game window has the entry.
void TestDesktop::oneTaskBarEntryForTheProgram()
{
    Program program(true);
    frmSplScr->show(); // as the program does at start
    QVERIFY(QTest::qWaitForWindowExposed(frmSplScr));
    QVERIFY(QDir(program.dir.path()).mkdir("stat.stt")); // so that a match brings up the message too
    QVERIFY(showAndActivate(*frmKemlot));
    for (QWidget *w :
         std::initializer_list<QWidget *>{frmName, frmOptions, frmStat, frmRecords, frmHelp, frmAbout})
        QVERIFY(showAndActivate(*w));
    QVERIFY(matchOnePressFromItsEnd());
    type(Qt::Key_Return);
    QVERIFY(QTest::qWaitForWindowExposed(frmWin));
    QCOMPARE(shownMessages().size(), 1);
    if (!windowStates(*frmKemlot))
        QSKIP("the window manager's states are an X server's");
    QTest::qWait(100); // the window manager has seen them all
    QVERIFY(!windowStates(*frmKemlot)->contains("_NET_WM_STATE_SKIP_TASKBAR"));
    // The names and options dialogs hid as the match started; the window
    // manager forgets a hidden window's states, so showing one sets them anew.
    QVERIFY(showAndActivate(*frmName));
    QList<QWidget *> others{frmSplScr, frmName, frmStat, frmRecords, frmHelp, frmAbout, frmWin};
    others << shownMessages();
    for (QWidget *w : std::as_const(others)) {
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        const QStringList states = windowStates(*w).value_or(QStringList());
        if (qgetenv("KEMLOT_WM") == "mutter")
            QEXPECT_FAIL(
                "",
                "mutter (43, on X, without a shell) keeps the state on no window of ours: it drops it at "
                "the map, and when asked again by the standard message once the window is mapped",
                Continue);
        QVERIFY2(states.contains("_NET_WM_STATE_SKIP_TASKBAR"), qPrintable(w->objectName()));
        if (w != frmSplScr)
            QVERIFY2(!states.contains("_NET_WM_STATE_ABOVE"), qPrintable(w->objectName()));
    }
}

// Shown as the program shows it at start, the splash gets the keyboard from
// the window manager itself, so that Esc on it ends the program at once.
void TestDesktop::windowManagerGivesTheSplashTheKeyboard()
{
    if (!serverKeysAvailable() || !windowManagerRuns())
        QSKIP("the window manager's own doing: needs one, on an X server");
    Program program(true);
    frmSplScr->show(); // as the program does at start; nobody activates it
    QVERIFY(QTest::qWaitFor([] { return serverFocusOn(*frmSplScr); }, 3000));
    serverKey(Qt::Key_Escape, true);
    serverKey(Qt::Key_Escape, false);
    QTRY_COMPARE(processEnds, 1);
}

void TestDesktop::altTabReachesEveryDialog_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *dialog : {"names", "options", "statistics", "records", "help", "about"})
        QTest::newRow(dialog) << QString(dialog);
}

// A dialog that went behind the game window comes back with the window
// manager's Alt+Tab, as any window does; it is not held above the game
// window meanwhile.
void TestDesktop::altTabReachesEveryDialog()
{
    QFETCH(QString, dialog);
    // The window manager's key that goes from window to window of one
    // program: Alt+Tab, or where Alt+Tab goes from program to program
    // (metacity), Alt and the key above Tab.
    const QByteArray switchKey = qgetenv("KEMLOT_WM_KEYS");
    if (!serverKeysAvailable() || !windowManagerRuns() || (switchKey != "Tab" && switchKey != "Above_Tab"))
        QSKIP("the window manager's own keys: needs one with them bound (KEMLOT_WM_KEYS=Tab or Above_Tab)");
    const Qt::Key second = switchKey == "Tab" ? Qt::Key_Tab : Qt::Key_QuoteLeft;
    Program program;
    const QHash<QString, QWidget *> dialogs{{"names", frmName},      {"options", frmOptions},
                                            {"statistics", frmStat}, {"records", frmRecords},
                                            {"help", frmHelp},       {"about", frmAbout}};
    QVERIFY(showAndActivate(*frmKemlot));
    QWidget *shown = dialogs.value(dialog);
    QVERIFY(showAndActivate(*shown));
    QVERIFY(QTest::qWaitFor([&] { return serverFocusOn(*shown); }, 3000));
    // As a player's fingers: each key a moment after the other.
    const auto altTab = [second] {
        for (auto [key, press] : {std::pair{Qt::Key_Alt, true}, std::pair{second, true},
                                  std::pair{second, false}, std::pair{Qt::Key_Alt, false}}) {
            serverKey(key, press);
            QTest::qWait(60);
        }
    };
    altTab(); // to the game window, which comes to the front
    QVERIFY(QTest::qWaitFor([] { return serverFocusOn(*frmKemlot); }, 3000));
    QTRY_VERIFY2(
        stackingPlace(*frmKemlot) > stackingPlace(*shown),
        qPrintable(QStringLiteral("%1 %2").arg(stackingPlace(*frmKemlot)).arg(stackingPlace(*shown))));
    altTab(); // and back
    if (qgetenv("KEMLOT_WM") == "xfwm4")
        QEXPECT_FAIL(
            "",
            "xfwm4's Alt+Tab leaves out windows that skip the task bar (its cycle_minimum, on by default)",
            Abort);
    QVERIFY2(QTest::qWaitFor([&] { return serverFocusOn(*shown); }, 3000),
             "Alt+Tab did not reach the dialog");
}

QTEST_MAIN(TestDesktop)
#include "test_desktop.moc"
