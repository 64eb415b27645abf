#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Every C++ file of the tree is formatted as .clang-format says: lists the
# files that are not, with clang-format's own words, and fails. Skipped
# (77) outside a git checkout, where the tree's files cannot be listed.
set -uo pipefail
source_dir=$1
cd "$source_dir" || exit 1
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null) || { echo "not a git checkout: nothing to check"; exit 77; }
[ -n "$files" ] || { echo "no C++ files listed"; exit 1; }
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files
