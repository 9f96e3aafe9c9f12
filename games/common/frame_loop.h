// The shape of HvCanvas.run that both games share: set-up once, then for
// ever a wait for the frame period and one frame. The frame's opening (the
// self-test suites, the online battle, the assist update, the scene) and the
// small steps every frame or screen takes are written here once; each game
// keeps its own set-up, its scene table and the order of its frame's end.
#pragma once
#include <cstdint>

#include "games/common/canvas_app.h"
#include "games/common/jdraw.h"

namespace tovra::games {

// A JavaException that escapes a frame leaves the loop (and App.start) as it
// is: ending quietly would report a crash as a normal exit. The program entry
// reports it ("Uncaught JavaException") and exits with 2.
template <typename Setup, typename Wait, typename Frame>
[[noreturn]] void run_frame_loop(DojaRuntime& rt, int32_t canvas, Setup setup, Wait wait, Frame frame) {
  setup(rt, canvas);
  for (;;) {
    wait(rt);
    frame(rt, canvas);
  }
}

// A game build's steps that the frame's opening calls.
struct FrameOpening {
  CanvasMethod assist_self_test;
  CanvasMethod autosave_self_test;
  // True when the online battle owned the frame: no assist update, no scene.
  bool (*online_battle_frame)(DojaRuntime& rt, int32_t canvas);
  CanvasMethod assist_update;
  CanvasMethod scene;
};

// The backlight kept on, the screen's graphics `screen_g` locked, a running
// self-test suite's step, then the assist update and the scene unless the
// online battle owned the frame.
void open_frame(DojaRuntime& rt, int32_t canvas, int32_t screen_g, const FrameOpening& steps);

// After a phone interruption (`reset` set): the first `count` presenters of
// `presenters` stopped, `replay` started again, `reset` cleared.
void restart_music(DojaRuntime& rt, int32_t& reset, int32_t presenters, int32_t count, void (*replay)(DojaRuntime& rt));

// HvCanvas.ScreenClear's work: the canvas outside the 240 x 240 game area
// painted black, the origin standing at (ox, oy). `width` reads the canvas
// width; it is called before each stripe that spans the canvas's width.
template <typename Width>
void clear_margins(DojaRuntime& rt, int32_t g, int32_t ox, int32_t oy, Width width) {
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, -ox, -oy, width(), oy);
  fill_rect(rt, g, -ox, 240, width(), oy + 1);
  fill_rect(rt, g, -ox, 0, ox, 240);
  fill_rect(rt, g, 240, 0, ox, 240);
}

// HvCanvas.SoftLabelSet's work: soft key `key` shows label `label` of
// `labels`, unless soft_no[key + 2] says it already does.
void set_soft_label(DojaRuntime& rt, int32_t canvas, int32_t soft_no, int32_t labels, int32_t key, int32_t label);

// HvCanvas.FlushWait's work: the screen shown (unlocked), a busy wait of `ms`
// from a fresh `mill` (every clock reading lets the host pump events), then
// the screen locked again.
void flush_wait(DojaRuntime& rt, int32_t screen_g, int64_t& mill, int64_t ms);

}  // namespace tovra::games

