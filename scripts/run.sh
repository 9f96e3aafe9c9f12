#!/usr/bin/env bash
# Builds the programs (release) and starts the collection program.
# Arguments are passed on to it, e.g. scripts/run.sh --game qeb_jp
# Installs only what building and playing needs; scripts/test.sh adds the
# test tools.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh run
echo "run: configuring build/ (release, without tests and benchmarks)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVRA_BUILD_TESTS=OFF -DTOVRA_BUILD_BENCH=OFF
echo "run: building"
cmake --build build
for prog in tovra_collection tovra_qeb_jp tovra_qeb_en tovra_vyr_jp tovra_vyr_en tovra_server; do
  if [ -x "build/apps/$prog" ]; then
    echo "run: starting build/apps/$prog $*"
    exec "build/apps/$prog" "$@"
  fi
done
echo "No program is built yet; the libraries and tests are: see scripts/test.sh" >&2
exit 1
