// The assist options' per-frame update of the first game on a quiet net-map
// frame with the boss radar on (the name already read), beside the 62 ms game
// frame: the counter frame_share is the update's CPU time as a share of one
// game frame, printed with an SI prefix and the suffix of an inverted rate
// ("5u..." is 5e-6); the goal is at most 1/200 (5m).
#include <benchmark/benchmark.h>

#define QEB_BUILD_EN 0
#include "assist/qeb/hooks.h"
#include "games/qeb/hooks.h"
#include "games/qeb/statics.h"
#include "host/config/host_settings.h"
#include "runtime/doja_runtime.h"

namespace {

constexpr double kGameFrameSeconds = 0.062;

void BM_AssistFrameUpdateRadarOnNetMap(benchmark::State& state) {
  tovra::DojaRuntime rt;
  tovra::create_standard_objects(rt);
  qeb::jp::install_assist_hooks();
  tovra::AssistSettings& a = tovra::host_settings().assists.options;
  a.reset();
  a.show_ex_boss = 1;
  a.encounter_rate_pct = 0;
  qeb::jp::sf_app_HvCanvas_scene = 3;
  qeb::jp::sf_app_HvCanvas_map_no = 5;
  qeb::jp::sf_app_HvCanvas_chap_no = 3;
  qeb::jp::sf_app_HvCanvas_ev_flg12 = tovra::new_int_array(rt, 12);
  // A data table without the name blocks: the first frame caches the
  // fallback name, as a read name would be.
  qeb::jp::sf_app_HvCanvas_sys_blk = tovra::new_int_array(rt, 64);
  qeb::jp::assist_frame_update(rt, 0);
  for (auto _ : state) {
    qeb::jp::sf_app_HvCanvas_move_cnt = 3;
    qeb::jp::assist_frame_update(rt, 0);
    benchmark::DoNotOptimize(qeb::jp::sf_app_HvCanvas_move_cnt);
  }
  state.counters["frame_share"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kGameFrameSeconds,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  a.reset();
}
BENCHMARK(BM_AssistFrameUpdateRadarOnNetMap);

}  // namespace
