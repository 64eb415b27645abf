#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a build folder, checks what it holds and
# where, runs lintian (pedantic: any error or warning fails) and
# hardening-check on it, unpacks it into a scratch root, and checks that the
# installed program finds all its libraries, answers its command line
# without a display, starts, and, started from its desktop entry, keeps its
# records in the user's data folder. Needs an X server in DISPLAY
# (xvfb-run) for that last part.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package check failed: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/kemlot_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no kemlot_<version>_<arch>.deb"
deb=${debs[0]}
echo "built $(basename "$deb")"

app=org.kemlot.Kemlot
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for f in ./usr/games/kemlot \
         ./usr/share/applications/$app.desktop \
         ./usr/share/metainfo/$app.metainfo.xml \
         ./usr/share/icons/hicolor/16x16/apps/$app.png \
         ./usr/share/icons/hicolor/48x48/apps/$app.png \
         ./usr/share/icons/hicolor/256x256/apps/$app.png \
         ./usr/share/icons/hicolor/scalable/apps/$app.svg \
         ./usr/share/man/man6/kemlot.6.gz \
         ./usr/share/doc/kemlot/changelog.gz \
         ./usr/share/doc/kemlot/copyright; do
    grep -qxF "$f" "$work/contents" || fail "$f missing"
done
! grep -q LICENSE "$work/contents" || fail "LICENSE in the .deb beside its copyright file"

[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo fonts-liberation2; do
    [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done
# Debian 12's qt6-qpa-plugins holds only the VNC plugin; X's is in libqt6gui6.
[[ $depends != *qt6-qpa-plugins* ]] || fail "Depends names qt6-qpa-plugins: $depends"
[[ "$(dpkg-deb -f "$deb" Recommends)" == *qt6-wayland* ]] || fail "qt6-wayland not recommended"

# A distribution's reviewer: lintian, pedantic, and not one error or warning.
lintian --pedantic --display-info --tag-display-limit 0 "$deb" 2>/dev/null | tee "$work/lintian" >&2 || true
if grep -qE '^[EW]: ' "$work/lintian"; then
    fail "lintian found errors or warnings"
fi

dpkg -x "$deb" "$work/root"
bin=$work/root/usr/games/kemlot
if ldd "$bin" | grep -q 'not found'; then
    ldd "$bin" >&2
    fail "unresolved libraries"
fi
# Hardened as Debian builds (Debian 12's flags have no control-flow
# protection yet), no RUNPATH, no compiler's note.
hardening-check --nocfprotection "$bin" >&2 || fail "hardening-check"
! readelf -d "$bin" | grep -qE 'RUNPATH|RPATH' || fail "the program carries a RUNPATH"
! readelf -S "$bin" | grep -q '\.comment' || fail "the program carries a .comment section"
gzip -t "$work/root/usr/share/man/man6/kemlot.6.gz" || fail "manual page"
man -l "$work/root/usr/share/man/man6/kemlot.6.gz" >/dev/null 2>"$work/man.log" && ! grep -q . "$work/man.log" \
    || { cat "$work/man.log" >&2; fail "the manual page does not format cleanly"; }

# The command line, answered without any window system.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --help) || fail "--help exited with $?"
[[ $out == "Usage: kemlot [options]"* && $out == *--data-folder* ]] || fail "--help printed: $out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --version) || fail "--version exited with $?"
[ "$out" = "kemlot $(dpkg-deb -f "$deb" Version)" ] || fail "--version printed: $out"
set +e
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --no-such-option 2>"$work/err")
rc=$?
set -e
[ $rc -eq 2 ] && [ -z "$out" ] && [ "$(wc -l <"$work/err")" -eq 1 ] \
    || fail "--no-such-option: status $rc, out '$out', err '$(cat "$work/err")'"
desktop-file-validate "$work/root/usr/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app.metainfo.xml" >/dev/null || fail "metainfo"

# The installed program starts and keeps running (the splash plays on).
mkdir "$work/home"
set +e
(cd "$work/home" && QT_QPA_PLATFORM=offscreen timeout 3 "$bin" >/dev/null 2>&1)
rc=$?
set -e
[ $rc -eq 124 ] || fail "the installed program ended with $rc instead of running"
# Started from the desktop's menu: the entry's command, the installed game
# at /usr/games (here under the scratch root), run in the home folder as a
# desktop does. It runs in ~/.local/share/kemlot, made for it, and a match
# played there leaves its records there, and none in the home folder.
entry=$work/root/usr/share/applications/$app.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "/usr/games/kemlot --data-folder" ] || fail "Exec is '$exec_line'"
[ -n "${DISPLAY:-}" ] || fail "no X server to start the game on"
read -r -a command <<<"${exec_line/#\/usr/$work/root/usr}"
home=$work/desktop-home
mkdir "$home"
(cd "$home" && exec env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=xcb "${command[@]}" >"$work/game.log" 2>&1) &
game=$!
trap 'kill "$game" 2>/dev/null; rm -rf "$work"' EXIT
data=$home/.local/share/kemlot
for _ in $(seq 100); do [ "$(readlink "/proc/$game/cwd" 2>/dev/null)" = "$data" ] && break; sleep 0.05; done
[ "$(readlink "/proc/$game/cwd")" = "$data" ] || fail "runs in $(readlink "/proc/$game/cwd"), not $data"
# A click on the splash's picture brings up the game window; Ctrl+A, Enter
# starts a match of Player1 and Player2; ten presses each finish it.
for _ in $(seq 100); do xdotool search --name '^VUSK TOLMAR$' >/dev/null 2>&1 && break; sleep 0.05; done
# The desktop groups the windows by their class: "kemlot", "kemlot".
window=$(xdotool search --name '^VUSK TOLMAR$' | head -n 1)
[ "$(xprop -id "$window" WM_CLASS)" = 'WM_CLASS(STRING) = "kemlot", "kemlot"' ] \
    || fail "window class: $(xprop -id "$window" WM_CLASS)"
read -r width height < <(xdotool getdisplaygeometry)
xdotool mousemove $((width / 2)) $((height / 2 - 10)) click 1
for _ in $(seq 100); do xdotool search --onlyvisible --name '^VUSK TOLMAR$' >/dev/null 2>&1 && break; sleep 0.05; done
sleep 0.3
xdotool key ctrl+a
sleep 0.3
xdotool key Return
sleep 0.3
for _ in $(seq 10); do xdotool key space; sleep 0.03; xdotool key Return; sleep 0.03; done
for _ in $(seq 100); do [ -f "$data/stat.stt" ] && break; sleep 0.05; done
[ -f "$data/stat.stt" ] || { cat "$work/game.log" >&2; fail "no records in $data after a match"; }
size=$(stat -c %s "$data/stat.stt")
# 60 entries: 58 "Unknown" (7 characters) and "Player1", "Player2" (7 each).
[ "$size" -eq $((4 * (120 + 60 * 7))) ] || fail "records file of $size bytes"
[ ! -e "$home/stat.stt" ] || fail "records in the home folder too"
echo "desktop start keeps the records in $data"
echo "package ok"
