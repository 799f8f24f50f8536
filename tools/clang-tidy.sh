#!/usr/bin/env bash
# Runs clang-tidy 14 with the checks of .clang-tidy over every source of the
# project, from the compile commands of the default build; fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
[ -f "$build/compile_commands.json" ] || cmake --preset default >/dev/null
run-clang-tidy-14 -p "$build" -j "$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option "$(pwd)/(host|QimDrawingLayout|apps|tests|bench)/.*\.cpp$"
