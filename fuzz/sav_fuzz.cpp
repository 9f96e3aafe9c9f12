// The .sav overlay's bytes laid over a ScratchPad image; the first input
// byte chooses the image size (with or without the 64-byte header).
#include "runtime/doja_runtime.h"
#include "runtime/io/scratchpad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tovra::DojaRuntime* rt = new tovra::DojaRuntime();
  if (size < 1) return 0;
  rt->scratchpad.assign(static_cast<size_t>(data[0]) * 7 + (data[0] & 1 ? 64 : 0), 0xA5);
  tovra::configure_scratchpad(*rt);
  const size_t before = rt->scratchpad.size();
  tovra::apply_sav_overlay(*rt, data + 1, size - 1);
  if (rt->scratchpad.size() != before) __builtin_trap();
  return 0;
}
