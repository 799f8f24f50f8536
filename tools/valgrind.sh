#!/usr/bin/env bash
# Runs every test program of a build (bin/test-*) under valgrind's memcheck
# and fails when one of them fails or memcheck reports any error: an invalid
# access, a use of an uninitialised value, a definite or possible leak.
#
#   tools/valgrind.sh [-j jobs] [build dir]     (defaults: 4 jobs, build/default)
#
# Extra valgrind options can be given in VALGRIND_OPTIONS, for example
# VALGRIND_OPTIONS=--track-origins=yes to see where an uninitialised value came from.
set -euo pipefail

jobs=4
if [[ ${1:-} == -j ]]; then
  jobs=$2
  shift 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
shopt -s nullglob
programs=("$build"/bin/test-*)
if ((${#programs[@]} == 0)); then
  echo "valgrind.sh: no test programs in $build/bin; build first (cmake --workflow --preset test)" >&2
  exit 2
fi
command -v valgrind >/dev/null || { echo "valgrind.sh: valgrind is not installed" >&2; exit 2; }

# glibc picks AVX2 versions of strlen, memcmp, wmemcmp and the like; they read
# whole vectors past the end of a string, which memcheck reports although the
# read cannot fault. Glibc 2.36 calls the feature AVX2 (the older name
# AVX2_Usable is silently ignored).
export GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.cpu.hwcaps=-AVX2

# Tests that depend on timing or repeat slow work scale it down under valgrind.
export QIM_UNDER_VALGRIND=1

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run() {
  local program=$1 name start status
  name=$(basename "$program")
  start=$SECONDS
  status=0
  # shellcheck disable=SC2086
  valgrind -q --error-exitcode=101 --suppressions="$root/tools/valgrind.supp" --leak-check=full \
    --show-leak-kinds=definite,possible \
    --errors-for-leak-kinds=definite,possible --num-callers=30 ${VALGRIND_OPTIONS:-} \
    "$program" >"$logs/$name.log" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"$logs/$name.status"
}

start=$SECONDS
for program in "${programs[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run "$program" &
done
wait

failed=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  read -r status seconds <"$logs/$name.status"
  case $status in
    0) echo "ok      $name (${seconds} s)" ;;
    101) echo "ERRORS  $name (${seconds} s): memcheck reported errors" ;;
    *) echo "FAILED  $name (${seconds} s): exit $status" ;;
  esac
  if ((status != 0)); then
    failed=1
    grep -E '^==[0-9]+==|\[  FAILED  \]|Failure$' "$logs/$name.log" | head -n 80 || true
  fi
done
echo "valgrind: ${#programs[@]} test programs in $((SECONDS - start)) s"
exit $failed
