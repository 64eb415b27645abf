// SPDX-FileCopyrightText: 2026 the Kemlot developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up as the X server sees it. An X client of its own starts a program,
// takes the first MapNotify of a top-level window of it that is not
// override-redirect (or of the frame a window manager puts it in) and the
// first Damage the program draws into such a window, reads the program's
// peak memory a while after that map, and kills it. The program is run
// against a baseline, one after the other, the order turned round every
// round, so that a slow moment of the machine weighs on both:
//   bench_xmap ROUNDS NAME MAP_TARGET DRAW_TARGET RSS_TARGET -- PROGRAM... -- BASELINE...
// A target of - prints the ratio as a figure only. Each ratio is the median
// of the per-round ratios, with their spread (25th to 75th percentile) and
// the 95% confidence interval of that median; a target is met when the
// whole interval is within it, missed when the whole interval is above it.
// Peak memory, which hardly varies, is read in the first MemoryRounds
// rounds only: it needs each program kept up for seconds.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Free
{
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, Free>;

struct Run
{
    double mapMs = 0;
    double drawMs = 0;
    double hwmKiB = 0;
};

class Watcher
{
public:
    Watcher()
        : connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        idMask = xcb_get_setup(connection)->resource_id_mask;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(connection, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        damageEvent = damage->first_event;
        Reply<xcb_damage_query_version_reply_t> version(
            xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
        windowManager = windowManagerBase();
        ready = version != nullptr;
    }
    ~Watcher() { xcb_disconnect(connection); }
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    bool usable() const { return ready; }

    // Starts the program and follows it to its first map and drawing; then
    // waits until settleMs after the map, reads its peak memory and ends it.
    bool run(char **argv, double settleMs, Run &run)
    {
        drain();
        const Clock::time_point start = Clock::now();
        const pid_t pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            execvp(argv[0], argv);
            _exit(127);
        }
        std::set<xcb_window_t> windows;
        std::vector<xcb_damage_damage_t> damages;
        bool mapped = false, drawn = false;
        const int fd = xcb_get_file_descriptor(connection);
        while (!(mapped && drawn) && msSince(start) < 10000) {
            xcb_generic_event_t *event = xcb_poll_for_event(connection);
            if (!event) {
                pollfd wait{fd, POLLIN, 0};
                poll(&wait, 1, 100);
                if (xcb_connection_has_error(connection))
                    break;
                continue;
            }
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (created->parent == root && !created->override_redirect) {
                    windows.insert(created->window);
                    const uint32_t own = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                    xcb_change_window_attributes(connection, created->window, XCB_CW_EVENT_MASK, &own);
                    if (!fromWindowManager(created->window)) {
                        damages.push_back(xcb_generate_id(connection));
                        xcb_damage_create(connection, damages.back(), created->window,
                                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    }
                    xcb_flush(connection);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (!mapped && !map->override_redirect && windows.count(map->window)) {
                    mapped = true;
                    run.mapMs = msSince(start);
                }
            } else if (damageEvent && type == damageEvent + XCB_DAMAGE_NOTIFY) {
                if (!drawn) {
                    drawn = true;
                    run.drawMs = msSince(start);
                }
            }
            std::free(event);
        }
        while (mapped && drawn && msSince(start) < run.mapMs + settleMs)
            usleep(10000);
        run.hwmKiB = peakKiB(pid);
        for (const xcb_damage_damage_t damage : damages)
            xcb_damage_destroy(connection, damage);
        xcb_flush(connection);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        return mapped && drawn && run.hwmKiB > 0;
    }

private:
    // Windows of the window manager's own (its frames) have its resource
    // base; a program's drawing is looked for in the program's windows only.
    bool fromWindowManager(xcb_window_t window) const
    {
        return windowManager && (window & ~idMask) == windowManager;
    }

    uint32_t windowManagerBase()
    {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE)
            return 0;
        Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!property || xcb_get_property_value_length(property.get()) != 4)
            return 0;
        xcb_window_t check = 0;
        std::memcpy(&check, xcb_get_property_value(property.get()), sizeof check);
        return check & ~idMask;
    }

    void drain()
    {
        xcb_flush(connection);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            std::free(event);
    }

    static double peakKiB(pid_t pid)
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0)
                return std::atof(line.c_str() + 6);
        return 0;
    }

    xcb_connection_t *connection;
    xcb_window_t root = 0;
    uint32_t idMask = 0;
    uint32_t windowManager = 0;
    uint8_t damageEvent = 0;
    bool ready = false;
};

// The value below which the given fraction of the values lie.
double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const auto low = static_cast<std::size_t>(at);
    const std::size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (v[high] - v[low]) * (at - double(low));
}

// The 95% confidence interval of the median of v, free of any assumption
// about how the values are spread: from the k-th smallest to the k-th
// largest, k the largest rank below which the median lies with a chance of
// at most 2.5% (a fair coin's count out of n). None with fewer than six
// values, where even the smallest and the largest leave more than 5% out.
std::optional<std::pair<double, double>> medianInterval(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    double below = 0;                       // the chance that fewer than k values lie below the median
    double term = std::ldexp(1.0, -int(n)); // the chance of exactly k - 1 of them
    std::size_t k = 0;
    for (std::size_t r = 1; r <= n / 2; ++r) {
        below += term;
        if (below > 0.025)
            break;
        k = r;
        term = term * double(n - (r - 1)) / double(r);
    }
    if (k == 0)
        return std::nullopt;
    return std::pair{v[k - 1], v[n - k]};
}

void printRatio(const char *name, const char *what, const std::vector<double> &ratios, const char *target)
{
    const double p25 = quantile(ratios, 0.25), p50 = quantile(ratios, 0.5), p75 = quantile(ratios, 0.75);
    const auto interval = medianInterval(ratios);
    const auto [low, high] = interval.value_or(std::pair{0.0, 0.0});
    std::string met;
    if (std::strcmp(target, "-") != 0) {
        const double limit = std::atof(target);
        if (!interval)
            met = "unclear: too few rounds";
        else
            met = high <= limit ? "yes"
                  : low > limit ? "no"
                                : "unclear: the median's interval crosses the target";
    }
    std::printf("%s: %s, median of %zu rounds (spread p25-p75; 95%% interval of the median)\t"
                "%.3f (%.3f-%.3f; %.3f-%.3f)\t%s\t%s\n",
                name, what, ratios.size(), p50, p25, p75, low, high,
                met.empty() ? "" : (std::string("<= ") + target).c_str(), met.c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 9 || std::strcmp(argv[6], "--") != 0) {
        std::fprintf(stderr,
                     "usage: bench_xmap ROUNDS NAME MAP_TARGET DRAW_TARGET RSS_TARGET -- PROGRAM... -- "
                     "BASELINE...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const char *name = argv[2];
    const char *targets[3] = {argv[3], argv[4], argv[5]};
    char **commands[2] = {argv + 7, nullptr};
    for (int i = 7; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) {
            argv[i] = nullptr;
            commands[1] = argv + i + 1;
        }
    if (!commands[1] || !*commands[1] || rounds < 1)
        return 2;
    Watcher watcher;
    if (!watcher.usable()) {
        std::fprintf(stderr, "bench_xmap: no X server with the Damage extension in DISPLAY\n");
        return 1;
    }
    // Memory is read this long after the first map: the splash is up and
    // every window has been made by then. Otherwise a program is ended a
    // moment after its first drawing.
    constexpr double memorySettleMs = 3000, timeSettleMs = 200;
    constexpr int warmUpRounds = 2, memoryRounds = 10;
    std::vector<double> map[2], draw[2], hwm[2], mapRatios, drawRatios, hwmRatios;
    for (int round = 0; round < rounds + warmUpRounds; ++round) {
        const int counted = round - warmUpRounds; // the warm-up rounds fill the caches
        const bool memory = counted >= 0 && counted < memoryRounds;
        Run runs[2];
        for (int step = 0; step < 2; ++step) {
            const int which = (round + step) % 2;
            if (!watcher.run(commands[which], memory ? memorySettleMs : timeSettleMs, runs[which])) {
                std::fprintf(stderr, "bench_xmap: %s showed no window within 10 s\n", commands[which][0]);
                return 1;
            }
        }
        if (counted < 0)
            continue;
        for (int which = 0; which < 2; ++which) {
            map[which].push_back(runs[which].mapMs);
            draw[which].push_back(runs[which].drawMs);
            if (memory)
                hwm[which].push_back(runs[which].hwmKiB);
        }
        mapRatios.push_back(runs[0].mapMs / runs[1].mapMs);
        drawRatios.push_back(runs[0].drawMs / runs[1].drawMs);
        if (memory)
            hwmRatios.push_back(runs[0].hwmKiB / runs[1].hwmKiB);
    }
    std::printf("%s: start to first map, median\t%.1f ms\t\t\n", name, quantile(map[0], 0.5));
    std::printf("%s: baseline, start to first map, median\t%.1f ms\t\t\n", name, quantile(map[1], 0.5));
    printRatio(name, "first map / baseline", mapRatios, targets[0]);
    std::printf("%s: start to first drawing, median\t%.1f ms\t\t\n", name, quantile(draw[0], 0.5));
    std::printf("%s: baseline, start to first drawing, median\t%.1f ms\t\t\n", name, quantile(draw[1], 0.5));
    printRatio(name, "first drawing / baseline", drawRatios, targets[1]);
    std::printf("%s: peak memory 3 s after the first map, median\t%.0f KiB\t\t\n", name,
                quantile(hwm[0], 0.5));
    std::printf("%s: baseline peak memory, median\t%.0f KiB\t\t\n", name, quantile(hwm[1], 0.5));
    printRatio(name, "peak memory / baseline", hwmRatios, targets[2]);
    return 0;
}
