// The rollback engine on the synthetic battle: a 12-turn rollback (restore,
// resimulate with a slot save and digest per turn, digest of the present) on
// a busy board, side by side with the deepest rollback the misprediction
// window allows (126 turns); and the runtime checkpoint's capture and a turn's
// heap image against a plain memcpy of the same bytes. The same rollbacks
// over the first game's own battle code close the file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/temp_cartridge.h"
#include "runtime/java_exception.h"
#include "pvp/testing/synthetic_battle.h"
#include "tests/pvp/two_sided_arena.h"
#include "tools/fixtures/qeb_cartridge.h"
#include "runtime/gfx/images.h"

namespace {

using namespace tovra;
using namespace tovra::pvp;
using namespace tovra::pvp::testing;
namespace qp = qeb::jp::pvp;

// Both sides with every attack object flying, 150 turns played.
struct BusyBoard {
  SyntheticEngine e{0, 9};
  PvpSession session;
  BusyBoard() {
    e.build_arena({.match_seed = 3, .hp = 1000000, .active_attacks = 30, .last_turn = 100000});
    auto& m = e.match();
    for (uint32_t t = 0; t < 150; ++t) {
      const uint32_t in0 = (t % 4 == 0 ? kKeyFire : 0) | (t % 6 < 3 ? kKeyUp : kKeyDown);
      const uint32_t in1 = (t % 5 == 0 ? kKeyFire : 0) | (t % 8 < 4 ? kKeyLeft : kKeyRight);
      m.rings.set_local(t, in0);
      m.rings.set_remote(t, in1, false);
      qp::save_rollback_slot(e.runtime(), m, t, in0, in1, 1, qp::compute_combat_state_hash(e.runtime(), m.combat));
      SyntheticEngine::tick(e.runtime(), 0, in0, in1);
    }
  }
};

void rollback(benchmark::State& state) {
  BusyBoard b;
  auto& m = b.e.match();
  const uint32_t end = m.combat.combat_turn;
  const uint32_t depth = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    const uint32_t reached = qp::resimulate_from(m, b.session, 1, end - depth, end, b.e.tick_target());
    benchmark::DoNotOptimize(qp::compute_combat_state_hash(b.e.runtime(), m.combat));
    if (reached != end) state.SkipWithError("the round ended during the rollback");
  }
  state.counters["objects"] = static_cast<double>(b.e.runtime().heap.size() - m.heap_watermark);
}
BENCHMARK(rollback)->Arg(12)->Arg(126)->Unit(benchmark::kMicrosecond);

// A single-player heap beside the battle: strings, tables, images, palettes.
struct FullHeap : BusyBoard {
  FullHeap() {
    DojaRuntime& rt = e.runtime();
    for (int i = 0; i < 3000; ++i) {
      new_string(rt, "message text number " + std::to_string(i));
      new_int_array(rt, 16 + i % 48);
      new_byte_array(rt, 64 + i % 200);
    }
    for (int i = 0; i < 40; ++i) {
      HeapObject img;
      img.kind = ObjectKind::Image;
      img.image = std::make_shared<ImageData>();
      img.image->width = img.image->height = 48;
      img.image->pixels.assign(48 * 48, 0xFF102030u);
      rt.append(std::move(img));
      HeapObject pal;
      pal.kind = ObjectKind::Palette;
      pal.palette = std::make_shared<PaletteData>();
      rt.append(std::move(pal));
    }
  }
  // The bytes a checkpoint holds: every record and the peer contents it copies.
  size_t checkpoint_bytes() {
    size_t n = 0;
    for (const HeapObject& o : e.runtime().heap) {
      n += sizeof(HeapObject) + o.ints.size() * 4 + o.longs.size() * 8 + o.bytes.size() + o.text.size();
      if (o.kind == ObjectKind::Image && o.image) n += o.image->pixels.size() * 4;
      if (o.kind == ObjectKind::Palette && o.palette) n += sizeof(PaletteData);
    }
    return n;
  }
};

// The bytes a turn's heap image copies: the battle's objects' fields and seeds.
size_t image_bytes(BusyBoard& b) {
  size_t n = 0;
  for (size_t i = b.e.match().heap_watermark; i < b.e.runtime().heap.size(); ++i)
    n += b.e.runtime().heap[i].ints.size() * 4 + b.e.runtime().heap[i].longs.size() * 8 + 8;
  return n;
}

void checkpoint_capture(benchmark::State& state) {
  FullHeap h;
  RuntimeCheckpoint cp;
  capture_runtime_checkpoint(h.e.runtime(), cp);  // the match's first checkpoint sizes the storage
  for (auto _ : state) {
    capture_runtime_checkpoint(h.e.runtime(), cp);
    benchmark::DoNotOptimize(cp.heap.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * h.checkpoint_bytes()));
}
BENCHMARK(checkpoint_capture)->Unit(benchmark::kMicrosecond);

void checkpoint_memcpy(benchmark::State& state) {
  FullHeap h;
  std::vector<uint8_t> from(h.checkpoint_bytes(), 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}
BENCHMARK(checkpoint_memcpy)->Unit(benchmark::kMicrosecond);

void heap_image_capture(benchmark::State& state) {
  BusyBoard h;
  HeapImage image;
  for (auto _ : state) {
    image.object_count = 0;
    capture_heap_image(h.e.runtime(), image, h.e.match().heap_watermark);
    benchmark::DoNotOptimize(image.parts.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image_bytes(h)));
}
BENCHMARK(heap_image_capture)->Unit(benchmark::kMicrosecond);

void heap_image_memcpy(benchmark::State& state) {
  BusyBoard h;
  std::vector<uint8_t> from(image_bytes(h), 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}
BENCHMARK(heap_image_memcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- the real battle ----
// The first game's own battle code for two sides on the generated
// cartridge: rollbacks of 12 and 126 turns over the real tick with the heap
// imaged from the arena's watermark, each beside a memcpy of the bytes its
// slots hold.

namespace {

namespace arena = qeb_pvp_test::jp;

const std::string& real_cartridge() {
  namespace cart = tovra::fixtures::qeb_cartridge;
  static const bench::TempCartridge cartridge("pvpbench", &cart::write, cart::Form::Installed);
  static const std::string dir = cartridge.dir + "/assets/QeB_jp";
  return dir;
}

// Both sides with every attack object flying: the techniques that are still
// in flight when the board's turns are over fill all 60 slots, then those
// turns are played with slots saved as the driver saves them.
constexpr int kBoardTurns = 140;

struct RealBoard {
  arena::Arena a{real_cartridge()};
  PvpSession session;
  arena::Bot bots[2] = {arena::Bot(3), arena::Bot(4)};

  RealBoard() {
    auto& c = a.c();
    for (auto& s : c.sides) s.hp = s.max_hp = 30000;
    const std::vector<int32_t> lasting = lasting_techniques();
    for (int side = 0; side < 2; ++side) {
      qp::ensure_board_orient(a.rt, side);
      qp::load_side_context(a.rt, side);
      for (int32_t i = 0; i < 30 && !lasting.empty(); ++i)
        qeb::jp::HvCanvas::AtaSet(a.rt, arena::at(a.rt, qeb::jp::sf_app_HvCanvas_ata, i),
                                  lasting[static_cast<size_t>(i) % lasting.size()], i % 3, i % 3, 1, 0);
      qp::save_side_context(a.rt, side);
    }
    qp::ensure_board_orient(a.rt, 0);
    qeb::jp::sf_app_HvCanvas_cus_gage = 0;
    for (int t = 0; t < kBoardTurns; ++t) play_turn(0, 0);
  }

  // Techniques whose object still flies after the board's turns, tried one by
  // one from a saved slot (at most 12); the search is the same for every board.
  std::vector<int32_t> lasting_techniques() {
    static const std::vector<int32_t> found = find_lasting_techniques();
    return found;
  }

  std::vector<int32_t> find_lasting_techniques() {
    auto& m = a.m();
    std::vector<int32_t> found;
    const uint32_t t0 = m.combat.combat_turn;
    qp::save_rollback_slot(a.rt, m, t0, 0, 0, 0, 0);
    for (int32_t id = 1; id < 265 && found.size() < 12; ++id) {
      qp::restore_rollback_slot(a.rt, m, t0);
      qp::load_side_context(a.rt, 0);
      const int32_t obj = arena::at(a.rt, qeb::jp::sf_app_HvCanvas_ata, 0);
      try {
        qeb::jp::HvCanvas::AtaSet(a.rt, obj, id, 0, 1, 1, 0);
        qp::save_side_context(a.rt, 0);
        for (int t = 0; t < kBoardTurns && qeb::Ata_layer(a.rt, obj) != 0; ++t) a.tick(0, 0);
      } catch (const tovra::JavaException&) {
        continue;  // a technique the generated tables do not carry through
      }
      if (qeb::Ata_layer(a.rt, obj) != 0 && a.c().winner == -2) found.push_back(id);
    }
    qp::restore_rollback_slot(a.rt, m, t0);
    return found;
  }

  void play_turn(uint32_t in0, uint32_t in1) {
    auto& m = a.m();
    const uint32_t t = m.combat.combat_turn;
    m.rings.set_local(t, in0);
    m.rings.confirm(t, in1);
    qp::save_rollback_slot(a.rt, m, t, in0, in1, 0, qp::compute_combat_state_hash(a.rt, m.combat));
    a.tick(in0, in1);
  }

  int live_attacks() {
    int n = 0;
    for (const auto& s : a.c().sides)
      for (int32_t i = 0; i < 30; ++i) n += qeb::Ata_layer(a.rt, arena::at(a.rt, s.ata, i)) != 0 ? 1 : 0;
    return n;
  }

  // The bytes one turn's slot holds: the combat record, the statics and the
  // heap image from the watermark.
  size_t slot_bytes() {
    size_t n = sizeof(qp::CombatState) + static_cast<size_t>(qeb::jp::kStaticSlotCount) * 8;
    for (size_t i = a.m().heap_watermark; i < a.rt.heap.size(); ++i)
      n += a.rt.heap[i].ints.size() * 4 + a.rt.heap[i].longs.size() * 8 + 8;
    return n;
  }
};

void real_rollback(benchmark::State& state) {
  RealBoard b;
  auto& m = b.a.m();
  const uint32_t end = m.combat.combat_turn;
  const uint32_t depth = static_cast<uint32_t>(state.range(0));
  m.round_start_turn = end - depth;
  const int live = b.live_attacks();
  for (auto _ : state) {
    const uint32_t reached = qp::resimulate_from(m, b.session, 1, end - depth, end, qp::combat_tick_target(b.a.rt, b.a.canvas));
    benchmark::DoNotOptimize(qp::compute_combat_state_hash(b.a.rt, m.combat));
    if (reached != end) state.SkipWithError("the round ended during the rollback");
  }
  state.counters["live_attacks"] = live;
  state.counters["records_covered"] = static_cast<double>(b.a.rt.heap.size() - m.heap_watermark);
}
BENCHMARK(real_rollback)->Arg(12)->Arg(126)->Unit(benchmark::kMicrosecond);

// The same number of slots' bytes copied with memcpy (restore plus one save
// a turn).
void real_rollback_memcpy(benchmark::State& state) {
  RealBoard b;
  const size_t bytes = b.slot_bytes() * (static_cast<size_t>(state.range(0)) + 1);
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.counters["slot_bytes"] = static_cast<double>(b.slot_bytes());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(real_rollback_memcpy)->Arg(12)->Arg(126)->Unit(benchmark::kMicrosecond);

}  // namespace
