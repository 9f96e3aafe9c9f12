// A battle booted on the cartridge for the enemy and attack kind tests, with
// the board, the navi and the random draws under the test's control. Include
// it after QEB_BUILD_EN is set.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "games/common/jio.h"
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/qeb.h"
#include "games/qeb/shell/main_loop.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_random.h"
#include "tests/qeb/cartridge_env.h"
#include "tests/qeb/probe.h"
#include "tools/fixtures/qeb_cartridge.h"

// In the build's own namespace: the JP and EN tests are linked together.
namespace qeb_test::QEB_NS {

using namespace qeb;
using namespace qeb::QEB_NS;

// The game is booted once; every start() runs a fresh battle from the
// booted statics (the battle start makes its own panels, attack objects,
// navi, enemies and field objects).
struct KindBattle {
  tovra::DojaRuntime rt;
  RecordingProbe probe;
  std::unique_ptr<CartridgeFiles> files;
  int32_t canvas = 0;
  tovra::StaticsSnapshot booted;

  KindBattle() {
    restore_game_statics(tovra::StaticsSnapshot(kStaticSlotCount, 0));
    rt.fast_forward = 1;
    files = std::make_unique<CartridgeFiles>(rt);
    tovra::create_standard_objects(rt);
    HvCanvas::clinit(rt);
    canvas = tovra::new_object(rt, kClass_HvCanvas, kFields_HvCanvas, 0);
    HvCanvas::init(rt, canvas);
    main_loop::setup(rt, canvas);
    capture_game_statics(booted);
  }

  // A battle against enemy group `group` from the Viruruduri.
  void start(int32_t group) {
    restore_game_statics(booted);
    seed(42);
    sf_app_HvCanvas_scene = 3;
    sf_app_HvCanvas_ivent_flg = -1;
    sf_app_HvCanvas_now_hp = 100;
    sf_app_HvCanvas_max_hp = 300;
    HvCanvas::BattleInit(rt, canvas, group);
  }

  int32_t ene(int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_ene, i); }
  int32_t ata(int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_ata, i); }
  int32_t panel(int32_t x, int32_t y) { return tovra::games::at(rt, sf_app_HvCanvas_panel, y, x); }
  int32_t& occupant(int32_t x, int32_t y) { return BtPanel_occ_no(rt, panel(x, y)); }
  int32_t oki(int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_okimono, i); }

  void seed(int64_t s) { rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(tovra::java::Random(s).raw_seed()); }

  // Seeds the generator so that the next draws (n, value) give those values
  // ((nextInt >>> 1) % n); a value of -1 takes whatever comes.
  void rig(std::initializer_list<std::pair<int32_t, int32_t>> draws) {
    for (uint64_t s = 1;; ++s) {
      tovra::java::Random r(0);
      r.set_raw_seed(s);
      bool ok = true;
      for (const auto& [n, want] : draws) {
        const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(r.next_int()) >> 1) % n;
        if (want >= 0 && v != want) {
          ok = false;
          break;
        }
      }
      if (ok) {
        rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(s);
        return;
      }
    }
  }

  // The navi stands on (x, y).
  void navi(int32_t x, int32_t y) {
    occupant(sf_app_Delv_pos_x, sf_app_Delv_pos_y) = 0;
    sf_app_Delv_pos_x = x;
    sf_app_Delv_pos_y = y;
    sf_app_Delv_old_x = x;
    sf_app_Delv_old_y = y;
    occupant(x, y) = 1;
  }
  // Another enemy (the second) stands on (x, y) and blocks it.
  void block(int32_t x, int32_t y) { occupant(x, y) = 3; }
  // Every panel of side 1 but those already taken is blocked.
  void fill_enemy_side() {
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 3; x < 6; ++x)
        if (occupant(x, y) == 0) block(x, y);
  }
  // The live attack objects.
  int32_t live_objects() {
    int32_t n = 0;
    for (int32_t i = 0; i < 30; ++i) n += Ata_layer(rt, ata(i)) != 0 ? 1 : 0;
    return n;
  }
};

// Counts the draws from the game's random object.
struct DrawCounter : Tap {
  explicit DrawCounter(tovra::DojaRuntime& rt) : Tap(rt) {}
  int32_t draws() const { return static_cast<int32_t>(of("java/util/Random", "nextInt").size()); }
};

}  // namespace qeb_test::QEB_NS
