#!/usr/bin/env bash
# What each fuzz target's corpus reaches: builds the targets with clang's
# source-based coverage (build/fuzz-coverage, no AddressSanitizer), runs each
# over its inputs in tests/fuzz/corpus/<target> (and build/fuzz/corpus/<target>
# when an overnight run left one), and prints the functions covered in the
# drawing, panel, frame, filter and upgrade code (covered/all).
#
#   tools/fuzz-coverage.sh [target...]   (default: every target)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build/fuzz-coverage
targets=("$@")
((${#targets[@]})) || targets=(document-file sheet panel)
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DQIM_BUILD_TESTS=OFF \
  -DQIM_FUZZ=ON -DQIM_FUZZ_ADDRESS=OFF -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz-targets >/dev/null 2>&1

# Areas, each a pattern matched against "<file> <demangled function name>".
areas='drawing=host/src/graphics/SvgDrawing
panel=host/src/panel/|QimDrawingLayout/\S* .*(ParametersCustomizer|ParameterCustomizedOverride|NameValidator)
frame=QimDrawingLayout/\S* .*DrawingLayoutFrame
filter=QimDrawingLayout/\S* .*VisibilityFilter
upgrade=QimDrawingLayout/\S* .*Upgrade'
# Prints each area's functions covered when the target runs over `inputs`.
cover() {
  local target=$1 label=$2
  shift 2
  local profiles
  profiles=$(mktemp -d)
  LLVM_PROFILE_FILE="$profiles/%p.profraw" "$build/bin/$target-fuzz" -runs=0 -max_len=160 "$@" >/dev/null 2>&1
  llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
  llvm-cov-14 export "$build/bin/$target-fuzz" -object "$build/bin/libKestHost.so" \
    -instr-profile="$profiles/merged.profdata" -skip-expansions >"$profiles/coverage.json" 2>/dev/null
  AREAS=$areas LABEL="$target ($label)" /usr/bin/python3 - "$profiles/coverage.json" <<'PYTHON'
import json, os, re, subprocess, sys
functions = json.load(open(sys.argv[1]))["data"][0]["functions"]
names = [f["name"].split(":")[-1] for f in functions]
demangled = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout.split("\n")
out = []
for line in os.environ["AREAS"].split("\n"):
    area, pattern = line.split("=", 1)
    seen = {}
    for f, name in zip(functions, demangled):
        key = f["filenames"][0] + " " + name
        if re.search(pattern, key):
            seen[key] = seen.get(key, False) or f["count"] > 0
    out.append(f"{area} {sum(seen.values())}/{len(seen)}")
print(os.environ["LABEL"] + ": " + ", ".join(out))
PYTHON
  rm -rf "$profiles"
}

# The seeds are built through the API before the first input, so what a lone
# empty input covers is shown too: the inputs' own reach is the difference.
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
for target in "${targets[@]}"; do
  inputs=()
  for folder in tests/fuzz/corpus/$target build/fuzz/corpus/$target tests/fuzz/crashers/$target; do
    [[ -d $folder ]] && inputs+=("$folder")
  done
  cover "$target" "seeds and an empty input" "$empty"
  cover "$target" "corpus" "${inputs[@]}"
done
