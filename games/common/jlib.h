// The helper layer of translated game code: library calls (jcall.h), text
// (java_text.h), streams and Strings (jio.h), drawing (jdraw.h), Java
// arithmetic (runtime/java_ops.h), and the application and random calls
// below. Game code includes this one header.
#pragma once
#include <cstdint>

#include "games/common/java_text.h"
#include "games/common/jcall.h"
#include "games/common/jdraw.h"
#include "games/common/jio.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_ops.h"

namespace tovra::games {

inline int32_t current_app(DojaRuntime& rt) {
  return jcall_int(rt, "com/nttdocomo/ui/IApplication", "getCurrentApp", "()Lcom/nttdocomo/ui/IApplication;");
}
inline void terminate_app(DojaRuntime& rt) {
  jcall(rt, "com/nttdocomo/ui/IApplication", "terminate", "()V", current_app(rt));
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
  const int32_t v = java::iushr(jcall_int(rt, "java/util/Random", "nextInt", "()I", random), 1);
  return java::rem_i32(v, n);
}

}  // namespace tovra::games
