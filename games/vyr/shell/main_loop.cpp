// HvCanvas.run, the game's only loop, with the three small helpers of its
// screens: FlushWait, SoftLabelSet and ScreenClear.
#include "games/common/jlib.h"
#include "games/vyr/shell/main_loop.h"

#include "games/common/canvas_app.h"
#include "games/common/jmedia.h"
#include "games/vyr/classes.h"
#include "games/vyr/hooks.h"
#include "games/vyr/menus/debug.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS {

using tovra::games::at;
using tovra::DojaRuntime;
using tovra::games::create_image;
using tovra::games::image_graphics;

namespace {

int32_t canvas_width(DojaRuntime& rt, int32_t canvas) { return tovra::games::canvas_width(rt, canvas); }
int32_t canvas_height(DojaRuntime& rt, int32_t canvas) {
  return tovra::games::canvas_height(rt, canvas);
}

void dispatch_scene(DojaRuntime& rt, int32_t canvas, int32_t scene) {
  switch (scene) {
    case -2: HvCanvas::TitleMain(rt, canvas); break;
    case -1: HvCanvas::DispTest(rt, canvas); break;
    case 0: HvCanvas::DebugMenu(rt, canvas); break;
    case 1: HvCanvas::BattleMain(rt, canvas); break;
    case 2: HvCanvas::CustomMain(rt, canvas); break;
    case 3: HvCanvas::NetMain(rt, canvas); break;
    case 4: HvCanvas::VodMenu(rt, canvas); break;
    case 5: HvCanvas::MachiMain(rt, canvas); break;
    case 6: HvCanvas::QuestMenu(rt, canvas); break;
    case 7: HvCanvas::ShopMain(rt, canvas); break;
    case 8: HvCanvas::TraderMain(rt, canvas); break;
    default: break;  // no scene method; the frame is still shown and counted
  }
}

}  // namespace

namespace main_loop {

void setup(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_scr_g = tovra::games::canvas_graphics(rt, canvas);
  sf_app_HvCanvas_back_img = create_image(rt, 240, 240);
  sf_app_HvCanvas_back_g = image_graphics(rt, sf_app_HvCanvas_back_img);
  sf_app_HvCanvas_back2_img = create_image(rt, 240, 240);
  sf_app_HvCanvas_back2_g = image_graphics(rt, sf_app_HvCanvas_back2_img);
  for (int32_t i = 0; i < 9; ++i) {
    (void)at(rt, sf_app_HvCanvas_map_img, i);  // the game reads the entry first; only its index is checked
    at(rt, sf_app_HvCanvas_map_img, i) = create_image(rt, 240, 240 - (i / 6) * 172);
    at(rt, sf_app_HvCanvas_map_g, i) = image_graphics(rt, at(rt, sf_app_HvCanvas_map_img, i));
  }
  tovra::games::set_origin(rt, sf_app_HvCanvas_scr_g, canvas_width(rt, canvas) / 2 - 120, canvas_height(rt, canvas) / 2 - 120);
  sf_app_HvCanvas_font = tovra::games::get_font(rt, 0);
  tovra::games::set_font(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_font);
  tovra::games::set_font(rt, sf_app_HvCanvas_back_g, sf_app_HvCanvas_font);
#if VYR_BUILD_EN
  HvCanvas::EnBgLoad(rt, canvas);  // the EN backgrounds, then the boot sequence
#else
  HvCanvas::GameInit(rt, canvas);
#endif
  HvCanvas::bgmPlay(rt, 1, 0);
  sf_app_HvCanvas_scene = -2;
  HvCanvas::apply_developer_switch(rt);
  sf_app_HvCanvas_key_press = 0;  // presses made while loading are dropped
}

void wait_for_frame(DojaRuntime& rt) { tovra::games::wait_for_frame(rt, sf_app_HvCanvas_mill, kFramePeriodMs); }

void run_frame(DojaRuntime& rt, int32_t canvas, FrameClock& clock) {
  tovra::games::phone_set_attribute(rt, int32_t{0}, int32_t{1});
  tovra::games::lock(rt, sf_app_HvCanvas_scr_g);
  if (rt.assist_self_test) {
    run_assist_self_test(rt, canvas);
  } else if (rt.autosave_self_test) {
    run_autosave_self_test(rt, canvas);
  }
  if (!pvp_frame_guarded(rt, canvas)) {
    assist_frame_update(rt, canvas);
    dispatch_scene(rt, canvas, sf_app_HvCanvas_scene);
  }
  if (sf_app_HvCanvas_bgm_reset != 0) {
    for (int32_t i = 0; i < 28; ++i) {
      tovra::games::presenter_stop(rt, at(rt, sf_app_HvCanvas_audio, i));
    }
    HvCanvas::bgmPlay(rt, 1, sf_app_HvCanvas_now_bgm);
    sf_app_HvCanvas_bgm_reset = 0;
  }
  // The frame-rate reference decides nothing, but every clock reading is a
  // runtime call with effects of its own (event pumping, the virtual clock).
  if (tovra::games::java_current_time_millis(rt) - clock.rate_ref > 1000) clock.rate_ref = tovra::games::java_current_time_millis(rt);
  HvCanvas::ScreenClear(rt, canvas);
  tovra::games::unlock(rt, sf_app_HvCanvas_scr_g);
  HvCanvas::SoftLabelSet(rt, canvas, 0, at(rt, sf_app_HvCanvas_soft_no, 0));
  HvCanvas::SoftLabelSet(rt, canvas, 1, at(rt, sf_app_HvCanvas_soft_no, 1));
  sf_app_HvCanvas_frame_cnt += 1;
  if (sf_app_HvCanvas_snd_vol != 0) HvCanvas::SoundProc(rt, canvas);
  sf_app_HvCanvas_now_time = tovra::games::java_current_time_millis(rt);
  if (sf_app_HvCanvas_now_time - sf_app_HvCanvas_play_base > 1000) {
    sf_app_HvCanvas_play_base = sf_app_HvCanvas_now_time;
    sf_app_HvCanvas_play_sec += 1;
  }
}

}  // namespace main_loop

namespace HvCanvas {

// A JavaException that escapes a frame leaves run (and App.start) as it is:
// ending quietly would report a crash as a normal exit. The program entry
// reports it ("Uncaught JavaException") and exits with 2.
void run(DojaRuntime& rt, int32_t canvas) {
  main_loop::setup(rt, canvas);
  main_loop::FrameClock clock;
  for (;;) {
    main_loop::wait_for_frame(rt);
    main_loop::run_frame(rt, canvas, clock);
  }
}

void FlushWait(DojaRuntime& rt, int32_t, int32_t ms) {
  tovra::games::unlock(rt, sf_app_HvCanvas_scr_g);
  sf_app_HvCanvas_mill = tovra::games::java_current_time_millis(rt);
  // A busy wait on purpose: every clock reading lets the host pump events.
  while (tovra::games::java_current_time_millis(rt) - sf_app_HvCanvas_mill < static_cast<int64_t>(ms)) {
  }
  tovra::games::lock(rt, sf_app_HvCanvas_scr_g);
}

void SoftLabelSet(DojaRuntime& rt, int32_t canvas, int32_t key, int32_t label) {
  if (at(rt, sf_app_HvCanvas_soft_no, key + 2) == label) return;
  tovra::games::set_soft_label(rt, canvas, key, at(rt, sf_app_HvCanvas_soft_str, label));
  at(rt, sf_app_HvCanvas_soft_no, key + 2) = label;
}

void ScreenClear(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  const int32_t ox = HvCanvas_ofs_x(rt, canvas);
  const int32_t oy = HvCanvas_ofs_y(rt, canvas);
  tovra::games::set_rgb(rt, g, 0, 0, 0);
  tovra::games::fill_rect(rt, g, -ox, -oy, canvas_width(rt, canvas), oy);
  tovra::games::fill_rect(rt, g, -ox, 240, canvas_width(rt, canvas), oy + 1);
  tovra::games::fill_rect(rt, g, -ox, 0, ox, 240);
  tovra::games::fill_rect(rt, g, 240, 0, ox, 240);
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
