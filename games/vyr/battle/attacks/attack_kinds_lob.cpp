// Lob, path and homing kinds: the two lobs drawn by offsets alone, the
// circling path that leaves children, the forward step and the crawler that
// re-aims at every panel boundary.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

constexpr int32_t kShortLob[15] = {0, -6, -11, -15, -18, -22, -21, -17, -12, -7, -2, 9, 17, 25, 35};
constexpr int32_t kLongLob[18] = {-12, -23, -33, -42, -47, -52, -53, -52, -47, -42, -37, -26, -18, -10, 0, 0, 0, 0};

// The counter is held at Last; from frame HitFrom the hit window counts from 2.
template <int32_t Last, int32_t HitFrom, const int32_t* Arc>
KindStep lob(DojaRuntime& rt, int32_t a, AttackFrame&) {
  int32_t& f = frame(rt, a);
  if (f == 0) {
    work(rt, a, 10) = Ata_x(rt, a) - Ata_aim_x(rt, a);
    work(rt, a, 11) = Ata_y(rt, a) - Ata_aim_y(rt, a);
  }
  if (f > Last) f = Last;
  Ata_dx(rt, a) = ((-work(rt, a, 10) * 40) / 14) * f;
  Ata_dy(rt, a) = Arc[f] - (work(rt, a, 11) * f * 24) / 14;
  if (f == HitFrom) work(rt, a, 5) = 2;
  return KindStep::kContinue;
}

KindStep serpentine_cursor(DojaRuntime& rt, int32_t a, AttackFrame&) {
  int32_t& cx = Ata_kprm28(rt, a);
  int32_t& cy = Ata_kprm29(rt, a);
  if (frame(rt, a) == 0) {
    cx = Ata_x(rt, a);
    cy = Ata_y(rt, a);
  }
  circling_step(rt, cx, cy, Ata_wk35(rt, a), Ata_wk36(rt, a), Ata_mode(rt, a));
  spawn(rt, a, cx, cy, Ata_kprm26(rt, a));
  if (frame(rt, a) == 2) AtaEnd(rt, a);
  return KindStep::kContinue;
}

KindStep forward_step(DojaRuntime& rt, int32_t a, AttackFrame&) {
  Ata_wk9(rt, a) = 1;
  Ata_aim_x(rt, a) = Ata_x(rt, a) + fwd(rt, a);
  return KindStep::kContinue;
}

KindStep homing_crawler(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  sp.spd_x = 2;
  sp.spd_y = 1;
  int32_t& f = frame(rt, a);
  int32_t& dir = Ata_wk9(rt, a);
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a);
  if (f == 0) dir = 1;
  // Decisions fall on panel boundaries: 20 frames after a sideways choice,
  // 24 after a vertical one.
  if (f % 24 == 0) {
    f += 4;
    if (Ata_side(rt, a) == 1) {
      const int32_t t = EneSearch(rt, a, -1);
      const int32_t tx = t & 255, ty = t >> 8;
      if (x < tx) {
        dir = 1;
      } else if (y == ty) {
        dir = 3;
      } else {
        dir = y < ty ? 4 : 2;
        f -= 4;
      }
    } else if (sf_app_Delv_delv_x < x) {
      dir = 1;
    } else {
      dir = 3;
      for (int32_t k = 1; k <= 2; ++k) {
        const int32_t r = (y + k) % 3;
        if (occupant(rt, x, r) != 1) continue;
        dir = y < r ? 4 : 2;
        f -= 4;
      }
    }
  }
  aim_at_self(rt, a);
  if (f >= (work(rt, a, 11) - 1) * 24) AtaEnd(rt, a);
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {46, lob<14, 13, kShortLob>}, {47, lob<17, 14, kLongLob>}, {57, serpentine_cursor},
    {68, forward_step},           {73, homing_crawler},
};

}  // namespace

const std::span<const AttackKindRow> kKindsLob{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
