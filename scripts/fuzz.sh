#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour
# sanitizers) in build-fuzz/ and runs each for a time or a number of runs.
#
#   bash scripts/fuzz.sh [--time SECONDS] [--runs N] [--jobs K] [target ...]
#
# With both a time and a number of runs a target stops at whichever comes
# first. Default: every target for 20 seconds, one after another. Each target keeps
# its corpus in build-fuzz/fuzz/corpus/<target>/ (started from the generated
# seeds) and writes a crashing, leaking, slow or memory-hungry input to
# build-fuzz/fuzz/findings/<target>/. The summary gives each target's runs,
# coverage and result; the exit status is 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

time_s=""
runs=""
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) time_s="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h|--help) sed -n 2,13p "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

bash scripts/setup-deps.sh
dir="${TOVRA_FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRA_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" --target fuzz_seed_corpora $(for t in $(cat "$dir/fuzz/targets.txt" | tr ';' ' '); do echo "fuzz_$t"; done)
[ ${#targets[@]} -gt 0 ] || read -r -a targets <<<"$(tr ';' ' ' <"$dir/fuzz/targets.txt")"

# An allocation above the malloc limit, or a process above the RSS limit,
# counts as a finding: every reader must bound what it allocates.
limits=(-rss_limit_mb=1024 -malloc_limit_mb=128 -timeout=10)
[ -n "$time_s$runs" ] || time_s=20
budget=()
[ -z "$time_s" ] || budget+=(-max_total_time="$time_s")
[ -z "$runs" ] || budget+=(-runs="$runs")
# A 64 MB quarantine still holds thousands of runs' freed memory (a use
# after free of an earlier run is found) and keeps the process under half
# its RSS limit, where libFuzzer would otherwise purge the allocator every
# second and every run would fault its pages in again.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=64}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

run_one() {
  local t="$1" corpus="$dir/fuzz/corpus/$1" findings="$dir/fuzz/findings/$1" log="$dir/fuzz/logs/$1.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  cp -n "$dir/fuzz/seeds/$t/"* "$corpus/" 2>/dev/null || true
  if "$dir/fuzz/fuzz_$t" "${limits[@]}" "${budget[@]}" -print_final_stats=1 \
       -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1; then
    echo "ok" >"$log.result"
  else
    echo "FOUND" >"$log.result"
  fi
}

pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait

status=0
printf '%-18s %-6s %12s %8s %8s\n' target result runs cov ft
for t in "${targets[@]}"; do
  log="$dir/fuzz/logs/$t.log"
  result="$(cat "$log.result" 2>/dev/null || echo FOUND)"
  last="$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)"
  execs="$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' | tail -n 1 || true)"
  [ -n "$execs" ] || execs="${last%% *}"
  cov="$(grep -oE 'cov: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo -)"
  ft="$(grep -oE 'ft: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo -)"
  printf '%-18s %-6s %12s %8s %8s\n' "$t" "$result" "${execs#\#}" "$cov" "$ft"
  if [ "$result" != ok ]; then
    status=1
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -n 5 | sed 's/^/    /'
  fi
done
exit $status
