#!/bin/sh
# Runs the demonstration and copies one of its sheets to docs/sheet-example.svg,
# the picture the README shows. Run it from anywhere after the drawing changes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --workflow --preset demo
cp "build/default/sheets/建施-02.svg" docs/sheet-example.svg
echo "updated docs/sheet-example.svg"
