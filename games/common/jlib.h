// The helper layer of translated game code: library calls (jcall.h), text
// (java_text.h), streams, Strings and connections (jio.h), drawing (jdraw.h),
// sound and media images (jmedia.h), Java arithmetic (runtime/java_ops.h),
// and the application, canvas, dialog, thread and random calls below. Game
// code includes this one header.
#pragma once
#include <cstdint>

#include "games/common/java_text.h"
#include "games/common/jcall.h"
#include "games/common/jdraw.h"
#include "games/common/jio.h"
#include "games/common/jmedia.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_ops.h"

namespace tovra::games {

inline constexpr const char* kIApplication = "com/nttdocomo/ui/IApplication";
inline constexpr const char* kCanvas = "com/nttdocomo/ui/Canvas";
// The games' canvas class, as the game's own calls on its canvas name it.
inline constexpr const char* kAppCanvas = "app/HvCanvas";
inline constexpr const char* kDialog = "com/nttdocomo/ui/Dialog";

inline int32_t current_app(DojaRuntime& rt) {
  return jcall_int(rt, kIApplication, "getCurrentApp", "()Lcom/nttdocomo/ui/IApplication;");
}
inline void terminate_app(DojaRuntime& rt) {
  jcall(rt, kIApplication, "terminate", "()V", current_app(rt));
}

inline int32_t source_url(DojaRuntime& rt, int32_t app) {
  return jcall_int(rt, kIApplication, "getSourceURL", "()Ljava/lang/String;", app);
}
inline int32_t app_args(DojaRuntime& rt, int32_t app) {
  return jcall_int(rt, kIApplication, "getArgs", "()[Ljava/lang/String;", app);
}
inline void phone_set_attribute(DojaRuntime& rt, int32_t attribute, int32_t value) {
  jcall(rt, "com/nttdocomo/ui/PhoneSystem", "setAttribute", "(II)V", attribute, value);
}
inline void display_set_current(DojaRuntime& rt, int32_t frame) {
  jcall(rt, "com/nttdocomo/ui/Display", "setCurrent", "(Lcom/nttdocomo/ui/Frame;)V", frame);
}

// Object's constructor on a new object.
inline void init_object(DojaRuntime& rt, int32_t obj) { jcall(rt, "java/lang/Object", "<init>", "()V", obj); }
inline void thread_sleep(DojaRuntime& rt, int64_t ms) { jcall(rt, "java/lang/Thread", "sleep", "(J)V", ms); }
inline void thread_yield(DojaRuntime& rt) { jcall(rt, "java/lang/Thread", "yield", "()V"); }

// The canvas: Canvas' constructor, its size, Graphics, keys and soft keys.
inline void canvas_init(DojaRuntime& rt, int32_t canvas) { jcall(rt, kCanvas, "<init>", "()V", canvas); }
inline int32_t canvas_width(DojaRuntime& rt, int32_t canvas) { return jcall_int(rt, kAppCanvas, "getWidth", "()I", canvas); }
inline int32_t canvas_height(DojaRuntime& rt, int32_t canvas) {
  return jcall_int(rt, kAppCanvas, "getHeight", "()I", canvas);
}
inline int32_t canvas_graphics(DojaRuntime& rt, int32_t canvas) {
  return jcall_int(rt, kAppCanvas, "getGraphics", "()Lcom/nttdocomo/ui/Graphics;", canvas);
}
// getKeypadState() as the game calls it, on its canvas class or on Canvas.
inline int32_t keypad_state(DojaRuntime& rt, int32_t canvas, const char* cls = kCanvas) {
  return jcall_int(rt, cls, "getKeypadState", "()I", canvas);
}
inline void set_soft_label(DojaRuntime& rt, int32_t canvas, int32_t key, int32_t text) {
  jcall(rt, kAppCanvas, "setSoftLabel", "(ILjava/lang/String;)V", canvas, key, text);
}

// A Dialog: its constructor on a new object, its text, and show().
inline void dialog_init(DojaRuntime& rt, int32_t dialog, int32_t type, int32_t title) {
  jcall(rt, kDialog, "<init>", "(ILjava/lang/String;)V", dialog, type, title);
}
inline void dialog_set_text(DojaRuntime& rt, int32_t dialog, int32_t text) {
  jcall(rt, kDialog, "setText", "(Ljava/lang/String;)V", dialog, text);
}
inline int32_t dialog_show(DojaRuntime& rt, int32_t dialog) { return jcall_int(rt, kDialog, "show", "()I", dialog); }

// Random.nextInt() of a generator.
inline int32_t random_next_int(DojaRuntime& rt, int32_t random) {
  return jcall_int(rt, "java/util/Random", "nextInt", "()I", random);
}

// new java.util.Random().
inline int32_t new_random(DojaRuntime& rt) {
  const int32_t r = new_object(rt, 0, 4, 0);
  jcall(rt, "java/util/Random", "<init>", "()V", r);
  return r;
}

// (Random.nextInt() >>> 1) % n of the game's generator: every random choice
// of the games draws this way. n = 0 raises Java's ArithmeticException.
inline int32_t draw_random(DojaRuntime& rt, int32_t random, int32_t n) {
  rt.get(random);
  const int32_t v = java::iushr(random_next_int(rt, random), 1);
  return java::rem_i32(v, n);
}

}  // namespace tovra::games
