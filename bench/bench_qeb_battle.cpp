// A dense battle of the first game (every one of the 30 attack slots in use)
// run frame by frame in the battle scene's order and drawn, once on the
// canvas and once against the null target (picture and sound dropped); and
// the heap objects the battle makes per 10,000 frames; and the battle
// scene's own fight frame over the same busy board (goal: at most 1/100 of
// the 62 ms game frame).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench/qeb_booted.h"
#include "games/common/keys.h"
#include "games/common/jio.h"
#include "tests/qeb/battle_frame.h"

namespace {

using namespace qeb;
using tovra::games::at;

struct DenseBattle : Booted {
  std::unique_ptr<DataStandIn> stand_in;
  explicit DenseBattle(bool null_target) {
    stand_in = std::make_unique<DataStandIn>(rt, canvas);
    boot();
    sf_app_HvCanvas_scene = 3;
    sf_app_HvCanvas_ivent_flg = -1;
    sf_app_HvCanvas_now_hp = 1000;
    sf_app_HvCanvas_max_hp = 1000;
    HvCanvas::BattleInit(rt, canvas, 2);
    // Enemy hits would end the fight early: the enemies take no damage here.
    for (int32_t i = 0; i < 3; ++i) Ene_nohit(rt, at(rt, sf_app_HvCanvas_ene, i)) = 1;
    rt.suppress_side_effects = null_target ? 1 : 0;
  }
  // Technique 87 set up on the navi's side: a two-column hit shape without a
  // step of its own whose graphic holds its last frame for ever.
  void fill_slots() {
    for (int32_t i = 0; i < 30; ++i) {
      const int32_t a = at(rt, sf_app_HvCanvas_ata, i);
      if (Ata_layer(rt, a) != 0) continue;
      sf_app_HvCanvas_ata_cnt += 1;
      HvCanvas::AtaSet(rt, a, 87, i % 6, (i / 6) % 3, 0, -2);
    }
  }
  void frame(char key) {
    fill_slots();
    qeb_test::jp::battle_frame(rt, key);
    HvCanvas::BattleDraw(rt, canvas, 1);
  }
};

const char kKeys[] = "B-U-B--D-B--";

void run(benchmark::State& state, bool null_target) {
  DenseBattle b(null_target);
  size_t t = 0;
  for (auto _ : state) {
    b.frame(kKeys[t % (sizeof kKeys - 1)]);
    ++t;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DenseBattleCanvas(benchmark::State& state) { run(state, false); }
void BM_DenseBattleNullTarget(benchmark::State& state) { run(state, true); }

// BattleMain in its fight state: keys, buster, the world update, the
// drawing and the counters of one scene frame, run as the main loop runs it
// (the screen locked, the scene, the unlock and the frame end).
void BM_BattleSceneFightFrame(benchmark::State& state) {
  DenseBattle b(false);
  sf_app_HvCanvas_wipe_cnt = 0;
  sf_app_HvCanvas_cus_step = 0;  // a gauge that never fills keeps every frame a fight frame
  size_t t = 0;
  for (auto _ : state) {
    b.fill_slots();
    sf_app_HvCanvas_key_push = kKeys[t % (sizeof kKeys - 1)] == 'U' ? tovra::games::keys::kUp : 0;
    main_loop::run_frame(b.rt, b.canvas);
    ++t;
  }
  if (sf_app_HvCanvas_win_cnt != 0 || sf_app_HvCanvas_lose_cnt != 0 || sf_app_HvCanvas_scene != 1) state.SkipWithError("the fight ended");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["frame_share_of_62ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.062, benchmark::Counter::kIsRate |
                                                                          benchmark::Counter::kInvert);
}

void BM_HeapObjectsPer10000Ticks(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    DenseBattle b(true);
    state.ResumeTiming();
    const uint64_t before = b.rt.object_count();
    for (int32_t t = 0; t < 10000; ++t) b.frame(kKeys[static_cast<size_t>(t) % (sizeof kKeys - 1)]);
    state.counters["heap_objects"] = static_cast<double>(b.rt.object_count() - before);
  }
}

}  // namespace

BENCHMARK(BM_DenseBattleCanvas);
BENCHMARK(BM_DenseBattleNullTarget);
BENCHMARK(BM_BattleSceneFightFrame);
BENCHMARK(BM_HeapObjectsPer10000Ticks)->Iterations(1)->Unit(benchmark::kMillisecond);
