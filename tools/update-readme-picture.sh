#!/bin/sh
# Runs the demonstration and copies one of its sheets to docs/sheet-example.svg,
# the picture the README shows, and the same sheet's page of the set's PDF
# (docs/sheet-set-page.png), and draws one of its titles zoomed as
# rsvg-convert and headless Chromium draw it (docs/title-rsvg.png,
# docs/title-chromium.png). Run it from anywhere after the drawing changes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --workflow --preset demo
cp "build/default/sheets/建施-02.svg" docs/sheet-example.svg
echo "updated docs/sheet-example.svg"
# The same sheet as the second page of the set's PDF, rasterised by poppler.
build/default/bin/qim-sheet render build/default/demo.qimdoc build/default/pdf --format pdf >/dev/null
pdftoppm -f 2 -l 2 -singlefile -png -scale-to-x 1400 -scale-to-y -1 build/default/pdf/demo.pdf docs/sheet-set-page
echo "updated docs/sheet-set-page.png"
/usr/bin/python3 tests/cli/TitleRasterTest.py build/default/bin/qim-sheet build/default/readme-picture --picture docs
