// A booted second game on the generated cartridge for the field and event
// tests: the boot sequence run as the main loop's set-up does it, the probe
// answering for the methods not built yet, and the recorder of library calls.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/main_loop.h"
#include "games/vyr/statics.h"
#include "runtime/gfx/images.h"
#include "runtime/java_random.h"
#include "tests/vyr/vyr_env.h"

// Compiled once per build: internal to each test file.
namespace {
namespace vyr_field_test {

using namespace vyr::VYR_NS;
namespace cart = tovra::fixtures::vyr_cartridge;

constexpr int32_t kLeft = 1 << 16, kUp = 1 << 17, kRight = 1 << 18, kDown = 1 << 19, kSelect = 1 << 20,
                  kSoft1 = 1 << 21, kSoft2 = 1 << 22;

struct Field {
  tovra::DojaRuntime rt;
  vyr_test::CartridgeFiles files;
  vyr_test::Probe probe;
  int32_t cv = 0;
  explicit Field(bool en) : files(rt, cart::Form::Installed, en) {
    rt.fast_forward = 1;
    rt.key_override = 1;
    tovra::create_standard_objects(rt);
    restore_game_statics(tovra::StaticsSnapshot(kStaticSlotCount, 0));
    HvCanvas::clinit(rt);
    HvCanvas::SysLoad(rt);
    cv = tovra::new_object(rt, vyr::kClass_HvCanvas, vyr::kFields_HvCanvas, 0);
    HvCanvas::init(rt, cv);
    HvCanvas::SoundLoad(rt, cv);
    HvCanvas::mld(rt, cv);
    main_loop::setup(rt, cv);
    // A seeded generator, so that thresholds and draws repeat.
    // Random.<init> always seeds from the clock, so the seed goes into the record.
    sf_app_HvCanvas_rnd = tovra::new_object(rt, 0, 4, 0);
    tovra::games::jcall(rt, "java/util/Random", "<init>", "()V", sf_app_HvCanvas_rnd);
    rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(tovra::java::Random(7).raw_seed());
    sf_app_HvCanvas_ivent_flg = -1;
    sf_app_HvCanvas_scene = 3;
    probe.called.clear();
  }
  int32_t& at(int32_t a, int32_t i) { return *tovra::iaload(rt, a, i); }
  int32_t& at(int32_t a, int32_t i, int32_t j) { return at(at(a, i), j); }
  int32_t& tile(int32_t col, int32_t row) { return at(sf_app_HvCanvas_map_dat, col + 24 * row); }
  // A plain floor inside a wall border, nothing on it.
  void plain_map() {
    for (int32_t t = 0; t < 457; ++t) {
      const int32_t c = t % 24, r = t / 24;
      at(sf_app_HvCanvas_map_dat, t) = (c == 0 || r == 0 || c == 23 || r >= 17) ? 0 : 1;
    }
  }
  void place(int32_t x, int32_t y) {
    sf_app_HvCanvas_map_x = x;
    sf_app_HvCanvas_map_y = y;
  }
  // Event words straight into the table, started as TblLoad starts them.
  void script(const std::vector<cart::EventWord>& words, int32_t kind = 0) {
    for (size_t i = 0; i < words.size(); ++i) {
      at(sf_app_HvCanvas_evt_idx, static_cast<int32_t>(i), 0) = words[i][0];
      at(sf_app_HvCanvas_evt_idx, static_cast<int32_t>(i), 1) = words[i][1];
    }
    sf_app_HvCanvas_evt_src = kind;
    sf_app_HvCanvas_ivent_flg = 0;
    sf_app_HvCanvas_ivent_pos = 0;
  }
  int32_t run(int32_t key = 0) {
    sf_app_HvCanvas_key_press = key;
    const int32_t r = HvCanvas::EventRun(rt, cv);
    sf_app_HvCanvas_frame_cnt += 1;
    return r;
  }
  // One frame of the net map with key as the new press and held keys.
  void frame(int32_t key = 0, int32_t held = 0) {
    sf_app_HvCanvas_key_press = key;
    rt.key_override_bits = held;
    HvCanvas::NetMain(rt, cv);
    sf_app_HvCanvas_frame_cnt += 1;
  }
  bool called(const std::string& name) const {
    return std::find(probe.called.begin(), probe.called.end(), name) != probe.called.end();
  }
  uint32_t pixel(int32_t x, int32_t y) const { return rt.canvas.at(static_cast<size_t>(y * 240 + x)) & 0xFFFFFF; }
};

inline cart::EventWord w(int32_t cmd, int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  return cart::event_word(cmd, a, b, c, d);
}

}  // namespace vyr_field_test
}  // namespace
