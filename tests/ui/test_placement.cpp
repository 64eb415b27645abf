// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the windows stand: the centring rules on numbers, and the real
// windows placed by them, with and without a window manager's frames.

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

#include <cmath>
#include <cstdlib>

using namespace fixture;
using kemlot::fromCp1251;

Q_DECLARE_METATYPE(QWidget *)

namespace {

// Where the player sees a window and the screen, in the screen's own
// (device) pixels: the X server's word, whatever Qt believes; off X, Qt's,
// where the two counts are one.
QRect seenFrame(const QWidget &window)
{
    return screenFrame(window).value_or(window.frameGeometry());
}
QRect seenClient(const QWidget &window)
{
    return screenClient(window).value_or(window.geometry());
}
QRect seenScreen()
{
    return screenArea().value_or(desktopArea());
}

// Qt puts a window on whole logical pixels: on a scaled screen, on the one
// nearest to the place the rule gives in device pixels.
bool nearEnough(QPoint seen, QPoint rule, const QWidget &window)
{
    const qreal r = window.devicePixelRatioF();
    const int slack = r > 1 ? int(std::ceil(r / 2)) : 0;
    return std::abs(seen.x() - rule.x()) <= slack && std::abs(seen.y() - rule.y()) <= slack;
}
QByteArray twoPlaces(QPoint seen, QPoint rule, const char *what = "the rule's place")
{
    return QStringLiteral("seen at (%1,%2), %5 (%3,%4)")
        .arg(seen.x())
        .arg(seen.y())
        .arg(rule.x())
        .arg(rule.y())
        .arg(QLatin1String(what))
        .toUtf8();
}

// The places other than its own where the server showed a window, sampled
// from its map until it settled. Where the window manager shows every new
// window before it first stands in its place, as it shows a bare X window
// of the same size (kwin: its corner, for some milliseconds while it builds
// the frame), is its own doing, not the program's; once the window has
// stood in its place, any other is a jump.
QList<QPoint> jumps(const QList<QPoint> &shownAt, const QWidget &window)
{
    const QRect client = seenClient(window);
    const QList<QPoint> theirs = windowManagerDetours(client.topLeft(), client.size());
    QList<QPoint> found;
    bool arrived = false;
    for (QPoint p : shownAt) {
        arrived = arrived || p == client.topLeft();
        if (p != client.topLeft() && (arrived || !theirs.contains(p)) && !found.contains(p))
            found.append(p);
    }
    return found;
}
QByteArray places(const QList<QPoint> &points)
{
    QStringList texts;
    for (QPoint p : points)
        texts << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    return texts.join(QLatin1Char(' ')).toUtf8();
}

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpOnce(); }

    void centringRules_data();
    void centringRules();
    void gameWindowTakesItsPlaceWithoutAJump();
    void dialogsTakeTheirPlaceWithoutAJump_data();
    void dialogsTakeTheirPlaceWithoutAJump();
    void dialogsComeBackWhereTheyWereLeft_data();
    void dialogsComeBackWhereTheyWereLeft();
};

void TestPlacement::centringRules_data()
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
    QTest::newRow("larger than the desktop")
        << QRect(0, 0, 200, 100) << QSize(301, 151) << QPoint(-50, -25) << QPoint(0, 0);
    // The primary monitor right of another one, or below it: centred on
    // that monitor, never across the seam.
    QTest::newRow("primary on the right")
        << QRect(1920, 0, 1280, 1024) << QSize(320, 170) << QPoint(2400, 427) << QPoint(2400, 427);
    QTest::newRow("primary below, larger window")
        << QRect(0, 1080, 200, 100) << QSize(301, 151) << QPoint(-50, 1055) << QPoint(0, 1080);
}

void TestPlacement::centringRules()
{
    QFETCH(QRect, desktop);
    QFETCH(QSize, outer);
    QFETCH(QPoint, atCreation);
    QFETCH(QPoint, firstShown);
    QCOMPARE(creationPlace(desktop, outer), atCreation);
    QCOMPARE(firstShowPlace(desktop, outer), firstShown);
}

// Where a window manager frames windows, the game window is centred by its
// outer size from the start, not moved once its frame turns up: from the
// moment it is mapped until it has settled, the server shows its client
// area in one place. The window manager is asked once the splash has been
// drawn, and the program waits for nothing: the answer is in long before
// the splash shows the game window, as it is here once the event loop has
// run a while.
void TestPlacement::gameWindowTakesItsPlaceWithoutAJump()
{
    Program program;
    frmSplScr->show(); // as the program does at start
    QVERIFY(QTest::qWaitForWindowExposed(frmSplScr));
    QList<QPoint> shownAt;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        if (const auto p = screenPosition(*frmKemlot); p && frmKemlot->isVisible())
            shownAt.append(*p);
    });
    QTRY_VERIFY_WITH_TIMEOUT(frameQuestionSettled(), 5000);
    sample.start(2);
    QVERIFY(showAndActivate(*frmKemlot));
    QTest::qWait(300);
    sample.stop();
    const QRect outer = seenFrame(*frmKemlot);
    const QPoint place = creationPlace(seenScreen(), outer.size());
    QVERIFY2(nearEnough(outer.topLeft(), place, *frmKemlot), twoPlaces(outer.topLeft(), place));
    if (serverKeysAvailable()) { // on X
        QVERIFY(!shownAt.isEmpty());
        const QList<QPoint> jumped = jumps(shownAt, *frmKemlot);
        QVERIFY2(jumped.isEmpty(), places(jumped));
    }
}

void TestPlacement::dialogsTakeTheirPlaceWithoutAJump_data()
{
    QTest::addColumn<QStringList>("dialogs");
    QTest::newRow("names") << QStringList{"names"};
    QTest::newRow("options") << QStringList{"options"};
    QTest::newRow("options, then names") << QStringList{"options", "names"};
    QTest::newRow("names, then options") << QStringList{"names", "options"};
    QTest::newRow("statistics, then records") << QStringList{"statistics", "records"};
}

// Opened from the game window as a player opens them, one after another,
// each dialog is centred by its outer size and stays there: the server
// shows its client area in one place from the map until it has settled,
// whatever the window manager's frame went through meanwhile, and but for
// the detour the window manager makes with every window.
void TestPlacement::dialogsTakeTheirPlaceWithoutAJump()
{
    QFETCH(QStringList, dialogs);
    Program program;
    const QHash<QString, QWidget *> byName{
        {"names", frmName}, {"options", frmOptions}, {"statistics", frmStat}, {"records", frmRecords}};
    QVERIFY(showAndActivate(*frmKemlot));
    for (const QString &name : std::as_const(dialogs)) {
        QWidget &dialog = *byName.value(name);
        QList<QPoint> shownAt;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] {
            if (const auto p = screenPosition(dialog); p && dialog.isVisible())
                shownAt.append(*p);
        });
        sample.start(2);
        QVERIFY(showAndActivate(dialog));
        QTest::qWait(400);
        sample.stop();
        const QRect outer = seenFrame(dialog);
        const QPoint place = firstShowPlace(seenScreen(), outer.size());
        QVERIFY2(nearEnough(outer.topLeft(), place, dialog), twoPlaces(outer.topLeft(), place));
        if (serverKeysAvailable()) { // on X
            QVERIFY(!shownAt.isEmpty());
            const QList<QPoint> jumped = jumps(shownAt, dialog);
            QVERIFY2(jumped.isEmpty(), places(jumped));
        }
        hideWindow(dialog);
    }
}

void TestPlacement::dialogsComeBackWhereTheyWereLeft_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("dragged");
    QTest::newRow("names") << "names" << false;
    QTest::newRow("result") << "result" << false;
    QTest::newRow("options, dragged") << "options" << true;
    QTest::newRow("result, dragged") << "result" << true;
}

// Opened again and again as a player opens them (the names dialog by
// Ctrl+A, options by Ctrl+O, the result by a match's last press), closed by
// Esc, the
// dialogs come back where they were left, wholly on the screen: where the
// rule centred them, or where the player dragged them.
void TestPlacement::dialogsComeBackWhereTheyWereLeft()
{
    QFETCH(QString, dialog);
    QFETCH(bool, dragged);
    Program program;
    const QHash<QString, QWidget *> byName{{"names", frmName}, {"result", frmWin}, {"options", frmOptions}};
    QWidget &window = *byName.value(dialog);
    const auto open = [&] {
        if (dialog == "result") {
            if (!matchOnePressFromItsEnd())
                return false;
            type(Qt::Key_Return); // the last press
        } else {
            if (!showAndActivate(*frmKemlot))
                return false;
            type(dialog == "names" ? Qt::Key_A : Qt::Key_O, Qt::ControlModifier);
        }
        return QTest::qWaitForWindowActive(&window);
    };
    const auto close = [&] {
        QTest::qWait(600); // past the result's guard against keys
        type(Qt::Key_Escape);
        return QTest::qWaitFor([&] { return !window.isVisible(); });
    };
    QVERIFY(open());
    const auto rulePlace = [&] { return firstShowPlace(seenScreen(), seenFrame(window).size()); };
    QTRY_VERIFY2(nearEnough(seenFrame(window).topLeft(), rulePlace(), window),
                 twoPlaces(seenFrame(window).topLeft(), rulePlace()));
    if (dragged) {
        const QPoint first = seenFrame(window).topLeft();
        if (windowManagerRuns()) // by the player
            windowManagerMoves(window, QPoint(37, 21));
        else
            window.move(window.pos() + QPoint(37, 21));
        QTRY_VERIFY(seenFrame(window).topLeft() != first);
    }
    QTest::qWait(200);
    const QRect left = seenFrame(window);
    QVERIFY(seenScreen().contains(left));
    QVERIFY(close());
    // A place the window manager chose may lie between Qt's whole logical
    // pixels on a scaled screen; the program hands the server the device
    // pixel, yet Qt's own, the nearest logical pixel, wins now and then
    // (metacity). Where the program chose the place, it is Qt's own.
    const auto sameFrame = [&](const QRect &seen) {
        return seen.size() == left.size() &&
               (dragged ? nearEnough(seen.topLeft(), left.topLeft(), window) : seen == left);
    };
    for (int opening = 2; opening <= 3; ++opening) {
        QVERIFY(open());
        QTest::qWait(200);
        QVERIFY2(sameFrame(seenFrame(window)),
                 twoPlaces(seenFrame(window).topLeft(), left.topLeft(), "left at"));
        QVERIFY(close());
    }
}

QTEST_MAIN(TestPlacement)
#include "test_placement.moc"
