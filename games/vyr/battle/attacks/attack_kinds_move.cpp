// Moving kinds: shots that steer the common movement, the 3x3 sweep, the
// turning paths that lock the player's chips, the snake and the hopping shot.
#include "games/vyr/battle/attacks/attack_kinds.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace kinds;

namespace {

KindStep block_sweep(DojaRuntime& rt, int32_t a, AttackFrame&) {
  // Stays, up, up, right, down, down, right, up, up: an S over three columns.
  static constexpr int32_t kDx[9] = {0, 0, 0, 1, 0, 0, 1, 0, 0};
  static constexpr int32_t kDy[9] = {0, -1, -1, 0, 1, 1, 0, -1, -1};
  if (sf_app_Delv_joutai == 2) return end_now(rt, a);
  const int32_t f = frame(rt, a);
  if (f == 0) sf_app_Delv_bind_cnt = Ata_kprm28(rt, a);
  if (f < 9) {
    Ata_x(rt, a) += kDx[f];
    Ata_y(rt, a) += kDy[f];
  } else {
    AtaEnd(rt, a);
  }
  aim_at_self(rt, a);
  return KindStep::kContinue;
}

KindStep fast_forward_shot(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  sp.spd_x = 20;
  Ata_wk9(rt, a) = 1;
  return KindStep::kContinue;
}

KindStep fast_shot_to_border(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  if (BtPanel_jin(rt, panel_at(rt, Ata_x(rt, a), Ata_y(rt, a))) == Ata_side(rt, a)) return end_now(rt, a);
  return fast_forward_shot(rt, a, sp);
}

KindStep delayed_start(DojaRuntime& rt, int32_t a, AttackFrame&) {
  Ata_aim_x(rt, a) = Ata_x(rt, a) - 1;
  if (frame(rt, a) == Ata_kprm28(rt, a)) Ata_wk9(rt, a) = 1;
  return KindStep::kContinue;
}

KindStep parametrised_mover(DojaRuntime& rt, int32_t a, AttackFrame& sp) {
  if (frame(rt, a) > 0) sp.spd_x = Ata_kprm29(rt, a);
  Ata_wk9(rt, a) = Ata_kprm28(rt, a);
  Ata_aim_x(rt, a) = Ata_x(rt, a) + fwd(rt, a);
  return KindStep::kContinue;
}

// Forward, then up (player's side) or down, then back; frame 0 locks the
// player's chips for 10 frames; the hit re-arms on odd frames.
template <int32_t Turn, bool ChildTurns>
KindStep turning_path(DojaRuntime& rt, int32_t a, AttackFrame&) {
  const int32_t f = frame(rt, a);
  if (f == 0) {
    Ata_wk9(rt, a) = 1;
    sf_app_Delv_tip_wait = 10;
  }
  if (f == Turn) Ata_wk9(rt, a) = 4 - 2 * Ata_side(rt, a);
  if (f == Turn + 4) Ata_wk9(rt, a) = 3;
  if (f == 6) {
    const int32_t k = spawn(rt, a, Ata_x(rt, a), Ata_y(rt, a), Ata_kprm26(rt, a));
    if (ChildTurns && k >= 0) work(rt, ata_at(rt, k), 8) = 40;
  }
  if (f % 2 == 1) {
    aim_at_self(rt, a);
    rearm_hits(rt, a);
  }
  return KindStep::kContinue;
}

KindStep snake(DojaRuntime& rt, int32_t a, AttackFrame&) {
  int32_t& x = Ata_x(rt, a);
  int32_t& y = Ata_y(rt, a);
  int32_t& h = Ata_wk35(rt, a);
  int32_t& v = Ata_wk36(rt, a);
  if (frame(rt, a) == 0) {
    h = 0;
    v = 1;
  }
  if (frame(rt, a) % 4 == 3) {
    if (v != 0) {
      y += v;
      if (y != 1) {
        v = 0;
        h = x == 0 ? 1 : -1;
      }
    } else if (h != 0) {
      x += h;
      if (h < 0) {
        h = 0;
        v = y == 0 ? 1 : -1;
      } else if (x > 2) {
        return end_now(rt, a);
      }
    }
  }
  aim_at_self(rt, a);
  return KindStep::kContinue;
}

KindStep hopping_shot(DojaRuntime& rt, int32_t a, AttackFrame&) {
  if (frame(rt, a) % 4 == 3) {
    Ata_x(rt, a) += fwd(rt, a);
    Ata_aim_x(rt, a) = Ata_x(rt, a);
  }
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {15, block_sweep},          {17, kind_speed_change_shot},    {21, fast_forward_shot},
    {22, fast_shot_to_border},  {25, delayed_start},             {35, parametrised_mover},
    {39, turning_path<6, true>}, {40, turning_path<8, false>},   {41, snake},
    {43, hopping_shot},
};

}  // namespace

const std::span<const AttackKindRow> kKindsMove{kRows};

}  // namespace vyr::VYR_NS::HvCanvas
