// The second game's rollback on a busy board, JP build, over the generated
// cartridge: a restore of the slot of the mispredicted tick, then for each
// re-run tick the digest, a full slot save and both sides switched in and
// out as a tick does (the game's own battle methods are not part of this
// run). Goals against the 62 ms frame: a 12-tick rollback at most 1/15
// (4.1 ms), the 126-tick worst case at most 1/2 (31 ms). Bytes per slot are
// reported beside a memcpy of the same size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/memcpy_reference.h"
#include "bench/vyr_booted.h"
#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/main_loop.h"
#include "games/vyr/statics.h"
#include "platform/platform.h"
#include "pvp/vyr/engine.h"
#include "runtime/doja_runtime.h"

namespace {

using namespace vyr;
using namespace vyr::jp;
using namespace vyr::jp::pvp;

std::string cartridge() { return std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/installed/assets/VyR_jp"; }

struct Busy {
  tovra::DojaRuntime rt;
  std::string tmp = tovra::platform::make_private_temp_dir("vyrrollback");
  int32_t cv = 0;
  Busy() {
    cv = bench::boot_vyr_game(rt, cartridge(), tmp + "/VyR.sp.sav");
    VyrPvpMatchState& m = vyr_pvp_match();
    m.builds[0].hp = 900;
    m.builds[2].hp = 800;
    init_pvp_battle_arena(rt, cv, nullptr);
    // Every attack object live with values, every field object placed, in
    // both sides' contexts.
    for (int side = 0; side < 2; ++side) {
      switch_to_side(rt, side);
      for (int32_t i = 0; i < 30; ++i) {
        const int32_t a = tovra::games::at(rt, sf_app_HvCanvas_ata, i);
        for (int32_t k = 1; k < 47; ++k) {
          if (k != 23) *tovra::field_i32(rt, a, k) = i * 47 + k + side;
        }
      }
      for (int32_t i = 0; i < 6; ++i) {
        const int32_t o = tovra::games::at(rt, sf_app_HvCanvas_okimono, i);
        Okimono_active(rt, o) = 1;
        Okimono_x(rt, o) = i;
        Okimono_y(rt, o) = i % 3;
      }
      save_side_context(rt, side);
    }
    switch_to_side(rt, 0);
  }
  ~Busy() { tovra::platform::remove_tree(tmp); }

  void tick_frame(uint32_t t) {
    VyrPvpMatchState& m = vyr_pvp_match();
    const uint16_t hash = static_cast<uint16_t>(compute_combat_state_hash(m.combat));
    save_rollback_slot(rt, m, t, 0, 0, 1, hash);
    for (int side : {static_cast<int>(t & 1), static_cast<int>(~t & 1)}) {
      switch_to_side(rt, side);
      save_side_context(rt, side);
    }
    switch_to_side(rt, 0);
    m.combat.tick = t + 1;
  }
};

size_t slot_bytes(const VyrRollbackSlot& s) {
  return sizeof(VyrCombatState) + s.statics.size() * sizeof(s.statics[0]) + s.heap.ints.size() * 4 +
         s.heap.longs.size() * 8 + s.heap.parts.size() * sizeof(s.heap.parts[0]);
}

void run_rollback(benchmark::State& state, uint32_t depth) {
  Busy b;
  VyrPvpMatchState& m = vyr_pvp_match();
  for (uint32_t t = 0; t <= depth; ++t) b.tick_frame(t);
  bench::PartTimer timer;
  for (auto _ : state) {
    timer.start();
    restore_rollback_slot(b.rt, m, 0);
    for (uint32_t t = 0; t < depth; ++t) b.tick_frame(t);
    timer.stop();
  }
  const double per = timer.total() / static_cast<double>(state.iterations());
  const size_t bytes = slot_bytes(m.slots[0]);
  state.counters["ms_per_rollback"] = per * 1e3;
  state.counters["frame_share"] = per / 0.062;
  state.counters["slot_bytes"] = static_cast<double>(bytes);
  state.counters["memcpy_slot_us"] = bench::memcpy_seconds(bytes / 4) * 1e6;
}

void BM_Rollback12Ticks(benchmark::State& state) { run_rollback(state, 12); }
void BM_Rollback126Ticks(benchmark::State& state) { run_rollback(state, 126); }
BENCHMARK(BM_Rollback12Ticks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rollback126Ticks)->Unit(benchmark::kMillisecond);

}  // namespace
