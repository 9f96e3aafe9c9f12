// One enemy frame: timers, the deletion countdown, the panel under it, the
// launch of a wound-up technique, the step movement and the objects that
// follow it; and the operations every enemy kind uses.
#include "games/common/jlib.h"
#include "games/qeb/battle/battle_util.h"
#include "games/qeb/battle/enemies/enemy_kinds.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {

using battle::panel_at;

// Runs one enemy for one frame and holds the operations its behaviour is built from. EneAction
// counts timers down, applies the panel underneath, lets the kind decide, then fires a prepared
// technique and advances the step. Decisions travel through the enemy's fields: EneActSet leaves
// ata_waza and ata_wait for launch, while EneMoveChk books a panel and its caller sets move_flg
// for step_movement. Booking relies on old_x and old_y naming the panel to give up.
void launch(DojaRuntime& rt, int32_t ene) {
  if (Ene_ata_waza(rt, ene) < 0) return;
  if (Ene_ata_wait(rt, ene) == 0) {
    const int32_t s = AtaGet(rt, 0);
    const int32_t a = at(rt, sf_app_HvCanvas_ata, s);
    AtaSet(rt, a, Ene_ata_waza(rt, ene), Ene_x(rt, ene), Ene_y(rt, ene), 0, 1);
    const int32_t elem = at(rt, Ene_a_elem(rt, ene), 4);
    Ata_power(rt, a) = at(rt, Ene_a_pow(rt, ene), 4);
    Ata_elem(rt, a) = elem;
    if (elem == sf_app_Delv_wana) {
      sf_app_HvCanvas_wana_hit = elem;
      sf_app_Delv_wana = 0;
    }
    const int32_t kind = Ene_kind(rt, ene);
    const int32_t mode = Ene_mode(rt, ene);
    if (Ata_stop_flg(rt, a) != 0) {
      sf_app_HvCanvas_stop_len = Ata_stop_flg(rt, a);
      sf_app_HvCanvas_stop_tip = s;
      sf_app_HvCanvas_stop_side = 1;
      // The two divisions add up: kind 20 in mode 3 gives 0 + 1, kind 31 in mode 3 gives 1 + 1.
      sf_app_HvCanvas_stop_name = at(rt, sf_app_HvCanvas_bt_name, kind / 31 + mode / 3);
    }
    if (kind == 12 || kind == 13 || kind == 15 || ((kind == 26 || kind == 27) && mode == 1) || (kind == 33 && mode == 2)) {
      Ene_ata_no(rt, ene) = s;
      Ata_ene_no(rt, a) = Ene_no(rt, ene);
    }
    Ene_ata_waza(rt, ene) = -1;
  }
  // The decrement follows the test, so a delay of 0 fires on the first call and leaves -1, and a
  // delay of 3 fires on the fourth.
  Ene_ata_wait(rt, ene) -= 1;
}

// The step in direction d (1 left, 2 up, 3 right, 4 down) tried again from
// the panel just reached.
bool slide_on(DojaRuntime& rt, int32_t ene) {
  // EneMoveChk frees the old panel, so the panel just reached must become the old one before the
  // next is booked.
  Ene_old_x(rt, ene) = Ene_x(rt, ene);
  Ene_old_y(rt, ene) = Ene_y(rt, ene);
  const int32_t d = Ene_move_flg(rt, ene) - 10;
  static const int32_t kDx[5] = {0, -1, 0, 1, 0};
  static const int32_t kDy[5] = {0, 0, -1, 0, 1};
  if (d < 1 || d > 4 || EneMoveChk(rt, ene, kDx[d], kDy[d]) == 0) {
    Ene_move_flg(rt, ene) = 0;
    return false;
  }
  Ene_move_flg(rt, ene) = d;
  return true;
}

// move_flg is 1 to 4 when a step starts, 6 to 9 while it glides and 11 to 14 on arrival. At
// vertical speed 24 the first frame passes 12 and the step is over. At speed 4 it takes six
// frames: 4, 8, 12 (turned into -12 on the next panel), -8, -4, 0.
void step_movement(DojaRuntime& rt, int32_t ene) {
  int32_t& flg = Ene_move_flg(rt, ene);
  int32_t& ox = Ene_ofs_x(rt, ene);
  int32_t& oy = Ene_ofs_y(rt, ene);
  const int32_t sx = Ene_spd_x(rt, ene);
  const int32_t sy = Ene_spd_y(rt, ene);
  if (flg > 5) {
    bool moved = true;
    switch (flg) {
      case 6:
        ox -= sx;
        if (ox <= -20) {
          ox = 20;
          Ene_x(rt, ene) -= 1;
        }
        break;
      case 8:
        ox += sx;
        if (ox >= 20) {
          ox = -20;
          Ene_x(rt, ene) += 1;
        }
        break;
      case 7:
        oy -= sy;
        if (oy <= -12) {
          oy = 12;
          Ene_y(rt, ene) -= 1;
        }
        break;
      case 9:
        oy += sy;
        if (oy >= 12) {
          oy = -12;
          Ene_y(rt, ene) += 1;
        }
        break;
      default: moved = false; break;
    }
    // Arrival needs an offset of exactly 0, so a vertical speed below 12 has to divide 12;
    // otherwise the glide runs on into another panel.
    if (moved && ((flg == 6 || flg == 8) ? ox : oy) == 0) flg += 5;
    if (flg > 10) {
      const int32_t jou = BtPanel_jou(rt, panel_at(rt, Ene_x(rt, ene), Ene_y(rt, ene)));
      if (Ene_elem(rt, ene) != 2 && jou == 5 && Ene_air_flg(rt, ene) != 0) {
        // A booked slide leaves flg at 1 to 4, so the switch below starts the next step in this
        // same frame.
        slide_on(rt, ene);
      } else {
        flg = 0;
      }
    }
  }
  if (flg == 0) return;
  switch (flg) {
    case 1:
      ox -= sx;
      if (ox < -20) {
        Ene_x(rt, ene) -= 1;
        flg += 10;
      }
      break;
    case 3:
      ox += sx;
      if (ox > 20) {
        Ene_x(rt, ene) += 1;
        flg += 10;
      }
      break;
    case 2:
      oy -= sy;
      if (oy < -12) {
        Ene_y(rt, ene) -= 1;
        flg += 10;
      }
      break;
    case 4:
      oy += sy;
      if (oy > 12) {
        Ene_y(rt, ene) += 1;
        flg += 10;
      }
      break;
    default: break;
  }
  if (flg > 10) {
    ox = 0;
    oy = 0;
    const int32_t jou = BtPanel_jou(rt, panel_at(rt, Ene_x(rt, ene), Ene_y(rt, ene)));
    if (Ene_elem(rt, ene) == 2 || jou != 5) {
      flg = 0;
    } else if (slide_on(rt, ene)) {
      Ene_old_x(rt, ene) = Ene_x(rt, ene);
      Ene_old_y(rt, ene) = Ene_y(rt, ene);
    }
  } else if (flg < 5) {
    flg += 5;
  }
}

}  // namespace

int32_t EneAction(DojaRuntime& rt, int32_t ene) {
  if (Ene_live(rt, ene) == 0) return 1;
  if (Ene_muteki(rt, ene) > 0) Ene_muteki(rt, ene) -= 1;
  if (Ene_hit_flg(rt, ene) > 0) Ene_hit_flg(rt, ene) -= 1;
  if (Ene_del_cnt(rt, ene) > 0) {
    Ene_del_cnt(rt, ene) -= 1;
    const int32_t n = Ene_del_cnt(rt, ene);
    // A countdown from 12 sets the effect at 9 and 6; the last five frames stay without one.
    if (n % 3 == 0 && n > 5) EneAtaSet(rt, ene, 4);
    if (n == 0) EneDelete(rt, ene);
    return 0;
  }
  EnePanelChk(rt, ene);
  // Both defaults exceed half a panel (20 by 12), so a step ends in one frame. They are reset
  // before the behaviour runs because slow kinds lower them there each frame.
  Ene_spd_x(rt, ene) = 40;
  Ene_spd_y(rt, ene) = 24;
  if (Ene_stun_cnt(rt, ene) == 0) {
    Ene_old_x(rt, ene) = Ene_x(rt, ene);
    Ene_old_y(rt, ene) = Ene_y(rt, ene);
    if (EnemyKindFn behave = enemy_kind_step(Ene_kind(rt, ene))) behave(rt, ene);
    launch(rt, ene);
    step_movement(rt, ene);
  }
  if (Ene_stun_cnt(rt, ene) < 1) {
    // cnt stands still while wait runs, including the frame in which wait reaches 0. A negative
    // wait stops both.
    if (Ene_wait(rt, ene) == 0) Ene_cnt(rt, ene) += 1;
    if (Ene_wait(rt, ene) > 0) Ene_wait(rt, ene) -= 1;
  } else {
    Ene_stun_cnt(rt, ene) -= 1;
  }
  for (int32_t slot : {Ene_bari_no(rt, ene), Ene_eff_no(rt, ene)}) {
    if (slot < 0) continue;
    const int32_t a = at(rt, sf_app_HvCanvas_ata, slot);
    Ata_x(rt, a) = Ene_x(rt, ene);
    Ata_y(rt, a) = Ene_y(rt, ene);
  }
  return 0;
}

// Copies action n into index 4 of the power and element arrays, where launch reads them once the
// delay is over. An action set before the previous one has fired replaces it.
void EneActSet(DojaRuntime& rt, int32_t ene, int32_t n) {
  const int32_t waza_no = at(rt, Ene_a_waza(rt, ene), n) + 188;
  at(rt, Ene_a_waza(rt, ene), 4) = waza_no;
  at(rt, Ene_a_pow(rt, ene), 4) = at(rt, Ene_a_pow(rt, ene), n);
  at(rt, Ene_a_elem(rt, ene), 4) = at(rt, Ene_a_elem(rt, ene), n);
  const int32_t w = at(rt, sf_app_HvCanvas_tbl_d, waza_no);
  EnePoseSet(rt, ene, TblRec_pose(rt, w));
  Ene_ata_wait(rt, ene) = TblRec_state(rt, w);
  Ene_ata_waza(rt, ene) = waza_no;
}

void EneDelete(DojaRuntime& rt, int32_t ene) {
  // The turn must be passed while kind is still set, since EneTurnPass looks for an enemy of the
  // same kind.
  if (Ene_wait(rt, ene) >= 0) EneTurnPass(rt, ene, Ene_kind(rt, ene));
  Ene_cnt(rt, ene) = 0;
  Ene_move_flg(rt, ene) = 0;
  Ene_wait(rt, ene) = 0;
  Ene_x(rt, ene) = 0;
  Ene_y(rt, ene) = 0;
  Ene_live(rt, ene) = 0;
  Ene_kind(rt, ene) = -1;
  Ene_same_no(rt, ene) = 0;
  if (Ene_eff_no(rt, ene) >= 0) AtaEnd(rt, at(rt, sf_app_HvCanvas_ata, Ene_eff_no(rt, ene)));
  Ene_eff_no(rt, ene) = -1;
  java_gc(rt);
}

// Searches the three slots from the next one round to the enemy itself: number 1 tries 2, 0, 1.
// Only the first match counts, so an enemy alone of its kind finds itself. The wait of 10 is given
// only for flag 0.
void EneTurnPass(DojaRuntime& rt, int32_t ene, int32_t flag) {
  const int32_t d = (Ene_no(rt, ene) + 1) % 3;
  for (int32_t i = d; i < d + 3; ++i) {
    const int32_t other = at(rt, sf_app_HvCanvas_ene, i % 3);
    if (Ene_kind(rt, other) != Ene_kind(rt, ene)) continue;
    if (flag == 0) Ene_wait(rt, other) = 10;
    return;
  }
}

// Not a pure test: success claims the target and releases the old panel at once, before the enemy
// has moved. Call it only when the step will be taken, and set move_flg afterwards.
int32_t EneMoveChk(DojaRuntime& rt, int32_t ene, int32_t dx, int32_t dy) {
  const int32_t nx = Ene_x(rt, ene) + dx;
  const int32_t ny = Ene_y(rt, ene) + dy;
  if (nx < 0 || nx > 5 || ny < 0 || ny > 2) return 0;
  const int32_t p = panel_at(rt, nx, ny);
  if (BtPanel_jin(rt, p) == 0) return 0;
  if (Ene_air_flg(rt, ene) == 0 && BtPanel_jou(rt, p) <= 0) return 0;
  if (BtPanel_occ_no(rt, p) != 0 && PanelFreeChk(rt, ene, nx, ny) != 0) return 0;
  BtPanel_occ_no(rt, p) = Ene_no(rt, ene) + 2;
  PanelLeave(rt, panel_at(rt, Ene_old_x(rt, ene), Ene_old_y(rt, ene)), Ene_air_flg(rt, ene));
  return 1;
}

void EnePanelChk(DojaRuntime& rt, int32_t ene) {
  const int32_t p = panel_at(rt, Ene_x(rt, ene), Ene_y(rt, ene));
  const int32_t jou = BtPanel_jou(rt, p);
  Ene_panel_jou(rt, ene) = jou;
  if (Ene_nohit(rt, ene) != 0) return;
  if (BtPanel_hit_pow(rt, p) > 0) {
    EneHitChk(rt, ene, 1, BtPanel_hit_pow(rt, p), 0);
    EneAtaSet(rt, ene, 4);
    // Cleared after use, so one stored hit strikes once.
    BtPanel_hit_pow(rt, p) = 0;
  }
  // Floating enemies take the stored hit above but none of the panel effects below.
  if (Ene_air_flg(rt, ene) != 0) return;
  if (jou == 3) {
    if (Ene_elem(rt, ene) != 1 && EneHitChk(rt, ene, 1, 50, 1) != 0) {
      EneAtaSet(rt, ene, 8);
      PanelSet(rt, p, 1, 0);
    }
  } else if (jou == 4) {
    if (Ene_elem(rt, ene) == 4) {
      // Adds 1 HP on odd frames only, capped at hp_max.
      Ene_hp(rt, ene) += sf_app_HvCanvas_frame_cnt % 2;
      if (Ene_hp(rt, ene) > Ene_hp_max(rt, ene)) Ene_hp(rt, ene) = Ene_hp_max(rt, ene);
    }
  } else if (jou == 6) {
    if (sf_app_HvCanvas_frame_cnt % 2 == 0) {
      // The barrier is lifted around this 1-point hit and put back, so the drain neither meets it
      // nor uses it up.
      const int32_t barrier = Ene_bari(rt, ene);
      Ene_bari(rt, ene) = 0;
      EneHitChk(rt, ene, 0, 1, 0);
      Ene_hit_flg(rt, ene) = 0;
      Ene_bari(rt, ene) = barrier;
    }
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
