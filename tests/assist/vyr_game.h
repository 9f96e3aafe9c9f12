// The second game booted on its generated cartridge, for the shared autosave
// cases (autosave_tests.inc). Included after VYR_BUILD_EN is set.
#pragma once
#include <string>

#include "assist/vyr/autosave.h"
#include "games/common/jcall.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/main_loop.h"
#include "games/vyr/statics.h"
#include "runtime/doja_runtime.h"
#include "tests/vyr/vyr_env.h"

#define GAME_NS vyr::VYR_NS
// The name is pasted here, one macro below GAME_SUITE, so that a macro given as the name is
// expanded first. GAME_SUITE(Autosave) gives AutosaveVyrEn or AutosaveVyrJp.
#define GAME_SUITE_(name, build) name##Vyr##build
#if VYR_BUILD_EN
#define GAME_SUITE(name) GAME_SUITE_(name, En)
#else
#define GAME_SUITE(name) GAME_SUITE_(name, Jp)
#endif

namespace {

using namespace vyr::VYR_NS;

// These constants have the same names as in the first game's header, so shared cases can be
// written once for both games.
constexpr bool kSecondGame = true;
constexpr size_t kRecordOffset = 400, kRecordLength = 2192;

// The runtime must stay the first member: files is built from it, and members are built in the
// order they are declared.
struct BootedGame {
  tovra::DojaRuntime rt;
  vyr_test::Probe probe;
  vyr_test::CartridgeFiles files;
  int32_t canvas = 0;
  // The clock is kept here because run_frame needs the same one from frame to frame.
  main_loop::FrameClock clock;
  BootedGame() : files(rt, vyr_test::cart::Form::Installed, kEnBuild) {
    tovra::create_standard_objects(rt);
    // The game's statics outlive a single test, so they are zeroed before clinit fills them; the
    // other order would wipe what clinit sets.
    restore_game_statics(tovra::StaticsSnapshot(kStaticSlotCount, 0));
    HvCanvas::clinit(rt);
    using tovra::games::jcall_int;
    canvas = tovra::new_object(rt, vyr::kClass_HvCanvas, vyr::kFields_HvCanvas, 0);
    HvCanvas::init(rt, canvas);
    sf_app_HvCanvas_scr_g = jcall_int(rt, "app/HvCanvas", "getGraphics", "()Lcom/nttdocomo/ui/Graphics;", canvas);
    // Makes a 240 by 240 image and writes the handles of the image and its graphics into the two
    // statics passed by reference.
    auto image = [&](int32_t& img, int32_t& g) {
      img = jcall_int(rt, "com/nttdocomo/ui/Image", "createImage", "(II)Lcom/nttdocomo/ui/Image;", int32_t{240},
                      int32_t{240});
      g = jcall_int(rt, "com/nttdocomo/ui/Image", "getGraphics", "()Lcom/nttdocomo/ui/Graphics;", img);
    };
    image(sf_app_HvCanvas_back_img, sf_app_HvCanvas_back_g);
    image(sf_app_HvCanvas_back2_img, sf_app_HvCanvas_back2_g);
    sf_app_HvCanvas_font = jcall_int(rt, "com/nttdocomo/ui/Font", "getFont", "(I)Lcom/nttdocomo/ui/Font;", int32_t{0});
    rt.fast_forward = 1;
    main_loop::setup(rt, canvas);  // an empty save area: a new game, saved
  }
  const std::string& dir() const { return files.tmp; }
  void frame() { main_loop::run_frame(rt, canvas, clock); }
  void load_town(int32_t town) {
    // The town number is set before both loads, so the game's state names the town being loaded.
    sf_app_HvCanvas_machi_no = town;
    HvCanvas::AreaLoad(rt, canvas, town, 0);
    HvCanvas::AreaLoad(rt, canvas, town, 1);
  }
  void load_map(int32_t map) {
    sf_app_HvCanvas_map_no = map;
    HvCanvas::MapLoad(rt, canvas, map, 0);
  }
  // The presenter that plays melody `n`, as the game's music starts it.
  int32_t melody_presenter(int32_t n) { return *tovra::iaload(rt, sf_app_HvCanvas_mld_audio, n); }
};

}  // namespace
