// A frame that autosaves, on the first game's JP build booted on the
// generated cartridge: the game's own save captured, the .autosave written
// through a temporary file, flushed and renamed. The goal is at most a
// quarter of the 62 ms game frame; "frame_share" is the measured part.
#include <benchmark/benchmark.h>

#include <chrono>

#include "assist/qeb/autosave.h"
#include "bench/qeb_booted.h"
#include "host/config/host_settings.h"

namespace {

void BM_AutosaveFrame(benchmark::State& state) {
  Booted g;
  DataStandIn stand_in(g.rt, g.canvas);
  g.boot();
  g.rt.autosave_path = cartridge_dir() + "/bench.sav.autosave";
  tovra::host_settings().config.auto_save_enabled = true;
  sf_app_HvCanvas_scene = 5;
  sf_app_HvCanvas_ivent_flg = -1;
  sf_app_HvCanvas_chap_st = 0;
  sf_app_HvCanvas_machi_w1 = sf_app_HvCanvas_machi_w2 = sf_app_HvCanvas_machi_cnt = 0;
  sf_app_HvCanvas_machi_no = 0;
  autosave_frame_step(g.rt, g.canvas);  // the first place is only recorded
  int32_t town = 0;
  int64_t written = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    town ^= 1;  // every frame a new town: every frame saves
    sf_app_HvCanvas_machi_no = town;
    g.rt.auto_loaded = 0;  // set again by a write that succeeded
    autosave_frame_step(g.rt, g.canvas);
    written += g.rt.auto_loaded;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (written != static_cast<int64_t>(state.iterations())) state.SkipWithError("a frame did not autosave");
  // Wall time: the flush to the disk is most of it and is no CPU time.
  state.counters["frame_share"] = seconds / static_cast<double>(state.iterations()) / 62e-3;
}
BENCHMARK(BM_AutosaveFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
