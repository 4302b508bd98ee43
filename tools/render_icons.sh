#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Renders the game's icon from its SVG into the PNG sizes of the hicolor
# theme (needs rsvg-convert from librsvg2-bin). The PNGs are committed.
set -eu
icons="$(dirname "$0")/../data/icons/hicolor"
svg="$icons/scalable/apps/io.github.zirk.Zirk.svg"
for size in 16 32 48 64 128 256; do
    mkdir -p "$icons/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$icons/${size}x${size}/apps/io.github.zirk.Zirk.png"
done
