#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's icon as the X server holds it for the window manager and the
# task bar (_NET_WM_ICON): the splash carries it a moment after it shows,
# and the game window from the moment it is mapped. Needs an X server in
# DISPLAY (xvfb-run).
#   check_window_icon.sh KEMLOT ICON_PNG
set -euo pipefail
kemlot=$(realpath "$1")
icon=$2
[ -n "${DISPLAY:-}" ] || { echo "check_window_icon: no X server in DISPLAY" >&2; exit 1; }
. "$(dirname "$0")/one_game.sh"

# The picture's width and height, from its PNG header.
read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')

# The id of the mapped window with that name, once there is one.
mapped_window() { # name, tries of 50 ms
    local id
    for _ in $(seq "$2"); do
        id=$(xwininfo -root -tree 2>/dev/null | awk -v name="\"$1\"" 'index($0, name) { print $1; exit }')
        if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            echo "$id"; return 0
        fi
        sleep 0.05
    done
    return 1
}
# The first two numbers of the window's icon property, with how many
# numbers it holds in all; nothing where it has none.
icon_of() {
    xprop -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null |
        awk -F' = ' 'NF > 1 { n = split($2, v, ", "); print v[1] "x" v[2], n }'
}
want="${width}x${height} $((width * height + 2))"

start_game "$kemlot" xcb
fail=0
if ! splash=$(mapped_window Load 100); then
    echo "the splash did not show:"; cat "$work/err"; exit 1
fi
# A window manager may put an icon of its own there first.
got=
for _ in $(seq 40); do
    got=$(icon_of "$splash")
    [ "$got" = "$want" ] && break
    sleep 0.05
done
if [ "$got" = "$want" ]; then echo "splash: icon $got"; else echo "splash: icon '$got', not '$want'"; fail=1; fi
# The game window shows five seconds after the splash.
if ! main=$(mapped_window "VUSK TOLMAR" 200); then
    echo "the game window did not show:"; cat "$work/err"; exit 1
fi
got=$(icon_of "$main")
if [ "$got" = "$want" ]; then echo "game window: icon $got as it is mapped"; else echo "game window: icon '$got' as it is mapped, not '$want'"; fail=1; fi
exit "$fail"
