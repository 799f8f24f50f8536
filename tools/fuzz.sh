#!/usr/bin/env bash
# Builds the fuzz target of the document file reader (preset fuzz: clang 14,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and runs it,
# starting from the inputs in tests/fuzz/corpus and tests/fuzz/crashers.
# Fails on a crash, a sanitizer report or a leak; the input that did it is
# left in build/fuzz/artifacts/ (add it to tests/fuzz/crashers once it is fixed).
#
#   tools/fuzz.sh [seconds] [workers]   explores for a while (defaults: 120 s, 1 worker)
#   tools/fuzz.sh --ci [runs]           the run of .ci/run: one worker, a fixed seed and
#                                       a fixed number of inputs (default 15000), so
#                                       that every run tries the same inputs
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
options=(-max_len=80 -len_control=0 -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/)
if [[ ${1:-} == --ci ]]; then
  runs=${2:-15000}
  what="seed 1"
  # The entropic schedule costs a third of each run here; a short run gains
  # more from the inputs than from the schedule.
  options+=(-seed=1 -runs="$runs" -entropic=0)
else
  seconds=${1:-120}
  workers=${2:-1}
  what="for $seconds s"
  options+=(-max_total_time="$seconds")
  if ((workers > 1)); then
    options+=(-fork="$workers")
  fi
fi
cmake --workflow --preset fuzz

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p build/fuzz/artifacts
log=build/fuzz/fuzz.log
status=0
start=$SECONDS
run=()
if [[ ${1:-} == --ci ]] && command -v setarch >/dev/null; then
  # Fixed addresses, so that hash tables keyed by pointers take the same
  # branches and the coverage, and so the inputs tried, repeat.
  run=(setarch "$(uname -m)" -R)
fi
"${run[@]}" build/fuzz/bin/document-file-fuzz "${options[@]}" "$corpus" tests/fuzz/corpus tests/fuzz/crashers 2>"$log" ||
  status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
if ((status != 0)); then
  tail -n 60 "$log" >&2
  echo "fuzz: failed (exit $status); see $log and build/fuzz/artifacts/" >&2
  exit 1
fi
echo "fuzz: ${runs:-?} inputs ($what) in $((SECONDS - start)) s, ${rate:-?} a second per worker, no fault"
