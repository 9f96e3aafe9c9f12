// controls.cfg's text as the host reads it at start-up, then written out
// again.
#include <string>

#include "host/host_settings.h"

#include <SDL.h>

// The loaders say what they make of a file in the log; quiet it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovra::HostSettings s;
  s.load_text(std::string(reinterpret_cast<const char*>(data), size));
  (void)s.serialize();
  return 0;
}
