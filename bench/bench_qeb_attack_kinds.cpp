// Battle frames of the first game in which attack kinds are fired one after
// another (a new one whenever fewer than six objects are live), run in the
// battle scene's order and drawn against the null target; and the heap
// objects such a battle makes per 10,000 frames. Argument 0 fires the
// moving, burst, barrage, spawner, rushing, timed and lob kinds, argument 1
// the travelling, area and bound kinds.
#include <benchmark/benchmark.h>

#include <memory>
#include <span>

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
constexpr int32_t kFirstKinds[] = {1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                   18, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37};

std::span<const int32_t> kinds_of(int64_t arg) {
  if (arg == 1) return kFirstKinds;
  return kKinds;
}

struct KindBattle : Booted {
  std::unique_ptr<DataStandIn> stand_in;
  size_t next = 0;
  std::span<const int32_t> kinds;
  explicit KindBattle(std::span<const int32_t> fired) : kinds(fired) {
    stand_in = std::make_unique<DataStandIn>(rt, canvas);
    boot();
    sf_app_HvCanvas_scene = 3;
    sf_app_HvCanvas_ivent_flg = -1;
    sf_app_HvCanvas_now_hp = 1000;
    sf_app_HvCanvas_max_hp = 1000;
    HvCanvas::BattleInit(rt, canvas, 2);
    for (int32_t i = 0; i < 3; ++i) Ene_nohit(rt, at(rt, sf_app_HvCanvas_ene, i)) = 1;
    rt.suppress_side_effects = 1;
  }
  void fire() {
    int32_t live = 0;
    for (int32_t i = 0; i < 30; ++i) live += Ata_layer(rt, at(rt, sf_app_HvCanvas_ata, i)) != 0 ? 1 : 0;
    if (live >= 6) return;
    const size_t n = next++;
    const int32_t a = at(rt, sf_app_HvCanvas_ata, HvCanvas::AtaGet(rt, 0));
    const int32_t x = static_cast<int32_t>(n % 6);
    const int32_t y = static_cast<int32_t>(n % 3);
    const int32_t kind = kinds[n % kinds.size()];
    // The first kinds come from the cartridge's technique of their kind,
    // whose parameters they use; the others from technique 200.
    const bool own = kind <= 37;
    HvCanvas::AtaSet(rt, a, own ? cart::attack_kind_technique(kind) : 200, x, y, static_cast<int32_t>(n % 2), 1);
    Ata_x(rt, a) = x;
    Ata_y(rt, a) = y;
    Ata_tx(rt, a) = static_cast<int32_t>((n + 3) % 6);
    at(rt, Ata_w(rt, a), 8) = kind;
  }
  size_t ticks = 0;
  void frame(char key) {
    // Many of the first kinds leave standing objects that only the hit pass
    // ends: every 40 frames the board is cleared for the next ones.
    if (kinds.data() == kFirstKinds && ++ticks % 40 == 0)
      for (int32_t i = 0; i < 30; ++i) HvCanvas::AtaEnd(rt, at(rt, sf_app_HvCanvas_ata, i));
    fire();
    qeb_test::jp::battle_frame(rt, key);
    HvCanvas::BattleDraw(rt, canvas, 1);
  }
};

const char kKeys[] = "B-U-B--D-B--";

void BM_AttackKindFrames(benchmark::State& state) {
  KindBattle b(kinds_of(state.range(0)));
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
    KindBattle b(kinds_of(state.range(0)));
    state.ResumeTiming();
    const uint64_t before = b.rt.object_count();
    for (int32_t t = 0; t < 10000; ++t) b.frame(kKeys[static_cast<size_t>(t) % (sizeof kKeys - 1)]);
    state.counters["heap_objects"] = static_cast<double>(b.rt.object_count() - before);
    state.counters["kinds_fired"] = static_cast<double>(b.next);
  }
}

}  // namespace

BENCHMARK(BM_AttackKindFrames)->Arg(0)->Arg(1);
BENCHMARK(BM_AttackKindHeapObjectsPer10000Ticks)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
