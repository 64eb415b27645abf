// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs two commands in turn, many times, and compares their wall time from
// start to exit and their peak resident memory, pair by pair: each run of
// the program is set against the run of the baseline right after it, so
// that a slow moment of the machine weighs on both.
//   bench_spawn RUNS NAME TIME_TARGET RSS_TARGET -- PROGRAM... -- BASELINE...
// A target of - prints the ratios as figures only. Each ratio is the median
// of the pair ratios, with their spread (25th to 75th percentile); a target
// is met only when the whole spread is within it.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Run
{
    double ms;
    long maxRssKiB;
};

bool runOnce(char **argv, Run &run)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.maxRssKiB = usage.ru_maxrss;
    return true;
}

// The value below which the given fraction of the values lie.
double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const auto low = static_cast<std::size_t>(at);
    const std::size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (v[high] - v[low]) * (at - double(low));
}

void printRatio(const char *name, const char *what, const std::vector<double> &ratios, const char *target)
{
    const double p25 = quantile(ratios, 0.25), p50 = quantile(ratios, 0.5), p75 = quantile(ratios, 0.75);
    std::string met;
    if (std::strcmp(target, "-") != 0) {
        const double limit = std::atof(target);
        met = p75 <= limit ? "yes" : p25 > limit ? "no" : "unclear: spread crosses target";
    }
    std::printf("%s: %s, median of %zu pairs (spread p25-p75)\t%.3f (%.3f-%.3f)\t%s\t%s\n", name, what,
                ratios.size(), p50, p25, p75, met.empty() ? "" : (std::string("<= ") + target).c_str(),
                met.c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 8 || std::strcmp(argv[5], "--") != 0) {
        std::fprintf(stderr,
                     "usage: bench_spawn RUNS NAME TIME_TARGET RSS_TARGET -- PROGRAM... -- BASELINE...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char *name = argv[2];
    const char *timeTarget = argv[3];
    const char *rssTarget = argv[4];
    char **program = argv + 6;
    char **baseline = nullptr;
    for (int i = 6; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) {
            argv[i] = nullptr;
            baseline = argv + i + 1;
        }
    if (!baseline || !*baseline || runs < 1)
        return 2;

    std::vector<double> ms[2], rss[2], timeRatios, rssRatios;
    for (int i = 0; i < runs + 2; ++i) {
        Run pair[2]{};
        for (int which = 0; which < 2; ++which) {
            if (!runOnce(which == 0 ? program : baseline, pair[which])) {
                std::fprintf(stderr, "bench_spawn: %s failed\n", which == 0 ? program[0] : baseline[0]);
                return 1;
            }
        }
        if (i < 2)
            continue; // two warm-up rounds fill the caches
        for (int which = 0; which < 2; ++which) {
            ms[which].push_back(pair[which].ms);
            rss[which].push_back(double(pair[which].maxRssKiB));
        }
        timeRatios.push_back(pair[0].ms / pair[1].ms);
        rssRatios.push_back(double(pair[0].maxRssKiB) / double(pair[1].maxRssKiB));
    }
    std::printf("%s: start to first paint, median\t%.1f ms\t\t\n", name, quantile(ms[0], 0.5));
    std::printf("%s: baseline, median\t%.1f ms\t\t\n", name, quantile(ms[1], 0.5));
    printRatio(name, "start / baseline", timeRatios, timeTarget);
    std::printf("%s: peak RSS, median\t%.0f KiB\t\t\n", name, quantile(rss[0], 0.5));
    std::printf("%s: baseline peak RSS, median\t%.0f KiB\t\t\n", name, quantile(rss[1], 0.5));
    printRatio(name, "peak RSS / baseline", rssRatios, rssTarget);
    return 0;
}
