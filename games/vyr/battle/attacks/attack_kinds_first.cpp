// Kinds 1 to 12: throws, rain, field-object placer, bouncer, boomerangs,
// shots, the action-bound kinds and the lobbed bomb.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

// Steps attack objects one call at a time: kRows pairs each KindStep function with a kind number,
// and the table leaves the file only as the span kKindsFirst. A step reads the object's frame
// count and parameters, acts on the object, the player or new children, and returns kContinue or
// the result of end_now. Longer paths keep their phase in wk35 and wk36 of the object itself,
// prepared on frame 0, so later frames rely on that call having run.
KindStep arc_throw(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  arc_flight(rt, a, sp, Ata_kprm28(rt, a));
  return KindStep::kContinue;
}

KindStep timed_spawner(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t x = Ata_x(rt, a);
  if (Ata_frame(rt, a) == 4 && x >= 1 && x <= 4) spawn(rt, a, x, Ata_y(rt, a), Ata_kprm26(rt, a));
  return KindStep::kContinue;
}

KindStep random_rain(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), s = Ata_side(rt, a);
  // work[11] is the number of drops, one every 10 frames: with 3 they fall on frames 0, 10 and 20,
  // and this test ends the kind on frame 30 before a fourth.
  if (f / 10 == work(rt, a, 11)) return end_now(rt, a);
  if (f % 10 != 0) return KindStep::kContinue;
  // The index runs along rows of six, so 13 means column 1, row 2.
  const int32_t p = PanelPick(rt, s);
  const int32_t drop = ata_at(rt, AtaGet(rt, 0));
  AtaSet(rt, drop, Ata_kprm26(rt, a), p % 6, p / 6, s, -2);
  // Written whether or not the drop found a panel.
  Ata_pow(rt, drop) = Ata_pow(rt, a);
  Ata_mode(rt, drop) = 1 - s;
  Ata_elem(rt, drop) = 1;
  return KindStep::kContinue;
}

KindStep object_placer(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t kind = work(rt, a, 11);
  if (kind == 0) {
    const int32_t p = PanelChoose(rt, a, Ata_side(rt, a), 1, 0);
    if (frame(rt, a) == 35) {
      // x and y are rewritten only below, so here they still hold the panel chosen on the previous
      // call.
      AtaObjPut(rt, a, kind);
      AtaEnd(rt, a);
    }
    // With no free panel p is 100: off the grid, ended at the next call.
    Ata_x(rt, a) = p % 6;
    Ata_y(rt, a) = p / 6;
  }
  if (Ata_frame(rt, a) == Ata_tf_flg(rt, a)) AtaObjPut(rt, a, kind);
  return KindStep::kContinue;
}

// wk35 and wk36 hold the direction as bits, where 2 * h - 1 turns 0 into -1 and 1 into +1.
KindStep diagonal_bouncer(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t s = Ata_side(rt, a);
  int32_t& x = Ata_x(rt, a);
  int32_t& y = Ata_y(rt, a);
  int32_t& hx = Ata_wk35(rt, a);
  int32_t& hy = Ata_wk36(rt, a);
  // The old panel is unlocked before any of the exits below, and the new one is locked only after
  // the move.
  BtPanel_ata_lock(rt, panel_at(rt, x, y)) = 0;
  if (frame(rt, a) == 0) {
    hx = s;
    hy = s;
    if (x == 5 * s) hx ^= 1;
    if (y == 2 * s) hy ^= 1;
    return KindStep::kContinue;
  }
  if (frame(rt, a) == work(rt, a, 11)) return end_now(rt, a);
  // On a panel of another owner the step is taken without looking at the next owner; only from a
  // panel of its own side must the next one match.
  if (BtPanel_jin(rt, panel_at(rt, x, y)) != s) {
    x += 2 * hx - 1;
    y += 2 * hy - 1;
  } else if (owner_is(rt, x + 2 * hx - 1, y + 2 * hy - 1, s)) {
    x += 2 * hx - 1;
    y += 2 * hy - 1;
  } else {
    bool moved = false;
    for (int32_t t = 0; t < 4 && !moved; ++t) {
      if ((hx + 2 * hy) % 2 == 0) {
        hx ^= 1;
      } else {
        hy ^= 1;
      }
      int32_t nx = x + 2 * hx - 1;
      if (nx < 0 || nx > 5) {
        hx ^= 1;
        nx = x + 2 * hx - 1;
      }
      int32_t ny = y + 2 * hy - 1;
      if (ny < 0 || ny > 2) {
        hy ^= 1;
        ny = y + 2 * hy - 1;
      }
      if (owner_is(rt, nx, ny, s)) {
        x = nx;
        y = ny;
        moved = true;
      }
    }
    if (!moved) return end_now(rt, a);
  }
  // Turned at the edges so that the next panel is always on the grid.
  if (x == 0 || x == 5) hx ^= 1;
  if (y == 0 || y == 2) hy ^= 1;
  aim_at_self(rt, a);
  BtPanel_ata_lock(rt, panel_at(rt, x, y)) = 1;
  return KindStep::kContinue;
}

// Releases the player's chip pose (15) at frame P28.
void release_pose_at_p28(DojaRuntime& rt, int32_t a) {
  if (frame(rt, a) == Ata_kprm28(rt, a) && sf_app_Delv_joutai == 15) DelvAniSet(rt, sf_app_HvCanvas_delv, 0);
}

KindStep action_bound_effect(DojaRuntime& rt, int32_t a, AttackFrame&) {
  // Tested first, so if this ends the kind on frame P28 the pose release is not reached.
  if (joutai_free_or_hit()) return end_now(rt, a);
  release_pose_at_p28(rt, a);
  return KindStep::kContinue;
}

KindStep circling_boomerang(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t s = Ata_side(rt, a);
  int32_t& phase = Ata_wk35(rt, a);
  int32_t& up = Ata_wk36(rt, a);
  if (frame(rt, a) == 0) {
    Ata_wk9(rt, a) = 1;
    if (s == 1) sf_app_Delv_tip_wait = work(rt, a, 11);
    phase = 1;
    up = Ata_y(rt, a) == 0 ? 0 : 1;
  }
  if (phase == 1) {
    // For side 1 from row 2: heading 1 until aim_x is 5, heading 2 until aim_y is 0, then heading
    // 3. From row 0 the middle leg is heading 4 to row 2.
    if (Ata_aim_x(rt, a) == 5 * s) {
      Ata_wk9(rt, a) = 4 - 2 * up;
      phase = 0;
    }
  } else if (phase == 0) {
    if (Ata_aim_y(rt, a) == 2 * (1 - up)) Ata_wk9(rt, a) = 3;
  }
  if (frame(rt, a) % 2 == 1) {
    aim_at_self(rt, a);
    rearm_hits(rt, a);
  }
  return KindStep::kContinue;
}

KindStep straight_shot(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) >= 1) Ata_wk9(rt, a) = 1;
  Ata_aim_x(rt, a) = Ata_x(rt, a);
  return KindStep::kContinue;
}

KindStep release_timer(DojaRuntime& rt, int32_t a, AttackFrame&) {
  release_pose_at_p28(rt, a);
  return KindStep::kContinue;
}

KindStep action_bound_hitter(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (joutai_free_or_hit()) return end_now(rt, a);
  Ata_wk21(rt, a) = 0;
  return KindStep::kContinue;
}

KindStep row_seeking_boomerang(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a), x = Ata_x(rt, a), y = Ata_y(rt, a);
  int32_t& h = Ata_wk35(rt, a);
  int32_t& v = Ata_wk36(rt, a);
  if (f == 0) {
    // P28 and P29 are reused as the launch panel, which the last two legs steer back to.
    Ata_kprm28(rt, a) = x;
    Ata_kprm29(rt, a) = y;
    begin_round_path(rt, a);
  }
  // The pair (h, v) is the current leg and changes at most once per four frames: v 1 ends at row
  // 2, (1, 0) at a turn or column 5 * side, (0, 0) at row 0, (-1, 2) at the launch column and (-1,
  // -1) at the launch row, where the object ends.
  if (f % 4 != 0) {
    if (f % 4 == 2) Ata_wk21(rt, a) = 0;
  } else if (v == 1) {
    if (y == 2) {
      Ata_wk9(rt, a) = 1;
      v = 0;
    }
  } else if (v == 0 && h == 1) {
    if (turn_toward_quarry(rt, a)) h = 0;
    if (x == 5 * Ata_side(rt, a)) {
      Ata_wk9(rt, a) = 2;
      h = 0;
    }
  } else if (h == 0 && v == 0) {
    if (y == 0) {
      Ata_wk9(rt, a) = 3;
      h = -1;
      v = 2;
    }
  } else if (h == -1 && v == 2) {
    if (x == Ata_kprm28(rt, a)) {
      Ata_wk9(rt, a) = 4;
      v = -1;
    }
  } else if (h == -1 && v == -1) {
    if (y == Ata_kprm29(rt, a)) AtaEnd(rt, a);
  }
  aim_at_self(rt, a);
  return KindStep::kContinue;
}

KindStep lobbed_bomb(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  int32_t& pow = Ata_pow(rt, a);
  if (frame(rt, a) == 0) {
    // A power of 240 is kept in work[10] while the object itself carries 50 on frames 0 and 1 and
    // 10 from frame 2.
    if (pow > 190) work(rt, a, 10) = pow;
    pow -= 190;
  }
  if (frame(rt, a) >= 2) {
    arc_flight(rt, a, sp, 10);
    pow = 10;
  }
  if (frame(rt, a) != 14) return KindStep::kContinue;
  const int32_t tx = Ata_aim_x(rt, a), ty = Ata_aim_y(rt, a);
  const int32_t p = cell(rt, tx, ty);
  // Without a usable panel no child is made and the power stays at 10.
  if (p == 0 || BtPanel_jou(rt, p) > 0) return KindStep::kContinue;
  pow = work(rt, a, 10);
  const int32_t c = AtaChildSet(rt, a, tx, ty, 2, Ata_kprm26(rt, a));
  if (c >= 0) AtaPanelEff(rt, ata_at(rt, c), tx, ty);
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {1, arc_throw},          {2, timed_spawner},    {3, random_rain},         {4, object_placer},
    {5, diagonal_bouncer},   {6, action_bound_effect}, {7, circling_boomerang}, {8, straight_shot},
    {9, release_timer},      {10, action_bound_hitter}, {11, row_seeking_boomerang}, {12, lobbed_bomb},
};

}  // namespace

const std::span<const AttackKindRow> kKindsFirst{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
