// Battle frames of the first game in which the moving, burst, barrage,
// spawner, rushing, timed and lob attack kinds are fired one after another
// (a new one whenever fewer than six objects are live), run in the battle
// scene's order and drawn against the null target; and the heap objects
// such a battle makes per 10,000 frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/qeb_booted.h"
#include "games/common/jio.h"
#include "tests/qeb/battle_frame.h"

namespace {

using namespace qeb;
using tovra::games::at;

constexpr int32_t kKinds[] = {38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 51, 52, 53, 54, 55, 56, 57, 58,
                              59, 61, 63, 64, 68, 69, 70, 71, 72, 73, 74, 75, 76, 78, 79, 81, 83, 86, 87,
                              88, 91, 93, 94, 95, 97, 98, 99, 101, 102, 103, 104, 105, 106, 107, 108, 110,
                              111, 112, 113, 114, 115, 116, 117, 118};

struct KindBattle : Booted {
  std::unique_ptr<DataStandIn> stand_in;
  size_t next = 0;
  KindBattle() {
    stand_in = std::make_unique<DataStandIn>(rt, canvas);
    boot();
    HV(scene) = 3;
    HV(ivent_flg) = -1;
    HV(now_hp) = 1000;
    HV(max_hp) = 1000;
    HvCanvas::BattleInit(rt, canvas, 2);
    for (int32_t i = 0; i < 3; ++i) Ene_nohit(rt, at(rt, HV(ene), i)) = 1;
    rt.suppress_side_effects = 1;
  }
  void fire() {
    int32_t live = 0;
    for (int32_t i = 0; i < 30; ++i) live += Ata_layer(rt, at(rt, HV(ata), i)) != 0 ? 1 : 0;
    if (live >= 6) return;
    const size_t n = next++;
    const int32_t a = at(rt, HV(ata), HvCanvas::AtaGet(rt, 0));
    const int32_t x = static_cast<int32_t>(n % 6);
    const int32_t y = static_cast<int32_t>(n % 3);
    HvCanvas::AtaSet(rt, a, 200, x, y, static_cast<int32_t>(n % 2), 1);
    Ata_x(rt, a) = x;
    Ata_y(rt, a) = y;
    Ata_tx(rt, a) = static_cast<int32_t>((n + 3) % 6);
    at(rt, Ata_w(rt, a), 8) = kKinds[n % (sizeof kKinds / sizeof kKinds[0])];
  }
  void frame(char key) {
    fire();
    qeb_test::jp::battle_frame(rt, key);
    HvCanvas::BattleDraw(rt, canvas, 1);
  }
};

const char kKeys[] = "B-U-B--D-B--";

void BM_AttackKindFrames(benchmark::State& state) {
  KindBattle b;
  size_t t = 0;
  for (auto _ : state) {
    b.frame(kKeys[t % (sizeof kKeys - 1)]);
    ++t;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AttackKindHeapObjectsPer10000Ticks(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    KindBattle b;
    state.ResumeTiming();
    const uint64_t before = b.rt.object_count();
    for (int32_t t = 0; t < 10000; ++t) b.frame(kKeys[static_cast<size_t>(t) % (sizeof kKeys - 1)]);
    state.counters["heap_objects"] = static_cast<double>(b.rt.object_count() - before);
    state.counters["kinds_fired"] = static_cast<double>(b.next);
  }
}

}  // namespace

BENCHMARK(BM_AttackKindFrames);
BENCHMARK(BM_AttackKindHeapObjectsPer10000Ticks)->Iterations(1)->Unit(benchmark::kMillisecond);
