// Gathers the groups' rows into one table indexed by action kind, and the
// steps that several groups share.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

// The table is filled on the first call and then kept, so it does not depend on the order in which
// the group files' spans are set up. Its indexes run from 0 to 180; kind 0 never reaches it. On a
// null result run_kind does nothing and the common tail still runs.
AttackKindFn attack_kind_step(int32_t kind) {
  static const tovra::games::KindTable<AttackKindFn, kAttackKindCount> table{
      kKindsFirst, kKindsSpawn,  kKindsMove,    kKindsCarry,  kKindsHeld,   kKindsStream,
      kKindsLob,   kKindsRide,   kKindsTimed,   kKindsPattern, kKindsContact, kKindsBonus,
      kKindsFixed, kKindsAimed,  kKindsMover,   kKindsCircuit, kKindsPeriodic, kKindsRandom,
  };
  return kind == 0 ? nullptr : table[kind];
}

namespace kinds {

void spawn_column(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t rec) {
  for (int32_t r = y - 1; r <= y + 1; ++r) spawn(rt, a, x, r, rec);
}

void spawn_above_below(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t rec) {
  spawn(rt, a, x, y - 1, rec);
  spawn(rt, a, x, y + 1, rec);
}

// The record follows the spawn order, not the row: with bottom_up, row 2 gets P26 and row 0 gets
// P26 + 2.
void spawn_column_trio(DojaRuntime& rt, int32_t a, int32_t col, bool bottom_up) {
  for (int32_t i = 0; i < 3; ++i) spawn(rt, a, col, bottom_up ? 2 - i : i, Ata_kprm26(rt, a) + i);
}

// f is the frame counter itself, so a kind that reads the frame after this call sees at most 14.
// dy can be set outright because direction 1 moves only dx in the tail. Frame 5, for instance,
// gives kArc[3] = -13.
void arc_flight(DojaRuntime& rt, int32_t a, AttackFrame& sp, int32_t h) {
  int32_t& f = frame(rt, a);
  if (f < 2) return;
  if (f > 14) f = 14;  // held there: the tail raises it to 15, the next call brings it back
  Ata_dy(rt, a) = kArc[f - 2];
  Ata_wk9(rt, a) = 1;
  sp.spd_x = h;
}

// Only from row 1 can a quarry stand both ways; row 0 is tested last there, so up wins over down.
// Occupant 1 is the player, 2 to 4 are the enemies.
bool turn_toward_quarry(DojaRuntime& rt, int32_t a) {
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a);
  const bool for_player = Ata_mode(rt, a) != 0;
  bool turned = false;
  for (int32_t k = 1; k <= 2; ++k) {
    const int32_t r = (y + k) % 3;
    const int32_t o = occupant(rt, x, r);
    if (for_player ? o != 1 : (o < 2 || o > 4)) continue;
    Ata_wk9(rt, a) = r > y ? 4 : 2;
    if (for_player) {
      Ata_dx(rt, a) = 0;
      Ata_dy(rt, a) = 0;
    }
    turned = true;
  }
  return turned;
}

// The pair (h, v) is the leg: (1, 1) down, (1, 0) forward, (0, 0) up, (-1, 2) back. v == 1 must be
// tested before h == 1, since h is 1 on both of the first two legs. At speeds of 5 across and 3
// down a panel takes 8 frames, so the turns fall where the object is centred.
bool round_path(DojaRuntime& rt, int32_t a, bool seeks) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  if (f <= 7) return false;
  int32_t& h = Ata_wk35(rt, a);
  int32_t& v = Ata_wk36(rt, a);
  // Frame 8 goes on into the v == 1 test below, so an object already on row 2 turns forward at
  // once.
  if (f == 8) begin_round_path(rt, a);
  if (f % 8 != 0) {
    if (f % 8 == 2) Ata_wk21(rt, a) = 0;
  } else if (v == 1) {
    if (y == 2) {
      Ata_wk9(rt, a) = 1;
      v = 0;
    }
  } else if (h == 1) {
    if (seeks && turn_toward_quarry(rt, a)) h = 0;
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
    AtaEnd(rt, a);
    return true;
  }
  return false;
}

// With columns 0 to 2 owned, a cursor at (5, 0) stepping down goes through (5, 1), (5, 2), (4, 2),
// (3, 2), (3, 1), (3, 0) and (4, 0), and is back after 8 calls.
void circling_step(DojaRuntime& rt, int32_t& cx, int32_t& cy, int32_t& hx, int32_t& hy, int32_t owner) {
  if (hy != 0) {
    cy += hy;
    if (cy == 2) {
      hy = 0;
      hx = -1;
      if (column_owned(rt, cx - 1, owner)) {
        hx = 0;
        hy = -1;
      }
    }
    if (cy == 0) {
      hy = 0;
      hx = 1;
      if (cx == 5) {
        hx = 0;
        hy = 1;
      }
    }
  } else if (hx != 0) {
    cx += hx;
    if (cx == 1) {
      hx = 0;
      hy = -1;
    } else if (cx == 5) {
      hx = 0;
      hy = 1;
    } else if (column_owned(rt, cx - 1, owner)) {
      hx = 0;
      hy = -1;
    }
  }
}

bool ride_blocked(DojaRuntime& rt, int32_t a) {
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a);
  const int32_t o = occupant(rt, x, y), e = linked_enemy(rt, a);
  // Without a linked enemy every occupant stops it.
  if (o == 0 || (e != 0 && o == Ata_ene_no(rt, a) + 2)) return false;
  // The enemy is released on the blocked panel before the object ends, because nothing moves it
  // for this object afterwards.
  if (e != 0) {
    ene_busy(rt, e) = 0;
    move_enemy(rt, e, x, y);
  }
  if (breakable_object(rt, o)) PanelFreeChk(rt, ene_at(rt, 0), x, y);
  AtaEnd(rt, a);
  return true;
}

// The mark is the same ene_no + 2 that ride_blocked accepts as the object's own enemy: enemy 1
// gives 3.
void reserve_for_enemy(DojaRuntime& rt, int32_t a) {
  if (frame(rt, a) != 0 || linked_enemy(rt, a) == 0) return;
  BtPanel_ene_mark(rt, panel_at(rt, Ata_x(rt, a), Ata_y(rt, a))) = Ata_ene_no(rt, a) + 2;
}

KindStep kind_child_at_p28(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == Ata_kprm28(rt, a)) spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

// Children field 34 - 1 columns ahead at frames P28 and P29, stripped of
// their kind so that they only take part in the common frame.
KindStep kind_bare_forward_pair(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  if (f != Ata_kprm28(rt, a) && f != Ata_kprm29(rt, a)) return KindStep::kContinue;
  const int32_t k = spawn(rt, a, Ata_x(rt, a) + fwd(rt, a) * (f - 1), Ata_y(rt, a), Ata_kprm26(rt, a));
  // Kind 0 falls outside every range in kind_dispatch. A negative k names no child and must not be
  // used as an index.
  if (k >= 0) work(rt, ata_at(rt, k), 8) = 0;
  return KindStep::kContinue;
}

// Two children at frame 0; at P28 a ring of eight with power 100, then the end.
KindStep kind_ring_burst(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  if (f == 0) {
    spawn(rt, a, x, y, Ata_kprm26(rt, a));
    spawn(rt, a, x, y, Ata_kprm27(rt, a));
  }
  if (f == Ata_kprm28(rt, a)) {
    Ata_pow(rt, a) = 100;
    const int32_t rec = Ata_kprm29(rt, a);
    // Two full columns give six children and the panels above and below give two; the own panel
    // gets none.
    for (int32_t c : {x - 1, x + 1}) spawn_column(rt, a, c, y, rec);
    spawn_above_below(rt, a, x, y, rec);
    AtaEnd(rt, a);
  }
  return KindStep::kContinue;
}

KindStep kind_speed_change_shot(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  // sp is refilled from P24 and P25 on every call, so the new speed has to be set again each time.
  // With P28 = 10 it applies from frame 11.
  if (frame(rt, a) > Ata_kprm28(rt, a)) sp.spd_x = Ata_kprm29(rt, a);
  Ata_aim_x(rt, a) = Ata_x(rt, a);
  Ata_wk9(rt, a) = 1;
  return KindStep::kContinue;
}

// Carries its enemy on its own panel until a panel holds an enemy or a field
// object; a child at P28.
KindStep kind_carrier(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t x = Ata_x(rt, a), y = Ata_y(rt, a);
  // This ends before the enemy is moved, so the enemy stays on the last panel it was carried to.
  // The player, code 1, does not stop the object.
  if (occupant(rt, x, y) > 1) return end_now(rt, a);
  const int32_t e = linked_enemy(rt, a);
  if (e != 0) move_enemy(rt, e, x, y);
  if (frame(rt, a) == Ata_kprm28(rt, a)) spawn(rt, a, x, y, Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

KindStep kind_timer(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == Ata_kprm28(rt, a)) AtaEnd(rt, a);
  return KindStep::kContinue;
}

KindStep kind_above_below(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) == 0) spawn_above_below(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

}  // namespace kinds
}  // namespace vyr::VYR_NS::HvCanvas
