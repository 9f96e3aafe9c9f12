#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers and
# runs every test. Set TOVRA_BUILD_DIR to use another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh test
dir="${TOVRA_BUILD_DIR:-build-asan}"
echo "test: configuring $dir (sanitizers on)"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRA_SANITIZE=ON
echo "test: building"
cmake --build "$dir"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
echo "test: running the tests"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
