// HvCanvas.run, the game's only loop, with the three small helpers every
// screen uses: ScreenClear, SoftLabelSet and FlushWait.
#include "games/qeb/classes.h"
#include "games/qeb/shell/main_loop.h"

#include "games/common/frame_loop.h"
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

// A null result is a normal answer, so a caller must test it before calling. The returned method
// takes the canvas explicitly, and the number is not range-checked anywhere else here: -3 or 11
// falls to default.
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

// The scene number is read once, before the call, so a scene method that writes a new number
// affects the next lookup and not the frame in progress.
void run_scene(DojaRuntime& rt, int32_t canvas) {
  if (main_loop::SceneMethod m = main_loop::scene_method(sf_app_HvCanvas_scene)) m(rt, canvas);
}

void replay_music(DojaRuntime& rt) { HvCanvas::bgmPlay(rt, 1, sf_app_HvCanvas_now_bgm); }

// The entries are positional, so their order must match the members of FrameOpening. The scene
// comes last, after both self-test hooks, the online battle step and the assist update.
constexpr FrameOpening kOpening{run_assist_self_test, run_autosave_self_test, pvp_frame_guarded, assist_frame_update,
                                run_scene};

}  // namespace

namespace main_loop {

// Builds what the frames draw on, and must finish before the first run_frame. It stores into
// net_bg and map_img, so clinit must already have made those arrays.
void setup(DojaRuntime& rt, int32_t canvas) {
  using namespace tovra;
  sf_app_HvCanvas_scr_g = canvas_graphics(rt, canvas);
  sf_app_HvCanvas_buf_img = create_image(rt, 240, 240);
  sf_app_HvCanvas_buf_g = image_graphics(rt, sf_app_HvCanvas_buf_img);
  sf_app_HvCanvas_sub_img = create_image(rt, 240, 240);
  sf_app_HvCanvas_sub_g = image_graphics(rt, sf_app_HvCanvas_sub_img);
  for (int32_t i = 0; i < 9; ++i) {
    // Integer division picks the height: i / 6 is 0 for images 0 to 5, giving 240, and 1 for
    // images 6 to 8, giving 240 - 172 = 68.
    int32_t img = create_image(rt, 240, 240 - (i / 6) * 172);
    *iaload(rt, sf_app_HvCanvas_net_bg, i) = img;
    // The image goes into net_bg and its graphics object into map_img at the same index, so entry
    // i of one draws into entry i of the other.
    int32_t g = image_graphics(rt, *iaload(rt, sf_app_HvCanvas_net_bg, i));
    *iaload(rt, sf_app_HvCanvas_map_img, i) = g;
  }
  int32_t w = tovra::games::canvas_width(rt, canvas);
  int32_t h = tovra::games::canvas_height(rt, canvas);
  // Centres a 240 by 240 square on the display. A height of 320 gives 160 - 120 = 40, so scene
  // coordinates start 40 pixels down. The off-screen surfaces keep their own origin.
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
  // GameInit comes after the surfaces and font exist. The scene number and key state are written
  // after it and after the music call, so whatever start-up left in them does not reach the first
  // frame.
  HvCanvas::GameInit(rt, canvas);
  HvCanvas::bgmPlay(rt, 1, 0);
  sf_app_HvCanvas_scene = -2;
  sf_app_HvCanvas_key_push = 0;
}

// The period works out as 1000 / 16 = 62 ms, the half millisecond being cut off.
void wait_for_frame(DojaRuntime& rt) { tovra::games::wait_for_frame(rt, sf_app_HvCanvas_mill, kFramePeriodMs); }

void run_frame(DojaRuntime& rt, int32_t canvas) {
  using namespace tovra;
  open_frame(rt, canvas, sf_app_HvCanvas_scr_g, kOpening);
  restart_music(rt, sf_app_HvCanvas_bgm_reset, sf_app_HvCanvas_audio, 16, replay_music);
  // The margins are cleared after the scene has drawn and before unlock presents the picture, so
  // drawing that spilled outside the square is covered first.
  HvCanvas::ScreenClear(rt, canvas);
  unlock(rt, sf_app_HvCanvas_scr_g);
  // Runs after the scene, so an effect the scene queued with sePlay can start in the same frame.
  HvCanvas::SoundProc(rt, canvas);
  // Passes back the label numbers already in soft_no, so a scene may change a label by writing
  // that array and have it handed on here.
  HvCanvas::SoftLabelSet(rt, canvas, 0, *iaload(rt, sf_app_HvCanvas_soft_no, 0));
  HvCanvas::SoftLabelSet(rt, canvas, 1, *iaload(rt, sf_app_HvCanvas_soft_no, 1));
  // Counted last, so the whole frame sees one value of frame_cnt.
  sf_app_HvCanvas_frame_cnt += 1;
}

}  // namespace main_loop

namespace HvCanvas {

void run(DojaRuntime& rt, int32_t canvas) {
  run_frame_loop(rt, canvas, main_loop::setup, main_loop::wait_for_frame, main_loop::run_frame);
}

void ScreenClear(DojaRuntime& rt, int32_t canvas) {
  // The width is read once, after the colour is set.
  int32_t w = -1;
  clear_margins(rt, sf_app_HvCanvas_scr_g, HvCanvas_ofs_x(rt, canvas), HvCanvas_ofs_y(rt, canvas), [&] {
    // -1 marks the width as not read yet. Later calls of the callback within the same clear reuse
    // the stored value.
    if (w < 0) w = tovra::games::canvas_width(rt, canvas);
    return w;
  });
}

void SoftLabelSet(DojaRuntime& rt, int32_t canvas, int32_t key, int32_t label) {
  set_soft_label(rt, canvas, sf_app_HvCanvas_soft_no, sf_app_HvCanvas_soft_label, key, label);
}

// Works on the same mill stamp as wait_for_frame, so the two waits are not independent of each
// other.
void FlushWait(DojaRuntime& rt, int32_t, int32_t ms) { flush_wait(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_mill, ms); }

}  // namespace HvCanvas

}  // namespace qeb::QEB_NS
