/*
 * Starts a game's canvas on the calling thread and paces its loop by the Java clock.
 */
#include "games/common/canvas_app.h"

#include "games/common/java_text.h"
#include "games/common/jlib.h"
#include "runtime/doja_runtime.h"

namespace tovra::games {

void start_canvas_app(DojaRuntime& rt, int32_t class_id, int32_t int_fields, CanvasMethod init, CanvasMethod run) {
  phone_set_attribute(rt, int32_t{0}, int32_t{1});
  const int32_t canvas = new_object(rt, class_id, int_fields, 0);
  init(rt, canvas);
  display_set_current(rt, canvas);
  run(rt, canvas);
}

void wait_for_frame(DojaRuntime& rt, int64_t& mill, int64_t period) {
  for (;;) {
    java_gc(rt);
    thread_yield(rt);
    if (java_current_time_millis(rt) - mill >= period) break;
  }
  // Lateness is not made up: with a period of 100, a reading of 130 here makes the next frame due
  // at 230, not 200.
  mill = java_current_time_millis(rt);
}

}  // namespace tovra::games
