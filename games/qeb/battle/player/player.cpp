// The navi in a battle: its object, its set-up, its poses, and the restore
// of the animation counters remembered at the last draw.
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;

#define DV(n) TOVRA_SF(Delv, n)

namespace Delv {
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

void DelvInit(DojaRuntime& rt, int32_t delv) {
  java_gc(rt);
  const int32_t hand = Delv_hand(rt, delv);
  for (int32_t i = 0; i < 9; ++i) at(rt, hand, i) = at(rt, HV(tip), 0);
  Delv_save_frm(rt, delv) = 0;
  Delv_save_delay(rt, delv) = 0;
  Delv_save_loop(rt, delv) = 0;
  Delv_save_hold(rt, delv) = 0;
  DV(tip_no) = -1;
  DV(hp) = HV(now_hp);
  DV(pos_x) = 1;
  DV(pos_y) = 1;
  DV(parts) = 1;
  DV(frm) = 0;
  DV(down_cnt) = -1;
  DV(muteki) = 0;
  DV(tmp_muteki_cnt) = 0;
  DV(stun_cnt) = 0;
  DV(stun_old) = 0;
  DV(tip_id) = -1;
  BtPanel_occ_no(rt, at(rt, HV(panel), 1, DV(pos_x))) = 1;
  DV(ata_no) = -1;
  DV(bari_no) = -1;
  DV(lock) = 0;
  DV(bind) = 0;
  DV(guard) = 0;
  DV(guard_no) = -1;
  DV(bari) = 0;
  DV(wana) = 0;
  at(rt, DV(atk_bonus), 0) = 0;
  at(rt, DV(atk_bonus), 3) = 0;
  DV(next_tip) = 1;
  DV(tip_req) = -1;
  DV(step_cnt) = 0;
  DV(hit_cnt) = 0;
  DV(elem) = DV(elem_base);
  DV(ata_no2) = -1;
  if (at(rt, HV(part_cnt), 6) != 0) {
    const int32_t n = AtaGet(rt, 0);
    AtaSet(rt, at(rt, HV(ata), n), 113, DV(pos_x), DV(pos_y), 1, 0);
  }
  DV(air_flg) = at(rt, HV(part_cnt), 7);
  for (int32_t r = 0; r < 22; ++r) {
    for (int32_t c = 0; c < 6; ++c) {
      at(rt, DV(delv_pose), r, c) = at(rt, HV(navi_tbl), r * 6 + c);
      at(rt, DV(delv_pose), r, c + 1) = -2;
    }
  }
  DelvPoseSet(rt, delv, 0);
}

void DelvPoseSet(DojaRuntime& rt, int32_t delv, int32_t pose) {
  if (DV(pose) != 0 && pose != 0) return;
  const int32_t r = at(rt, DV(delv_pose), pose);
  at(rt, DV(delv_pose_a), 0) = at(rt, r, 1);
  at(rt, DV(delv_pose_a), 1) = at(rt, r, 3) * 35;
  DV(parts) = at(rt, r, 0);
  at(rt, DV(delv_pose_b), 0) = at(rt, r, 2);
  at(rt, DV(delv_pose_b), 1) = at(rt, r, 4);
  const int32_t t = at(rt, r, 5);
  DV(delay) = at(rt, HV(pose_tbl), 5 * t);
  DV(hold) = at(rt, HV(pose_tbl), 5 * t + 1);
  DV(loop) = at(rt, HV(pose_tbl), 5 * t + 2);
  DV(loop_s) = at(rt, HV(pose_tbl), 5 * t + 3);
  DV(loop_e) = at(rt, HV(pose_tbl), 5 * t + 4);
  if (DV(hold) >= 100) DV(hold) = -1;
  Delv_save_delay(rt, delv) = DV(delay);
  Delv_save_loop(rt, delv) = DV(loop);
  Delv_save_hold(rt, delv) = DV(hold);
  DV(frm) = 0;
  DV(pose) = pose;
}

void DelvLoad(DojaRuntime& rt, int32_t) {
  const int32_t delv = HV(delv);
  if (DV(frm) > 0) {
    DV(frm) = Delv_save_frm(rt, delv);
    DV(delay) = Delv_save_delay(rt, delv);
    DV(loop) = Delv_save_loop(rt, delv);
    DV(hold) = Delv_save_hold(rt, delv);
  }
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = at(rt, HV(ene), i);
    if (Ene_live(rt, e) == 0 || Ene_frm(rt, e) <= 0) continue;
    Ene_frm(rt, e) = Ene_frm_old(rt, e);
    Ene_delay(rt, e) = Ene_delay_old(rt, e);
    Ene_loop(rt, e) = Ene_loop_old(rt, e);
    Ene_hold(rt, e) = Ene_hold_old(rt, e);
  }
  for (int32_t i = 0; i < 30; ++i) {
    const int32_t a = at(rt, HV(ata), i);
    if (Ata_layer(rt, a) == 0) continue;
    Ata_frm(rt, a) = Ata_frm_old(rt, a);
    Ata_delay(rt, a) = Ata_delay_old(rt, a);
    Ata_loop(rt, a) = Ata_loop_old(rt, a);
    Ata_hold(rt, a) = Ata_hold_old(rt, a);
  }
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
