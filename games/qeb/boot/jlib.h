// Short forms of the class-library calls that the start-up, title, message,
// field and inventory methods make. Each is one call through invoke_native,
// exactly as the translated code makes it.
#pragma once
#include <cstdint>
#include <string>

#include "games/common/jcall.h"
#include "games/qeb/build.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::jl {

using tovra::DojaRuntime;
using tovra::games::jcall;
using tovra::games::jcall_int;

inline constexpr const char* kGraphics = "com/nttdocomo/ui/Graphics";

inline int32_t rgb(DojaRuntime& rt, int32_t r, int32_t g, int32_t b) {
  return jcall_int(rt, kGraphics, "getColorOfRGB", "(III)I", r, g, b);
}
inline void set_color(DojaRuntime& rt, int32_t g, int32_t color) { jcall(rt, kGraphics, "setColor", "(I)V", g, color); }
inline void set_rgb(DojaRuntime& rt, int32_t g, int32_t r, int32_t gr, int32_t b) { set_color(rt, g, rgb(rt, r, gr, b)); }
inline void fill_rect(DojaRuntime& rt, int32_t g, int32_t x, int32_t y, int32_t w, int32_t h) {
  jcall(rt, kGraphics, "fillRect", "(IIII)V", g, x, y, w, h);
}
inline void draw_image(DojaRuntime& rt, int32_t g, int32_t img, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                       int32_t w, int32_t h) {
  jcall(rt, kGraphics, "drawImage", "(Lcom/nttdocomo/ui/Image;IIIIII)V", g, img, dx, dy, sx, sy, w, h);
}
inline void draw_image_at(DojaRuntime& rt, int32_t g, int32_t img, int32_t x, int32_t y) {
  jcall(rt, kGraphics, "drawImage", "(Lcom/nttdocomo/ui/Image;II)V", g, img, x, y);
}
inline void lock(DojaRuntime& rt, int32_t g) { jcall(rt, kGraphics, "lock", "()V", g); }
inline void unlock(DojaRuntime& rt, int32_t g) { jcall(rt, kGraphics, "unlock", "(Z)V", g, int32_t{1}); }

inline int32_t string_width(DojaRuntime& rt, int32_t font, int32_t text) {
  return jcall_int(rt, "com/nttdocomo/ui/Font", "stringWidth", "(Ljava/lang/String;)I", font, text);
}

// new String(bytes, 0, n)
inline int32_t string_of_bytes(DojaRuntime& rt, int32_t bytes, int32_t n) {
  int32_t s = tovra::new_object(rt, 0, 0, 0);
  jcall(rt, "java/lang/String", "<init>", "([BII)V", s, bytes, int32_t{0}, n);
  return s;
}
inline int32_t string_of_bytes(DojaRuntime& rt, int32_t bytes) {
  int32_t s = tovra::new_object(rt, 0, 0, 0);
  jcall(rt, "java/lang/String", "<init>", "([B)V", s, bytes);
  return s;
}
// The text of a String reference ("null" for null, as string concatenation
// gives it).
inline std::string text(DojaRuntime& rt, int32_t s) { return s <= 0 ? std::string("null") : rt.get(s).text; }

inline void println(DojaRuntime& rt, int32_t s) {
  jcall(rt, "java/io/PrintStream", "println", "(Ljava/lang/String;)V", int32_t{0}, s);
}
inline void gc(DojaRuntime& rt) { jcall(rt, "java/lang/System", "gc", "()V"); }
inline int64_t now(DojaRuntime& rt) { return tovra::games::java_current_time_millis(rt); }

inline int32_t open_input(DojaRuntime& rt, const char* url) {
  return jcall_int(rt, "javax/microedition/io/Connector", "openInputStream",
                   "(Ljava/lang/String;)Ljava/io/InputStream;", tovra::new_string_literal(rt, url));
}
// InputStream.read(byte[]) and skip(long); both throw a JavaException on a
// null stream, as the runtime's checked access does.
inline int32_t read(DojaRuntime& rt, int32_t stream, int32_t buf) {
  rt.get(stream);
  return jcall_int(rt, "java/io/InputStream", "read", "([B)I", stream, buf);
}
inline int32_t read(DojaRuntime& rt, int32_t stream, int32_t buf, int32_t off, int32_t len) {
  rt.get(stream);
  return jcall_int(rt, "java/io/InputStream", "read", "([BII)I", stream, buf, off, len);
}
inline void skip(DojaRuntime& rt, int32_t stream, int64_t n) {
  rt.get(stream);
  jcall(rt, "java/io/InputStream", "skip", "(J)J", stream, n);
}
inline void close(DojaRuntime& rt, int32_t stream) {
  rt.get(stream);
  jcall(rt, "java/io/InputStream", "close", "()V", stream);
}

inline int32_t current_app(DojaRuntime& rt) {
  return jcall_int(rt, "com/nttdocomo/ui/IApplication", "getCurrentApp", "()Lcom/nttdocomo/ui/IApplication;");
}
inline void terminate(DojaRuntime& rt) {
  jcall(rt, "com/nttdocomo/ui/IApplication", "terminate", "()V", current_app(rt));
}

// Random.nextInt() of the game's generator, >>> 1 so it is never negative,
// taken mod n: every random choice of the game draws this way.
inline int32_t draw(DojaRuntime& rt, int32_t random, int32_t n) {
  rt.get(random);
  uint32_t v = static_cast<uint32_t>(jcall_int(rt, "java/util/Random", "nextInt", "()I", random)) >> 1;
  return static_cast<int32_t>(v % static_cast<uint32_t>(n));
}

// Unsigned byte k of a byte array.
inline int32_t ub(DojaRuntime& rt, int32_t bytes, int32_t k) { return tovra::baload(rt, bytes, k) & 255; }

}  // namespace qeb::QEB_NS::jl

namespace qeb::QEB_NS::jl {

// The text that string concatenation gives for a caught exception object.
inline std::string exception_text(tovra::DojaRuntime& rt, const tovra::JavaException& e) {
  std::string t;
  if (e.ref > 1 && static_cast<uint64_t>(e.ref) < rt.object_count()) t = rt.get(e.ref).text;
  if (t.empty()) t = std::string("java.lang.Exception: ") + (e.where ? e.where : "");
  return t;
}

// An element of an int array that is itself held in an array of arrays.
inline int32_t* at2(tovra::DojaRuntime& rt, int32_t outer, int32_t i, int32_t j) {
  return tovra::iaload(rt, *tovra::iaload(rt, outer, i), j);
}

}  // namespace qeb::QEB_NS::jl
