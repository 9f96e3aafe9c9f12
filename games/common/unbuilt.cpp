#include "games/common/unbuilt.h"

#include <stdexcept>
#include <string>

namespace tovra::games {

namespace {
UnbuiltProbe* g_probe = nullptr;
}

void set_unbuilt_probe(UnbuiltProbe* probe) { g_probe = probe; }

int64_t unbuilt_method(const char* build, const char* name) {
  if (g_probe) return g_probe->method(build, name);
  throw std::logic_error(std::string(build) + " " + name + " is not built");
}

int64_t unbuilt_hook(const char* build, const char* name, int64_t pass_through) {
  int64_t value = pass_through;
  if (g_probe && g_probe->hook(build, name, value)) return value;
  return pass_through;
}

}  // namespace tovra::games
