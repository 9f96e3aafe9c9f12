#include "runtime/dispatch.h"

#include <cstddef>
#include <utility>

namespace tovra {

// Prefix and whole-string tests against literals, unrolled at compile time:
// each byte is compared only after the ones before it matched, so a shorter
// string is never read past its end.
template <size_t N, size_t... I>
static inline bool literal_prefix(const char* s, const char (&lit)[N], std::index_sequence<I...>) {
  return ((s[I] == lit[I]) && ...);
}
template <size_t N>
static inline bool starts_with(const char* s, const char (&lit)[N]) {
  return literal_prefix(s, lit, std::make_index_sequence<N - 1>{});
}
template <size_t N>
static inline bool same(const char* s, const char (&lit)[N]) {
  return literal_prefix(s, lit, std::make_index_sequence<N>{});  // the NUL too
}

// Classes are told apart by family first so that a hot call costs a few short
// comparisons; each family then compares whole class names.
uint64_t* invoke_native(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                        uint64_t* args, int argc) {
  // The families write into a local slot so that a call that throws leaves
  // the caller's slot as it was.
  uint64_t result = 0;
  if (starts_with(cls, "com/nttdocomo/")) {
    const char* rest = cls + 14;
    if (starts_with(rest, "ui/")) {
      const char* ui = rest + 3;
      if (same(ui, "AudioPresenter") || same(ui, "MediaSound") ||
          (same(ui, "MediaManager") && same(method, "getSound"))) {
        dispatch::sound_classes(rt, &result, cls, method, desc, args, argc);
      } else {
        dispatch::ui_classes(rt, &result, cls, method, desc, args, argc);
      }
    } else if (same(rest, "net/URLEncoder")) {
      dispatch::java_classes(rt, &result, cls, method, desc, args, argc);
    } else {
      dispatch::io_classes(rt, &result, cls, method, desc, args, argc);
    }
  } else if (starts_with(cls, "java/")) {
    if (starts_with(cls + 5, "io/") && !same(cls + 8, "PrintStream"))
      dispatch::io_classes(rt, &result, cls, method, desc, args, argc);
    else
      dispatch::java_classes(rt, &result, cls, method, desc, args, argc);
  } else if (starts_with(cls, "javax/microedition/io/")) {
    dispatch::io_classes(rt, &result, cls, method, desc, args, argc);
  } else if (same(cls, "app/HvCanvas")) {
    dispatch::ui_classes(rt, &result, cls, method, desc, args, argc);  // the games' Canvas subclass
  }
  *out = result;
  return out;
}

}  // namespace tovra
