#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The game on a Wayland desktop: with X (XWayland) at hand it runs on X,
# where its windows can place themselves; with Wayland alone it runs there;
# a platform the user chose stands; an X server that takes the connection
# and never answers is left for Wayland, in one line, and nothing waits on
# it afterwards; -display names the X server also where DISPLAY is not set.
# Needs an X server in DISPLAY (xvfb-run) and starts a headless Wayland
# compositor (weston) of its own.
#   check_platform.sh KEMLOT
set -euo pipefail
kemlot=$1
[ -n "${DISPLAY:-}" ] || { echo "check_platform: no X server in DISPLAY" >&2; exit 1; }
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

weston --backend=headless-backend.so --socket=wayland-kemlot --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-kemlot" ] && break; sleep 0.05; done
[ -S "$XDG_RUNTIME_DIR/wayland-kemlot" ] || { cat "$work/weston.log" >&2; echo "check_platform: weston did not start" >&2; exit 1; }

fail=0
# The splash window ("Load") on the X server, within a few seconds.
on_x() { for _ in $(seq 60); do xwininfo -root -tree 2>/dev/null | grep -q '"Load"' && return 0; sleep 0.05; done; return 1; }
# The program still running after a while, and a Wayland client: its
# protocol log (WAYLAND_DEBUG) shows the surfaces of its windows.
on_wayland() {
    local log=$1 pid=$2
    sleep 2
    kill -0 "$pid" 2>/dev/null && grep -q 'wl_compositor@[0-9]*\.create_surface' "$log"
}
run() { # name, then what env takes: -u options first, then assignments; then -- and the game's options
    local name=$1; shift
    local settings=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do settings+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    (cd "$work" && exec env -u QT_QPA_PLATFORM "${settings[@]}" WAYLAND_DEBUG=client "$kemlot" "$@" \
        >"$work/$name.log" 2>"$work/$name.err") &
    pid=$!
    pids+=($pid)
}
# What the game itself said: its own lines and Qt's, not the protocol log.
said() { grep -v -E '^\[ *[0-9.]+\] ' "$work/$1.err" || true; }
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }

run both XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-kemlot DISPLAY="$DISPLAY"
if on_x && ! grep -q 'create_surface' "$work/both.err"; then echo "ok: X and Wayland: runs on X"; else echo "FAIL: X and Wayland: not on X"; fail=1; fi
stop

run alone -u DISPLAY XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-kemlot
if on_wayland "$work/alone.err" "$pid"; then echo "ok: Wayland alone: runs on Wayland"; else echo "FAIL: Wayland alone"; tail -5 "$work/alone.err"; fail=1; fi
stop

run chosen XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-kemlot DISPLAY="$DISPLAY" QT_QPA_PLATFORM=wayland
if on_wayland "$work/chosen.err" "$pid" && ! xwininfo -root -tree | grep -q '"Load"'; then
    echo "ok: QT_QPA_PLATFORM=wayland stands"
else
    echo "FAIL: the chosen platform was not taken"; fail=1
fi
stop

# -display on a Wayland session where DISPLAY is not set: X, that server.
run display -u DISPLAY XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-kemlot -- -display "$DISPLAY"
if on_x && ! grep -q 'create_surface' "$work/display.err"; then
    echo "ok: -display without DISPLAY: runs on that X server"
else
    echo "FAIL: -display without DISPLAY: not on X"; said display; fail=1
fi
stop

# An X server that takes the connection and never answers (stopped), beside
# a Wayland compositor that does: Wayland, and one line that says so. As on a
# desktop with dbus-x11 and no session bus, where libdbus would ask the X
# server in DISPLAY for one: the game must not wait on that server again.
command -v dbus-launch >/dev/null || { echo "FAIL: dbus-launch (dbus-x11) is missing; scripts/setup installs it"; exit 1; }
for n in $(seq 180 260); do # no socket file, no lock, no abstract socket of another root
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix || break
done
Xvfb ":$n" -nolisten tcp >"$work/silent-x.log" 2>&1 &
silent=$!
pids+=($silent)
for _ in $(seq 400); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
kill -STOP "$silent"
run fallback -u DBUS_SESSION_BUS_ADDRESS XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-kemlot DISPLAY=":$n"
expected="kemlot: cannot open the X display \":$n\" (the X server there does not answer); the game opens on the Wayland display \"wayland-kemlot\" instead"
sleep 6 # the X server's answer is waited for five seconds
if on_wayland "$work/fallback.err" "$pid" && [ "$(said fallback)" = "$expected" ]; then
    echo "ok: a silent X server: runs on Wayland, in one line"
else
    echo "FAIL: a silent X server: expected \"$expected\", said:"; said fallback; fail=1
fi
stop
kill -CONT "$silent"
exit $fail
