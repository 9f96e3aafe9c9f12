#include "games/common/quest_bits.h"

#include "games/common/java_text.h"
#include "games/common/jio.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_ops.h"

namespace tovra::games {

int32_t HvCanvas_BitGet(DojaRuntime& rt, int32_t n, int32_t bits) {
  const int32_t byte = baload(rt, bits, java::div_i32(n - 1, 8));
  return java::ishr(byte, 7 - java::rem_i32(n - 1, 8)) & 1;
}

void quest_records_read(DojaRuntime& rt, int32_t list, int32_t insert) {
  constexpr int32_t kRecord = 360;
  try {
    const int32_t in = open_input_literal(rt, "resource:///data/quest/quest.dat");
    for (int32_t i = 0; i < 10; ++i) {
      // The records are read in increasing order: skip from the end of the
      // previous one (a distance below 1 does not move the stream).
      const int32_t q = baload(rt, list, i);
      const int32_t p = i == 0 ? 0 : baload(rt, list, i - 1);
      skip(rt, in, static_cast<int64_t>(q - 1 - p) * kRecord);
      const int32_t buf = new_byte_array(rt, kRecord);
      read_array(rt, in, buf);
      for (int32_t k = 60; k < kRecord; ++k) bastore(rt, list, 10 + 300 * i + k - 60, baload(rt, buf, k));
    }
  } catch (const JavaException& e) {
    java_println(rt, JavaStringBuffer(rt).str(insert).lit("   e:").obj(e.ref).to_string());
  }
}

}  // namespace tovra::games
