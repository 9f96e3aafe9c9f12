// Circuit, carrier and retreat kinds: they steer their own object and leave
// the movement to the common tail.
#include "games/vyr/battle/ata_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

// Once around one half from frame 8: down, forward, up the far edge, back
// along row 0, ending on column 3; turns only on multiples of 8.
KindStep circuit(Rt& rt, int32_t a, AtaSpeed&) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  int32_t& h = Ata_wk35(rt, a);
  int32_t& v = Ata_wk36(rt, a);
  if (f > 7) {
    if (f == 8) {
      Ata_kprm28(rt, a) = x;
      Ata_kprm29(rt, a) = y;
      h = 1;
      v = 1;
      Ata_wk9(rt, a) = 4;
    }
    if (f % 8 == 0) {
      if (v == 1) {
        if (y == 2) {
          Ata_wk9(rt, a) = 1;
          v = 0;
        }
      } else if (h == 1) {
        if (x == 5 * Ata_side(rt, a)) {
          Ata_wk9(rt, a) = 2;
          h = 0;
        }
      } else if (h == 0) {
        if (y == 0) {
          Ata_wk9(rt, a) = 3;
          h = -1;
          v = 2;
        }
      } else if (v == 2 && x == 3) {
        return end_now(rt, a);
      }
    } else if (f % 8 == 2) {
      Ata_wk21(rt, a) = 0;
    }
  }
  Ata_aim_x(rt, a) = x;
  Ata_aim_y(rt, a) = y;
  return KindStep::kGo;
}

KindStep retreat(Rt& rt, int32_t a, AtaSpeed&) {
  Ata_wk9(rt, a) = 3;
  Ata_aim_x(rt, a) = Ata_x(rt, a);
  return KindStep::kGo;
}

constexpr AtaKindRow kRows[] = {
    {161, circuit},
    {163, kind_carrier},
    {176, retreat},
};

}  // namespace

const std::span<const AtaKindRow> kKindsCircuit{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
