// The service's state file text, loaded into a fresh state and written out
// again: the first byte picks the game programs' lenient form, the server's
// strict form, or the server's journal.
#include <string>

#include "net/service_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  tovra::ServiceState s;
  switch (data[0] % 3) {
    case 0:
      s.load_text(text);
      break;
    case 1:
      s.server_file_form = true;
      s.load_text(text);
      break;
    default:
      s.server_file_form = true;
      s.load_journal_text(text, "journal");
      break;
  }
  (void)s.serialize();
  return 0;
}
