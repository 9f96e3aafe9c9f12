// HvCanvas.run, the game's only loop, with the three small helpers of its
// screens: FlushWait, SoftLabelSet and ScreenClear.
#include "games/common/jlib.h"
#include "games/vyr/shell/main_loop.h"

#include "games/common/canvas_app.h"
#include "games/common/frame_loop.h"
#include "games/common/jmedia.h"
#include "games/vyr/classes.h"
#include "games/vyr/hooks.h"
#include "games/vyr/options/debug.h"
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

// The scene number is read once per call. A scene method that changes it therefore finishes its
// own work first, and the new scene is drawn from the next call on.
void run_scene(DojaRuntime& rt, int32_t canvas) {
  switch (sf_app_HvCanvas_scene) {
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

// Gives restart_music a plain function to call; the track comes from now_bgm, so that static must
// still name the piece to be played again.
void replay_music(DojaRuntime& rt) { HvCanvas::bgmPlay(rt, 1, sf_app_HvCanvas_now_bgm); }

constexpr tovra::games::FrameOpening kOpening{run_assist_self_test, run_autosave_self_test, pvp_frame_guarded,
                                              assist_frame_update, run_scene};

}  // namespace

namespace main_loop {

// The order matters: each image must exist before its Graphics is taken, and buffers, origin and
// font are ready before the boot sequence runs.
void setup(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_scr_g = tovra::games::canvas_graphics(rt, canvas);
  sf_app_HvCanvas_back_img = create_image(rt, 240, 240);
  sf_app_HvCanvas_back_g = image_graphics(rt, sf_app_HvCanvas_back_img);
  sf_app_HvCanvas_back2_img = create_image(rt, 240, 240);
  sf_app_HvCanvas_back2_g = image_graphics(rt, sf_app_HvCanvas_back2_img);
  for (int32_t i = 0; i < 9; ++i) {
    (void)at(rt, sf_app_HvCanvas_map_img, i);  // the game reads the entry first; only its index is checked
    // Pages 0 to 5 are 240 by 240. For pages 6 to 8, i / 6 is 1, which leaves a height of 240 -
    // 172 = 68.
    at(rt, sf_app_HvCanvas_map_img, i) = create_image(rt, 240, 240 - (i / 6) * 172);
    at(rt, sf_app_HvCanvas_map_g, i) = image_graphics(rt, at(rt, sf_app_HvCanvas_map_img, i));
  }
  // Moves the origin so that drawing code can use 0 to 239 whatever the canvas size; a width of
  // 320 puts x 0 at pixel 40.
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
  // Runs after the start scene is set, so a scene chosen in there would not be overwritten.
  HvCanvas::apply_developer_switch(rt);
  sf_app_HvCanvas_key_press = 0;  // presses made while loading are dropped
}

// The period works out at 62 milliseconds, as 1000 / 16 is cut to a whole number.
void wait_for_frame(DojaRuntime& rt) { tovra::games::wait_for_frame(rt, sf_app_HvCanvas_mill, kFramePeriodMs); }

void run_frame(DojaRuntime& rt, int32_t canvas, FrameClock& clock) {
  tovra::games::open_frame(rt, canvas, sf_app_HvCanvas_scr_g, kOpening);
  tovra::games::restart_music(rt, sf_app_HvCanvas_bgm_reset, sf_app_HvCanvas_audio, 28, replay_music);
  // The frame-rate reference decides nothing, but every clock reading is a
  // runtime call with effects of its own (event pumping, the virtual clock).
  if (tovra::games::java_current_time_millis(rt) - clock.rate_ref > 1000) clock.rate_ref = tovra::games::java_current_time_millis(rt);
  // The margins are painted after the scene, covering whatever it drew outside the square, and
  // before unlock, so that they belong to the same presented frame.
  HvCanvas::ScreenClear(rt, canvas);
  tovra::games::unlock(rt, sf_app_HvCanvas_scr_g);
  // Both labels are applied again each frame from soft_no, so a scene can change a label by
  // changing its number there.
  HvCanvas::SoftLabelSet(rt, canvas, 0, at(rt, sf_app_HvCanvas_soft_no, 0));
  HvCanvas::SoftLabelSet(rt, canvas, 1, at(rt, sf_app_HvCanvas_soft_no, 1));
  sf_app_HvCanvas_frame_cnt += 1;
  // At volume 0 the sound step is skipped altogether, not run silently.
  if (sf_app_HvCanvas_snd_vol != 0) HvCanvas::SoundProc(rt, canvas);
  sf_app_HvCanvas_now_time = tovra::games::java_current_time_millis(rt);
  // The base moves to the current time, not on by 1000. One pass adds at most one second, so a
  // frame that stalls for 5000 milliseconds still counts as 1.
  if (sf_app_HvCanvas_now_time - sf_app_HvCanvas_play_base > 1000) {
    sf_app_HvCanvas_play_base = sf_app_HvCanvas_now_time;
    sf_app_HvCanvas_play_sec += 1;
  }
}

}  // namespace main_loop

namespace HvCanvas {

void run(DojaRuntime& rt, int32_t canvas) {
  // The clock lives on this stack frame and the lambda refers to it, which holds because
  // run_frame_loop is called from inside this method.
  main_loop::FrameClock clock;
  tovra::games::run_frame_loop(rt, canvas, main_loop::setup, main_loop::wait_for_frame,
                               [&clock](DojaRuntime& r, int32_t c) { main_loop::run_frame(r, c, clock); });
}

// Uses the same time stamp, mill, as wait_for_frame, so the frame wait and the waits inside a
// scene are measured from one shared static.
void FlushWait(DojaRuntime& rt, int32_t, int32_t ms) {
  tovra::games::flush_wait(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_mill, ms);
}

void SoftLabelSet(DojaRuntime& rt, int32_t canvas, int32_t key, int32_t label) {
  tovra::games::set_soft_label(rt, canvas, sf_app_HvCanvas_soft_no, sf_app_HvCanvas_soft_str, key, label);
}

void ScreenClear(DojaRuntime& rt, int32_t canvas) {
  // The width is read for each stripe that spans it.
  tovra::games::clear_margins(rt, sf_app_HvCanvas_scr_g, HvCanvas_ofs_x(rt, canvas), HvCanvas_ofs_y(rt, canvas),
                              [&] { return canvas_width(rt, canvas); });
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
