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

// Wall time of the measured part of each iteration, for the ratio below.
class PartTimer {
 public:
  void start() { t0_ = std::chrono::steady_clock::now(); }
  void stop() { total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count(); }
  double total() const { return total_; }

 private:
  std::chrono::steady_clock::time_point t0_;
  double total_ = 0;
};

// x_memcpy: the measured time per iteration over that memcpy's.
inline void report_vs_memcpy(benchmark::State& state, const PartTimer& timer, size_t words) {
  const double per = state.iterations() > 0 ? timer.total() / static_cast<double>(state.iterations()) : 0;
  state.counters["x_memcpy"] = per / memcpy_seconds(words);
}

}  // namespace bench
