#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the committed PNG sizes of Zelbrin's icon from its SVG sources, so that neither the build nor
# the install needs an SVG renderer. Run it after changing an SVG (needs rsvg-convert from librsvg2-bin
# and convert from imagemagick) and commit the PNGs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# Each size comes from the grid that gives it whole-pixel keys; the rest scale the 48 x 48 drawing.
rsvg-convert -w 16 -h 16 zelbrin-16.svg -o zelbrin-16.png
rsvg-convert -w 24 -h 24 zelbrin-24.svg -o zelbrin-24.png
convert zelbrin-24.png -crop 22x22+1+1 +repage zelbrin-22.png
rsvg-convert -w 32 -h 32 zelbrin-32.svg -o zelbrin-32.png
for size in 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" zelbrin.svg -o "zelbrin-$size.png"
done
# Strip time stamps and other chunks so that re-rendering an unchanged SVG changes no file.
for size in 16 22 24 32 48 64 128 256; do
    convert "zelbrin-$size.png" -strip -define png:exclude-chunks=date,time "PNG32:zelbrin-$size.png"
done
