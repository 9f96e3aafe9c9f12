/*
 * Opens a frame and leaves the screen locked for the caller; flush_wait expects that lock held,
 * drops it to show the picture and takes it back before drawing goes on.
 */
#include "games/common/frame_loop.h"

#include "games/common/jcall.h"
#include "games/common/jdraw.h"
#include "games/common/jio.h"
#include "games/common/jlib.h"
#include "games/common/jmedia.h"
#include "runtime/doja_runtime.h"
#include "runtime/self_test_run.h"

namespace tovra::games {

void open_frame(DojaRuntime& rt, int32_t canvas, int32_t screen_g, const FrameOpening& steps) {
  phone_set_attribute(rt, int32_t{0}, int32_t{1});
  lock(rt, screen_g);
  const SelfTestSwitches& asked = self_test_switches();
  // Assist wins when both switches are set, and the step runs even in a frame the online battle
  // then owns.
  if (asked.assist) {
    steps.assist_self_test(rt, canvas);
  } else if (asked.autosave) {
    steps.autosave_self_test(rt, canvas);
  }
  if (!steps.online_battle_frame(rt, canvas)) {
    steps.assist_update(rt, canvas);
    steps.scene(rt, canvas);
  }
}

void restart_music(DojaRuntime& rt, int32_t& reset, int32_t presenters, int32_t count, void (*replay)(DojaRuntime& rt)) {
  if (reset == 0) return;
  for (int32_t i = 0; i < count; ++i) presenter_stop(rt, at(rt, presenters, i));
  replay(rt);
  // Cleared last: if a stop or the replay throws, the next call starts over.
  reset = 0;
}

void set_soft_label(DojaRuntime& rt, int32_t canvas, int32_t soft_no, int32_t labels, int32_t key, int32_t label) {
  if (at(rt, soft_no, key + 2) == label) return;
  const int32_t text = at(rt, labels, label);
  set_soft_label(rt, canvas, key, text);
  // Recorded after the call, so a throw leaves the old number and the label is tried again.
  at(rt, soft_no, key + 2) = label;
}

void flush_wait(DojaRuntime& rt, int32_t screen_g, int64_t& mill, int64_t ms) {
  unlock(rt, screen_g);
  mill = java_current_time_millis(rt);
  while (java_current_time_millis(rt) - mill < ms) {
  }
  lock(rt, screen_g);
}

}  // namespace tovra::games
