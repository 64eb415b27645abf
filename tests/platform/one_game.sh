# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the checks that start the real game once: a folder of its own
# ($work) that is also its home, and the game ended and the folder gone
# when the check ends.
#   start_game KEMLOT PLATFORM   (its pid in $game, its errors in $work/err)
work=$(mktemp -d)
game=
cleanup() {
    if [ -n "$game" ]; then
        kill "$game" 2>/dev/null || true
        wait "$game" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

start_game() {
    (cd "$work" && HOME=$work XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR= QT_QPA_PLATFORM=$2 exec "$1" 2>"$work/err") &
    game=$!
}
