#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The game, and ./scripts/play before it installs or builds anything, with
# no display to open: none set, one where no server listens, one whose
# server was stopped and takes connections without answering, a Wayland
# display with no compositor. Each ends with status 1 and one line on
# standard error that names the display tried; never Qt's abort.
#   check_no_display.sh KEMLOT REPO
set -euo pipefail
kemlot=$1 repo=$2
work=$(mktemp -d)
server=
cleanup() {
    if [ -n "$server" ]; then
        kill -CONT "$server" 2>/dev/null || true
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A display number no server has: no socket file, no lock, and no abstract
# socket (a server of another root on the same network, as in a chroot).
free_display() {
    local n
    for n in $(seq 180 260); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] ||
            grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null || { echo "$n"; return; }
    done
    return 1
}

fail=0
# name, expected line, then the command under env -i with the given settings
check() {
    local name=$1 expected=$2; shift 2
    local status=0
    (cd "$work" && exec timeout 30 env -i PATH="$PATH" HOME="$work" "$@") >"$work/out" 2>"$work/err" || status=$?
    if [ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && [ "$(cat "$work/err")" = "$expected" ] &&
        [ ! -s "$work/out" ]; then
        echo "ok: $name"
    else
        echo "FAIL: $name: status $status, expected \"$expected\", said:"
        cat "$work/err" "$work/out"
        fail=1
    fi
}

none="kemlot: no display to open the game on (neither DISPLAY nor WAYLAND_DISPLAY is set)"
n=$(free_display)
absent="kemlot: cannot open the X display \":$n\" (no X server there takes the connection)"
wayland="kemlot: cannot open the Wayland display \"wayland-kemlot-none\" (no compositor there takes the connection)"
for program in "$kemlot" "$repo/scripts/play"; do
    what=$(basename "$program")
    check "$what, no display set" "$none" "$program"
    check "$what, no server at :$n" "$absent" DISPLAY=":$n" "$program"
    check "$what, Wayland without a compositor" "$wayland" \
        WAYLAND_DISPLAY=wayland-kemlot-none XDG_RUNTIME_DIR="$work" "$program"
done

check "kemlot -display :$n" "$absent" DISPLAY=":0" "$kemlot" -display ":$n"

# A server that takes the connection and never answers: stopped. It picks
# a free display number itself, so that no server another program starts
# meanwhile is taken for it.
Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 400); do [ -s "$work/display" ] && break; sleep 0.05; done
n=$(cat "$work/display")
[ -n "$n" ] && kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
kill -STOP "$server"
silent="kemlot: cannot open the X display \":$n\" (the X server there does not answer)"
check "kemlot, a server that does not answer" "$silent" DISPLAY=":$n" "$kemlot"
check "play, a server that does not answer" "$silent" DISPLAY=":$n" "$repo/scripts/play"
# Woken, and answering again, the same server lets the game in.
kill -CONT "$server"
for _ in $(seq 100); do env -i PATH="$PATH" DISPLAY=":$n" "$repo/scripts/try-display" 2>/dev/null && break; sleep 0.1; done
status=0
(cd "$work" && timeout 3 env -i PATH="$PATH" HOME="$work" DISPLAY=":$n" "$kemlot") >"$work/out" 2>&1 || status=$?
if [ "$status" -eq 124 ]; then echo "ok: the server answers: the game runs"; else echo "FAIL: the game ended ($status)"; cat "$work/out"; fail=1; fi
exit $fail
