// Runs two commands in turn, many times, and compares their wall time from
// start to exit and their peak resident memory.
//   bench_spawn [--no-targets] RUNS NAME -- PROGRAM... -- BASELINE...
// With --no-targets the ratios are printed as figures only.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

template <class T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    const bool targets = !(argc > 1 && std::strcmp(argv[1], "--no-targets") == 0);
    if (!targets) {
        --argc;
        ++argv;
    }
    if (argc < 6 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: bench_spawn [--no-targets] RUNS NAME -- PROGRAM... -- BASELINE...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char *name = argv[2];
    char **program = argv + 4;
    char **baseline = nullptr;
    for (int i = 4; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) {
            argv[i] = nullptr;
            baseline = argv + i + 1;
        }
    if (!baseline || !*baseline || runs < 1)
        return 2;

    std::vector<double> ms[2];
    std::vector<long> rss[2];
    for (int i = 0; i < runs + 2; ++i) {
        for (int which = 0; which < 2; ++which) {
            Run run{};
            if (!runOnce(which == 0 ? program : baseline, run)) {
                std::fprintf(stderr, "bench_spawn: %s failed\n", which == 0 ? program[0] : baseline[0]);
                return 1;
            }
            if (i >= 2) { // two warm-up rounds fill the caches
                ms[which].push_back(run.ms);
                rss[which].push_back(run.maxRssKiB);
            }
        }
    }
    const double timeRatio = median(ms[0]) / median(ms[1]);
    const double rssRatio = double(median(rss[0])) / double(median(rss[1]));
    std::printf("%s: start to first paint, median\t%.1f ms\t\tyes\n", name, median(ms[0]));
    std::printf("%s: baseline, median\t%.1f ms\t\tyes\n", name, median(ms[1]));
    std::printf("%s: start / baseline\t%.3g\t%s\t%s\n", name, timeRatio, targets ? "<= 1.3" : "",
                timeRatio <= 1.3 ? "yes" : "no");
    std::printf("%s: peak RSS\t%ld KiB\t\tyes\n", name, median(rss[0]));
    std::printf("%s: baseline peak RSS\t%ld KiB\t\tyes\n", name, median(rss[1]));
    std::printf("%s: peak RSS / baseline\t%.3g\t%s\t%s\n", name, rssRatio, targets ? "<= 1.2" : "",
                rssRatio <= 1.2 ? "yes" : "no");
    return 0;
}
