#!/usr/bin/env bash
# Makes the PNG sizes of the icon from its SVG, and the Windows icon (.ico)
# from them. The PNGs are kept in the
# repository, so a build needs no SVG renderer; run this after changing the SVG
# (needs rsvg-convert, Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" org.norumito.Norumito.svg -o "${size}x${size}/org.norumito.Norumito.png"
done
python3 ../../scripts/make_ico.py org.norumito.Norumito.ico \
    16x16/org.norumito.Norumito.png 24x24/org.norumito.Norumito.png 32x32/org.norumito.Norumito.png \
    48x48/org.norumito.Norumito.png 64x64/org.norumito.Norumito.png 256x256/org.norumito.Norumito.png
