// The JSON reader over any text, as a whole document.
#include <string>

#include "host/config/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovra::JsonReader reader(std::string(reinterpret_cast<const char*>(data), size));
  tovra::JsonValue root;
  if (reader.parse_value(root)) {
    reader.skip_whitespace();
    (void)reader.at_end();
    (void)root.member("streams");
  }
  return 0;
}
