// The enemy record: construction, placement from a group's enemy word, its
// stats row, its poses, and what it yields when the battle is won.
#include "games/common/jlib.h"
#include "games/qeb/battle/enemies/enemy_kinds.h"
#include "games/qeb/classes.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;
namespace java = tovra::java;

namespace Ene {

// Leaves the record unplaced: not live, off the field, and with kind -1 so that EneSet's count of
// equal kinds passes over it.
void init(DojaRuntime& rt, int32_t self) {
  int32_t a = tovra::new_int_array(rt, 5);
  Ene_a_waza(rt, self) = a;
  a = tovra::new_int_array(rt, 5);
  Ene_a_elem(rt, self) = a;
  a = tovra::new_int_array(rt, 5);
  Ene_a_pow(rt, self) = a;
  a = tovra::new_int_array(rt, 4);
  Ene_drop(rt, self) = a;
  a = tovra::new_int_array(rt, 3);
  Ene_ani(rt, self) = a;
  Ene_spd_x(rt, self) = 40;
  Ene_spd_y(rt, self) = 24;
  Ene_kind(rt, self) = -1;
  Ene_live(rt, self) = 0;
  Ene_x(rt, self) = -1;
  Ene_y(rt, self) = -1;
}

// Mode 0 yields a drop by rank, mode 1 the reward from the stats row, and mode 2 a 0 or 1 from a
// draw; another mode yields 0 before the assist hook.
int32_t Get(DojaRuntime& rt, int32_t self, int32_t mode, int32_t rank) {
  int32_t value = 0;
  if (mode == 1) {
    // The doubled amount is stored in the record, so mode 1 is meant to be asked once per placed
    // enemy.
    if (at(rt, sf_app_HvCanvas_part_cnt, 12) != 0) Ene_rew_zen(rt, self) *= 2;
    value = Ene_rew_zen(rt, self);
  } else if (mode == 2) {
    // Remaining hp raises the odds: at hp 300 a draw above 40 succeeds, at hp 0 it takes one above
    // 70.
    const int32_t v = Ene_hp(rt, self) / 10 + draw_random(rt, sf_app_HvCanvas_rnd, 80);
    value = v > 70 ? 1 : 0;
  } else if (mode == 0) {
    const int32_t drop = Ene_drop(rt, self);
    if (Ene_grp(rt, self) == 0) {
      // Later tests overwrite earlier ones, so the order must stay rising: ranks 6 and 7 take drop
      // 3, 8 and 9 drop 2, 10 drop 1, 11 and up drop 0, and lower ranks nothing.
      int32_t d = 0;
      if (rank > 5) d = at(rt, drop, 3);
      if (rank > 7) d = at(rt, drop, 2);
      if (rank > 9) d = at(rt, drop, 1);
      if (rank > 10) d = at(rt, drop, 0);
      // Rank 6 needs a draw below 75, rank 11 one below 100. Part 11 or the assist can still grant
      // a failed draw, but neither changes which drop the rank chose.
      bool given = draw_random(rt, sf_app_HvCanvas_rnd, 100) < 5 * rank + 45;
      if (!given) given = at(rt, sf_app_HvCanvas_part_cnt, 11) != 0 || assist_force_chip_drop(rt);
      value = given ? d : 0;
    } else {
      // The count per boss stops at 3, and clearing boss_no afterwards keeps another call from
      // counting the same boss again.
      if (sf_app_HvCanvas_boss_no >= 0) {
        int32_t& count = at(rt, sf_app_HvCanvas_ev_flg12, sf_app_HvCanvas_boss_no);
        count += 1;
        if (count > 3) count = 3;
      }
      sf_app_HvCanvas_boss_no = -1;
      const int32_t group = sf_app_HvCanvas_teki_pt;
      if (group == 293 || group > 295) {
        int32_t tier = 0;
        // Below level 3 the first drop is given whatever the rank; from level 3 the rank picks the
        // tier, and under 6 gives nothing.
        if (Ene_lv(rt, self) >= 3) {
          if (rank > 10) {
            tier = 0;
          } else if (rank == 10) {
            tier = 1;
          } else if (rank >= 8) {
            tier = 2;
          } else if (rank >= 6) {
            tier = 3;
          } else {
            tier = -1;
          }
        }
        value = tier < 0 ? 0 : at(rt, drop, tier);
      }
    }
  }
  return assist_scale_enemy_zenny(rt, mode, value);
}

}  // namespace Ene

namespace HvCanvas {

// Resets a record for reuse and puts it on the field. A column above 5 returns before anything is
// touched, so the record keeps its earlier state and ene_cnt does not grow.
void EneSet(DojaRuntime& rt, int32_t ene, int32_t kind, int32_t column, int32_t row, int32_t variant, int32_t slot) {
  if (column > 5) return;
  Ene_frm_old(rt, ene) = 0;
  Ene_delay_old(rt, ene) = 0;
  Ene_loop_old(rt, ene) = 0;
  Ene_hold_old(rt, ene) = 0;
  Ene_no(rt, ene) = slot;
  Ene_lv(rt, ene) = variant;
  Ene_x(rt, ene) = column;
  Ene_y(rt, ene) = row;
  Ene_ofs_x(rt, ene) = 0;
  Ene_ofs_y(rt, ene) = 0;
  Ene_x0(rt, ene) = column;
  Ene_y0(rt, ene) = row;
  Ene_frm(rt, ene) = 0;
  Ene_nohit(rt, ene) = 0;
  Ene_grp(rt, ene) = kind / 21;
  Ene_spr(rt, ene) = kind + 1;
  // Kinds 0 to 20 form group 0 and load a palette per variant: kind 2, variant 1 has sprite 3 and
  // palette 1 + 12 + 1 = 14.
  if (Ene_grp(rt, ene) == 0) PalLoad(rt, Ene_spr(rt, ene), variant + Ene_spr(rt, ene) * 4 + 1);
  Ene_kind(rt, ene) = kind;
  EnePoseInit(rt, ene);
  // Pose 0 passes the pose lock, so a lock left from the record's previous use cannot block this.
  // It also replaces the zeroed old delay, loop and hold values.
  EnePoseSet(rt, ene, 0);
  EneStatSet(rt, ene, kind, variant);
  Ene_move_flg(rt, ene) = 0;
  Ene_cnt(rt, ene) = 0;
  Ene_wait(rt, ene) = 0;
  Ene_ata_waza(rt, ene) = -1;
  Ene_ata_wait(rt, ene) = 0;
  Ene_stun_cnt(rt, ene) = 0;
  Ene_stun_old(rt, ene) = 0;
  Ene_muteki(rt, ene) = 0;
  Ene_tmp_muteki(rt, ene) = 0;
  Ene_del_cnt(rt, ene) = -1;
  Ene_pose_lock(rt, ene) = 0;
  Ene_mode(rt, ene) = 0;
  Ene_eff_no(rt, ene) = -1;
  Ene_live(rt, ene) = 1;
  sf_app_HvCanvas_ene_cnt += 1;
  // Marks the panel as occupied by slot plus 2, which needs the number and position set above.
  BtPanel_occ_no(rt, at(rt, sf_app_HvCanvas_panel, Ene_y(rt, ene), Ene_x(rt, ene))) = 2 + Ene_no(rt, ene);
  Ene_unnamed_50(rt, ene) = 0;
  enemy_kind::trig_flg = 0;
  Ene_air_flg(rt, ene) = 0;
  Ene_bari(rt, ene) = 0;
  Ene_bari_no(rt, ene) = -1;
  Ene_guard(rt, ene) = 0;
  Ene_ata_no(rt, ene) = -1;
  Ene_pose(rt, ene) = 0;
  Ene_act_cnt(rt, ene) = 0;
  Ene_rep_cnt(rt, ene) = 0;
  Ene_spd_x(rt, ene) = 40;
  Ene_spd_y(rt, ene) = 24;
  // The record's own kind is already stored and counts itself, so starting at -1 numbers the first
  // of a kind 0 and the second 1.
  int32_t same = -1;
  for (int32_t i = 0; i < 3; ++i)
    if (Ene_kind(rt, at(rt, sf_app_HvCanvas_ene, i)) == kind) same += 1;
  Ene_same_no(rt, ene) = same;
  // Has to follow the general reset of the wait above, which would overwrite the -1.
  if (kind == 0 && same != 0) Ene_wait(rt, ene) = -1;
  if (kind == 32) {
    const int32_t n = AtaGet(rt, 0);
    AtaSet(rt, at(rt, sf_app_HvCanvas_ata, n), 161, Ene_x(rt, ene), Ene_y(rt, ene), 0, 1);
  }
}

// Unpacks a row of five words, four rows per kind: kind 3, variant 2 reads row 14. Only the first
// four places of the element, power and waza arrays are written.
void EneStatSet(DojaRuntime& rt, int32_t ene, int32_t kind, int32_t variant) {
  const int32_t w = tovra::new_int_array(rt, 5);
  for (int32_t k = 0; k < 5; ++k) at(rt, w, k) = at(rt, sf_app_HvCanvas_txt_tbl, kind * 4 + variant, k);
  const int32_t w0 = at(rt, w, 0);
  const int32_t w1 = at(rt, w, 1);
  const int32_t w2 = at(rt, w, 2);
  // The low nine bits hold hp in tens, so 12 becomes 120 and the largest value is 5110. Four 3-bit
  // elements follow from bit 9, then the reward, also in tens, from bit 21.
  Ene_hp_max(rt, ene) = (w0 & 0x1FF) * 10;
  Ene_hp(rt, ene) = Ene_hp_max(rt, ene);
  const int32_t a_elem = Ene_a_elem(rt, ene);
  for (int32_t i = 0; i < 4; ++i) at(rt, a_elem, i) = (w0 >> (9 + 3 * i)) & 7;
  Ene_rew_zen(rt, ene) = (w0 >> 21) * 10;
  Ene_elem(rt, ene) = w1 & 7;
  const int32_t a_pow = Ene_a_pow(rt, ene);
  // Four 6-bit powers in tens sit above the 3-bit element, so each is at most 630.
  for (int32_t i = 0; i < 4; ++i) at(rt, a_pow, i) = ((w1 >> (3 + 6 * i)) & 0x3F) * 10;
  const int32_t a_waza = Ene_a_waza(rt, ene);
  for (int32_t i = 0; i < 4; ++i) at(rt, a_waza, i) = (w2 >> (8 * i)) & 255;
  const int32_t drop = Ene_drop(rt, ene);
  // Two 9-bit drops per word, ordered so that index 0 is the one Get gives for the highest ranks.
  at(rt, drop, 0) = at(rt, w, 3) & 0x1FF;
  at(rt, drop, 1) = (at(rt, w, 3) >> 9) & 0x1FF;
  at(rt, drop, 2) = at(rt, w, 4) & 0x1FF;
  at(rt, drop, 3) = (at(rt, w, 4) >> 9) & 0x1FF;
  // Raises only the current hp, which then exceeds hp_max.
  if (sf_app_HvCanvas_debug_flg != 0 && sf_app_HvCanvas_ene_hp_up != 0) Ene_hp(rt, ene) += 1000;
}

// Fills one pose table shared by every enemy; the record passed in is not used.
void EnePoseInit(DojaRuntime& rt, int32_t) {
  for (int32_t r = 0; r < 22; ++r) {
    for (int32_t j = 0; j < 4; ++j) {
      at(rt, sf_app_HvCanvas_ata_pose, r, j) = at(rt, sf_app_HvCanvas_ene_tbl, r * 4 + j);
      // The next pass overwrites this marker, so only the one in column 4 remains and a row needs
      // at least five columns.
      at(rt, sf_app_HvCanvas_ata_pose, r, j + 1) = -2;
    }
  }
}

// While a nonzero pose holds the lock, only pose 0 or the pose in Ene_pose gets through. Ene_pose
// itself is not written here.
void EnePoseSet(DojaRuntime& rt, int32_t ene, int32_t pose) {
  if (Ene_pose_lock(rt, ene) != 0 && pose != 0 && pose != Ene_pose(rt, ene)) return;
  const int32_t row = at(rt, sf_app_HvCanvas_ata_pose, pose);
  const int32_t ani = Ene_ani(rt, ene);
  Ene_parts(rt, ene) = at(rt, row, 0);
  at(rt, ani, 0) = at(rt, row, 1);
  at(rt, ani, 1) = at(rt, row, 2);
  at(rt, ani, 2) = at(rt, row, 3);
  // Column 3 selects a timing row of five values: 4 reads places 20 to 24 of pose_tbl.
  const int32_t t = at(rt, row, 3);
  Ene_delay(rt, ene) = at(rt, sf_app_HvCanvas_pose_tbl, 5 * t);
  Ene_hold(rt, ene) = at(rt, sf_app_HvCanvas_pose_tbl, 5 * t + 1);
  Ene_loop(rt, ene) = at(rt, sf_app_HvCanvas_pose_tbl, 5 * t + 2);
  Ene_loop_s(rt, ene) = at(rt, sf_app_HvCanvas_pose_tbl, 5 * t + 3);
  Ene_loop_e(rt, ene) = at(rt, sf_app_HvCanvas_pose_tbl, 5 * t + 4);
  // Must come before the copies below, so that hold_old receives the -1 too.
  if (Ene_hold(rt, ene) > 250) Ene_hold(rt, ene) = -1;
  Ene_delay_old(rt, ene) = Ene_delay(rt, ene);
  Ene_loop_old(rt, ene) = Ene_loop(rt, ene);
  Ene_hold_old(rt, ene) = Ene_hold(rt, ene);
  Ene_frm(rt, ene) = 0;
  // A nonzero pose locks itself in; pose 0 releases the lock.
  Ene_pose_lock(rt, ene) = pose;
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
