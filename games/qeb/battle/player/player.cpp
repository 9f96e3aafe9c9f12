// The navi in a battle: its object, its set-up, its poses, and the restore
// of the animation counters remembered at the last draw.
#include "games/common/battle_limits.h"
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace Delv {
// BattleInit calls this right after creating the object and before DelvInit, which needs the
// nine-entry hand made here and fills it. The saved counters start at zero and get real values
// from the first pose.
void init(DojaRuntime& rt, int32_t self) {
  const int32_t hand = tovra::new_ref_array(rt, 9);
  Delv_hand(rt, self) = hand;
  Delv_save_frm(rt, self) = 0;
  Delv_save_delay(rt, self) = 0;
  Delv_save_loop(rt, self) = 0;
  Delv_save_hold(rt, self) = 0;
}
}  // namespace Delv

namespace HvCanvas {

// Resets the navi for a new battle. The panels and the attack objects must exist by now, and the
// battle's starting HP must already be in now_hp, because it is copied here.
void DelvInit(DojaRuntime& rt, int32_t delv) {
  java_gc(rt);
  const int32_t hand = Delv_hand(rt, delv);
  for (int32_t i = 0; i < 9; ++i) at(rt, hand, i) = at(rt, sf_app_HvCanvas_tip, 0);
  Delv_save_frm(rt, delv) = 0;
  Delv_save_delay(rt, delv) = 0;
  Delv_save_loop(rt, delv) = 0;
  Delv_save_hold(rt, delv) = 0;
  sf_app_Delv_tip_no = -1;
  sf_app_Delv_hp = sf_app_HvCanvas_now_hp;
  sf_app_Delv_pos_x = 1;
  sf_app_Delv_pos_y = 1;
  sf_app_Delv_parts = 1;
  sf_app_Delv_frm = 0;
  sf_app_Delv_down_cnt = -1;
  sf_app_Delv_muteki = 0;
  sf_app_Delv_tmp_muteki_cnt = 0;
  sf_app_Delv_stun_cnt = 0;
  sf_app_Delv_stun_old = 0;
  sf_app_Delv_tip_id = -1;
  // Panels are indexed row first, then column. The start panel is marked with 1, the same mark
  // DelvStep sets on each panel the navi steps onto.
  BtPanel_occ_no(rt, at(rt, sf_app_HvCanvas_panel, 1, sf_app_Delv_pos_x)) = 1;
  sf_app_Delv_ata_no = -1;
  sf_app_Delv_bari_no = -1;
  sf_app_Delv_lock = 0;
  sf_app_Delv_bind = 0;
  sf_app_Delv_guard = 0;
  sf_app_Delv_guard_no = -1;
  sf_app_Delv_bari = 0;
  sf_app_Delv_wana = 0;
  at(rt, sf_app_Delv_atk_bonus, 0) = 0;
  at(rt, sf_app_Delv_atk_bonus, 3) = 0;
  sf_app_Delv_next_tip = 1;
  sf_app_Delv_tip_req = -1;
  sf_app_Delv_step_cnt = 0;
  sf_app_Delv_hit_cnt = 0;
  sf_app_Delv_elem = sf_app_Delv_elem_base;
  sf_app_Delv_ata_no2 = -1;
  if (at(rt, sf_app_HvCanvas_part_cnt, 6) != 0) {
    const int32_t n = AtaGet(rt, 0);
    AtaSet(rt, at(rt, sf_app_HvCanvas_ata, n), 113, sf_app_Delv_pos_x, sf_app_Delv_pos_y, 1, 0);
  }
  sf_app_Delv_air_flg = at(rt, sf_app_HvCanvas_part_cnt, 7);
  for (int32_t r = 0; r < 22; ++r) {
    for (int32_t c = 0; c < 6; ++c) {
      at(rt, sf_app_Delv_delv_pose, r, c) = at(rt, sf_app_HvCanvas_navi_tbl, r * 6 + c);
      // Each pass overwrites the -2 left by the one before, so only entry 6 keeps it, as an end
      // mark after the six copied values. A pose row therefore needs seven entries; row 2 copies
      // table values 12 to 17.
      at(rt, sf_app_Delv_delv_pose, r, c + 1) = -2;
    }
  }
  // Comes after the copy above, because DelvPoseSet reads the pose rows.
  DelvPoseSet(rt, delv, 0);
}

// A pose other than 0 cannot interrupt another one: the call is dropped without a sign to the
// caller. Pose 0 gets through at any time and is the way back to idle.
void DelvPoseSet(DojaRuntime& rt, int32_t delv, int32_t pose) {
  if (sf_app_Delv_pose != 0 && pose != 0) return;
  const int32_t r = at(rt, sf_app_Delv_delv_pose, pose);
  at(rt, sf_app_Delv_delv_pose_a, 0) = at(rt, r, 1);
  at(rt, sf_app_Delv_delv_pose_a, 1) = at(rt, r, 3) * 35;
  sf_app_Delv_parts = at(rt, r, 0);
  at(rt, sf_app_Delv_delv_pose_b, 0) = at(rt, r, 2);
  at(rt, sf_app_Delv_delv_pose_b, 1) = at(rt, r, 4);
  const int32_t t = at(rt, r, 5);
  // Timing records are five values long, so record 3 is read from entries 15 to 19.
  sf_app_Delv_delay = at(rt, sf_app_HvCanvas_pose_tbl, 5 * t);
  sf_app_Delv_hold = at(rt, sf_app_HvCanvas_pose_tbl, 5 * t + 1);
  sf_app_Delv_loop = at(rt, sf_app_HvCanvas_pose_tbl, 5 * t + 2);
  sf_app_Delv_loop_s = at(rt, sf_app_HvCanvas_pose_tbl, 5 * t + 3);
  sf_app_Delv_loop_e = at(rt, sf_app_HvCanvas_pose_tbl, 5 * t + 4);
  if (sf_app_Delv_hold >= 100) sf_app_Delv_hold = -1;
  // The saved copies are renewed with the pose, so that DelvLoad cannot bring back the timing of
  // the previous one.
  Delv_save_delay(rt, delv) = sf_app_Delv_delay;
  Delv_save_loop(rt, delv) = sf_app_Delv_loop;
  Delv_save_hold(rt, delv) = sf_app_Delv_hold;
  // Frame 0 also tells DelvLoad to leave the new pose alone until it has advanced.
  sf_app_Delv_frm = 0;
  sf_app_Delv_pose = pose;
}

// Works on the battle's current navi, whatever object is passed in, and rewinds enemies and
// attacks with it so that all three stay in step.
void DelvLoad(DojaRuntime& rt, int32_t) {
  const int32_t delv = sf_app_HvCanvas_delv;
  if (sf_app_Delv_frm > 0) {
    sf_app_Delv_frm = Delv_save_frm(rt, delv);
    sf_app_Delv_delay = Delv_save_delay(rt, delv);
    sf_app_Delv_loop = Delv_save_loop(rt, delv);
    sf_app_Delv_hold = Delv_save_hold(rt, delv);
  }
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = at(rt, sf_app_HvCanvas_ene, i);
    if (Ene_live(rt, e) == 0 || Ene_frm(rt, e) <= 0) continue;
    Ene_frm(rt, e) = Ene_frm_old(rt, e);
    Ene_delay(rt, e) = Ene_delay_old(rt, e);
    Ene_loop(rt, e) = Ene_loop_old(rt, e);
    Ene_hold(rt, e) = Ene_hold_old(rt, e);
  }
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = at(rt, sf_app_HvCanvas_ata, i);
    // Layer 0 skips the slot. Unlike the navi and the enemies, an attack is restored even at frame
    // 0.
    if (Ata_layer(rt, a) == 0) continue;
    Ata_frm(rt, a) = Ata_frm_old(rt, a);
    Ata_delay(rt, a) = Ata_delay_old(rt, a);
    Ata_loop(rt, a) = Ata_loop_old(rt, a);
    Ata_hold(rt, a) = Ata_hold_old(rt, a);
  }
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
