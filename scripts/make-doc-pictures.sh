#!/usr/bin/env bash
# Renders the pictures in docs/ from a built tree (default build/), without a display:
#   scripts/make-doc-pictures.sh [BUILD_DIR]
# the main window after a scan in three looks, the ribbon's Home tab cut from the first, and the application icon at
# 256 and 32 pixels. Needs rsvg-convert (librsvg2-bin) for the cut.
set -euo pipefail
cd "$(dirname "$0")/.."
app=${1:-build}/ui/ferrulo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The window after a real scan of a sample tree, in three looks.
docs/make-pictures.sh "$app"

# The ribbon: the top left of the blue window, cut through an SVG viewport.
{
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="780" height="150" viewBox="0 0 780 150">'
    printf '<image width="1280" height="800" href="data:image/png;base64,%s"/></svg>' \
        "$(base64 -w0 docs/main-window-office2007-blue.png)"
} >"$work/ribbon.svg"
rsvg-convert "$work/ribbon.svg" -o docs/ribbon-home.png

cp res/icons/hicolor/256x256/apps/com.kolvera.Ferrulo.png docs/icon-256.png
cp res/icons/hicolor/32x32/apps/com.kolvera.Ferrulo.png docs/icon-32.png
