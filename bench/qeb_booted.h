// The first game's JP build started on the installed generated cartridge
// for the benchmarks: the runtime, the canvas and the main loop's set-up,
// with the start-up download's stand-in.
#pragma once
#include <cstring>
#include <string>

#include "bench/temp_cartridge.h"
#include "games/common/pass_through.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/qeb.h"
#include "games/qeb/shell/main_loop.h"
#include "games/qeb/statics.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/peers.h"
#include "tools/fixtures/qeb_cartridge.h"

namespace {

using namespace qeb::jp;

namespace cart = tovra::fixtures::qeb_cartridge;

// The generated cartridge of a form (installed, or the suites' one), written
// once for the whole program.
const std::string& cartridge_dir(cart::Form form = cart::Form::Installed) {
  static const bench::TempCartridge installed("qebbench", &cart::write, cart::Form::Installed);
  if (form != cart::Form::Suites) return installed.dir;
  static const bench::TempCartridge suites("qebbench", &cart::write, cart::Form::Suites);
  return suites.dir;
}

// A probe that keeps every pass-through value; nothing is recorded.
class DataStandIn : public tovra::games::HookProbe {
 public:
  DataStandIn(tovra::DojaRuntime&, int32_t) { tovra::games::set_hook_probe(this); }
  ~DataStandIn() override { tovra::games::set_hook_probe(nullptr); }
  bool hook(const char*, const char*, int64_t&) override { return false; }
};

struct Booted {
  tovra::DojaRuntime rt;
  int32_t canvas = 0;
  uint64_t objects_made = 0;
  explicit Booted(cart::Form form = cart::Form::Installed) {
    restore_game_statics(tovra::StaticsSnapshot(kStaticSlotCount, 0));
    rt.fast_forward = 1;
    const std::string base = cartridge_dir(form) + "/assets/QeB_jp";
    rt.jar_path = base + "/bin/QeB.jar";
    rt.sp_path = base + "/sp/QeB.sp";
    rt.sav_path = cartridge_dir(form) + "/unused.sav";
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

}  // namespace
