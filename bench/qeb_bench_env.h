// The first game's JP build over the generated installed cartridge, for the
// benchmarks: the cartridge written once per program into a private folder,
// a runtime pointed at it with the canvas made, and the stand-in for the
// start-up download (its last step builds the sprite sets; the other methods
// not built yet answer nothing).
#pragma once
#include <cstring>
#include <string>

#include "games/common/unbuilt.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/peers.h"
#include "tools/fixtures/qeb_cartridge.h"

namespace qeb_bench {

namespace cart = tovra::fixtures::qeb_cartridge;

struct TempCartridge {
  std::string dir = tovra::platform::make_private_temp_dir("qebbench");
  TempCartridge() { cart::write(cart::Form::Installed, dir); }
  ~TempCartridge() { tovra::platform::remove_tree(dir); }
};
inline const std::string& cartridge_dir() {
  static const TempCartridge cartridge;
  return cartridge.dir;
}

// Fresh statics, the runtime on the cartridge, <clinit> and the canvas;
// returns the canvas.
inline int32_t open_game(tovra::DojaRuntime& rt) {
  using namespace qeb::jp;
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
  const int32_t canvas = tovra::new_object(rt, qeb::kClass_HvCanvas, qeb::kFields_HvCanvas, 0);
  HvCanvas::init(rt, canvas);
  return canvas;
}

class DataStandIn : public tovra::games::UnbuiltProbe {
 public:
  DataStandIn(tovra::DojaRuntime& rt, int32_t canvas) : rt_(rt), canvas_(canvas) { tovra::games::set_unbuilt_probe(this); }
  ~DataStandIn() override { tovra::games::set_unbuilt_probe(nullptr); }
  int64_t method(const char*, const char* name) override {
    if (std::strcmp(name, "HvCanvas.DL") == 0) qeb::jp::HvCanvas::SprLoad(rt_, canvas_);
    return 0;
  }
  bool hook(const char*, const char*, int64_t&) override { return false; }

 private:
  tovra::DojaRuntime& rt_;
  int32_t canvas_;
};

}  // namespace qeb_bench
