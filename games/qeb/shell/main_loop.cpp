// HvCanvas.run, the game's only loop, with the three small helpers every
// screen uses: ScreenClear, SoftLabelSet and FlushWait.
#include "games/qeb/classes.h"
#include "games/qeb/shell/main_loop.h"

#include "games/common/jlib.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
using tovra::JavaException;
using tovra::games::java_current_time_millis;
using namespace tovra::games;

namespace main_loop {

SceneMethod scene_method(int32_t scene) {
  switch (scene) {
    case -2: return HvCanvas::TitleMain;
    case -1: return HvCanvas::DispTest;
    case 0: return HvCanvas::DebugMenu;
    case 1: return HvCanvas::BattleMain;
    case 2: return HvCanvas::CustomMain;
    case 3: return HvCanvas::NetMain;
    case 4: return HvCanvas::VodMenu;
    case 5: return HvCanvas::MachiMain;
    case 6: return HvCanvas::QuestMenu;
    case 7: return HvCanvas::ShopMain;
    case 8: return HvCanvas::TraderMain;
    case 9: return HvCanvas::RankingMain;
    case 10: return HvCanvas::NetListMain;
    default: return nullptr;  // no scene method; the frame is still paced, shown and counted
  }
}

}  // namespace main_loop

namespace {

void dispatch_scene(DojaRuntime& rt, int32_t canvas, int32_t scene) {
  if (main_loop::SceneMethod m = main_loop::scene_method(scene)) m(rt, canvas);
}

}  // namespace

namespace main_loop {

void setup(DojaRuntime& rt, int32_t canvas) {
  using namespace tovra;
  sf_app_HvCanvas_scr_g = canvas_graphics(rt, canvas);
  sf_app_HvCanvas_buf_img = create_image(rt, 240, 240);
  sf_app_HvCanvas_buf_g = image_graphics(rt, sf_app_HvCanvas_buf_img);
  sf_app_HvCanvas_sub_img = create_image(rt, 240, 240);
  sf_app_HvCanvas_sub_g = image_graphics(rt, sf_app_HvCanvas_sub_img);
  for (int32_t i = 0; i < 9; ++i) {
    int32_t img = create_image(rt, 240, 240 - (i / 6) * 172);
    *iaload(rt, sf_app_HvCanvas_net_bg, i) = img;
    int32_t g = image_graphics(rt, *iaload(rt, sf_app_HvCanvas_net_bg, i));
    *iaload(rt, sf_app_HvCanvas_map_img, i) = g;
  }
  int32_t w = tovra::games::canvas_width(rt, canvas);
  int32_t h = tovra::games::canvas_height(rt, canvas);
  set_origin(rt, sf_app_HvCanvas_scr_g, w / 2 - 120, h / 2 - 120);
  sf_app_HvCanvas_font = get_font(rt, 0);
  set_font(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_font);
  set_font(rt, sf_app_HvCanvas_buf_g, sf_app_HvCanvas_font);
  try {
    // The boot image is optional: without it the boot screen lacks its pictures.
    int32_t media = media_image(rt, new_string_literal(rt, "resource:///0.gif"));
    use_image(rt, media);
    sf_app_HvCanvas_boot_img = media_image_image(rt, media);
  } catch (const JavaException&) {
  }
  HvCanvas::GameInit(rt, canvas);
  HvCanvas::bgmPlay(rt, 1, 0);
  sf_app_HvCanvas_scene = -2;
  sf_app_HvCanvas_key_push = 0;
}

void wait_for_frame(DojaRuntime& rt) {
  for (;;) {
    java_gc(rt);
    thread_yield(rt);
    if (java_current_time_millis(rt) - sf_app_HvCanvas_mill >= kFramePeriodMs) break;
  }
  sf_app_HvCanvas_mill = java_current_time_millis(rt);  // a second, fresh reading
}

void run_frame(DojaRuntime& rt, int32_t canvas) {
  using namespace tovra;
  phone_set_attribute(rt, int32_t{0}, int32_t{1});
  lock(rt, sf_app_HvCanvas_scr_g);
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
    for (int32_t i = 0; i < 16; ++i) {
      int32_t presenter = *iaload(rt, sf_app_HvCanvas_audio, i);
      presenter_stop(rt, presenter);
    }
    HvCanvas::bgmPlay(rt, 1, sf_app_HvCanvas_now_bgm);
    sf_app_HvCanvas_bgm_reset = 0;
  }
  HvCanvas::ScreenClear(rt, canvas);
  unlock(rt, sf_app_HvCanvas_scr_g);
  HvCanvas::SoundProc(rt, canvas);
  HvCanvas::SoftLabelSet(rt, canvas, 0, *iaload(rt, sf_app_HvCanvas_soft_no, 0));
  HvCanvas::SoftLabelSet(rt, canvas, 1, *iaload(rt, sf_app_HvCanvas_soft_no, 1));
  sf_app_HvCanvas_frame_cnt += 1;
}

}  // namespace main_loop

namespace HvCanvas {

// A JavaException that escapes a frame leaves run (and App.start) as it is:
// ending here quietly would let the host report a crash as a normal exit.
// The program entry reports it ("Uncaught JavaException") and exits with 2.
void run(DojaRuntime& rt, int32_t canvas) {
  main_loop::setup(rt, canvas);
  for (;;) {
    main_loop::wait_for_frame(rt);
    main_loop::run_frame(rt, canvas);
  }
}

void ScreenClear(DojaRuntime& rt, int32_t canvas) {
  using namespace tovra;
  int32_t g = sf_app_HvCanvas_scr_g;
  int32_t ox = HvCanvas_ofs_x(rt, canvas);
  int32_t oy = HvCanvas_ofs_y(rt, canvas);
  set_rgb(rt, g, 0, 0, 0);
  int32_t w = tovra::games::canvas_width(rt, canvas);
  fill_rect(rt, g, -ox, -oy, w, oy);
  fill_rect(rt, g, -ox, 240, w, oy + 1);
  fill_rect(rt, g, -ox, 0, ox, 240);
  fill_rect(rt, g, 240, 0, ox, 240);
}

void SoftLabelSet(DojaRuntime& rt, int32_t canvas, int32_t key, int32_t label) {
  using namespace tovra;
  if (*iaload(rt, sf_app_HvCanvas_soft_no, key + 2) == label) return;
  int32_t text = *iaload(rt, sf_app_HvCanvas_soft_label, label);
  set_soft_label(rt, canvas, key, text);
  *iaload(rt, sf_app_HvCanvas_soft_no, key + 2) = label;
}

void FlushWait(DojaRuntime& rt, int32_t, int32_t ms) {
  unlock(rt, sf_app_HvCanvas_scr_g);
  sf_app_HvCanvas_mill = java_current_time_millis(rt);
  // A busy wait on purpose: every clock reading lets the host pump events.
  while (java_current_time_millis(rt) - sf_app_HvCanvas_mill < ms) {
  }
  lock(rt, sf_app_HvCanvas_scr_g);
}

}  // namespace HvCanvas

}  // namespace qeb::QEB_NS
