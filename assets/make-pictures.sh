#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the Kemlot developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the game's pictures with ImageMagick and librsvg (Debian packages
# imagemagick, librsvg2-bin). The results are committed; run this only to
# change them. The icon is icons/scalable/kemlot.svg; every PNG size of it
# is made from that drawing.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf

mark() { # size output
    rsvg-convert --width "$1" --height "$1" icons/scalable/kemlot.svg -o "$2"
}

mark 32 /tmp/kemlot-logo.png
convert /tmp/kemlot-logo.png -type TrueColor BMP3:logo.bmp
for n in 16 22 24 32 48 64 128 256; do
    mkdir -p "icons/${n}x${n}"
    mark "$n" "icons/${n}x${n}/kemlot.png"
done

# The title picture: the mark above the running number.
convert -size 128x128 gradient:'#24365e'-'#0d1424' \
    -fill '#2e9e44' -draw 'circle 50,46 50,14' \
    -fill '#d93a2b' -draw 'circle 78,46 78,14' \
    -fill '#f4d35e' -draw 'circle 64,46 64,37' \
    -font "$font" -fill white -pointsize 34 -gravity north -annotate +0+78 '333' \
    -fill '#9fb3d9' -pointsize 13 -annotate +0+110 'KEMLOT' \
    -quality 90 -sampling-factor 4:2:0 -strip title.jpg
