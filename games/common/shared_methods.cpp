/*
 * Constructs the application object and decodes big-endian ints from byte arrays.
 */
#include "games/common/shared_methods.h"

#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"

namespace tovra::games {

int32_t App_init(DojaRuntime& rt) {
  int32_t app = new_object(rt, 1, 0, 0);
  uint64_t out = 0;
  // The new object is the constructor's only argument, its receiver; ()V returns nothing, so out
  // is not read.
  uint64_t args[1] = {slot_from_int(app)};
  invoke_native(rt, &out, "com/nttdocomo/ui/IApplication", "<init>", "()V", args, 1);
  return app;
}

int32_t HvCanvas_IntGet(DojaRuntime& rt, int32_t array, int32_t offset) {
  // Each byte goes through the checked read, so a short array throws "baload".
  uint32_t b0 = static_cast<uint8_t>(baload(rt, array, offset));
  uint32_t b1 = static_cast<uint8_t>(baload(rt, array, offset + 1));
  uint32_t b2 = static_cast<uint8_t>(baload(rt, array, offset + 2));
  uint32_t b3 = static_cast<uint8_t>(baload(rt, array, offset + 3));
  // The bytes were widened unsigned, so 0xFF counts as 255 and not -1: 00 00 01 FF gives 511.
  return static_cast<int32_t>(b0 << 24 | b1 << 16 | b2 << 8 | b3);
}

}  // namespace tovra::games
