// The second game's rollback on a busy board, JP build, over the generated
// cartridge: a restore of the slot of the mispredicted tick, then for each
// re-run tick the digest, a full slot save and both sides switched in and
// out as a tick does (the game's own battle methods are not part of this
// run). Goals against the 62 ms frame: a 12-tick rollback at most 1/15
// (4.1 ms), the 126-tick worst case at most 1/2 (31 ms). Bytes per slot are
// reported beside a memcpy of the same size.
//
// real_rollback: the engine's own rollback (restore, then for each tick the
// digest, the slot save and the game's battle code through its adapter) of
// 12 and 126 ticks, the deepest the slots allow, on a battle both sides
// have played with the bot's kind of input; beside it the memcpy of the
// bytes its slots hold, as the first game's bench_rollback reports them.
// real_rollback_whole_heap_memcpy: a memcpy of the whole heap image, once
// per re-run tick; real_rollback/126 is to cost at most 0.7x
// it in every round, and real_rollback/12 at most 0.8 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/memcpy_reference.h"
#include "bench/vyr_booted.h"
#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/main_loop.h"
#include "games/vyr/statics.h"
#include "platform/platform.h"
#include "pvp/common/engine_core.h"
#include "pvp/vyr/driver.h"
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
    PvpMatchState& m = pvp_match();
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
    PvpMatchState& m = pvp_match();
    const uint16_t hash = static_cast<uint16_t>(compute_combat_state_hash(m.combat));
    save_rollback_slot(rt, m, t, 0, 0, 1, hash);
    for (int side : {static_cast<int>(t & 1), static_cast<int>(~t & 1)}) {
      switch_to_side(rt, side);
      save_side_context(rt, side);
    }
    switch_to_side(rt, 0);
    m.combat.combat_turn = t + 1;
  }
};

size_t slot_bytes(const VyrRollbackSlot& s) {
  return sizeof(VyrCombatState) + s.statics.size() * sizeof(s.statics[0]) +
         pvp_match().slot_heaps.undo_bytes(tovra::pvp::slot_index(s.turn));
}

void run_rollback(benchmark::State& state, uint32_t depth) {
  Busy b;
  PvpMatchState& m = pvp_match();
  for (uint32_t t = 0; t <= depth; ++t) b.tick_frame(t);
  bench::PartTimer timer;
  for (auto _ : state) {
    timer.start();
    restore_rollback_slot(b.rt, m, 0);
    for (uint32_t t = 0; t < depth; ++t) b.tick_frame(t);
    timer.stop();
  }
  const double per = timer.total() / static_cast<double>(state.iterations());
  const size_t bytes = slot_bytes(m.rollback_slots[0]);
  state.counters["ms_per_rollback"] = per * 1e3;
  state.counters["frame_share"] = per / 0.062;
  state.counters["slot_bytes"] = static_cast<double>(bytes);
  state.counters["memcpy_slot_us"] = bench::memcpy_seconds(bytes / 4) * 1e6;
}

void BM_Rollback12Ticks(benchmark::State& state) { run_rollback(state, 12); }
void BM_Rollback126Ticks(benchmark::State& state) { run_rollback(state, 126); }
BENCHMARK(BM_Rollback12Ticks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rollback126Ticks)->Unit(benchmark::kMillisecond);

// Ticks played before the rollbacks: more than the deepest one, every slot
// then holds a played tick.
constexpr uint32_t kBoardTicks = 140;

struct RealBoard {
  tovra::DojaRuntime rt;
  std::string tmp = tovra::platform::make_private_temp_dir("vyrrealrollback");
  tovra::PvpSession session;
  int32_t cv = 0;
  RealBoard() {
    cv = bench::boot_vyr_game(rt, cartridge(), tmp + "/VyR.sp.sav");
    PvpMatchState& m = pvp_match();
    m.builds[0].hp = 30000;
    m.builds[2].hp = 30000;
    init_pvp_battle_arena(rt, cv, nullptr);
    m.round_start_turn = m.combat.combat_turn;
    for (uint32_t t = 0; t < kBoardTicks; ++t) play_tick();
  }
  ~RealBoard() { tovra::platform::remove_tree(tmp); }

  // One tick as the driver plays it: both inputs confirmed, the slot saved
  // with the digest, the tick run.
  void play_tick() {
    PvpMatchState& m = pvp_match();
    const uint32_t t = m.combat.combat_turn;
    const uint32_t in0 = bot_fight_input(m.combat, 0, t), in1 = bot_fight_input(m.combat, 1, t);
    m.rings.set_local(t, m.local_idx == 0 ? in0 : in1);
    m.rings.confirm(t, m.local_idx == 0 ? in1 : in0);
    MatchAdapter game(rt);
    game.save_slot(t, in0, in1, 0, game.state_hash());
    game.tick(in0, in1);
  }
};

void real_rollback(benchmark::State& state) {
  RealBoard b;
  PvpMatchState& m = pvp_match();
  const uint32_t end = m.combat.combat_turn;
  const uint32_t depth = static_cast<uint32_t>(state.range(0));
  if (m.combat.winner != -2 || m.combat.custom_requested != 0 || end < depth) {
    state.SkipWithError("the round ended while the board was played");
    return;
  }
  MatchAdapter game(b.rt);
  for (auto _ : state) {
    const uint32_t reached = tovra::pvp::resimulate_from(m, b.session, 1, end - depth, end, game);
    benchmark::DoNotOptimize(compute_combat_state_hash(m.combat));
    if (reached != end) {
      state.SkipWithError("the round ended during the rollback");
      break;
    }
  }
  state.counters["records_covered"] = static_cast<double>(b.rt.heap.size() - m.heap_watermark);
  state.counters["slot_bytes"] = static_cast<double>(slot_bytes(m.rollback_slots[tovra::pvp::slot_index(end - 1)]));
}
BENCHMARK(real_rollback)->Arg(12)->Arg(126)->Unit(benchmark::kMicrosecond);

// The same number of slots' bytes copied with memcpy (restore plus one save
// a tick).
void real_rollback_memcpy(benchmark::State& state) {
  RealBoard b;
  PvpMatchState& m = pvp_match();
  const size_t slot = slot_bytes(m.rollback_slots[tovra::pvp::slot_index(m.combat.combat_turn - 1)]);
  const size_t bytes = slot * (static_cast<size_t>(state.range(0)) + 1);
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.counters["slot_bytes"] = static_cast<double>(slot);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(real_rollback_memcpy)->Arg(12)->Arg(126)->Unit(benchmark::kMicrosecond);

// The bytes of the whole heap as records: each record with its ints, longs,
// bytes and text (the pixels of an image are shared, never copied).
size_t whole_heap_image_bytes(const tovra::DojaRuntime& rt) {
  size_t n = 0;
  for (const tovra::HeapObject& o : rt.heap)
    n += sizeof(tovra::HeapObject) + o.ints.size() * 4 + o.longs.size() * 8 + o.bytes.size() + o.text.size();
  return n;
}

// real_rollback's yardstick: a memcpy of that whole heap image once per
// re-run tick, on the same board in the same run.
void real_rollback_whole_heap_memcpy(benchmark::State& state) {
  RealBoard b;
  const size_t image = whole_heap_image_bytes(b.rt);
  const auto ticks = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> from(image, 1), to(image);
  for (auto _ : state) {
    for (size_t t = 0; t < ticks; ++t) {
      std::memcpy(to.data(), from.data(), image);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
  }
  state.counters["image_bytes"] = static_cast<double>(image);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ticks * image));
}
BENCHMARK(real_rollback_whole_heap_memcpy)->Arg(12)->Arg(126)->Unit(benchmark::kMicrosecond);

}  // namespace
