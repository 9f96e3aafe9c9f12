// What both games' applications do around their canvas: App.start, and the
// main loop's wait for the next frame.
#pragma once
#include <cstdint>

namespace tovra {
class DojaRuntime;
}

namespace tovra::games {

using CanvasMethod = void (*)(DojaRuntime& rt, int32_t canvas);

// App.start: PhoneSystem.setAttribute(0, 1), a new canvas object of the
// class with its int fields, its constructor, Display.setCurrent, then its
// run method on this thread.
void start_canvas_app(DojaRuntime& rt, int32_t class_id, int32_t int_fields, CanvasMethod init, CanvasMethod run);

// System.gc and Thread.yield until `period` ms have passed since `mill`, then
// `mill` = a second, fresh clock reading.
void wait_for_frame(DojaRuntime& rt, int64_t& mill, int64_t period);

}  // namespace tovra::games
