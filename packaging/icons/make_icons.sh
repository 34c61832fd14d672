#!/bin/sh
# Makes the PNG sizes of the icon from koru.svg (needs rsvg-convert, from the
# package librsvg2-bin). The PNGs are kept in the tree so that a build needs
# no SVG renderer.
set -eu
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" koru.svg -o "koru-$size.png"
done
