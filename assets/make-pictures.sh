#!/usr/bin/env bash
# Draws the game's pictures with ImageMagick (Debian package imagemagick).
# The results are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf

# The mark: a green and a red disc, the two players, meeting over a dark ground.
mark() { # size output
    local n=$1
    convert -size 256x256 xc:'#17233d' \
        -fill '#2e9e44' -draw 'circle 92,128 92,40' \
        -fill '#d93a2b' -draw 'circle 164,128 164,40' \
        -fill '#f4d35e' -draw 'circle 128,128 128,104' \
        -resize "${n}x${n}" -depth 8 "$2"
}

mark 32 /tmp/kemlot-logo.png
convert /tmp/kemlot-logo.png -type TrueColor BMP3:logo.bmp
for n in 48 64 128 256; do
    mkdir -p "icons/${n}x${n}"
    mark "$n" "PNG32:icons/${n}x${n}/kemlot.png"
done

# The title picture: the mark above the running number.
convert -size 128x128 gradient:'#24365e'-'#0d1424' \
    -fill '#2e9e44' -draw 'circle 50,46 50,14' \
    -fill '#d93a2b' -draw 'circle 78,46 78,14' \
    -fill '#f4d35e' -draw 'circle 64,46 64,37' \
    -font "$font" -fill white -pointsize 34 -gravity north -annotate +0+78 '333' \
    -fill '#9fb3d9' -pointsize 13 -annotate +0+110 'KEMLOT' \
    -quality 90 -sampling-factor 4:2:0 -strip title.jpg
