// Code page 932 bytes to UTF-8 and the text back to code page 932; the
// UTF-8 decoder over the raw bytes too.
#include <string>

#include "runtime/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = tovra::sjis_to_utf8(data, size);
  (void)tovra::utf8_to_sjis(text);
  (void)tovra::utf8_decode(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
