#!/usr/bin/env bash
# Builds the Debian package from a build folder, checks what it holds and
# where, unpacks it into a scratch root, and checks that the installed
# program finds all its libraries and starts.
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
for f in ./usr/bin/kemlot \
         ./usr/share/applications/$app.desktop \
         ./usr/share/metainfo/$app.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/$app.png \
         ./usr/share/icons/hicolor/256x256/apps/$app.png \
         ./usr/share/doc/kemlot/copyright; do
    grep -qxF "$f" "$work/contents" || fail "$f missing"
done

[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo qt6-qpa-plugins fonts-liberation2; do
    [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done

dpkg -x "$deb" "$work/root"
bin=$work/root/usr/bin/kemlot
if ldd "$bin" | grep -q 'not found'; then
    ldd "$bin" >&2
    fail "unresolved libraries"
fi
desktop-file-validate "$work/root/usr/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app.metainfo.xml" >/dev/null || fail "metainfo"

# The installed program starts and keeps running (the splash plays on).
mkdir "$work/home"
set +e
(cd "$work/home" && QT_QPA_PLATFORM=offscreen timeout 3 "$bin" >/dev/null 2>&1)
rc=$?
set -e
[ $rc -eq 124 ] || fail "the installed program ended with $rc instead of running"
echo "package ok"
