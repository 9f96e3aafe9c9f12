// Enemy-carrying kinds: the charge along a path, the ride until blocked and
// the bounce. The linked enemy is drawn where its attack object is.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

KindStep enemy_charge_path(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a);
  // The object has ended here, so kEnded must go back to keep the tail from moving it.
  if (round_path(rt, a, true)) return KindStep::kEnded;
  const int32_t e = linked_enemy(rt, a);
  if (e != 0) {
    // The tail moves the object after this step, so its coming sideways move is added in advance
    // to keep the enemy level with it.
    int32_t ex = Ata_dx(rt, a);
    if (Ata_wk9(rt, a) == 1) ex -= sp.spd_x;
    if (Ata_wk9(rt, a) == 3) ex += sp.spd_x;
    draw_enemy_at(rt, e, x, y, ex, Ata_dy(rt, a) - sp.spd_y);
  }
  aim_at_self(rt, a);
  return KindStep::kContinue;
}

KindStep ride_until_blocked(DojaRuntime& rt, int32_t a, AttackFrame&) {
  // The panel is tested before the enemy is marked on it, so the mark cannot affect the first
  // test.
  if (ride_blocked(rt, a)) return KindStep::kEnded;
  reserve_for_enemy(rt, a);
  const int32_t e = linked_enemy(rt, a);
  if (e == 0) return KindStep::kContinue;
  draw_enemy_at(rt, e, Ata_x(rt, a), Ata_y(rt, a), Ata_dx(rt, a), Ata_dy(rt, a));
  if (frame(rt, a) == 5) ene_busy(rt, e) = 0;
  return KindStep::kContinue;
}

KindStep enemy_bounce(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  int32_t& dir = Ata_wk9(rt, a);
  // Down is forced up to frame 8; from frame 9 the direction can turn at rows 2 and 0, on
  // multiples of 3 only.
  if (f < 9) {
    dir = 4;
  } else if (f % 3 == 0) {
    if (dir == 4 && y == 2) {
      dir = 2;
    } else if (dir == 2 && y == 0) {
      dir = 4;
    }
  }
  const int32_t e = linked_enemy(rt, a);
  if (e != 0) draw_enemy_at(rt, e, x, y, Ata_dx(rt, a) - (dir == 1 ? sp.spd_x : 0), Ata_dy(rt, a));
  if (f % 3 == 0) {
    aim_at_self(rt, a);
    if (breakable_object(rt, occupant(rt, x, y))) PanelFreeChk(rt, ene_at(rt, 0), x, y);
    // Hits are rearmed every third frame, even if the row has not changed.
    rearm_hits(rt, a);
  }
  // P28 counts steps of three frames: 10 ends the object at frame 30.
  if (f >= 3 * Ata_kprm28(rt, a)) AtaEnd(rt, a);
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {13, enemy_charge_path},
    {31, ride_until_blocked},
    {38, enemy_bounce},
};

}  // namespace

const std::span<const AttackKindRow> kKindsCarry{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
