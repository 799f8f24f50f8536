#!/usr/bin/env bash
# Builds the fuzz target of the document file reader (preset fuzz: clang 14,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and runs it for
# a while, starting from the inputs in tests/fuzz/crashers. Fails on a crash,
# a sanitizer report or a leak; the input that did it is left in
# build/fuzz/artifacts/ (add it to tests/fuzz/crashers once it is fixed).
#
#   tools/fuzz.sh [seconds] [workers]     (defaults: 120 s, 1 worker)
set -euo pipefail

seconds=${1:-120}
workers=${2:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --workflow --preset fuzz

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p build/fuzz/artifacts
options=(-max_total_time="$seconds" -max_len=80 -len_control=0 -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/)
if ((workers > 1)); then
  options+=(-fork="$workers")
fi
log=build/fuzz/fuzz.log
status=0
build/fuzz/bin/document-file-fuzz "${options[@]}" "$corpus" tests/fuzz/crashers 2>"$log" || status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
if ((status != 0)); then
  tail -n 60 "$log" >&2
  echo "fuzz: failed (exit $status); see $log and build/fuzz/artifacts/" >&2
  exit 1
fi
echo "fuzz: ${runs:-?} inputs in ${seconds} s, ${rate:-?} a second per worker, no fault"
