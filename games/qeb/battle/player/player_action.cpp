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
// A slot number of -1 means the navi holds no attack, and the call then does nothing. The number
// is cleared after the attack ends, so that DelvMove stops dragging that slot along with the navi.
void end_navi_attack(tovra::DojaRuntime& rt) {
  if (sf_app_Delv_ata_no < 0) return;
  HvCanvas::AtaEnd(rt, tovra::games::at(rt, sf_app_HvCanvas_ata, sf_app_Delv_ata_no));
  sf_app_Delv_ata_no = -1;
  sf_app_HvCanvas_step_cnt = 0;
}
}  // namespace battle

namespace HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {
// Column and row steps of the step codes 1..4 (left, up, right, down).
constexpr int32_t kStepDx[5] = {0, -1, 0, 1, 0};
constexpr int32_t kStepDy[5] = {0, 0, -1, 0, 1};

int32_t hand_entry(DojaRuntime& rt, int32_t delv, int32_t i) { return at(rt, Delv_hand(rt, delv), i); }

}  // namespace

// One frame of the navi, in a fixed order: a pending chip request, the timers, the panel
// underfoot, the commit of a step begun earlier, the start of a new one, the delayed chip attack,
// and last the attacks that follow the navi.
void DelvMove(DojaRuntime& rt, int32_t delv) {
  if (sf_app_Delv_tip_req >= 0) {
    // TipUse stores a request as four times a hand index, so 28 means entry 7 with offset 0. An
    // index above 4 replaces tip_no just for the call; lower ones use the current tip_no. The
    // request stays pending until TipUse gets past its checks and clears it.
    const int32_t i = sf_app_Delv_tip_req >> 2;
    const int32_t offset = sf_app_Delv_tip_req & 3;
    const int32_t kept = sf_app_Delv_tip_no;
    if (i > 4) sf_app_Delv_tip_no = i;
    TipUse(rt, delv, offset);
    if (i > 4) sf_app_Delv_tip_no = kept;
  }
  if (sf_app_Delv_lock > 0) sf_app_Delv_lock -= 1;
  if (sf_app_Delv_bind > 0) sf_app_Delv_bind -= 1;
  if (sf_app_Delv_hide > 0) sf_app_Delv_hide -= 1;
  if (sf_app_Delv_down_cnt > 0) {
    sf_app_Delv_down_cnt -= 1;
    // The count is tested after the decrement, so a count of 16 gives the first effect at once.
    // While it runs, the return below skips panels, steps and chips; reaching 0 starts the lose
    // count.
    const int32_t n = sf_app_Delv_down_cnt;
    if (n == 15 || n == 12 || n == 9) DelvAtaSet(rt, delv, 4);
    if (n < 7) sf_app_Delv_muteki -= 1;
    if (n == 0) sf_app_HvCanvas_lose_cnt = 1;
    return;
  }
  // The old position must be stored before the commit below, since DelvStep uses it to release the
  // panel being left.
  sf_app_Delv_old_x = sf_app_Delv_pos_x;
  sf_app_Delv_old_y = sf_app_Delv_pos_y;
  DelvPanelChk(rt, delv);
  if (sf_app_Delv_move_flg >= 6 && sf_app_Delv_move_flg <= 9) {
    // Codes 6 to 9 are steps begun in an earlier frame: 3 (right) was stored as 8 and becomes 3
    // again here. The target is checked anew, because it may have changed since; if it is blocked,
    // the navi stays.
    const int32_t dir = sf_app_Delv_move_flg - 5;
    const int32_t dx = kStepDx[dir];
    const int32_t dy = kStepDy[dir];
    if (DelvStep(rt, delv, dx, dy, 1) == 1) {
      sf_app_Delv_pos_x += dx;
      sf_app_Delv_pos_y += dy;
    }
    // A panel of type 5 carries the navi on in the same direction unless its element is 2. Mode 2
    // only asks whether the next panel can be entered and changes nothing.
    if (sf_app_Delv_elem != 2 && BtPanel_jou(rt, at(rt, sf_app_HvCanvas_panel, sf_app_Delv_pos_y, sf_app_Delv_pos_x)) == 5) {
      sf_app_Delv_move_flg = DelvStep(rt, delv, dx, dy, 2) == 1 ? dir : 0;
    } else {
      sf_app_Delv_move_flg = 0;
    }
  }
  // Not an else: a slide's next request is taken in the frame that commits
  // the step before it, so a slide crosses one panel per frame.
  if (sf_app_Delv_pose == 0 && sf_app_Delv_move_flg != 0) {
    if (sf_app_Delv_bind > 0) {
      sf_app_Delv_move_flg = 0;
    } else {
      const int32_t dir = sf_app_Delv_move_flg;
      // The result is not used: the code moves on to 6..9 even for a blocked step, and the commit
      // in the next frame decides.
      if (dir >= 1 && dir <= 4) DelvStep(rt, delv, kStepDx[dir], kStepDy[dir], 0);
      sf_app_Delv_move_flg += 5;
    }
  }
  if (sf_app_Delv_tip_id >= 0 && sf_app_Delv_stun_cnt == 0) {
    // Tested before the decrement, so a wait of 2 launches the attack on the third pass. A stun
    // freezes the wait.
    if (sf_app_Delv_tip_wait == 0) {
      const int32_t s = AtaGet(rt, 0);
      const int32_t a = at(rt, sf_app_HvCanvas_ata, s);
      AtaSet(rt, a, sf_app_Delv_tip_id, sf_app_Delv_pos_x, sf_app_Delv_pos_y, 1, 0);
      sf_app_Delv_tip_id = -1;
      if (Ata_stop_flg(rt, a) != 0) {
        sf_app_HvCanvas_stop_len = Ata_stop_flg(rt, a);
        sf_app_HvCanvas_stop_tip = s;
        sf_app_HvCanvas_stop_side = 0;
        // TipUse has already moved tip_no below the chip just used, so the search goes back up. A
        // chip at 4 with plus chips at 3 and 2 leaves tip_no at 1: entries 2 and 3 are passed over
        // as kind 4 or more, and entry 4 gives the name.
        for (int32_t i = sf_app_Delv_tip_no + 1; i <= sf_app_Delv_tip_no + 5; ++i) {
          const int32_t chip = hand_entry(rt, delv, i);
          if (Tip_t_kind(rt, chip) < 4) {
            sf_app_HvCanvas_stop_name = Tip_name(rt, chip);
            break;
          }
        }
      }
    }
    sf_app_Delv_tip_wait -= 1;
  }
  // Attacks attached to the navi take its position after the step, so they never lag a frame
  // behind it.
  for (int32_t slot : {sf_app_Delv_ata_no, sf_app_Delv_bari_no, sf_app_Delv_ata_no2, sf_app_Delv_guard_no}) {
    if (slot < 0) continue;
    const int32_t a = at(rt, sf_app_HvCanvas_ata, slot);
    Ata_x(rt, a) = sf_app_Delv_pos_x;
    Ata_y(rt, a) = sf_app_Delv_pos_y;
  }
  if (sf_app_Delv_muteki > 0) sf_app_Delv_muteki -= 1;
  if (sf_app_Delv_stun_cnt > 0) sf_app_Delv_stun_cnt -= 1;
}

// Runs before this frame's step is committed, so it judges the panel the navi stood on when the
// frame began. Power waiting on the panel is dealt once and then cleared.
void DelvPanelChk(DojaRuntime& rt, int32_t delv) {
  const int32_t p = at(rt, sf_app_HvCanvas_panel, sf_app_Delv_pos_y, sf_app_Delv_pos_x);
  const int32_t jou = BtPanel_jou(rt, p);
  sf_app_Delv_panel_jou = jou;
  if (BtPanel_hit_pow(rt, p) > 0) {
    Delv_Hit(rt, delv, 1, BtPanel_hit_pow(rt, p), 0);
    DelvAtaSet(rt, delv, 4);
    BtPanel_hit_pow(rt, p) = 0;
  }
  if (jou == 3) {
    // The panel turns into type 1 only if the hit returns nonzero; otherwise it stays as it is and
    // is tried again next frame.
    if (sf_app_Delv_elem != 1 && Delv_Hit(rt, delv, 1, 50, 1) != 0) {
      DelvAtaSet(rt, delv, 8);
      PanelSet(rt, p, 1, 0);
    }
  } else if (jou == 4) {
    if (sf_app_Delv_elem == 4) {
      // Adds 1 HP on odd frames and 0 on even ones, up to the maximum.
      sf_app_Delv_hp += sf_app_HvCanvas_frame_cnt % 2;
      if (sf_app_Delv_hp > sf_app_HvCanvas_max_hp) sf_app_Delv_hp = sf_app_HvCanvas_max_hp;
    }
  } else if (jou == 6) {
    if (sf_app_HvCanvas_frame_cnt % 2 == 0) {
      // The barrier value is set aside so that this 1 point of damage is dealt as if there were
      // none, then put back unchanged.
      const int32_t barrier = sf_app_Delv_bari;
      sf_app_Delv_bari = 0;
      Delv_Hit(rt, delv, 0, 1, 0);
      sf_app_Delv_hide = 0;
      sf_app_Delv_bari = barrier;
    }
  }
}

// Checks one step and returns 1 if it can be made. Mode 0 also shows the effect on the panel being
// left, mode 1 takes the new panel and releases the old one, and any other mode only checks. The
// position itself is left to DelvMove.
int32_t DelvStep(DojaRuntime& rt, int32_t delv, int32_t dx, int32_t dy, int32_t mode) {
  const int32_t nx = sf_app_Delv_pos_x + dx;
  const int32_t ny = sf_app_Delv_pos_y + dy;
  if (nx < 0 || nx > 5 || ny < 0 || ny > 2) return 0;
  const int32_t t = at(rt, sf_app_HvCanvas_panel, ny, nx);
  if (BtPanel_jin(rt, t) != 0) return 0;
  if (sf_app_Delv_air_flg == 0 && BtPanel_jou(rt, t) <= 0) return 0;
  // An occupied panel is refused only if PanelFreeChk agrees with a nonzero result.
  if (BtPanel_occ_no(rt, t) != 0 && PanelFreeChk(rt, delv, nx, ny) != 0) return 0;
  if (mode == 0) {
    AtaSet(rt, at(rt, sf_app_HvCanvas_ata, AtaGet(rt, 0)), 59, sf_app_Delv_pos_x, sf_app_Delv_pos_y, 0, 2);
  } else if (mode == 1) {
    BtPanel_occ_no(rt, t) = 1;
    sf_app_Delv_step_cnt += 1;
    sf_app_Delv_moved = 1;
    PanelLeave(rt, at(rt, sf_app_HvCanvas_panel, sf_app_Delv_old_y, sf_app_Delv_old_x), sf_app_Delv_air_flg);
    AtaSet(rt, at(rt, sf_app_HvCanvas_ata, AtaGet(rt, 0)), 59, nx, ny, 0, 2);
  }
  return 1;
}

void TipUse(DojaRuntime& rt, int32_t delv, int32_t offset) {
  if (sf_app_Delv_pose != 0 || sf_app_Delv_tip_no < 0 || sf_app_Delv_lock > 0 || sf_app_Delv_bind > 0) return;
  if (sf_app_Delv_move_flg != 0) {
    // A chip chosen in mid-step is not lost: it waits as a request that DelvMove retries each
    // frame.
    sf_app_Delv_tip_req = (offset + sf_app_Delv_tip_no) * 4;
    return;
  }
  battle::end_navi_attack(rt);
  const int32_t chip = hand_entry(rt, delv, sf_app_Delv_tip_no);
  const int32_t waza = at(rt, sf_app_HvCanvas_tbl_d, Tip_waza_no(rt, chip));
  DelvPoseSet(rt, delv, TblRec_pose(rt, waza));
  sf_app_Delv_tip_wait = TblRec_state(rt, waza);
  sf_app_Delv_tip_id = Tip_tid(rt, chip);
  // The bonus must be copied before TipNext below, which clears entry 0 for the next chip.
  if (Tip_t_kind(rt, chip) < 3) at(rt, sf_app_Delv_atk_bonus, 3) = at(rt, sf_app_Delv_atk_bonus, 0);
  // Entries from 5 up lie outside the queue of chips, so using one leaves the queue where it is.
  if (sf_app_Delv_tip_no < 5) {
    sf_app_Delv_tip_no -= sf_app_Delv_next_tip;
    TipNext(rt, delv);
  }
  sf_app_Delv_tip_req = -1;
  sf_app_Delv_tip_used = 1;
}

// Looks down from tip_no for the next chip of a kind below 4 and adds up the plus chips directly
// under it. A kind 1 chip at 4 with plus chips of 10 at 3 and 20 at 2 gives a bonus of 30 and a
// next_tip of 3, so TipUse then goes on from entry 1.
void TipNext(DojaRuntime& rt, int32_t delv) {
  at(rt, sf_app_Delv_atk_bonus, 0) = 0;
  for (int32_t i = sf_app_Delv_tip_no; i >= 0; --i) {
    const int32_t k = Tip_t_kind(rt, hand_entry(rt, delv, i));
    if (k >= 4) continue;
    sf_app_Delv_tip_no = i;
    sf_app_Delv_next_tip = 1;
    for (int32_t j = i - 1; j >= 0; --j) {
      const int32_t plus = hand_entry(rt, delv, j);
      const int32_t pk = Tip_t_kind(rt, plus);
      // Kind 4 adds to chips of kind 0 or 1, kind 5 only to kind 1. The first entry that does not
      // fit ends the run, even if a fitting one lies below it.
      if (!((pk == 4 && k <= 1) || (pk == 5 && k == 1))) break;
      at(rt, sf_app_Delv_atk_bonus, 0) += Tip_power(rt, plus);
      sf_app_Delv_next_tip += 1;
    }
    return;
  }
}

// Returns 1 without effect while a pose is running. A slot already held is used again, so a change
// of charge level replaces the effect instead of adding a second one.
int32_t BusterSet(DojaRuntime& rt, int32_t, int32_t n) {
  if (sf_app_Delv_pose != 0) return 1;
  if (sf_app_Delv_ata_no < 0) sf_app_Delv_ata_no = AtaGet(rt, 0);
  const int32_t a = at(rt, sf_app_HvCanvas_ata, sf_app_Delv_ata_no);
  AtaSet(rt, a, n + 57, sf_app_Delv_pos_x, sf_app_Delv_pos_y, 1, 2);
  Ata_ofs_x(rt, a) = 0;
  Ata_ofs_y(rt, a) = 0;
  return 0;
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
