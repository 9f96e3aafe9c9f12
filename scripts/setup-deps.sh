#!/usr/bin/env bash
# Installs the Debian packages that are missing, saying which and why.
#   setup-deps.sh run   what building and playing the programs needs
#   setup-deps.sh test  that, and what the tests, benchmarks and fuzz targets need
set -euo pipefail
what="${1:-test}"
case "$what" in
  run|test) ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
# Building: the compiler and build tools, SDL2, zlib, stb_truetype.
# Playing: a CJK font, which the settings menu's Chinese texts need.
run_pkgs=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev zlib1g-dev libstb-dev
  fonts-wqy-microhei
)
# Testing: GoogleTest and Google Benchmark, giflib, ImageMagick and sox (the
# tools the tests compare with), fonts and fonttools, zip, a JDK (Random's
# known values), clang (fuzz targets), Xvfb and XTest (window tests).
test_pkgs=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libgif-dev giflib-tools imagemagick sox libsox-fmt-all
  fonts-noto-cjk python3 python3-fonttools
  zip unzip openjdk-17-jdk-headless
  clang libclang-rt-14-dev
  xvfb libxtst-dev
)
pkgs=("${run_pkgs[@]}")
[ "$what" = test ] && pkgs+=("${test_pkgs[@]}")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package for '$what' is installed"
  exit 0
fi
echo "setup: installing for '$what': ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "setup: apt-get update"
$SUDO apt-get update
echo "setup: apt-get install ${missing[*]}"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
echo "setup: done"
