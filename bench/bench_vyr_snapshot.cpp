// The second game's statics snapshot, capture and restore of each build,
// measured beside a memcpy of the same number of bytes (the goal: within 3x
// of it). The snapshot's storage is reused, as the online engine's per-tick
// captures reuse theirs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "games/vyr/vyr.h"

namespace {

template <int Slots, void (*Capture)(tovra::StaticsSnapshot&)>
void BM_Capture(benchmark::State& state) {
  tovra::StaticsSnapshot snap;
  Capture(snap);
  for (auto _ : state) {
    Capture(snap);
    benchmark::DoNotOptimize(snap.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Slots * 8);
}

template <int Slots, void (*Capture)(tovra::StaticsSnapshot&), void (*Restore)(const tovra::StaticsSnapshot&)>
void BM_Restore(benchmark::State& state) {
  tovra::StaticsSnapshot snap;
  Capture(snap);
  for (auto _ : state) {
    Restore(snap);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Slots * 8);
}

// The same bytes copied as one block.
template <int Slots>
void BM_Memcpy(benchmark::State& state) {
  std::vector<int64_t> from(Slots, 7), to(Slots);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), Slots * sizeof(int64_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Slots * 8);
}

BENCHMARK(BM_Memcpy<vyr::jp::kSnapshotSlots>)->Name("jp/memcpy_3432_bytes");
BENCHMARK(BM_Capture<vyr::jp::kSnapshotSlots, vyr::jp::capture_game_statics>)->Name("jp/capture");
BENCHMARK(BM_Restore<vyr::jp::kSnapshotSlots, vyr::jp::capture_game_statics, vyr::jp::restore_game_statics>)
    ->Name("jp/restore");
BENCHMARK(BM_Memcpy<vyr::en::kSnapshotSlots>)->Name("en/memcpy_3536_bytes");
BENCHMARK(BM_Capture<vyr::en::kSnapshotSlots, vyr::en::capture_game_statics>)->Name("en/capture");
BENCHMARK(BM_Restore<vyr::en::kSnapshotSlots, vyr::en::capture_game_statics, vyr::en::restore_game_statics>)
    ->Name("en/restore");

}  // namespace
