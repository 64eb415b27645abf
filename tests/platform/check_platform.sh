#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The game on a Wayland desktop: with X (XWayland) at hand it runs on X,
# where its windows can place themselves; with Wayland alone it runs there;
# a platform the user chose stands. Needs an X server in DISPLAY (xvfb-run)
# and starts a headless Wayland compositor (weston) of its own.
#   check_platform.sh KEMLOT
set -euo pipefail
kemlot=$1
[ -n "${DISPLAY:-}" ] || { echo "check_platform: no X server in DISPLAY" >&2; exit 1; }
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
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
run() { # name, then what env takes: -u options first, then assignments
    local name=$1; shift
    (cd "$work" && exec env -u QT_QPA_PLATFORM "$@" WAYLAND_DEBUG=client "$kemlot" >"$work/$name.log" 2>&1) &
    pid=$!
    pids+=($pid)
}
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }

run both XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-kemlot DISPLAY="$DISPLAY"
if on_x && ! grep -q 'create_surface' "$work/both.log"; then echo "ok: X and Wayland: runs on X"; else echo "FAIL: X and Wayland: not on X"; fail=1; fi
stop

run alone -u DISPLAY XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-kemlot
if on_wayland "$work/alone.log" "$pid"; then echo "ok: Wayland alone: runs on Wayland"; else echo "FAIL: Wayland alone"; tail -5 "$work/alone.log"; fail=1; fi
stop

run chosen XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-kemlot DISPLAY="$DISPLAY" QT_QPA_PLATFORM=wayland
if on_wayland "$work/chosen.log" "$pid" && ! xwininfo -root -tree | grep -q '"Load"'; then
    echo "ok: QT_QPA_PLATFORM=wayland stands"
else
    echo "FAIL: the chosen platform was not taken"; fail=1
fi
stop
exit $fail
