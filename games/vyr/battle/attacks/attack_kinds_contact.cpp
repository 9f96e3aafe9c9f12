// Lobbed, contact, bouncing and steered kinds: the lobbed shot with its
// landing child, the contact objects that end on an occupied or missing
// panel, the vertical bouncer and the cursor fired with SELECT.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

KindStep lobbed_landing(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  arc_flight(rt, a, sp, Ata_kprm29(rt, a));
  if (frame(rt, a) != Ata_kprm28(rt, a)) return KindStep::kContinue;
  const int32_t tx = Ata_aim_x(rt, a), ty = Ata_aim_y(rt, a);
  const int32_t p = cell(rt, tx, ty);
  if (p != 0 && BtPanel_jou(rt, p) > 0) spawn(rt, a, tx, ty, Ata_kprm26(rt, a));
  AtaEnd(rt, a);
  return KindStep::kContinue;
}

// Something stands on the object's panel, the panel is gone, or the object
// reached column 5.
bool contact(DojaRuntime& rt, int32_t a) {
  const int32_t x = Ata_x(rt, a), p = panel_at(rt, x, Ata_y(rt, a));
  return BtPanel_occupant(rt, p) > 1 || BtPanel_jou(rt, p) < 1 || x == 5;
}

KindStep contact_bomb(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  if (contact(rt, a)) {
    spawn(rt, a, x, y, Ata_kprm26(rt, a));
    return end_now(rt, a);
  }
  if (f == Ata_kprm28(rt, a)) spawn(rt, a, x, y, Ata_kprm27(rt, a));
  if (f == Ata_kprm29(rt, a)) spawn(rt, a, x, y, Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

KindStep freeze_ender(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (contact(rt, a)) {
    sf_app_HvCanvas_stop_cnt = sf_app_HvCanvas_stop_time;
    return end_now(rt, a);
  }
  const int32_t f = frame(rt, a);
  if (f == Ata_kprm28(rt, a)) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm27(rt, a));
  if (f == Ata_kprm29(rt, a)) sf_app_HvCanvas_stop_cnt = sf_app_HvCanvas_stop_time;
  return KindStep::kContinue;
}

KindStep player_bound_traveller(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a);
  if (occupant(rt, x, y) > 1 || x == 5 || joutai_free_or_hit()) {
    DelvAniSet(rt, sf_app_HvCanvas_delv, 0);
    return end_now(rt, a);
  }
  const int32_t f = frame(rt, a);
  if (f == Ata_kprm28(rt, a)) spawn(rt, a, x, y, Ata_kprm26(rt, a));
  if (f == Ata_kprm29(rt, a)) DelvAniSet(rt, sf_app_HvCanvas_delv, 0);
  return KindStep::kContinue;
}

KindStep vertical_bouncer(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), y = Ata_y(rt, a);
  int32_t& dir = Ata_wk9(rt, a);
  if (f == 0) dir = 4;
  if (f % 3 == 0) {
    if (dir == 4 && y == 2) {
      dir = 2;
    } else if (dir != 4 && y == 0) {
      dir = 4;
    }
  }
  if (y != Ata_aim_y(rt, a)) rearm_hits(rt, a);  // a new row: it may hit again
  aim_at_self(rt, a);
  if (f >= 3 * Ata_kprm28(rt, a)) AtaEnd(rt, a);
  return KindStep::kContinue;
}

KindStep steered_cursor(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  int32_t& x = Ata_x(rt, a);
  int32_t& y = Ata_y(rt, a);
  int32_t& h = Ata_wk35(rt, a);
  int32_t& v = Ata_wk36(rt, a);
  if (f == 0) {
    sf_app_HvCanvas_key_press = 0;
    h = 0;
    v = 1;
  }
  if (f <= 0) return KindStep::kContinue;
  if (sf_app_HvCanvas_key_press == kSelect || f == 65) {
    if (Ata_kprm28(rt, a) >= 0) {
      sf_app_HvCanvas_stop_cnt = sf_app_HvCanvas_stop_time - 25;
      spawn(rt, a, x, y, Ata_kprm26(rt, a));
      spawn(rt, a, x, y, Ata_kprm27(rt, a));
      Ata_kprm28(rt, a) = -1;
    }
    sf_app_HvCanvas_key_press = 0;
  }
  if (Ata_kprm28(rt, a) < 0) return KindStep::kContinue;
  if (f % 2 == 0) {
    if (v != 0) {
      y += v;
      if (y == 2 || y == 0) {
        v = 0;
        h = -1;
      }
    } else if (h != 0) {
      x += h;
      h = 0;
      if (y == 2) v = -1;
      if (y == 0) v = 1;
      // A column wholly of the owner code sends the cursor back to column 5;
      // a column off the grid is not owned (the next call ends the cursor).
      if (column_owned(rt, x, Ata_mode(rt, a))) {
        x = 5;
        y = 0;
        h = 0;
        v = 1;
      }
    }
  }
  aim_at_self(rt, a);
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {74, lobbed_landing},    {94, contact_bomb},     {95, contact_bomb},           {96, freeze_ender},
    {99, steered_cursor},    {119, vertical_bouncer}, {122, player_bound_traveller},
};

}  // namespace

const std::span<const AttackKindRow> kKindsContact{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
