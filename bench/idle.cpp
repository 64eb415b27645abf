// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How often an idle program wakes: the program and a baseline each run in
// a folder of their own, are left alone for a while (the game's splash
// plays out and hides), then their threads' context switches, as the
// kernel's scheduler counts them, are read over a stretch of time.
//   bench_idle SETTLE_S MEASURE_S TARGET -- PROGRAM... -- BASELINE...
// TARGET is the most wake-ups a second the program may take; - for none.

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Voluntary and involuntary switches of every thread of the process.
long long contextSwitches(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    long long total = 0;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atoll(line.c_str() + line.find(':') + 1);
    }
    closedir(dir);
    return total;
}

// Wake-ups a second of the program while left alone; negative where it ended.
double wakeUps(char **argv, int settleS, int measureS)
{
    char folder[] = "/tmp/bench-idle-XXXXXX";
    // The program runs in the new folder: a path to it from here must hold there.
    char *path = std::strchr(argv[0], '/') ? realpath(argv[0], nullptr) : nullptr;
    if (path)
        argv[0] = path;
    if (!mkdtemp(folder))
        return -1;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (chdir(folder) != 0)
            _exit(127);
        execvp(argv[0], argv);
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(settleS));
    const long long before = contextSwitches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(measureS));
    const long long after = contextSwitches(pid);
    const bool running = waitpid(pid, nullptr, WNOHANG) == 0;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string records = std::string(folder) + "/stat.stt";
    unlink(records.c_str());
    rmdir(folder);
    if (!running || before < 0 || after < before)
        return -1;
    return double(after - before) / measureS;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 8 || std::strcmp(argv[4], "--") != 0) {
        std::fprintf(stderr, "usage: bench_idle SETTLE_S MEASURE_S TARGET -- PROGRAM... -- BASELINE...\n");
        return 2;
    }
    const int settle = std::atoi(argv[1]), measure = std::atoi(argv[2]);
    const char *target = argv[3];
    char **program = argv + 5;
    char **baseline = nullptr;
    for (int i = 5; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) {
            argv[i] = nullptr;
            baseline = argv + i + 1;
        }
    if (!baseline || !*baseline || measure < 1)
        return 2;
    const double game = wakeUps(program, settle, measure);
    const double bare = wakeUps(baseline, settle, measure);
    if (game < 0 || bare < 0) {
        std::fprintf(stderr, "bench_idle: a program ended before it was measured\n");
        return 1;
    }
    std::string met;
    if (std::strcmp(target, "-") != 0)
        met = game <= std::atof(target) ? "yes" : "no";
    std::printf("idle after the splash: wake-ups per s, game\t%.2f\t%s\t%s\n", game,
                met.empty() ? "" : (std::string("<= ") + target).c_str(), met.c_str());
    std::printf("idle after the splash: wake-ups per s, bare Qt window\t%.2f\t\t\n", bare);
    return 0;
}
