// Short forms of the class-library calls the second game's code makes, each
// one invoke_native call as the translated code makes it, and the element
// access of its arrays.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "games/common/java_text.h"
#include "games/common/jcall.h"
#include "games/common/jio.h"
#include "games/vyr/build.h"
#include "runtime/doja_runtime.h"

namespace vyr::VYR_NS::jl {

using tovra::DojaRuntime;
using tovra::JavaException;
using tovra::games::jcall;
using tovra::games::jcall_int;

inline constexpr const char* kGraphics = "com/nttdocomo/ui/Graphics";

// Element i of an int or reference array (and [i][j] of an array of arrays).
inline int32_t& at(DojaRuntime& rt, int32_t array, int32_t i) { return *tovra::iaload(rt, array, i); }
inline int32_t& at(DojaRuntime& rt, int32_t array, int32_t i, int32_t j) {
  return *tovra::iaload(rt, *tovra::iaload(rt, array, i), j);
}
inline int32_t& at(DojaRuntime& rt, int32_t array, int32_t i, int32_t j, int32_t k) {
  return *tovra::iaload(rt, *tovra::iaload(rt, *tovra::iaload(rt, array, i), j), k);
}
inline int32_t length(DojaRuntime& rt, int32_t array) { return static_cast<int32_t>(tovra::array_length(rt, array)); }

// An int array holding the values in order.
inline int32_t int_list(DojaRuntime& rt, std::initializer_list<int32_t> values) {
  int32_t a = tovra::new_int_array(rt, static_cast<int32_t>(values.size()));
  int32_t i = 0;
  for (int32_t v : values) at(rt, a, i++) = v;
  return a;
}

// ---- Graphics ----
inline int32_t rgb(DojaRuntime& rt, int32_t r, int32_t g, int32_t b) {
  return jcall_int(rt, kGraphics, "getColorOfRGB", "(III)I", r, g, b);
}
inline void set_color(DojaRuntime& rt, int32_t g, int32_t color) { jcall(rt, kGraphics, "setColor", "(I)V", g, color); }
inline void set_rgb(DojaRuntime& rt, int32_t g, int32_t r, int32_t gr, int32_t b) { set_color(rt, g, rgb(rt, r, gr, b)); }
inline void fill_rect(DojaRuntime& rt, int32_t g, int32_t x, int32_t y, int32_t w, int32_t h) {
  jcall(rt, kGraphics, "fillRect", "(IIII)V", g, x, y, w, h);
}
inline void draw_region(DojaRuntime& rt, int32_t g, int32_t img, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                        int32_t w, int32_t h) {
  jcall(rt, kGraphics, "drawImage", "(Lcom/nttdocomo/ui/Image;IIIIII)V", g, img, dx, dy, sx, sy, w, h);
}
inline void draw_whole(DojaRuntime& rt, int32_t g, int32_t img, int32_t x, int32_t y) {
  jcall(rt, kGraphics, "drawImage", "(Lcom/nttdocomo/ui/Image;II)V", g, img, x, y);
}
inline void set_flip(DojaRuntime& rt, int32_t g, int32_t mode) { jcall(rt, kGraphics, "setFlipMode", "(I)V", g, mode); }
inline void draw_string(DojaRuntime& rt, int32_t g, int32_t text, int32_t x, int32_t y) {
  jcall(rt, kGraphics, "drawString", "(Ljava/lang/String;II)V", g, text, x, y);
}
inline void lock(DojaRuntime& rt, int32_t g) { jcall(rt, kGraphics, "lock", "()V", g); }
inline void unlock(DojaRuntime& rt, int32_t g) { jcall(rt, kGraphics, "unlock", "(Z)V", g, int32_t{1}); }
inline int32_t descent(DojaRuntime& rt, int32_t font) {
  return jcall_int(rt, "com/nttdocomo/ui/Font", "getDescent", "()I", font);
}

// ---- Strings ----
// new String(bytes, off, len) and new String(bytes).
inline int32_t string_of(DojaRuntime& rt, int32_t bytes, int32_t off, int32_t len) {
  return tovra::games::string_of(rt, bytes, off, len);
}
inline int32_t string_of(DojaRuntime& rt, int32_t bytes) { return tovra::games::string_of(rt, bytes); }

// ---- misc ----
inline void gc(DojaRuntime& rt) { tovra::games::java_gc(rt); }
inline int64_t now(DojaRuntime& rt) { return tovra::games::java_current_time_millis(rt); }
inline void println(DojaRuntime& rt, const std::string& text) { tovra::games::println(rt, text); }
inline std::string exception_text(DojaRuntime& rt, const JavaException& e) {
  return tovra::games::exception_text(rt, e);
}

}  // namespace vyr::VYR_NS::jl
