// The quest state kept in the scenario area: HvCanvas.QuestPatch moves the
// town patch bytes (quest_buf) between memory and block 0.
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
using tovra::JavaException;
using namespace tovra::games;

namespace HvCanvas {

void QuestPatch(DojaRuntime& rt, int32_t, int32_t mode) {
  try {
    if (mode == 0) {
      const int32_t buf = tovra::new_byte_array(rt, 4);
      const int32_t in = SpBlockOpen(rt, 0);
      skip(rt, in, 12);
      for (int32_t t = 0; t < 20; ++t) {
        for (int32_t half = 0; half < 2; ++half) {
          read_array(rt, in, buf);
          for (int32_t j = 0; j < 4; ++j) tovra::bastore(rt, sf_app_HvCanvas_quest_buf, 8 * t + 4 * half + j, tovra::baload(rt, buf, j));
          skip(rt, in, half == 0 ? 12 : 16);
        }
      }
      close_input(rt, in);
      java_gc(rt);
      return;
    }
    const int32_t base = sys(rt, 48);
    for (int32_t t = 0; t < 20; ++t) {
      for (int32_t half = 0; half < 2; ++half) {
        const int32_t out = open_output(rt, scratchpad_url(base + 12 + 36 * t + 16 * half));
        write_range(rt, out, sf_app_HvCanvas_quest_buf, 8 * t + 4 * half, 4);
        flush_output(rt, out);
        close_output(rt, out);
        java_gc(rt);
      }
    }
  } catch (const JavaException&) {
    // The patch bytes moved so far stay.
  }
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
