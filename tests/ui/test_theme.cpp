// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The windows on a desktop whose own theme is dark: the real GTK platform
// theme with a dark GTK theme, as GNOME sets up Qt programs. What the X
// server shows of every window is the program's light face, and every text
// reads on it at 4.5:1 or better.
// Run on X with QT_QPA_PLATFORMTHEME=gtk3 and GTK_THEME=Adwaita:dark.

#include "Fixture.h"

#include <QLabel>
#include <QMap>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

using namespace fixture;

namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of the pixels have: what a text is drawn on.
QColor mostCommon(const QImage &image)
{
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor(best);
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The desktop's theme is there and dark: the style's own palette follows it.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QVERIFY2(fusion && fusion->standardPalette().color(QPalette::Window).lightness() < 100,
                 "no dark platform theme in effect (QT_QPA_PLATFORMTHEME=gtk3, GTK_THEME=Adwaita:dark)");
        setUpOnce();
    }

    void windowsKeepTheirLightFaceAndEveryTextReads();
};

void TestTheme::windowsKeepTheirLightFaceAndEveryTextReads()
{
    Program program;
    QVERIFY(QDir(program.dir.path()).mkdir("stat.stt")); // so that the failed-save message shows too
    QVERIFY(showAndActivate(*frmKemlot));
    QVERIFY(matchOnePressFromItsEnd());
    type(Qt::Key_Return);
    QTRY_VERIFY(frmWin->isVisible() && !shownMessages().isEmpty());
    QList<QWidget *> windows{frmSplScr, frmKemlot,  frmName, frmOptions, frmWin,
                             frmStat,   frmRecords, frmHelp, frmAbout};
    for (QWidget *w : windows)
        if (!w->isVisible())
            showWindow(*w);
    windows += shownMessages();
    QStringList poor;
    for (QWidget *window : windows) {
        window->raise();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(100);
        // What the server shows of the window.
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        QVERIFY(!shown.isNull());
        const QColor face = mostCommon(shown);
        if (face.lightness() <= 200 && window != frmSplScr) // the splash is mostly its picture
            poor << QStringLiteral("%1: face %2").arg(window->objectName(), face.name());
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (label->text().isEmpty() || !label->isVisible() || label->pixmap().cacheKey() != 0)
                continue;
            const QRect at(label->mapTo(window, QPoint(0, 0)), label->size());
            const QColor under = mostCommon(shown.copy(at));
            const QColor text = label->palette().color(QPalette::Active, QPalette::WindowText);
            if (const double ratio = contrast(text, under); ratio < 4.5)
                poor << QStringLiteral("%1.%2: %3 on %4, %5:1")
                            .arg(window->objectName(), label->objectName(), text.name(), under.name())
                            .arg(ratio, 0, 'f', 2);
        }
    }
    QVERIFY2(poor.isEmpty(), qPrintable(poor.join('\n')));
}

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
