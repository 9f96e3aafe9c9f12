// The navi from frame to frame: timers, the two-frame step between panels,
// the panel effects under it, chip use with its delayed attack, and the
// buster charge effect.
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "games/qeb/battle/battle_util.h"

namespace qeb::QEB_NS {

namespace battle {
void end_navi_attack(tovra::DojaRuntime& rt) {
  if (TOVRA_SF(Delv, ata_no) < 0) return;
  HvCanvas::AtaEnd(rt, tovra::games::at(rt, HV(ata), TOVRA_SF(Delv, ata_no)));
  TOVRA_SF(Delv, ata_no) = -1;
  HV(step_cnt) = 0;
}
}  // namespace battle

namespace HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

#define DV(n) TOVRA_SF(Delv, n)

namespace {
// Column and row steps of the step codes 1..4 (left, up, right, down).
constexpr int32_t kStepDx[5] = {0, -1, 0, 1, 0};
constexpr int32_t kStepDy[5] = {0, 0, -1, 0, 1};

int32_t hand_entry(DojaRuntime& rt, int32_t delv, int32_t i) { return at(rt, Delv_hand(rt, delv), i); }

}  // namespace

void DelvMove(DojaRuntime& rt, int32_t delv) {
  if (DV(tip_req) >= 0) {
    const int32_t i = DV(tip_req) >> 2;
    const int32_t offset = DV(tip_req) & 3;
    const int32_t kept = DV(tip_no);
    if (i > 4) DV(tip_no) = i;
    TipUse(rt, delv, offset);
    if (i > 4) DV(tip_no) = kept;
  }
  if (DV(lock) > 0) DV(lock) -= 1;
  if (DV(bind) > 0) DV(bind) -= 1;
  if (DV(hide) > 0) DV(hide) -= 1;
  if (DV(down_cnt) > 0) {
    DV(down_cnt) -= 1;
    const int32_t n = DV(down_cnt);
    if (n == 15 || n == 12 || n == 9) DelvAtaSet(rt, delv, 4);
    if (n < 7) DV(muteki) -= 1;
    if (n == 0) HV(lose_cnt) = 1;
    return;
  }
  DV(old_x) = DV(pos_x);
  DV(old_y) = DV(pos_y);
  DelvPanelChk(rt, delv);
  if (DV(move_flg) >= 6 && DV(move_flg) <= 9) {
    const int32_t dir = DV(move_flg) - 5;
    const int32_t dx = kStepDx[dir];
    const int32_t dy = kStepDy[dir];
    if (DelvStep(rt, delv, dx, dy, 1) == 1) {
      DV(pos_x) += dx;
      DV(pos_y) += dy;
    }
    if (DV(elem) != 2 && BtPanel_jou(rt, at(rt, HV(panel), DV(pos_y), DV(pos_x))) == 5) {
      DV(move_flg) = DelvStep(rt, delv, dx, dy, 2) == 1 ? dir : 0;
    } else {
      DV(move_flg) = 0;
    }
  } else if (DV(pose) == 0 && DV(move_flg) != 0) {
    if (DV(bind) > 0) {
      DV(move_flg) = 0;
    } else {
      const int32_t dir = DV(move_flg);
      if (dir >= 1 && dir <= 4) DelvStep(rt, delv, kStepDx[dir], kStepDy[dir], 0);
      DV(move_flg) += 5;
    }
  }
  if (DV(tip_id) >= 0 && DV(stun_cnt) == 0) {
    if (DV(tip_wait) == 0) {
      const int32_t s = AtaGet(rt, 0);
      const int32_t a = at(rt, HV(ata), s);
      AtaSet(rt, a, DV(tip_id), DV(pos_x), DV(pos_y), 1, 0);
      DV(tip_id) = -1;
      if (Ata_stop_flg(rt, a) != 0) {
        HV(stop_len) = Ata_stop_flg(rt, a);
        HV(stop_tip) = s;
        HV(stop_side) = 0;
        for (int32_t i = DV(tip_no) + 1; i <= DV(tip_no) + 5; ++i) {
          const int32_t chip = hand_entry(rt, delv, i);
          if (Tip_t_kind(rt, chip) < 4) {
            HV(stop_name) = Tip_name(rt, chip);
            break;
          }
        }
      }
    }
    DV(tip_wait) -= 1;
  }
  for (int32_t slot : {DV(ata_no), DV(bari_no), DV(ata_no2), DV(guard_no)}) {
    if (slot < 0) continue;
    const int32_t a = at(rt, HV(ata), slot);
    Ata_x(rt, a) = DV(pos_x);
    Ata_y(rt, a) = DV(pos_y);
  }
  if (DV(muteki) > 0) DV(muteki) -= 1;
  if (DV(stun_cnt) > 0) DV(stun_cnt) -= 1;
}

void DelvPanelChk(DojaRuntime& rt, int32_t delv) {
  const int32_t p = at(rt, HV(panel), DV(pos_y), DV(pos_x));
  const int32_t jou = BtPanel_jou(rt, p);
  DV(panel_jou) = jou;
  if (BtPanel_hit_pow(rt, p) > 0) {
    Delv_Hit(rt, delv, 1, BtPanel_hit_pow(rt, p), 0);
    DelvAtaSet(rt, delv, 4);
    BtPanel_hit_pow(rt, p) = 0;
  }
  if (jou == 3) {
    if (DV(elem) != 1 && Delv_Hit(rt, delv, 1, 50, 1) != 0) {
      DelvAtaSet(rt, delv, 8);
      PanelSet(rt, p, 1, 0);
    }
  } else if (jou == 4) {
    if (DV(elem) == 4) {
      DV(hp) += HV(frame_cnt) % 2;
      if (DV(hp) > HV(max_hp)) DV(hp) = HV(max_hp);
    }
  } else if (jou == 6) {
    if (HV(frame_cnt) % 2 == 0) {
      const int32_t barrier = DV(bari);
      DV(bari) = 0;
      Delv_Hit(rt, delv, 0, 1, 0);
      DV(hide) = 0;
      DV(bari) = barrier;
    }
  }
}

int32_t DelvStep(DojaRuntime& rt, int32_t delv, int32_t dx, int32_t dy, int32_t mode) {
  const int32_t nx = DV(pos_x) + dx;
  const int32_t ny = DV(pos_y) + dy;
  if (nx < 0 || nx > 5 || ny < 0 || ny > 2) return 0;
  const int32_t t = at(rt, HV(panel), ny, nx);
  if (BtPanel_jin(rt, t) != 0) return 0;
  if (DV(air_flg) == 0 && BtPanel_jou(rt, t) <= 0) return 0;
  if (BtPanel_occ_no(rt, t) != 0 && PanelFreeChk(rt, delv, nx, ny) != 0) return 0;
  if (mode == 0) {
    AtaSet(rt, at(rt, HV(ata), AtaGet(rt, 0)), 59, DV(pos_x), DV(pos_y), 0, 2);
  } else if (mode == 1) {
    BtPanel_occ_no(rt, t) = 1;
    DV(step_cnt) += 1;
    DV(moved) = 1;
    PanelLeave(rt, at(rt, HV(panel), DV(old_y), DV(old_x)), DV(air_flg));
    AtaSet(rt, at(rt, HV(ata), AtaGet(rt, 0)), 59, nx, ny, 0, 2);
  }
  return 1;
}

void TipUse(DojaRuntime& rt, int32_t delv, int32_t offset) {
  if (DV(pose) != 0 || DV(tip_no) < 0 || DV(lock) > 0 || DV(bind) > 0) return;
  if (DV(move_flg) != 0) {
    DV(tip_req) = (offset + DV(tip_no)) * 4;
    return;
  }
  battle::end_navi_attack(rt);
  const int32_t chip = hand_entry(rt, delv, DV(tip_no));
  const int32_t waza = at(rt, HV(tbl_d), Tip_waza_no(rt, chip));
  DelvPoseSet(rt, delv, TblRec_pose(rt, waza));
  DV(tip_wait) = TblRec_state(rt, waza);
  DV(tip_id) = Tip_tid(rt, chip);
  if (Tip_t_kind(rt, chip) < 3) at(rt, DV(atk_bonus), 3) = at(rt, DV(atk_bonus), 0);
  if (DV(tip_no) < 5) {
    DV(tip_no) -= DV(next_tip);
    TipNext(rt, delv);
  }
  DV(tip_req) = -1;
  DV(tip_used) = 1;
}

void TipNext(DojaRuntime& rt, int32_t delv) {
  at(rt, DV(atk_bonus), 0) = 0;
  for (int32_t i = DV(tip_no); i >= 0; --i) {
    const int32_t k = Tip_t_kind(rt, hand_entry(rt, delv, i));
    if (k >= 4) continue;
    DV(tip_no) = i;
    DV(next_tip) = 1;
    for (int32_t j = i - 1; j >= 0; --j) {
      const int32_t plus = hand_entry(rt, delv, j);
      const int32_t pk = Tip_t_kind(rt, plus);
      if (!((pk == 4 && k <= 1) || (pk == 5 && k == 1))) break;
      at(rt, DV(atk_bonus), 0) += Tip_power(rt, plus);
      DV(next_tip) += 1;
    }
    return;
  }
}

int32_t BusterSet(DojaRuntime& rt, int32_t, int32_t n) {
  if (DV(pose) != 0) return 1;
  if (DV(ata_no) < 0) DV(ata_no) = AtaGet(rt, 0);
  const int32_t a = at(rt, HV(ata), DV(ata_no));
  AtaSet(rt, a, n + 57, DV(pos_x), DV(pos_y), 1, 2);
  Ata_ofs_x(rt, a) = 0;
  Ata_ofs_y(rt, a) = 0;
  return 0;
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
