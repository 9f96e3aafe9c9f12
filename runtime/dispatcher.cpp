#include "runtime/dispatch.h"

#include <cstring>

namespace tovra {

static bool starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Classes are told apart by family first so that a hot call costs a few short
// comparisons; each family then compares whole class names.
uint64_t* invoke_native(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                        uint64_t* args, int argc) {
  *out = 0;
  if (starts_with(cls, "com/nttdocomo/")) {
    const char* rest = cls + 14;
    if (starts_with(rest, "ui/")) {
      const char* ui = rest + 3;
      if (std::strcmp(ui, "AudioPresenter") == 0 || std::strcmp(ui, "MediaSound") == 0 ||
          (std::strcmp(ui, "MediaManager") == 0 && std::strcmp(method, "getSound") == 0)) {
        dispatch::sound_classes(rt, out, cls, method, desc, args, argc);
      } else {
        dispatch::ui_classes(rt, out, cls, method, desc, args, argc);
      }
    } else if (std::strcmp(rest, "net/URLEncoder") == 0) {
      dispatch::java_classes(rt, out, cls, method, desc, args, argc);
    } else {
      dispatch::io_classes(rt, out, cls, method, desc, args, argc);
    }
  } else if (starts_with(cls, "java/")) {
    if (starts_with(cls + 5, "io/") && std::strcmp(cls + 8, "PrintStream") != 0)
      dispatch::io_classes(rt, out, cls, method, desc, args, argc);
    else
      dispatch::java_classes(rt, out, cls, method, desc, args, argc);
  } else if (starts_with(cls, "javax/microedition/io/")) {
    dispatch::io_classes(rt, out, cls, method, desc, args, argc);
  } else if (std::strcmp(cls, "app/HvCanvas") == 0) {
    dispatch::ui_classes(rt, out, cls, method, desc, args, argc);  // the games' Canvas subclass
  }
  return out;
}

}  // namespace tovra
