// The rollback engine on the synthetic battle: a 12-turn rollback (restore,
// resimulate with a slot save and digest per turn, digest of the present) on
// a busy board, side by side with the deepest rollback the misprediction
// window allows (126 turns); and the runtime checkpoint's capture and a turn's
// heap image against a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "pvp/testing/synthetic_battle.h"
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
      m.local_inputs[ring_index(t)] = in0;
      m.remote_inputs[ring_index(t)] = in1;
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
