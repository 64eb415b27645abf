#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Started from the desktop's menu (--data-folder) with a data folder that
# cannot be made, the game keeps its records where it was started and says
# so in a window of its own once the game window is up: a player who
# started it from a menu has no terminal to read. Needs an X server in
# DISPLAY (xvfb-run).
#   check_data_folder.sh KEMLOT
set -euo pipefail
kemlot=$1
[ -n "${DISPLAY:-}" ] || { echo "check_data_folder: no X server in DISPLAY" >&2; exit 1; }
work=$(mktemp -d)
pid=
cleanup() {
    [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT
echo x >"$work/a-file"
mkdir "$work/started-here"
(cd "$work/started-here" && exec env XDG_DATA_HOME="$work/a-file/data" XDG_STATE_HOME="$work/state" \
    "$kemlot" --data-folder >"$work/out" 2>&1) &
pid=$!
# The splash plays for five seconds before the game window shows.
for _ in $(seq 200); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Records folder"' && break
    sleep 0.05
done
fail=0
if xwininfo -root -tree | grep -q '"Records folder"'; then
    echo "ok: the player is told in a window"
else
    echo "FAIL: no window tells the player"; fail=1
fi
if grep -q "cannot keep the records in $work/a-file/data/kemlot" "$work/out"; then
    echo "ok: and on standard error"
else
    echo "FAIL: standard error says:"; cat "$work/out"; fail=1
fi
exit $fail
