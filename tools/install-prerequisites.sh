#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and CI need, when any is
# missing. Run as root (CI does); prints what it installs.
set -euo pipefail
packages=(
  g++ cmake libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3 libxml2-dev python3
  clang-14 libclang-rt-14-dev llvm-14 clang-tidy-14 clang-format-14 valgrind
  # Texts are measured from the real font and pictures checked by real renderers.
  libfreetype-dev libfontconfig-dev fonts-wqy-zenhei librsvg2-bin chromium
  # The raster test reads the renderers' pictures with PIL.
  python3-pil
  # The sheet editor's server and its browser test.
  pkg-config libcpp-httplib-dev nlohmann-json3-dev chromium-driver python3-selenium
  # qim-sheet build reads sheet set descriptions written in TOML.
  libtomlplusplus-dev
  # DXF read and written with dxflib, checked by ezdxf; librecad-data's sheet
  # templates and symbols are the reader's test files.
  libdxflib-dev python3-ezdxf librecad-data
  # Sheet sets as PDF (cairo, pango), read back with poppler in the tests.
  libcairo2-dev libpango1.0-dev poppler-utils
  # qim-sheet and the benchmarks allocate with mimalloc.
  libmimalloc-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0
echo "install-prerequisites.sh: installing ${missing[*]}"
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
