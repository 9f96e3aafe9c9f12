// The reference of the drawing benchmarks: a memcpy of a frame's pixels,
// timed in the same run.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

// Seconds of one memcpy of `words` 32-bit pixels, the best of several.
inline double memcpy_seconds(size_t words) {
  std::vector<uint32_t> from(words, 1u), to(words, 0u);
  double best = 1e9;
  for (int round = 0; round < 50; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), words * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    from[static_cast<size_t>(round) % words] = static_cast<uint32_t>(round);
  }
  return best;
}

// x_memcpy: the benchmark's time per iteration over that memcpy's.
inline void report_vs_memcpy(benchmark::State& state, size_t words) {
  state.counters["x_memcpy"] = benchmark::Counter(
      memcpy_seconds(words), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace bench
