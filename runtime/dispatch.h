// invoke_native: the one entry by which translated code calls the Java and
// DoJa class library. The rows are split by class family; each family's
// function returns false when it does not serve the class at all.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tovra {

class DojaRuntime;

namespace dispatch {
// Each writes the result to *out (already 0) and returns whether the class is
// one it serves. Class names arrive whole, in the JVM's internal form.
bool java_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                  uint64_t* args, int argc);  // java/..., com/nttdocomo/net/URLEncoder
bool io_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                uint64_t* args, int argc);  // java/io streams, Connector, JarInflater, HttpConnection
bool ui_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                uint64_t* args, int argc);  // com/nttdocomo/ui/... graphics and application rows
bool sound_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                   uint64_t* args, int argc);  // AudioPresenter, MediaSound, MediaManager.getSound

// The rows translated code calls many times a frame, each one function with
// the whole behaviour of its triple. invoke_native resolves a triple to its
// row once and then calls the row without comparing names.
// A row returns its result slot's value; a row that throws returns nothing,
// so the caller's slot stays as it was.
using Row = uint64_t (*)(DojaRuntime& rt, uint64_t* args, int argc);
// The hot row of a triple, or nullptr when it has none.
Row hot_row(const char* cls, const char* method, const char* desc);
Row graphics_row(const char* method, const char* desc);           // com/nttdocomo/ui/Graphics
Row java_row(const char* cls, const char* method, const char* desc);  // String, StringBuffer, Random
uint64_t graphics_get_color_of_rgb(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t graphics_set_color(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t graphics_fill_rect(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t graphics_draw_rect(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t graphics_draw_image_at(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t graphics_draw_image_region(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t graphics_draw_scaled_image(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t graphics_draw_string_row(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t string_length(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t string_buffer_append_int(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t string_buffer_append_char(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t string_buffer_append_text(DojaRuntime& rt, uint64_t* args, int argc);
uint64_t random_next_int(DojaRuntime& rt, uint64_t* args, int argc);
}  // namespace dispatch

namespace dispatch {

// Triples already resolved, by the addresses of their three names (only
// names in the program's read-only data, which never change, are kept). A
// slot whose row is nullptr holds nothing usable.
struct ResolvedCall {
  const char* cls = nullptr;
  const char* method = nullptr;
  const char* desc = nullptr;
  Row row = nullptr;
};
inline constexpr size_t kResolvedSlots = 1024;
extern thread_local constinit ResolvedCall resolved_calls[kResolvedSlots];

// The names are packed string literals, so the low bits of their addresses
// already differ from triple to triple; a few shifts spread them.
inline size_t resolved_slot(const char* cls, const char* method, const char* desc) {
  const auto h = reinterpret_cast<uintptr_t>(method) ^ (reinterpret_cast<uintptr_t>(desc) >> 1) ^
                 (reinterpret_cast<uintptr_t>(cls) >> 2);
  return static_cast<size_t>(h ^ (h >> 10)) & (kResolvedSlots - 1);
}

// A triple met for the first time or without a hot row: matched by name.
uint64_t* invoke_unresolved(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                            uint64_t* args, int argc);

}  // namespace dispatch

// Calls the row that the triple names and writes its result to *out (0 for
// a void method or a triple no row matches); returns out. A row that throws
// leaves *out as it was.
inline uint64_t* invoke_native(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method,
                               const char* desc, uint64_t* args, int argc) {
  const dispatch::ResolvedCall& slot = dispatch::resolved_calls[dispatch::resolved_slot(cls, method, desc)];
  if (slot.row && slot.cls == cls && slot.method == method && slot.desc == desc) {
    *out = slot.row(rt, args, argc);
    return out;
  }
  return dispatch::invoke_unresolved(rt, out, cls, method, desc, args, argc);
}

}  // namespace tovra
