#!/usr/bin/env bash
# Builds the fuzz targets of document files (preset fuzz: clang 14, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every one of them
# from its inputs in tests/fuzz/corpus/<target> and tests/fuzz/crashers/<target>:
#   document-file  open and save in memory
#   sheet          open, regenerate, draw every sheet, list the sheets
#   panel          the same with every panel read, a few edits, a save in place
# Fails on a crash, a sanitizer report, a leak or a timeout; the input that did
# it is left in build/fuzz/artifacts/ (add it to tests/fuzz/crashers/<target>
# once it is fixed).
#
#   tools/fuzz.sh [seconds] [workers]   explores each target for a while
#                                       (defaults: 120 s, 1 worker)
#   tools/fuzz.sh --ci [runs]           the run of .ci/run: one worker per target,
#                                       a fixed seed and a fixed number of inputs,
#                                       so that every run tries the same inputs
#   tools/fuzz.sh --overnight [inputs] [workers]
#                                       rounds of every target until `inputs`
#                                       in total (default 10,000,000; workers:
#                                       one per core); what the rounds find new
#                                       is kept in build/fuzz/corpus/ (rounds of
#                                       FUZZ_ROUND_SECONDS a target, default 600)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
targets=(document-file sheet panel)
declare -A max_len=([document-file]=80 [sheet]=160 [panel]=160)
# Inputs of each target in the CI run: one to one and a half minutes of a core each.
declare -A ci_runs=([document-file]=12000 [sheet]=10000 [panel]=5000)
mode=explore
case ${1:-} in
  --ci) mode=ci ;;
  --overnight) mode=overnight ;;
esac
if [[ $mode == ci ]]; then
  runs_override=${2:-}
  workers=1
elif [[ $mode == overnight ]]; then
  goal=${2:-10000000}
  workers=${3:-$(nproc)}
  round_seconds=${FUZZ_ROUND_SECONDS:-600}
else
  seconds=${1:-120}
  workers=${2:-1}
fi
cmake --workflow --preset fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build/fuzz/artifacts build/fuzz/logs
run=()
if [[ $mode == ci ]] && command -v setarch >/dev/null; then
  # Fixed addresses, so that hash tables keyed by pointers take the same
  # branches and the coverage, and so the inputs tried, repeat.
  run=(setarch "$(uname -m)" -R)
fi

# The folder new inputs of a target go to: a scratch one, or the kept one overnight.
output_corpus() {
  local folder=$scratch/corpus-$1
  [[ $mode == overnight ]] && folder=build/fuzz/corpus/$1
  mkdir -p "$folder"
  echo "$folder"
}

# Starts one worker of a target in the background: start_worker <target> <worker> <options...>
pids=()
logs=()
start_worker() {
  local target=$1 worker=$2
  shift 2
  local log=build/fuzz/logs/$target-$worker.log
  local inputs=()
  for folder in tests/fuzz/corpus/$target tests/fuzz/crashers/$target; do
    [[ -d $folder ]] && inputs+=("$folder")
  done
  "${run[@]}" "build/fuzz/bin/$target-fuzz" -max_len="${max_len[$target]}" -len_control=0 -print_final_stats=1 \
    -timeout=60 -artifact_prefix=build/fuzz/artifacts/ "$@" "$(output_corpus "$target")" "${inputs[@]}" \
    2>"$log" &
  pids+=($!)
  logs+=("$log")
}

# Waits for the workers started; on a fault shows its log and stops.
wait_workers() {
  local i
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      tail -n 60 "${logs[$i]}" >&2
      echo "fuzz: failed; see ${logs[$i]} and build/fuzz/artifacts/" >&2
      exit 1
    fi
  done
}

# Adds up the inputs and the rate of each target's workers, as
# "<target> <inputs> <exec/s summed>", from the logs of one run.
declare -A total_inputs total_rate total_workers
tally() {
  local i log target runs rate
  for i in "${!logs[@]}"; do
    log=${logs[$i]}
    target=$(basename "$log" .log)
    target=${target%-*}
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    total_inputs[$target]=$((${total_inputs[$target]:-0} + ${runs:-0}))
    total_rate[$target]=$((${total_rate[$target]:-0} + ${rate:-0}))
    total_workers[$target]=$((${total_workers[$target]:-0} + 1))
  done
  pids=()
  logs=()
}

all_inputs() {
  local sum=0 target
  for target in "${targets[@]}"; do sum=$((sum + ${total_inputs[$target]:-0})); done
  echo "$sum"
}

report() {
  local target
  for target in "${targets[@]}"; do
    local n=${total_workers[$target]:-1}
    echo "fuzz: $target: ${total_inputs[$target]:-0} inputs, $((${total_rate[$target]:-0} / n)) a second per worker"
  done
  echo "fuzz: $(all_inputs) inputs in total ($1) in $((SECONDS - start)) s, no fault"
}

start=$SECONDS
case $mode in
  ci)
    # All targets at once: each run is fixed by its seed and count, not by the time it takes.
    for target in "${targets[@]}"; do
      start_worker "$target" 1 -seed=1 -runs="${runs_override:-${ci_runs[$target]}}" -entropic=0
    done
    wait_workers
    tally
    report "seed 1"
    ;;
  explore)
    for target in "${targets[@]}"; do
      for ((w = 1; w <= workers; ++w)); do start_worker "$target" "$w" -max_total_time="$seconds"; done
      wait_workers
    done
    tally
    report "for $seconds s a target, $workers worker(s)"
    ;;
  overnight)
    round=0
    while (($(all_inputs) < goal)); do
      round=$((round + 1))
      for target in "${targets[@]}"; do
        for ((w = 1; w <= workers; ++w)); do
          start_worker "$target" "$w" -max_total_time="$round_seconds" -seed=$((round * 1000 + w))
        done
        wait_workers
        tally
      done
      echo "fuzz: round $round: $(all_inputs) of $goal inputs after $((SECONDS - start)) s"
    done
    report "overnight, $workers worker(s)"
    ;;
esac
