// Enemy-carrying kinds: the charge along a path, the ride until blocked and
// the bounce. The linked enemy is drawn where its attack object is.
#include "games/vyr/battle/ata_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

// Moves through four legs, with h and v recording the current one: direction 4 to row 2, direction
// 1 to column 5 * side or an earlier turn, direction 2 to row 0, then direction 3 to column 3,
// where it ends.
KindStep enemy_charge_path(Rt& rt, int32_t a, AtaSpeed& sp) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  int32_t& h = Ata_wk35(rt, a);
  int32_t& v = Ata_wk36(rt, a);
  if (f > 7) {
    if (f == 8) {
      h = 1;
      v = 1;
      Ata_wk9(rt, a) = 4;
    }
    // Turns are decided only on every eighth frame, from frame 8 on. wk21 is cleared two frames
    // after each, at 10, 18 and so on.
    if (f % 8 != 0) {
      if (f % 8 == 2) Ata_wk21(rt, a) = 0;
    } else if (v == 1) {
      if (y == 2) {
        Ata_wk9(rt, a) = 1;
        v = 0;
      }
    } else if (h == 1) {
      if (turn_toward_quarry(rt, a)) h = 0;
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
    } else if (h == -1) {
      if (v == 2 && x == 3) return end_now(rt, a);
    }
  }
  const int32_t e = linked_enemy(rt, a);
  // The path goes on without a linked enemy; only the drawing is skipped.
  if (e != 0) {
    int32_t ex = Ata_dx(rt, a);
    if (Ata_wk9(rt, a) == 1) ex -= sp.h;
    if (Ata_wk9(rt, a) == 3) ex += sp.h;
    draw_enemy_at(rt, e, x, y, ex, Ata_dy(rt, a) - sp.v);
  }
  Ata_aim_x(rt, a) = x;
  Ata_aim_y(rt, a) = y;
  return KindStep::kGo;
}

KindStep ride_until_blocked(Rt& rt, int32_t a, AtaSpeed&) {
  // Tested before reserving, so a blocked ride claims no further panel.
  if (ride_blocked(rt, a)) return KindStep::kEnded;
  reserve_for_enemy(rt, a);
  const int32_t e = linked_enemy(rt, a);
  if (e == 0) return KindStep::kGo;
  draw_enemy_at(rt, e, Ata_x(rt, a), Ata_y(rt, a), Ata_dx(rt, a), Ata_dy(rt, a));
  if (frame(rt, a) == 5) ene_busy(rt, e) = 0;
  return KindStep::kGo;
}

KindStep enemy_bounce(Rt& rt, int32_t a, AtaSpeed& sp) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  int32_t& dir = Ata_wk9(rt, a);
  if (f < 9) {
    dir = 4;
  } else if (f % 3 == 0) {
    // Reverses between rows 2 and 0, checked on every third frame from frame 9.
    if (dir == 4 && y == 2) {
      dir = 2;
    } else if (dir == 2 && y == 0) {
      dir = 4;
    }
  }
  const int32_t e = linked_enemy(rt, a);
  if (e != 0) draw_enemy_at(rt, e, x, y, Ata_dx(rt, a) - (dir == 1 ? sp.h : 0), Ata_dy(rt, a));
  if (f % 3 == 0) {
    Ata_aim_x(rt, a) = x;
    Ata_aim_y(rt, a) = y;
    if (breakable_object(rt, occupant(rt, x, y))) PanelFreeChk(rt, ene_at(rt, 0), x, y);
    Ata_wk21(rt, a) = 0;
    Ata_wk22(rt, a) = 0;
  }
  // The length counts in steps of three frames: a kprm28 of 8 ends it at frame 24.
  if (f >= 3 * Ata_kprm28(rt, a)) AtaEnd(rt, a);
  return KindStep::kGo;
}

constexpr AtaKindRow kRows[] = {
    {13, enemy_charge_path},
    {31, ride_until_blocked},
    {38, enemy_bounce},
};

}  // namespace

const std::span<const AtaKindRow> kKindsCarry{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
