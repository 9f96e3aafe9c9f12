#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
pkgs=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev zlib1g-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgif-dev giflib-tools imagemagick sox libsox-fmt-all
  fonts-wqy-microhei fonts-noto-cjk python3 python3-fonttools
  zip unzip openjdk-17-jdk-headless
  clang libclang-rt-14-dev
  xvfb libxtst-dev
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
