// Random encounters on the net map: how far the navi walks before the next
// battle.
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"


namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;

void MoveCntSet(DojaRuntime& rt, int32_t /*canvas*/) {
  const int32_t rnd = HV(rnd);
  int32_t c = draw_random(rt, rnd, 100);
  int32_t base;
  if (c < 80) {
    base = 400 + draw_random(rt, rnd, 400);
  } else if (c < 88) {
    base = 200 + draw_random(rt, rnd, 200);
  } else if (c < 96) {
    base = 800 + draw_random(rt, rnd, 200);
  } else if (c < 98) {
    base = 1200 + draw_random(rt, rnd, 400);
  } else {
    base = 100 + draw_random(rt, rnd, 200);
  }
  int32_t factor = (*iaload(rt, HV(map_enc), HV(map_no)) >> 8) & 255;
  int32_t step = factor * base / 10;
  step += step * (*iaload(rt, HV(part_cnt), 10) * 7) / 10;
  step -= step * (*iaload(rt, HV(part_cnt), 13) * 2) / 12;
  HV(enc_step) = step;
  HV(move_cnt) = 0;
}

}  // namespace qeb::QEB_NS::HvCanvas
