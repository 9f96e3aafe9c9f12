// The first game booted on its generated cartridge, for the shared autosave
// cases (autosave_tests.inc). Included after QEB_BUILD_EN is set.
#pragma once
#include <memory>
#include <string>

#include "assist/qeb/autosave.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/shell/main_loop.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"
#include "tests/qeb/cartridge_env.h"
#include "tests/qeb/probe.h"

#define GAME_NS qeb::QEB_NS
#define GAME_SUITE_(name, build) name##Qeb##build
#if QEB_BUILD_EN
#define GAME_SUITE(name) GAME_SUITE_(name, En)
#else
#define GAME_SUITE(name) GAME_SUITE_(name, Jp)
#endif

namespace {

using namespace qeb::QEB_NS;

constexpr bool kSecondGame = false;
constexpr size_t kRecordOffset = 300, kRecordLength = 1748;

struct BootedGame {
  tovra::DojaRuntime rt;
  qeb_test::RecordingProbe probe;
  std::unique_ptr<qeb_test::CartridgeFiles> files;
  int32_t canvas = 0;
  BootedGame() {
    restore_game_statics(tovra::StaticsSnapshot(kStaticSlotCount, 0));
    rt.fast_forward = 1;
    files = std::make_unique<qeb_test::CartridgeFiles>(rt);
    tovra::create_standard_objects(rt);
    HvCanvas::clinit(rt);
    canvas = tovra::new_object(rt, qeb::kClass_HvCanvas, qeb::kFields_HvCanvas, 0);
    HvCanvas::init(rt, canvas);
    main_loop::setup(rt, canvas);  // an empty save area: a new game, saved
    probe.calls.clear();
  }
  const std::string& dir() const { return files->tmp; }
  void frame() { main_loop::run_frame(rt, canvas); }
  // The town's data and picture, as the travel between towns loads them.
  void load_town(int32_t town) {
    sf_app_HvCanvas_machi_no = town;
    HvCanvas::PicLoad(rt, canvas, town, 0);
    HvCanvas::PicLoad(rt, canvas, town, 1);
  }
  void load_map(int32_t map) {
    sf_app_HvCanvas_map_no = map;
    HvCanvas::MapLoad(rt, canvas, map, 0);
  }
  // The presenter that plays melody `n`, as the game's music starts it.
  int32_t melody_presenter(int32_t n) { return *tovra::iaload(rt, sf_app_HvCanvas_m_audio, n); }
};

}  // namespace
