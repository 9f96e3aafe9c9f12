// One enemy's frame: the shared prologue, the branch of its kind (looked up
// in the kind table), the launch of the armed attack, the two-stage move
// with the ice rule, the counters and the attached objects.
#include "games/vyr/battle/enemies/enemy_kinds.h"

namespace vyr::VYR_NS {

using namespace battle;
using namespace enemy;

namespace {

// Runs one enemy for one frame: the branch of its kind decides, launch fires what the branch
// armed, and move advances the step it ordered. The three talk through fields of the enemy, mainly
// ata_no, ata_wait and move_st. The order matters, because a step or attack set by the branch is
// picked up in the same frame. Stun skips all three, and an enemy being deleted gets only its
// countdown.
const tovra::games::KindTable<EnemyKindFn, 32>& branches() {
  static const tovra::games::KindTable<EnemyKindFn, 32> table{kinds_0_9(), kinds_10_19(), kinds_20_25(), kinds_26_31()};
  return table;
}

// The kinds that ride their attack object (kind 26 with slots 1 and 3,
// kind 29 with slot 1).
bool rides(int32_t kind, int32_t sel) {
  switch (kind) {
    case 6: case 8: case 11: case 14: case 17: return true;
    case 26: return sel == 1 || sel == 3;
    case 29: return sel == 1;
    default: return false;
  }
}

void launch(DojaRuntime& rt, int32_t e) {
  if (Ene_ata_no(rt, e) < 0) return;
  // A wait of 2 uses up two calls and fires on the third. Stun pauses it, as launch is not called
  // then.
  if (Ene_ata_wait(rt, e) != 0) {
    Ene_ata_wait(rt, e) -= 1;
    return;
  }
  const int32_t s = HvCanvas::AtaGet(rt, 0);
  const int32_t a = ata_at(rt, s);
  HvCanvas::AtaSet(rt, a, Ene_ata_no(rt, e), Ene_x(rt, e), Ene_y(rt, e), 0, 1);
  const int32_t opt = tovra::games::at(rt, Ene_ata_opt(rt, e), 4);
  Ata_pow(rt, a) = tovra::games::at(rt, Ene_ata_pow(rt, e), 4);
  Ata_elem(rt, a) = opt;
  if (sf_app_Delv_name_mask == opt) {
    sf_app_HvCanvas_trap_hit = opt;
    sf_app_Delv_name_mask = 0;
  }
  if (Ata_tf_flg(rt, a) != 0) {
    sf_app_HvCanvas_stop_time = Ata_tf_flg(rt, a);
    sf_app_HvCanvas_stop_ata = s;
    sf_app_HvCanvas_stop_flg = 1;
    // Kinds 0 to 24 use the first name entry, 25 to 31 the second.
    sf_app_HvCanvas_stop_name = tovra::games::at(rt, sf_app_HvCanvas_ene_tip_str, Ene_kind(rt, e) / 25);
  }
  if (rides(Ene_kind(rt, e), Ene_ata_sel(rt, e))) {
    Ene_my_ata(rt, e) = s;
    Ata_ene_no(rt, a) = Ene_ene_no(rt, e);
    // The enemy takes over the position the attack has after AtaSet, and my_ata lets a hit or
    // deletion end that attack.
    Ene_x(rt, e) = Ata_x(rt, a);
    Ene_y(rt, e) = Ata_y(rt, a);
  }
  // Disarmed, so one arming fires once.
  Ene_ata_no(rt, e) = -1;
  Ene_ata_wait(rt, e) -= 1;
}

// On arrival in direction d: a sliding enemy goes on over ice.
bool slides_on(DojaRuntime& rt, int32_t e, int32_t d) {
  if (Ene_float_flg(rt, e) != 0 || Ene_zoku(rt, e) == 2) return false;
  if (BtPanel_jou(rt, panel_at(rt, Ene_x(rt, e), Ene_y(rt, e))) != 5) return false;
  // EneStep releases the panel at old_x, old_y, which must therefore be the ice panel just
  // reached.
  Ene_old_x(rt, e) = Ene_x(rt, e);
  Ene_old_y(rt, e) = Ene_y(rt, e);
  return HvCanvas::EneStep(rt, e, kDirX[d], kDirY[d]) == 1;
}

void move(DojaRuntime& rt, int32_t e) {
  // States 1 to 4 are a step just ordered, 6 to 9 the same directions under way, and 11 to 14 the
  // arrival.
  int32_t& st = Ene_move_st(rt, e);
  int32_t& dx = Ene_dx(rt, e);
  int32_t& dy = Ene_dy(rt, e);
  const int32_t sx = Ene_spd_x(rt, e), sy = Ene_spd_y(rt, e);
  if (st > 5) {
    // A step under way: past half a panel the offset wraps to the far side.
    switch (st) {
      case 6:
        dx -= sx;
        if (dx <= -20) { dx = 20; Ene_x(rt, e) -= 1; }
        // Arrival needs exactly 0, so a slow speed must divide 20 across or 12 down. At speed 5 a
        // step left goes -5 to -20, wraps to 20 and reaches 0 on the eighth frame.
        if (dx == 0) st = 11;
        break;
      case 8:
        dx += sx;
        if (dx >= 20) { dx = -20; Ene_x(rt, e) += 1; }
        if (dx == 0) st = 13;
        break;
      case 7:
        dy -= sy;
        if (dy <= -12) { dy = 12; Ene_y(rt, e) -= 1; }
        if (dy == 0) st = 12;
        break;
      case 9:
        dy += sy;
        if (dy >= 12) { dy = -12; Ene_y(rt, e) += 1; }
        if (dy == 0) st = 14;
        break;
      default: break;
    }
    if (st > 10) {
      if (slides_on(rt, e, st - 10)) {
        // Back to 1 to 4, so the switch below starts the next panel within this frame.
        st -= 10;
      } else {
        st = 0;
        return;
      }
    }
  }
  if (st == 0) return;
  switch (st) {
    // At the default speed of 40 the offset passes -20 at once, and the whole panel is crossed in
    // one frame.
    case 1: dx -= sx; if (dx < -20) { Ene_x(rt, e) -= 1; st = 11; } break;
    case 3: dx += sx; if (dx > 20) { Ene_x(rt, e) += 1; st = 13; } break;
    case 2: dy -= sy; if (dy < -12) { Ene_y(rt, e) -= 1; st = 12; } break;
    case 4: dy += sy; if (dy > 12) { Ene_y(rt, e) += 1; st = 14; } break;
    default: break;
  }
  if (st > 10) {
    dx = 0;
    dy = 0;
    if (slides_on(rt, e, st - 10)) {
      st -= 10;
      Ene_old_x(rt, e) = Ene_x(rt, e);
      Ene_old_y(rt, e) = Ene_y(rt, e);
    } else {
      st = 0;
    }
  } else if (st < 5) {
    st += 5;
  }
}

}  // namespace

namespace HvCanvas {

void EneAction(DojaRuntime& rt, int32_t e) {
  if (Ene_on(rt, e) == 0) return;
  if (Ene_muteki(rt, e) > 0) Ene_muteki(rt, e) -= 1;
  if (Ene_flash(rt, e) > 0) Ene_flash(rt, e) -= 1;
  int32_t& del = Ene_syoumetu(rt, e);
  if (del > 0) {
    del -= 1;
    // From 15, the effect appears at 12, 9 and 6, and EneEnd runs at 0.
    if (del % 3 == 0 && del > 5) EneEffSet(rt, e, 40);
    if (del == 0) EneEnd(rt, e);
    return;
  }
  EnePanelChk(rt, e);
  // Reset each frame, so a slower kind has to set its speed again in its branch.
  Ene_spd_x(rt, e) = 40;
  Ene_spd_y(rt, e) = 24;
  if (Ene_stun_cnt(rt, e) == 0) {
    Ene_old_x(rt, e) = Ene_x(rt, e);
    Ene_old_y(rt, e) = Ene_y(rt, e);
    if (const EnemyKindFn b = branches()[Ene_kind(rt, e)]) b(rt, e);
    launch(rt, e);
    move(rt, e);
  }
  // One counter at most moves per frame: stun first, then a positive busy_cnt, and wait_cnt only
  // at busy 0. A negative busy_cnt stops both.
  if (Ene_stun_cnt(rt, e) > 0) {
    Ene_stun_cnt(rt, e) -= 1;
  } else if (Ene_busy_cnt(rt, e) == 0) {
    Ene_wait_cnt(rt, e) += 1;
  } else if (Ene_busy_cnt(rt, e) > 0) {
    Ene_busy_cnt(rt, e) -= 1;
  }
  for (const int32_t s : {Ene_bari_ata(rt, e), Ene_mahi_ata(rt, e), Ene_link_ata(rt, e)}) {
    if (s < 0) continue;
    Ata_x(rt, ata_at(rt, s)) = Ene_x(rt, e);
    Ata_y(rt, ata_at(rt, s)) = Ene_y(rt, e);
  }
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
