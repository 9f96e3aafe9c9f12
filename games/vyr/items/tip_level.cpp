// HvCanvas.TipLvCalc: a chip's attack power from its base, its step and the
// level of the counter it follows.
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

void TipLvCalc(DojaRuntime& rt, int32_t t) {
  const int32_t count = at(rt, sf_app_HvCanvas_pl_prm, Tip_w1_b8(rt, t));
  int32_t level = 0;
  if (count != 0) {
    int32_t i = 0;
    while (i < 7 && 300 * i < count - 1000) ++i;
    level = 7 - i;
  }
  Tip_power(rt, t) = Tip_power2(rt, t) + Tip_w1_b16(rt, t) * level;
}

}  // namespace vyr::VYR_NS::HvCanvas
