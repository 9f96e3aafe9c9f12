// The first game's start-up to the title in fast-forward, and one title
// frame. Until the data layer and its cartridge exist, the data blocks and
// resource tables are stood in by streams of synthetic bytes answered in
// place of the methods not built yet, so the figures cover the start-up and
// title code of this tree and the runtime rows they call.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "games/common/unbuilt.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/qeb.h"
#include "games/qeb/shell/main_loop.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"
#include "runtime/peers.h"

namespace {

using namespace qeb::jp;

class DataStandIn : public tovra::games::UnbuiltProbe {
 public:
  explicit DataStandIn(tovra::DojaRuntime& rt) : rt_(rt), bytes_(4096) {
    for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<uint8_t>(i % 251);
    tovra::games::set_unbuilt_probe(this);
  }
  ~DataStandIn() override { tovra::games::set_unbuilt_probe(nullptr); }
  int64_t method(const char*, const char* name) override {
    if (std::strcmp(name, "HvCanvas.DataOpen") == 0 || std::strcmp(name, "HvCanvas.dataGetRes") == 0) {
      tovra::HeapObject o;
      o.kind = tovra::ObjectKind::InputStream;
      o.stream = std::make_shared<tovra::StreamData>();
      o.stream->bytes = bytes_;
      return rt_.append(std::move(o));
    }
    return 0;
  }
  bool hook(const char*, const char*, int64_t&) override { return false; }

 private:
  tovra::DojaRuntime& rt_;
  std::vector<uint8_t> bytes_;
};

struct Booted {
  tovra::DojaRuntime rt;
  int32_t canvas = 0;
  uint64_t objects_made = 0;
  Booted() {
    restore_game_statics(tovra::StaticsSnapshot(kStaticSlotCount, 0));
    rt.fast_forward = 1;
    tovra::create_standard_objects(rt);
    HvCanvas::clinit(rt);
    canvas = tovra::new_object(rt, qeb::kClass_HvCanvas, qeb::kFields_HvCanvas, 0);
    HvCanvas::init(rt, canvas);
    for (int32_t set : {45, 46}) {
      for (int32_t* t : {&sf_app_HvCanvas_spr_sx, &sf_app_HvCanvas_spr_sy, &sf_app_HvCanvas_spr_w,
                         &sf_app_HvCanvas_spr_h, &sf_app_HvCanvas_spr_ox, &sf_app_HvCanvas_spr_oy}) {
        *tovra::iaload(rt, *t, set) = tovra::new_int_array(rt, 40);
      }
    }
  }
  void boot() {
    const uint64_t before = rt.object_count();
    main_loop::setup(rt, canvas);
    objects_made = rt.object_count() - before;
  }
};

void BM_BootToTitle(benchmark::State& state) {
  uint64_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<Booted>();
    DataStandIn data(b->rt);
    state.ResumeTiming();
    b->boot();
    objects = b->objects_made;
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
  state.counters["heap_objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_BootToTitle)->Unit(benchmark::kMillisecond);

void BM_TitleFrame(benchmark::State& state) {
  Booted b;
  DataStandIn data(b.rt);
  b.boot();
  const uint64_t before = b.rt.object_count();
  int64_t frames = 0;
  for (auto _ : state) {
    main_loop::run_frame(b.rt, b.canvas);
    ++frames;
  }
  state.counters["heap_objects_per_frame"] =
      frames > 0 ? static_cast<double>(b.rt.object_count() - before) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
