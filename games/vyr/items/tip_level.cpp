// HvCanvas.TipLvCalc: a chip's attack power from its base, its step and the
// level of the counter it follows.
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

void TipLvCalc(DojaRuntime& rt, int32_t t) {
  const int32_t count = at(rt, sf_app_HvCanvas_pl_prm, *tovra::field_i32(rt, t, 12));
  int32_t level = 0;
  if (count != 0) {
    int32_t i = 0;
    while (i < 7 && 300 * i < count - 1000) ++i;
    level = 7 - i;
  }
  *tovra::field_i32(rt, t, 3) = *tovra::field_i32(rt, t, 11) + *tovra::field_i32(rt, t, 13) * level;
}

}  // namespace vyr::VYR_NS::HvCanvas
