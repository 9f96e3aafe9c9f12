// The battle start: the group record and its panel layout from the data
// blocks, fresh battle objects, the painted field, the placed enemies and
// field objects, the music and the rewards the battle will pay.
#include <iostream>

#include "games/common/battle_limits.h"
#include "games/common/object_init.h"
#include "games/common/jlib.h"
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::HvCanvas {

using tovra::games::kAttackSlots;
using namespace battle;

namespace {

void gc(DojaRuntime& rt) { tovra::games::java_gc(rt); }

// The group record (block 31) into grp and its layout (block 32) into lay;
// a short or missing block leaves what was read and zeros elsewhere.
void read_group(DojaRuntime& rt, int32_t group, int32_t grp, int32_t lay) {
  try {
    const int32_t buf = tovra::new_byte_array(rt, 4);
    int32_t s = DataOpen(rt, 31);
    // A group record is 16 bytes: one word with the layout's number, then one word for each of
    // three enemies.
    tovra::games::skip(rt, s, int64_t{16} * group);
    const int32_t hdr = tovra::games::read_be32(rt, s, buf);
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t w = tovra::games::read_be32(rt, s, buf);
      // Each word packs level in bits 0-1, kind in 2-7, row in 8-11 and column in 12-15. 0x5156
      // reads as level 2, kind 21, row 1, column 5. Column 10 lies outside the six columns of the
      // board.
      tovra::games::at(rt, grp, 4 * k) = w & 3;
      tovra::games::at(rt, grp, 4 * k + 1) = (w >> 2) & 63;
      tovra::games::at(rt, grp, 4 * k + 2) = (w >> 8) & 15;
      const int32_t x = (w >> 12) & 15;
      tovra::games::at(rt, grp, 4 * k + 3) = x == 0 ? 10 : x;  // column 0: no enemy in this entry
    }
    tovra::games::close_input(rt, s);
    gc(rt);
    s = DataOpen(rt, 32);
    tovra::games::skip(rt, s, int64_t{12} * hdr);
    for (int32_t y = 0; y < 3; ++y) {
      const int32_t w = tovra::games::read_be32(rt, s, buf);
      // One word a row, with the leftmost panel in bits 20-23: 0x222111 gives 2 for columns 0 to 2
      // and 1 for columns 3 to 5. The top eight bits are not read.
      for (int32_t x = 0; x < 6; ++x) tovra::games::at(rt, lay, 6 * y + x) = (w >> (20 - 4 * x)) & 15;
    }
    tovra::games::close_input(rt, s);
    gc(rt);
    // Within a sequence the flag stays 0 whatever the group. Otherwise groups 300 to 339 give 1
    // and those from 340 give 7, which affects the music, nige_flg and the time limits in
    // BattleRank.
    if (sf_app_HvCanvas_ev_btl_no == 0) {
      if (group > 299) sf_app_HvCanvas_boss_flg = 1;
      if (group > 339) sf_app_HvCanvas_boss_flg = 7;
    }
  } catch (const tovra::JavaException&) {
  }
}

// Builds new objects for each battle instead of resetting the old ones. BattleInit must call this
// before DelvInit, EneSet and ObjSet, which work on these objects.
void new_objects(DojaRuntime& rt) {
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = tovra::new_object(rt, kClass_Ata, kFields_Ata, 0);
    tovra::games::at(rt, sf_app_HvCanvas_ata, i) = a;
    Ata::init(rt, a, i);
  }
  sf_app_HvCanvas_delv = tovra::new_object(rt, kClass_Delv, kFields_Delv, 0);
  tovra::games::Delv_init(rt, sf_app_HvCanvas_delv, Delv_parts);
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = tovra::new_object(rt, kClass_Ene, kFields_Ene, 0);
    tovra::games::at(rt, sf_app_HvCanvas_ene, i) = e;
    Ene::init(rt, e);
  }
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t o = tovra::new_object(rt, kClass_Okimono, kFields_Okimono, 0);
    tovra::games::at(rt, sf_app_HvCanvas_okimono, i) = o;
    tovra::games::init_object(rt, o);
    Okimono_no(rt, o) = i;
  }
}

}  // namespace

// Panels are numbered along the rows, so x = 4, y = 1 is number 10. The three right columns get
// jin 1, the left three 0. Only jou 3 starts with a running count, 250.
void PanelInit(DojaRuntime& rt, int32_t p, int32_t x, int32_t y, int32_t jou) {
  BtPanel_no(rt, p) = x + 6 * y;
  BtPanel_jou(rt, p) = jou;
  BtPanel_x(rt, p) = x;
  BtPanel_y(rt, p) = y;
  BtPanel_occupant(rt, p) = 0;
  BtPanel_jin(rt, p) = x > 2 ? 1 : 0;
  BtPanel_hole_cnt(rt, p) = BtPanel_aria_cnt(rt, p) = BtPanel_wk10(rt, p) = 0;
  BtPanel_ata_lock(rt, p) = BtPanel_ene_mark(rt, p) = 0;
  BtPanel_jou_cnt(rt, p) = jou == 3 ? 250 : 0;
}

// Sets up a single battle and also each further battle of a sequence, so per-battle state has to
// be reset here. The scene is switched last, because the field colour and back_menu depend on the
// scene the battle was started from.
void BattleInit(DojaRuntime& rt, int32_t canvas, int32_t group) {
  const int32_t lay = tovra::new_int_array(rt, 18);
  const int32_t grp = tovra::new_int_array(rt, 12);
  // Saved before the fight can change them; result_setup and game_over_frame read these copies
  // back.
  HvCanvas_ata_lv_bak(rt, canvas) = sf_app_HvCanvas_ata_lv;
  HvCanvas_chg_lv_bak(rt, canvas) = sf_app_HvCanvas_stat_lv;
  sf_app_HvCanvas_wild_boss = -1;
  sf_app_HvCanvas_cus_step = 1;
  sf_app_HvCanvas_cus_slow = sf_app_HvCanvas_ene_cnt = sf_app_HvCanvas_end_cnt = sf_app_HvCanvas_btl_cnt = 0;
  sf_app_HvCanvas_ata_wk2 = sf_app_HvCanvas_over_cnt = sf_app_HvCanvas_ata_wk = 0;
  sf_app_HvCanvas_chain_cnt = 1;
  sf_app_HvCanvas_chain_time = sf_app_HvCanvas_chain_disp = 0;
  // Slots 1 and 2 are added to further down, so leftovers from the last battle would be paid
  // again.
  for (int32_t i = 0; i < 3; ++i) tovra::games::at(rt, sf_app_HvCanvas_btl_cfg, i) = 0;
  sf_app_HvCanvas_ene_time = sf_app_HvCanvas_chain_bonus = sf_app_HvCanvas_ata_cnt = 0;
  sf_app_HvCanvas_nige_flg = sf_app_HvCanvas_boss_flg = sf_app_HvCanvas_ata_add = 0;
  for (int32_t i = 0; i < 6; ++i) tovra::games::at(rt, sf_app_HvCanvas_soul_tbl, i) = tovra::games::at(rt, sf_app_HvCanvas_soul_get, i);
  // Must follow the clearing of boss_flg, which it only ever raises, and come before the music and
  // nige_flg, which depend on it.
  read_group(rt, group, grp, lay);
  if (sf_app_HvCanvas_boss_flg != 0 || sf_app_HvCanvas_ev_btl_no != 0 || sf_app_HvCanvas_ivent_flg >= 0)
    sf_app_HvCanvas_nige_flg = 1;
  // Gives track 1 for an ordinary battle, 2 or 8 for the boss groups.
  bgmPlay(rt, 1, sf_app_HvCanvas_boss_flg + 1);
  if (sf_app_HvCanvas_scene == 5) {
    sf_app_HvCanvas_fld_r = 155;
    sf_app_HvCanvas_fld_g = 255;
    sf_app_HvCanvas_fld_b = 210;
  } else {
    sf_app_HvCanvas_fld_r = sf_app_HvCanvas_net_col_r;
    sf_app_HvCanvas_fld_g = sf_app_HvCanvas_net_col_g;
    sf_app_HvCanvas_fld_b = sf_app_HvCanvas_net_col_b;
  }
#if VYR_BUILD_EN
  // The English build draws its own background over a keyed green.
  EnBgColSet(rt);
  tovra::games::set_rgb(rt, sf_app_HvCanvas_back_g, 0, 255, 0);
#else
  tovra::games::set_rgb(rt, sf_app_HvCanvas_back_g, sf_app_HvCanvas_fld_r, sf_app_HvCanvas_fld_g, sf_app_HvCanvas_fld_b);
#endif
  tovra::games::fill_rect(rt, sf_app_HvCanvas_back_g, 0, 0, 240, 240);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const int32_t v = tovra::games::at(rt, lay, 6 * y + x);
      // Layout values below 9 are the panel's kind plus one. From 9 on the panel gets kind 1, and
      // the loop after the enemies places an object for 9, 10 and 13.
      PanelInit(rt, panel_at(rt, x, y), x, y, v < 9 ? v - 1 : 1);
      PanelDraw(rt, panel_at(rt, x, y), -1, 1);
    }
  }
  FolderReset(rt, tovra::games::at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_fol_no));
  new_objects(rt);
  DelvInit(rt, sf_app_HvCanvas_delv);
  // The debug choice replaces kind and level in all three entries but keeps the positions from the
  // group record.
  if (sf_app_HvCanvas_debug_flg != 0 && sf_app_HvCanvas_dbg_ene >= 0) {
    for (int32_t k = 0; k < 3; ++k) {
      tovra::games::at(rt, grp, 4 * k + 1) = sf_app_HvCanvas_dbg_ene;
      tovra::games::at(rt, grp, 4 * k) = sf_app_HvCanvas_dbg_lv;
    }
  }
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t kind = tovra::games::at(rt, grp, 4 * k + 1), lv = tovra::games::at(rt, grp, 4 * k);
    EneSet(rt, ene_at(rt, k), kind, tovra::games::at(rt, grp, 4 * k + 3), tovra::games::at(rt, grp, 4 * k + 2), lv, k);
    // Texts are numbered with four levels to a kind: kind 21 at level 3 is 87.
    TextLoad(rt, canvas, k, 4 * kind + lv);
  }
  // Runs after the enemies are set because value 13 takes a power from the first enemy. Each value
  // has one fixed object slot, so a layout can hold one of each; a second would reuse the same
  // object.
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      switch (tovra::games::at(rt, lay, 6 * y + x)) {
        case 9: ObjSet(rt, oki_at(rt, 4), 1, x, y, 0, 0); break;
        case 10: ObjSet(rt, oki_at(rt, 5), 1, x, y, 0, 0); break;
        case 13: ObjSet(rt, oki_at(rt, 2), 13, x, y, 0, tovra::games::at(rt, Ene_ata_pow(rt, ene_at(rt, 0)), 2)); break;
        default: break;
      }
    }
  }
  sf_app_HvCanvas_chg_cnt = 0;
  // The count was zeroed at the top, so setting up the enemies has to have raised it by now.
  if (sf_app_HvCanvas_ene_cnt == 0) {
    // A group without a single enemy would divide by zero below; the game's
    // data has none, so such data ends the run naming the group.
    std::cerr << "Enemy group " << group << " holds no enemy: the battle cannot start" << std::endl;
    tovra::java::throw_arithmetic();
  }
  // Picks the enemy whose chip result_setup will ask for, once the rank is known. The sums below
  // cover the first ene_cnt slots, so enemies must fill the slots from 0 without gaps.
  sf_app_HvCanvas_drop_ene = draw(rt, sf_app_HvCanvas_ene_cnt);
  for (int32_t i = 0; i < sf_app_HvCanvas_ene_cnt; ++i) {
    tovra::games::at(rt, sf_app_HvCanvas_btl_cfg, 1) += Ene::Get(rt, ene_at(rt, i), 1, 0);
    tovra::games::at(rt, sf_app_HvCanvas_btl_cfg, 2) += Ene::Get(rt, ene_at(rt, i), 2, 0);
  }
  // Five chips plus the bonuses, at most 8: a first bonus of 1 and a second of 1 give exactly 8,
  // while two of the second would give 9 and are cut.
  sf_app_HvCanvas_cus_draw = 5 + tovra::games::at(rt, sf_app_HvCanvas_status, 0) + 2 * tovra::games::at(rt, sf_app_HvCanvas_status, 1);
  if (sf_app_HvCanvas_cus_draw > 8) sf_app_HvCanvas_cus_draw = 8;
  if (Folder_reg_flg(rt, tovra::games::at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_fol_no)) != 0) sf_app_HvCanvas_regular_flg = 1;
  // In a sequence the scene is already 1 here, so back_menu keeps the scene from before the first
  // battle.
  if (sf_app_HvCanvas_scene != 1) sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
  sf_app_HvCanvas_tip_base = sf_app_HvCanvas_cus_draw;
  sf_app_HvCanvas_scene = 1;
}

}  // namespace vyr::VYR_NS::HvCanvas
