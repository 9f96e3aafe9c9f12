// The service's state file text, loaded into a fresh state and written out
// again.
#include <string>

#include "net/service_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovra::ServiceState s;
  s.load_text(std::string(reinterpret_cast<const char*>(data), size));
  (void)s.serialize();
  return 0;
}
