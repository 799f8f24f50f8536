#!/bin/sh
# Runs the demonstration and copies one of its sheets to docs/sheet-example.svg,
# the picture the README shows, and draws one of its titles zoomed as
# rsvg-convert and headless Chromium draw it (docs/title-rsvg.png,
# docs/title-chromium.png). Run it from anywhere after the drawing changes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --workflow --preset demo
cp "build/default/sheets/建施-02.svg" docs/sheet-example.svg
echo "updated docs/sheet-example.svg"
/usr/bin/python3 tests/cli/TitleRasterTest.py build/default/bin/qim-sheet build/default/readme-picture --picture docs
