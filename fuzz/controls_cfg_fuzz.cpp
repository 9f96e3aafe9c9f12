// controls.cfg's text as the host reads it at start-up, then written out
// again.
#include <string_view>
#include <vector>

#include "host/config/host_settings.h"

#include <SDL.h>

// The loaders say what they make of a file in the log; quiet it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each input starts from a fresh record, copied without its overlay
  // picture (which reading and writing the file never touch): building one,
  // or copying the picture, would cost more than the reading itself.
  static const tovra::HostSettings* fresh = [] {
    auto* f = new tovra::HostSettings();
    std::vector<uint32_t>().swap(f->frames.overlay);
    return f;
  }();
  tovra::HostSettings s = *fresh;
  s.load_text(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)s.serialize();
  return 0;
}
