// The first game's start-up to the title in fast-forward on the installed
// generated cartridge, and one title frame. The start-up download is not
// built yet: its stand-in runs only its last step (the sprite sets), and the
// other methods not built yet answer nothing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/memcpy_reference.h"
#include "games/common/unbuilt.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/qeb.h"
#include "games/qeb/shell/main_loop.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"
#include "platform/platform.h"
#include "runtime/peers.h"
#include "tools/fixtures/qeb_cartridge.h"

namespace {

using namespace qeb::jp;

namespace cart = tovra::fixtures::qeb_cartridge;

// The generated installed cartridge, written once for the whole program
// into a private folder removed at its end.
struct TempCartridge {
  std::string dir = tovra::platform::make_private_temp_dir("qebbench");
  TempCartridge() { cart::write(cart::Form::Installed, dir); }
  ~TempCartridge() { tovra::platform::remove_tree(dir); }
};
const std::string& cartridge_dir() {
  static const TempCartridge cartridge;
  return cartridge.dir;
}

class DataStandIn : public tovra::games::UnbuiltProbe {
 public:
  DataStandIn(tovra::DojaRuntime& rt, int32_t canvas) : rt_(rt), canvas_(canvas) {
    tovra::games::set_unbuilt_probe(this);
  }
  ~DataStandIn() override { tovra::games::set_unbuilt_probe(nullptr); }
  int64_t method(const char*, const char* name) override {
    if (std::strcmp(name, "HvCanvas.DL") == 0) HvCanvas::SprLoad(rt_, canvas_);
    return 0;
  }
  bool hook(const char*, const char*, int64_t&) override { return false; }

 private:
  tovra::DojaRuntime& rt_;
  int32_t canvas_;
};

struct Booted {
  tovra::DojaRuntime rt;
  int32_t canvas = 0;
  uint64_t objects_made = 0;
  Booted() {
    restore_game_statics(tovra::StaticsSnapshot(kStaticSlotCount, 0));
    rt.fast_forward = 1;
    const std::string base = cartridge_dir() + "/assets/QeB_jp";
    rt.jar_path = base + "/bin/QeB.jar";
    rt.sp_path = base + "/sp/QeB.sp";
    rt.sav_path = cartridge_dir() + "/unused.sav";
    tovra::platform::read_file(rt.sp_path, rt.scratchpad);
    rt.data_offset = 0;
    tovra::create_standard_objects(rt);
    HvCanvas::clinit(rt);
    canvas = tovra::new_object(rt, qeb::kClass_HvCanvas, qeb::kFields_HvCanvas, 0);
    HvCanvas::init(rt, canvas);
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
    DataStandIn data(b->rt, b->canvas);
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
  DataStandIn data(b.rt, b.canvas);
  b.boot();
  const uint64_t before = b.rt.object_count();
  int64_t frames = 0;
  bench::PartTimer timer;
  for (auto _ : state) {
    timer.start();
    main_loop::run_frame(b.rt, b.canvas);
    timer.stop();
    ++frames;
  }
  state.counters["heap_objects_per_frame"] =
      frames > 0 ? static_cast<double>(b.rt.object_count() - before) / static_cast<double>(frames) : 0.0;
  // The frame's time over a memcpy of its pixels (canvas, text layer and
  // HD layer).
  bench::report_vs_memcpy(state, timer, b.rt.canvas.size() + b.rt.text_layer.size() + b.rt.hd_text_layer.size());
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
