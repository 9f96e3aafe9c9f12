#include "games/common/quest_bits.h"

#include "runtime/doja_runtime.h"
#include "runtime/java_ops.h"

namespace tovra::games {

int32_t HvCanvas_BitGet(DojaRuntime& rt, int32_t n, int32_t bits) {
  const int32_t byte = baload(rt, bits, java::div_i32(n - 1, 8));
  return java::ishr(byte, 7 - java::rem_i32(n - 1, 8)) & 1;
}

}  // namespace tovra::games
