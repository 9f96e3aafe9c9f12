// The branches of enemy kinds 10 to 19, mostly wanderers that take random
// steps and attack after a number of decisions.
#include "games/vyr/battle/enemies/enemy_kinds.h"

namespace vyr::VYR_NS::enemy {

namespace {

using battle::draw;

int32_t lv(DojaRuntime& rt, int32_t e) { return Ene_lv(rt, e); }
void glide(DojaRuntime& rt, int32_t e) {
  Ene_spd_x(rt, e) = 2;
  Ene_spd_y(rt, e) = 2;
}
// The mark of a wanderer's attack decision: base + a draw of n - lv / 2.
int32_t mark(DojaRuntime& rt, int32_t e, int32_t base, int32_t n) { return base + draw(rt, n) - lv(rt, e) / 2; }

// A wanderer with the short wait: at its mark it attacks (kind 10 first
// lines up with the player's row, which does not count as a decision).
void wander(DojaRuntime& rt, int32_t e, int32_t wait, int32_t base, int32_t n, bool line_up) {
  glide(rt, e);
  if (!gate(rt, e, wait)) return;
  if (Ene_act_cnt(rt, e) >= mark(rt, e, base, n)) {
    if (!line_up || !step_to_row(rt, e)) arm(rt, e, 0, 35 - 4 * lv(rt, e));
    return;
  }
  random_step_short(rt, e);
  Ene_act_cnt(rt, e) += 1;
}

void kind10(DojaRuntime& rt, int32_t e) { wander(rt, e, 30, 3, 2, true); }

// Kind 11 waits for the player's row and strikes from its standing pose.
void kind11(DojaRuntime& rt, int32_t e) {
  if (Ene_wait_cnt(rt, e) <= 0 || Ene_move_st(rt, e) != 0 || Ene_act_cnt(rt, e) != 0 ||
      Ene_y(rt, e) != sf_app_Delv_delv_y || Ene_ani_no(rt, e) != pose_no(rt, e, 0))
    return;
  depart(rt, e);
  HvCanvas::EneAtaReady(rt, e, draw(rt, 2));
  Ene_busy_cnt(rt, e) = 40;
  Ene_act_cnt(rt, e) = 0;
  Ene_wait_cnt(rt, e) = 0;
  Ene_hide_flg(rt, e) = 1;
  Ene_init_x(rt, e) = Ene_x(rt, e);
  Ene_init_y(rt, e) = Ene_y(rt, e);
}

// Kinds 12 and 13 jump between the rows of their column, skipping the
// player's row, and attack after a few jumps (or a refused one).
void kind12(DojaRuntime& rt, int32_t e) {
  if (Ene_wait_cnt(rt, e) <= 24 - 2 * lv(rt, e) || Ene_move_st(rt, e) != 0) return;
  int32_t& cnt = Ene_act_cnt(rt, e);
  if (cnt > 99) {
    arm(rt, e, 0, 16);
    Ene_wait_cnt(rt, e) = 0;
    return;
  }
  int32_t t = (Ene_y(rt, e) + 1) % 3;
  if (t == sf_app_Delv_delv_y) t = (t + 1) % 3;
  const int32_t x = Ene_x(rt, e);
  if (HvCanvas::EnePanelFree(rt, e, x, t) == 0) {
    depart(rt, e);
    Ene_y(rt, e) = t;
    HvCanvas::PanelFreeChk(rt, e, x, t);
    HvCanvas::PanelLeave(rt, battle::panel_at(rt, Ene_old_x(rt, e), Ene_old_y(rt, e)), Ene_float_flg(rt, e));
  } else {
    cnt += 30;
  }
  hold(rt, e);
  cnt += 1;
  if (cnt >= 4 - lv(rt, e) / 2) cnt = 100;
  Ene_wait_cnt(rt, e) = 0;
}

void kind14(DojaRuntime& rt, int32_t e) {
  glide(rt, e);
  if (Ene_my_ata(rt, e) >= 0 || !gate(rt, e, 13)) return;
  if (Ene_act_cnt(rt, e) >= mark(rt, e, 4, 3)) {
    Ene_init_x(rt, e) = Ene_x(rt, e);
    Ene_init_y(rt, e) = Ene_y(rt, e);
    arm(rt, e, 0, 40 - 3 * lv(rt, e));
  } else {
    const int32_t k = random_step(rt, e);
    if (k >= 0) Ene_busy_cnt(rt, e) = k;
  }
  Ene_act_cnt(rt, e) += 1;
}

void kind15(DojaRuntime& rt, int32_t e) {
  glide(rt, e);
  if (!gate(rt, e, 13)) return;
  if (Ene_act_cnt(rt, e) >= mark(rt, e, 4, 3)) {
    // It leaves the middle row before it attacks.
    if (Ene_y(rt, e) == 1 && (try_step(rt, e, 2) || try_step(rt, e, 4))) return;
    arm(rt, e, 0, 35 - 4 * lv(rt, e));
    return;
  }
  const int32_t k = random_step(rt, e);
  if (k >= 0) Ene_busy_cnt(rt, e) = k;
  Ene_act_cnt(rt, e) += 1;
}

void kind16(DojaRuntime& rt, int32_t e) {
  if (!gate(rt, e, 18)) return;
  if (Ene_act_cnt(rt, e) >= mark(rt, e, 6, 3)) {
    arm(rt, e, 0, 35 - 4 * lv(rt, e));
    return;
  }
  // The departure effect (with its two draws) follows the step's draw.
  const int32_t r = draw(rt, 4);
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t k = (i + r) % 4;
    if (HvCanvas::EneStep(rt, e, kDirX[k + 1], kDirY[k + 1]) != 1) continue;
    depart(rt, e);
    Ene_move_st(rt, e) = k + 1;
    if (k == 1 || k == 3) Ene_wait_cnt(rt, e) = 8;
    break;
  }
  Ene_act_cnt(rt, e) += 1;
}

void kind17(DojaRuntime& rt, int32_t e) {
  glide(rt, e);
  Ene_float_flg(rt, e) = 1;
  if (Ene_move_st(rt, e) != 0) return;
  if (Ene_wait_cnt(rt, e) >= 25) {
    Ene_wait_cnt(rt, e) = 0;
    random_step_short(rt, e);
    Ene_act_cnt(rt, e) += 1;
  } else if (Ene_act_cnt(rt, e) >= 2 && Ene_ani_no(rt, e) == pose_no(rt, e, 0)) {
    depart(rt, e);
    HvCanvas::EneAtaReady(rt, e, 0);
    Ene_busy_cnt(rt, e) = 60;
    Ene_act_cnt(rt, e) = 0;
    Ene_hide_flg(rt, e) = 1;
    Ene_init_x(rt, e) = Ene_x(rt, e);
    Ene_init_y(rt, e) = Ene_y(rt, e);
  }
}

void kind18(DojaRuntime& rt, int32_t e) { wander(rt, e, 24, 4, 3, false); }

// Kind 19 shuttles right to the back of its area, left to the front, then
// attacks; it draws one number in every frame its branch runs.
void kind19(DojaRuntime& rt, int32_t e) {
  const int32_t r = draw(rt, 4);
  if (!gate(rt, e, 12 + r)) return;
  int32_t& cnt = Ene_act_cnt(rt, e);
  if (cnt == 99) {
    HvCanvas::EneAtaReady(rt, e, 0);
    Ene_busy_cnt(rt, e) = 40 - 5 * lv(rt, e);
    cnt &= 16;
  } else if (cnt == 0) {
    if (HvCanvas::EneStep(rt, e, 1, 0) == 1) {
      depart(rt, e);
      Ene_move_st(rt, e) = 3;
    } else {
      cnt = 1;
      Ene_wait_cnt(rt, e) = 4;
    }
  } else if (HvCanvas::EneStep(rt, e, -1, 0) == 1) {
    depart(rt, e);
    Ene_move_st(rt, e) = 1;
  } else {
    cnt = 99;
    Ene_wait_cnt(rt, e) = 4;
  }
}

constexpr EnemyKindRow kRows[] = {{10, kind10}, {11, kind11}, {12, kind12}, {13, kind12}, {14, kind14},
                         {15, kind15}, {16, kind16}, {17, kind17}, {18, kind18}, {19, kind19}};

}  // namespace

std::span<const EnemyKindRow> kinds_10_19() { return kRows; }

}  // namespace vyr::VYR_NS::enemy
