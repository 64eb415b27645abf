#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds of the same sources in two folders of different names and
# depths give the same .deb, byte for byte; and the source tarball holds the
# sources under one top folder, with nothing a build, a test run or git left.
#   check_reproducible.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "reproducibility check failed: $*" >&2; exit 1; }

# The files a clone has, copied as they are now.
files=$(cd "$source_dir" && { git ls-files --cached --others --exclude-standard 2>/dev/null || find . -path ./.git -prune -o -type f -print; })
epoch=$(cd "$source_dir" && git log -1 --format=%ct 2>/dev/null || echo 1766620800)
for copy in one/kemlot elsewhere/deeper/kemlot-copy; do
    mkdir -p "$work/$copy"
    (cd "$source_dir" && tar -cf - $files) | tar -xf - -C "$work/$copy"
done
build() {
    local dir=$work/$1
    cmake -S "$dir" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >"$dir.log" 2>&1 &&
        cmake --build "$dir/build" >>"$dir.log" 2>&1 &&
        (cd "$dir/build" && SOURCE_DATE_EPOCH=$epoch cpack -G DEB -B "$dir/out" >>"$dir.log" 2>&1)
}
build one/kemlot & first=$!
build elsewhere/deeper/kemlot-copy & second=$!
wait $first || { cat "$work/one/kemlot.log" >&2; fail "first build"; }
wait $second || { cat "$work/elsewhere/deeper/kemlot-copy.log" >&2; fail "second build"; }
a=("$work"/one/kemlot/out/kemlot_*.deb)
b=("$work"/elsewhere/deeper/kemlot-copy/out/kemlot_*.deb)
cmp "${a[0]}" "${b[0]}" || fail "the two .debs differ"
echo "two builds, one .deb: $(sha256sum <"${a[0]}" | cut -c1-16)"

# The source tarball, from a folder that has been built in and tested in.
touch "$work/one/kemlot/stat.stt" "$work/one/kemlot/test.log"
(cd "$work/one/kemlot/build" && cpack --config CPackSourceConfig.cmake -B "$work/source" >/dev/null 2>&1) \
    || fail "source package"
tarball=("$work"/source/kemlot-*.tar.gz)
tar -tzf "${tarball[0]}" >"$work/listing"
top=$(sed 's|/.*||' "$work/listing" | sort -u)
[ "$top" = "kemlot-$(sed -n 's/^project(kemlot VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")" ] \
    || fail "the tarball's top is: $top"
! grep -qE '/(build[^/]*|\.git|_CPack_Packages)(/|$)|\.log$|/stat\.stt$' "$work/listing" \
    || fail "the tarball holds $(grep -E '/(build[^/]*|\.git|_CPack_Packages)(/|$)|\.log$|/stat\.stt$' "$work/listing" | head -n 3)"
grep -qx "$top/Kemlot.cpp" "$work/listing" && grep -qx "$top/core/Game.cpp" "$work/listing" \
    || fail "the tarball lacks the sources"
echo "source tarball ok: $(wc -l <"$work/listing") entries under $top/"
