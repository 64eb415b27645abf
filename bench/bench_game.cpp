// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Benchmarks of the running game, in one process on the real windows:
//   bench_game clock     ticks per second and tick gaps of the game timer, each speed
//   bench_game cpu       CPU per second of a match, against a bare label loop
//   bench_game keys      key press to the player's texts updated
//   bench_game records   loading and saving a full records file
//   bench_game records-waiting [rounds]
//                        a save with 0, 1 and 10 results waiting, beside a plain save
//   bench_game records-once replace|in-place waiting saves
//                        only those saves, for counting their system calls
// Each prints lines "figure<TAB>value<TAB>target<TAB>yes|no" for bench/run.

#include "core/RecordsFile.h"
#include "core/RecordsFormat.h"
#include "core/Speed.h"
#include "core/UserFolders.h"
#include "support/Controls.h"
#include "support/Program.h"
#include "ui/Application.h"
#include "ui/Look.h"
#include "ui/Main.h"
#include "ui/Options.h"
#include "ui/Placement.h"
#include "ui/SplScr.h"
#include "ui/WindowStack.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The records part builds against this tree and against the build before
// the records' one journal (b078c03: keys by the records' path, the store
// made by makePrivateFolder, no test support for reading it), so that both
// can be measured alike on one machine.
#if __has_include("support/Waiting.h")
#include "support/Waiting.h"
namespace {
QByteArray waitingKey(const QString &records)
{
    return kemlot::waitingKeys(records).first();
}
kemlot::Store makeStore(const QString &folder)
{
    return kemlot::openStore(folder, true);
}
} // namespace
#else
#include "core/WaitingResults.h"
namespace {
QByteArray waitingKey(const QString &records)
{
    return kemlot::recordsKey(records);
}
kemlot::Store makeStore(const QString &folder)
{
    return kemlot::makePrivateFolder(folder) ? kemlot::openStore(folder, false) : kemlot::Store();
}
} // namespace
#endif

using namespace kemlot::ui;
using kemlot::driver::control;
using Clock = std::chrono::steady_clock;

namespace {

void report(const char *figure, double value, const char *target, bool met, const char *unit = "")
{
    std::printf("%s\t%.4g%s\t%s\t%s\n", figure, value, unit, target, met ? "yes" : "no");
    std::fflush(stdout);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size() - 1) + 0.5))];
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The program's windows, with the game window shown.
struct Program : kemlot::driver::Program
{
    Program()
    {
        showWindow(*frmKemlot);
        (void)QTest::qWaitForWindowExposed(frmKemlot);
    }
};

// Runs the event loop for a while.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int clockBench(const char *label)
{
    Program program;
    frmKemlot->game().StartMatch("Anna", "Boris");
    std::vector<Clock::time_point> ticks;
    ticks.reserve(4000);
    QObject::connect(&frmKemlot->Timer1, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });

    for (const kemlot::Speed &level : kemlot::Speeds) {
        // The level is chosen as a player would: checked and accepted in the
        // options dialog (the match is stopped meanwhile, as the menu demands).
        frmKemlot->game().StopMatch();
        control<QRadioButton>(*frmOptions, QStringLiteral("RadioButton%1").arg(level.level))
            ->setChecked(true);
        control<QPushButton>(*frmOptions, "btnAccept")->click();
        frmKemlot->game().StartMatch("Anna", "Boris");
        runFor(300); // settle
        ticks.clear();
        const auto start = Clock::now();
        runFor(5000);
        Q_UNUSED(start);
        std::vector<double> gaps;
        for (std::size_t i = 1; i < ticks.size(); ++i)
            gaps.push_back(std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
        // Ticks per second over the span from the first tick to the last.
        const double span =
            ticks.size() > 1 ? std::chrono::duration<double, std::milli>(ticks.back() - ticks.front()).count()
                             : 1;
        const double ratio = double(ticks.size() - 1) * double(level.intervalMs) / span;
        const bool idle = std::string_view(label) == "idle";
        char figure[96], target[64];
        std::snprintf(figure, sizeof figure, "clock %s, %s: ticks/s / nominal", label, level.name);
        report(figure, ratio, idle ? ">= 0.995" : ">= 0.99", ratio >= (idle ? 0.995 : 0.99));
        std::snprintf(figure, sizeof figure, "clock %s, %s: tick gap p50", label, level.name);
        report(figure, percentile(gaps, 0.5), "", true, " ms");
        std::snprintf(figure, sizeof figure, "clock %s, %s: tick gap p99", label, level.name);
        std::snprintf(target, sizeof target, "<= %.0f ms", double(level.intervalMs) + 1);
        const double p99 = percentile(gaps, 0.99);
        report(figure, p99, idle ? target : "", !idle || p99 <= double(level.intervalMs) + 1, " ms");
        std::snprintf(figure, sizeof figure, "clock %s, %s: tick gap max", label, level.name);
        report(figure, gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end()), "", true, " ms");
    }
    return 0;
}

// CPU seconds per second of the event loop running for ms milliseconds.
double cpuPerSecond(int ms)
{
    runFor(300); // settle
    const double before = cpuSeconds();
    runFor(ms);
    return (cpuSeconds() - before) / (ms / 1000.0);
}

int cpuBench()
{
    // The baseline: a label of the same font that a 10 ms precise timer sets
    // to the next two-digit number.
    QLabel label;
    setLook(label, {"MS Sans Serif", 32, false, false, Qt::black, Qt::white});
    label.resize(49, 45);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    int n = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        n = (n + 1) % 100;
        label.setText(QString::asprintf("%02d", n));
    });

    Program program;
    // Many short rounds of each in turn, so drift of the machine falls on
    // both alike; the medians are compared.
    std::vector<double> bare, game;
    for (int round = 0; round < 16; ++round) {
        label.show();
        (void)QTest::qWaitForWindowExposed(&label);
        timer.start();
        bare.push_back(cpuPerSecond(1500));
        timer.stop();
        label.hide();

        frmKemlot->game().StartMatch("Anna", "Boris");
        game.push_back(cpuPerSecond(1500));
        frmKemlot->game().StopMatch();
    }
    const double b = percentile(bare, 0.5), g = percentile(game, 0.5);
    report("cpu: bare label loop, CPU s per s", b, "", true);
    report("cpu: match at 10 ms, CPU s per s", g, "", true);
    report("cpu: match / bare label loop", g / b, "<= 1.2", g / b <= 1.2);
    return 0;
}

int keysBench()
{
    Program program;
    frmKemlot->Timer1.setInterval(1);
    // The texts are set while the key event is handled; a press that ends
    // the match also saves the records and shows the result, so it is
    // counted apart.
    std::vector<double> presses, finishing;
    for (int match = 0; match < 100; ++match) {
        frmKemlot->game().StartMatch("Anna", "Boris");
        for (int press = 0; press < 20; ++press) {
            runFor(2);
            const Qt::Key key = press % 2 ? Qt::Key_Return : Qt::Key_Space;
            const QString text = press % 2 ? QStringLiteral("\r") : QStringLiteral(" ");
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
            const auto sent = Clock::now();
            QApplication::sendEvent(frmKemlot, &down);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            (press < 19 ? presses : finishing).push_back(ms);
            QApplication::sendEvent(frmKemlot, &up);
        }
        if (frmKemlot->game().state().Playing)
            return 1;
    }
    report("key press to texts: median", percentile(presses, 0.5), "", true, " ms");
    report("key press to texts: p99", percentile(presses, 0.99), "< 1 ms", percentile(presses, 0.99) < 1.0,
           " ms");
    report("last press, with records saved and result shown: median", percentile(finishing, 0.5), "", true,
           " ms");
    return 0;
}

// A records file with every slot of every table taken (500 points). It
// stays full: results of 0 points push others out of the tables of losses
// only, and after the first few saves the file no longer changes size.
bool writeFullRecords(const QString &path)
{
    kemlot::RecordTables tables = kemlot::defaultRecordTables();
    for (auto &table : tables)
        for (int s = 0; s < kemlot::StoredSlots; ++s)
            table[s] = {QByteArray(kemlot::MaxNameLength, 'n'), 500};
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(kemlot::encodeRecordTables(tables)) > 0;
}

const kemlot::MatchResults nothing{{"x", 0}, {"y", 0}, 1};

// A full records file and a private store of its own, in a fresh folder.
// Replaced: the player's own folder, where a save puts a new file in the
// file's place. In place: the file has a second name, so a save rewrites
// it where it is (root passes every permission check, so a folder the
// process may not write would not do).
struct RecordsPlace
{
    QTemporaryDir dir;
    QString path, store;
    kemlot::Store opened;
    QByteArray key;
    bool inPlace = false;
    QString failed; // why it could not be set up

    explicit RecordsPlace(bool inPlace_)
        : inPlace(inPlace_)
    {
        path = dir.filePath(QStringLiteral("stat.stt"));
        store = dir.filePath(QStringLiteral("state/kemlot"));
        if (!writeFullRecords(path))
            failed = QStringLiteral("the records file could not be written");
        else if (inPlace &&
                 ::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("second name"))).constData()) != 0)
            failed = QString::fromLocal8Bit(std::strerror(errno));
        opened = makeStore(store);
        key = waitingKey(path);
        if (failed.isEmpty() && !opened.valid())
            failed = QStringLiteral("no store: ") + opened.refused;
    }

    ino_t inode() const
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }

    // Entries for that many matches, as failed saves kept them.
    bool keep(int waiting) const
    {
        QString reason;
        for (int n = 0; n < waiting; ++n)
            if (!kemlot::keepWaiting(opened, key, nothing, reason))
                return false;
        return true;
    }

    // One save with the store, taking whatever waits along, or (plain)
    // one with no store at all; true where it saved, took everything that
    // waited, and wrote the way it should have.
    bool save(bool plain, double *ms) const
    {
        const ino_t before = inode();
        const auto t0 = Clock::now();
        const bool saved = plain
                               ? kemlot::SaveStat(nothing.rec1, nothing.rec2, nothing.speedLevel, path).saved
                               : kemlot::saveWithWaiting({nothing}, path, store).status.saved;
        const auto t1 = Clock::now();
        if (ms)
            *ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        return saved && (inode() == before) == inPlace && kemlot::readWaiting(store, path).isEmpty();
    }
};

// For each way of writing: a plain save and saves with 0, 1 and 10 results
// waiting (kept before the clock starts), one of each every round, in an
// order turned round every round.
int waitingBench(int rounds)
{
    constexpr int waitingCounts[] = {0, 1, 10};
    for (const bool inPlace : {false, true}) {
        const char *way = inPlace ? "rewritten in place (a second name)" : "new file put in place";
        const RecordsPlace place(inPlace);
        if (!place.failed.isEmpty()) {
            std::printf("records, %s: not measured (%s)\t-\t\t\n", way, qPrintable(place.failed));
            continue;
        }
        std::vector<double> times[4]; // plain, then each count waiting
        for (int round = 0; round < rounds; ++round)
            for (int k = 0; k < 4; ++k) {
                const int which = (round + k) % 4;
                if (which > 0 && !place.keep(waitingCounts[which - 1]))
                    return 1;
                double ms = 0;
                if (!place.save(which == 0, &ms))
                    return 1;
                times[which].push_back(ms);
            }
        const double plain = percentile(times[0], 0.5);
        for (int which = 0; which < 4; ++which) {
            char figure[160];
            if (which == 0)
                std::snprintf(figure, sizeof figure, "records, %s: plain save (no store), median (p90)", way);
            else
                std::snprintf(figure, sizeof figure,
                              "records, %s: a save with %d waiting, median (p90; / plain)", way,
                              waitingCounts[which - 1]);
            const double median = percentile(times[which], 0.5), p90 = percentile(times[which], 0.9);
            if (which == 0)
                std::printf("%s\t%.4g ms (%.4g ms)\t\t\n", figure, median, p90);
            else
                std::printf("%s\t%.4g ms (%.4g ms; %.3g)\t\t\n", figure, median, p90, median / plain);
        }
        std::fflush(stdout);
    }
    return 0;
}

// Only the saves, in this process: the entries each one takes are kept by
// a child before it, so that tracing this process alone (strace -c
// without -f) counts the saves' own calls, and those of setting up the
// place (a run of 0 saves counts them). waiting < 0: plain saves.
int onceBench(bool inPlace, int waiting, int saves)
{
    const RecordsPlace place(inPlace);
    if (!place.failed.isEmpty())
        return 1;
    for (int i = 0; i < saves; ++i) {
        if (waiting > 0) {
            const pid_t child = fork();
            if (child == 0)
                ::_exit(place.keep(waiting) ? 0 : 1);
            int status = 0;
            if (::waitpid(child, &status, 0) != child || status != 0)
                return 1;
        }
        if (!place.save(waiting < 0, nullptr))
            return 1;
    }
    return 0;
}

int recordsBench()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stat.stt");
    if (!writeFullRecords(path))
        return 1;

    std::vector<double> load, save;
    for (int i = 0; i < 1000; ++i) {
        auto t0 = Clock::now();
        const kemlot::RecordTables loaded = kemlot::LoadRecordTables(path);
        auto t1 = Clock::now();
        // Results of 0 points, so the file stays full for every round.
        kemlot::SaveStat({"x", 0}, {"y", 0}, 1 + i % 3, path);
        auto t2 = Clock::now();
        load.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        save.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        if (loaded[0][0].Points != 500)
            return 1;
    }
    report("records: LoadRecordTables, full file, median", percentile(load, 0.5), "< 1 ms",
           percentile(load, 0.5) < 1, " ms");
    report("records: SaveStat, full file, median", percentile(save, 0.5), "< 1 ms", percentile(save, 0.5) < 1,
           " ms");

    // A save that takes a waiting match along, beside a plain one into the
    // same full file with the same (empty) store: the entry is made before
    // the clock starts, as a failed save made it.
    const QString store = dir.filePath("state/kemlot");
    const kemlot::Store opened = makeStore(store);
    const QByteArray key = waitingKey(path);
    if (!opened.valid())
        return 1;
    std::vector<double> plain, waiting;
    for (int i = 0; i < 500; ++i) {
        auto t0 = Clock::now();
        kemlot::saveWithWaiting({nothing}, path, store);
        auto t1 = Clock::now();
        QString reason;
        if (!kemlot::keepWaiting(opened, key, nothing, reason))
            return 1;
        auto t2 = Clock::now();
        const bool saved = kemlot::saveWithWaiting({nothing}, path, store).status.saved;
        auto t3 = Clock::now();
        if (!saved || !kemlot::readWaiting(store, path).isEmpty())
            return 1;
        plain.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        waiting.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    report("records: a save with the store, nothing waiting, median", percentile(plain, 0.5), "", true,
           " ms");
    report("records: a save taking a waiting match along, median", percentile(waiting, 0.5), "< 1 ms",
           percentile(waiting, 0.5) < 1, " ms");

    // Eight games saving into the same file at once, 200 saves each: each
    // save waits for the others' to end. Each child sends its times back.
    constexpr int savers = 8, savesEach = 200;
    int channel[2];
    if (pipe(channel) != 0)
        return 1;
    for (int g = 0; g < savers; ++g) {
        if (fork() == 0) {
            ::close(channel[0]);
            std::vector<double> times;
            for (int i = 0; i < savesEach; ++i) {
                const auto t0 = Clock::now();
                const bool saved = kemlot::SaveStat({"x", 0}, {"y", 0}, 1 + i % 3, path).saved;
                times.push_back(saved ? std::chrono::duration<double, std::milli>(Clock::now() - t0).count()
                                      : -1);
            }
            const auto size = times.size() * sizeof(double);
            _exit(::write(channel[1], times.data(), size) == ssize_t(size) ? 0 : 1);
        }
    }
    ::close(channel[1]);
    std::vector<double> shared(savers * savesEach);
    std::size_t got = 0;
    for (ssize_t n; got < shared.size() * sizeof(double) &&
                    (n = ::read(channel[0], reinterpret_cast<char *>(shared.data()) + got,
                                shared.size() * sizeof(double) - got)) > 0;)
        got += std::size_t(n);
    ::close(channel[0]);
    while (wait(nullptr) > 0) {
    }
    const bool allSaved = got == shared.size() * sizeof(double) &&
                          std::none_of(shared.begin(), shared.end(), [](double t) { return t < 0; });
    report("records: SaveStat, 8 games at once, median", percentile(shared, 0.5), "", true, " ms");
    report("records: SaveStat, 8 games at once, p99", percentile(shared, 0.99), "< 1500 ms (the lock wait)",
           allSaved && percentile(shared, 0.99) < kemlot::RecordsLockWaitMs, " ms");
    return waitingBench(200);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication();
    endProcess = [] {};
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == "clock")
        return clockBench(argc > 2 ? argv[2] : "idle");
    if (mode == "cpu")
        return cpuBench();
    if (mode == "keys")
        return keysBench();
    if (mode == "records")
        return recordsBench();
    if (mode == "records-waiting")
        return waitingBench(argc > 2 ? std::max(1, std::atoi(argv[2])) : 200);
    if (mode == "records-once" && argc > 4)
        return onceBench(std::string_view(argv[2]) == "in-place", std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr,
                 "usage: bench_game clock [idle|busy] | cpu | keys | records | records-waiting [rounds] |"
                 " records-once replace|in-place waiting saves\n");
    return 2;
}
