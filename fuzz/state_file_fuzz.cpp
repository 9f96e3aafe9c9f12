// The service's state file, loaded into a fresh state and written out again.
#include "fuzz/fuzz_file.h"
#include "net/service_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovra::ServiceState s;
  s.state_path = tovra::fuzz::write_input("state.db", data, size);
  s.load();
  (void)s.serialize();
  return 0;
}
