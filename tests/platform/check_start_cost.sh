#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as it starts: once its splash is up, no picture plugin is loaded
# into it (the pictures it reads at start-up are read as the formats they
# are). Read from the process's own memory map.
#   check_start_cost.sh KEMLOT
set -euo pipefail
kemlot=$(realpath "$1")
. "$(dirname "$0")/one_game.sh"

start_game "$kemlot" offscreen
# Well past the splash's first drawing, well before the game window shows.
sleep 2
if ! kill -0 "$game" 2>/dev/null; then
    echo "the game ended at start-up:"; cat "$work/err"; exit 1
fi
grep -q '/libQt6Widgets' "/proc/$game/maps" || { echo "the map is not the game's"; exit 1; }
plugins=$(grep -o '[^ ]*/imageformats/[^ ]*' "/proc/$game/maps" | sort -u || true)
if [ -n "$plugins" ]; then
    echo "picture plugins loaded at start-up:"; echo "$plugins"; exit 1
fi
echo "no picture plugin loaded at start-up"
