// The game's battle code knows one player: each side's player statics are
// swapped in before its methods run and read back afterwards, and the shared
// board is turned into the view of the side that runs.
#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"

namespace qeb::QEB_NS::pvp {

namespace {

using Mirror = SideMirror;

// The plain copies between a side's record and the statics, both ways.
// The slots pin each pairing to the statics' order.
#define QEB_SIDE_FIELD(field, cls, name, slot)                                         \
  static_assert(kEnBuild || slot_##cls##_##name == (slot), "side context " #field " moved slots"); \
  constexpr Mirror kMirror_##field{#field, &SideContext::field, &sf_app_##cls##_##name};
// Each entry yields one kMirror_ constant, and it must also be listed in kMirrors below or load
// and save will pass it by. The two names of a pair often differ: joutai goes with Delv pose,
// pose_id with Delv delay. Array fields such as atk_plus are copied as heap references, not as
// contents.
QEB_SIDE_FIELD(delv, HvCanvas, delv, 290)
QEB_SIDE_FIELD(ata, HvCanvas, ata, 51)
// The side's chip table is the game's own chip-entry table: the deal, the
// custom screen and the commit read the folder's entries through it.
QEB_SIDE_FIELD(chip_table, HvCanvas, tip_tbl, 353)
QEB_SIDE_FIELD(navi_param, HvCanvas, part_cnt, 325)
QEB_SIDE_FIELD(atk_plus, Delv, atk_bonus, 432)
QEB_SIDE_FIELD(pose_a, Delv, delv_pose_a, 402)
QEB_SIDE_FIELD(pose_b, Delv, delv_pose_b, 405)
QEB_SIDE_FIELD(max_hp, HvCanvas, max_hp, 194)
QEB_SIDE_FIELD(ata_lv, HvCanvas, ata_lv, 53)
QEB_SIDE_FIELD(charge_lv, HvCanvas, charge_lv, 68)
QEB_SIDE_FIELD(charge_kind, Delv, charge_kind, 389)
QEB_SIDE_FIELD(max_sel, HvCanvas, max_sel, 195)
QEB_SIDE_FIELD(reg_tip, HvCanvas, regu_flg, 285)
QEB_SIDE_FIELD(sec_cha, HvCanvas, sec_cha, 302)
QEB_SIDE_FIELD(pa_no, HvCanvas, pa_no, 244)
QEB_SIDE_FIELD(key_cnt, HvCanvas, step_cnt, 158)
QEB_SIDE_FIELD(show_flg, HvCanvas, show_flg, 70)
QEB_SIDE_FIELD(show_wait, HvCanvas, show_wait, 72)
QEB_SIDE_FIELD(ata_cnt, HvCanvas, ata_cnt, 52)
QEB_SIDE_FIELD(ata_sw, HvCanvas, ata_sw, 289)
QEB_SIDE_FIELD(flinch_done, HvCanvas, flinch_done, 232)
QEB_SIDE_FIELD(btl_sw, HvCanvas, btl_sw, 71)
QEB_SIDE_FIELD(panel_leave, Delv, air_flg, 399)
QEB_SIDE_FIELD(anim_cnt, Delv, frm, 400)
QEB_SIDE_FIELD(delv_spare, Delv, delv_spare, 401)
QEB_SIDE_FIELD(pose_frames, Delv, ani_flg, 403)
QEB_SIDE_FIELD(charge_on, Delv, charge_on, 404)
QEB_SIDE_FIELD(charge_wait, Delv, charge_wait, 406)
QEB_SIDE_FIELD(bari, Delv, bari, 407)
QEB_SIDE_FIELD(bari_ata, Delv, bari_no, 408)
QEB_SIDE_FIELD(chip_ata, Delv, ata_no, 409)
QEB_SIDE_FIELD(ata_flg, Delv, ata_flg, 410)
QEB_SIDE_FIELD(ofs_x, Delv, ofs_x, 411)
QEB_SIDE_FIELD(ofs_y, Delv, ofs_y, 412)
QEB_SIDE_FIELD(pose_sub, Delv, hold, 413)
QEB_SIDE_FIELD(han, Delv, guard, 414)
QEB_SIDE_FIELD(aura_ata, Delv, guard_no, 415)
QEB_SIDE_FIELD(blink_cnt, Delv, hide, 416)
QEB_SIDE_FIELD(hp, Delv, hp, 417)
QEB_SIDE_FIELD(joutai, Delv, pose, 418)
QEB_SIDE_FIELD(act_ata, Delv, ata_no2, 419)
QEB_SIDE_FIELD(act_tbl, Delv, delv_pose, 420)
QEB_SIDE_FIELD(rank_cnt_a, Delv, step_cnt, 421)
QEB_SIDE_FIELD(move_flg, Delv, move_flg, 422)
QEB_SIDE_FIELD(muteki, Delv, muteki, 423)
QEB_SIDE_FIELD(next_tip, Delv, next_tip, 424)
QEB_SIDE_FIELD(rank_cnt_b, Delv, hit_cnt, 425)
QEB_SIDE_FIELD(buster_lock, Delv, lock, 426)
QEB_SIDE_FIELD(stun_cnt, Delv, stun_cnt, 427)
QEB_SIDE_FIELD(hold_cnt, Delv, bind, 428)
QEB_SIDE_FIELD(foot_jou, Delv, panel_jou, 429)
QEB_SIDE_FIELD(pos_x, Delv, pos_x, 430)
QEB_SIDE_FIELD(pos_y, Delv, pos_y, 431)
QEB_SIDE_FIELD(pose_next, Delv, loop_s, 433)
QEB_SIDE_FIELD(pose_ret, Delv, loop_e, 434)
QEB_SIDE_FIELD(pose_cnt, Delv, loop, 435)
QEB_SIDE_FIELD(pose_id, Delv, delay, 436)
QEB_SIDE_FIELD(flinch_cnt, Delv, down_cnt, 437)
QEB_SIDE_FIELD(tip_no, Delv, tip_no, 439)
QEB_SIDE_FIELD(charge_copy, Delv, charge_copy, 440)
QEB_SIDE_FIELD(tmp_ata, Delv, tip_req, 441)
QEB_SIDE_FIELD(shot_flg, Delv, tip_used, 442)
QEB_SIDE_FIELD(tmp_muteki_cnt, Delv, tmp_muteki_cnt, 443)
QEB_SIDE_FIELD(prev_pos_x, Delv, old_x, 444)
QEB_SIDE_FIELD(prev_pos_y, Delv, old_y, 445)
QEB_SIDE_FIELD(wana, Delv, wana, 446)
QEB_SIDE_FIELD(waza_flg, Delv, tip_id, 447)
QEB_SIDE_FIELD(waza_cnt, Delv, tip_wait, 448)
QEB_SIDE_FIELD(charge_kind_now, Delv, charge_kind_now, 449)
#undef QEB_SIDE_FIELD
static_assert(kEnBuild || (slot_HvCanvas_folder == 108 && slot_HvCanvas_now_hp == 220 && slot_HvCanvas_cus_step == 75 &&
              slot_HvCanvas_wana_pow == 372));

// Both load_side_context and save_side_context walk this one list, which keeps the two directions
// matched. The copies are independent of each other, so the order has no effect on the result.
const Mirror kMirrors[] = {
    kMirror_delv,        kMirror_ata,            kMirror_chip_table,  kMirror_navi_param,  kMirror_atk_plus,
    kMirror_pose_a,      kMirror_pose_b,         kMirror_max_hp,      kMirror_ata_lv,      kMirror_charge_lv,
    kMirror_charge_kind, kMirror_max_sel,        kMirror_reg_tip,     kMirror_sec_cha,     kMirror_pa_no,
    kMirror_key_cnt,     kMirror_show_flg,       kMirror_show_wait,   kMirror_ata_cnt,     kMirror_ata_sw,
    kMirror_flinch_done, kMirror_btl_sw,         kMirror_panel_leave, kMirror_anim_cnt,    kMirror_delv_spare,
    kMirror_pose_frames, kMirror_charge_on,      kMirror_charge_wait, kMirror_bari,        kMirror_bari_ata,
    kMirror_chip_ata,    kMirror_ata_flg,        kMirror_ofs_x,       kMirror_ofs_y,       kMirror_pose_sub,
    kMirror_han,         kMirror_aura_ata,       kMirror_blink_cnt,   kMirror_hp,          kMirror_joutai,
    kMirror_act_ata,     kMirror_act_tbl,        kMirror_rank_cnt_a,  kMirror_move_flg,    kMirror_muteki,
    kMirror_next_tip,    kMirror_rank_cnt_b,     kMirror_buster_lock, kMirror_stun_cnt,    kMirror_hold_cnt,
    kMirror_foot_jou,    kMirror_pos_x,          kMirror_pos_y,       kMirror_pose_next,   kMirror_pose_ret,
    kMirror_pose_cnt,    kMirror_pose_id,        kMirror_flinch_cnt,  kMirror_tip_no,      kMirror_charge_copy,
    kMirror_tmp_ata,     kMirror_shot_flg,       kMirror_tmp_muteki_cnt, kMirror_prev_pos_x, kMirror_prev_pos_y,
    kMirror_wana,        kMirror_waza_flg,       kMirror_waza_cnt,    kMirror_charge_kind_now,
};

// Occupant codes seen from the other side: the navi and the opponent swap,
// and the field-object codes 10..13 swap owners.
int32_t mirrored_occupant(int32_t v) {
  // Applying the swap twice gives back the first code, which mirror_board needs in order to undo
  // itself.
  if (v == 1) return 2;
  if (v == 2) return 1;
  // Flipping bit 1 of the offset moves between the two pairs: 10 becomes 12, 11 becomes 13, 12
  // becomes 10. Codes 14 and 15 fall through unchanged.
  if (v >= 10 && v <= 13) return ((v - 10) ^ 2) + 10;
  return v;
}

}  // namespace

const SideMirror* side_mirrors(size_t& count) {
  count = std::size(kMirrors);
  return kMirrors;
}

// Packs the folder's dealt flags into one integer, bit i for entry i, so a side's record can carry
// them by value. A folder or flag array that is absent reads as 0, the same as nothing dealt.
uint32_t read_folder_used_mask(DojaRuntime& rt, int32_t folder) {
  if (folder <= 0) return 0;
  const int32_t flags = Folder_dealt(rt, folder);
  if (flags <= 0) return 0;
  // At most 30 entries are read, which also keeps the shift below inside the 32 bits of the mask.
  const int32_t n = std::min<int32_t>(length_of(rt, flags), 30);
  uint32_t mask = 0;
  for (int32_t i = 0; i < n; ++i)
    if (tovra::games::at(rt, flags, i) != 0) mask |= 1u << i;
  return mask;
}

// The inverse of read_folder_used_mask, which also brings the folder's remaining count into line
// with the flags.
void write_folder_used_mask(DojaRuntime& rt, int32_t folder, uint32_t mask) {
  if (folder <= 0) return;
  const int32_t flags = Folder_dealt(rt, folder);
  if (flags <= 0) return;
  const int32_t n = std::min<int32_t>(length_of(rt, flags), 30);
  // Mask bits at or beyond the array's length are neither written nor counted.
  mask &= kFolderMask;
  int32_t used = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t bit = (mask >> i) & 1u;
    tovra::games::at(rt, flags, i) = static_cast<int32_t>(bit);
    used += static_cast<int32_t>(bit);
  }
  // The count starts from 30, not from the array's length. A mask of 5 sets flags 0 and 2 and
  // leaves 28.
  Folder_left(rt, folder) = 30 - used;
}

// Overwrites the player statics from the side's record, so anything changed for the side loaded
// before must be saved first. The board is not turned here; ensure_board_orient does that
// separately.
void load_side_context(DojaRuntime& rt, int side) {
  PvpMatchState& m = pvp_match();
  const SideContext& c = m.combat.sides[side];
  // The side's folder is put at entry 0 of the folder table further down, so the folder index has
  // to point there.
  sf_app_HvCanvas_now_fol = 0;
  for (const Mirror& f : kMirrors) *f.value = c.*f.field;
  // This second copy of HP is derived from the record on each load. save_side_context does not
  // read it back, so a change made here alone is lost.
  sf_app_HvCanvas_now_hp = c.hp;
  // The gauge speed belongs to both sides and is not saved with either. merge_gauge_speed is what
  // carries a rise back to the shared value.
  sf_app_HvCanvas_cus_step = m.combat.shared_cus_sp;
  // Both sides use the same array, so its contents are exchanged here instead of its reference.
  // The length checks let a shorter array pass.
  if (sf_app_HvCanvas_wana_pow > 0) {
    const int32_t n = length_of(rt, sf_app_HvCanvas_wana_pow);
    if (n >= 1) tovra::games::at(rt, sf_app_HvCanvas_wana_pow, 0) = c.tf_power_tbl[0];
    if (n >= 2) tovra::games::at(rt, sf_app_HvCanvas_wana_pow, 1) = c.tf_power_tbl[1];
  }
  if (c.folder > 0) {
    if (sf_app_HvCanvas_folder > 0) tovra::games::at(rt, sf_app_HvCanvas_folder, 0) = c.folder;
    // The flags live in the folder object on the heap, so they are rewritten from the mask rather
    // than mirrored with the statics.
    write_folder_used_mask(rt, c.folder, static_cast<uint32_t>(c.fol_used_mask));
  }
}

// Reads whatever the statics hold now, so `side` must be the side that is loaded; with the other
// one loaded, this would overwrite the record with the opponent's values.
void save_side_context(DojaRuntime& rt, int side) {
  SideContext& c = pvp_match().combat.sides[side];
  for (const Mirror& f : kMirrors) c.*f.field = *f.value;
  if (sf_app_HvCanvas_wana_pow > 0) {
    const int32_t n = length_of(rt, sf_app_HvCanvas_wana_pow);
    if (n >= 1) c.tf_power_tbl[0] = tovra::games::at(rt, sf_app_HvCanvas_wana_pow, 0);
    if (n >= 2) c.tf_power_tbl[1] = tovra::games::at(rt, sf_app_HvCanvas_wana_pow, 1);
  }
  if (sf_app_HvCanvas_folder > 0) {
    c.folder = tovra::games::at(rt, sf_app_HvCanvas_folder, 0);
    // With no folder at entry 0, the mask in the record keeps its earlier value.
    if (c.folder > 0) c.fol_used_mask = static_cast<int32_t>(read_folder_used_mask(rt, c.folder));
  }
}

// Turns the board into the other side's view in place. Each step undoes itself when repeated, so a
// second call gives back the first view. Call it through ensure_board_orient, or board_orient will
// no longer tell which view is held.
void mirror_board(DojaRuntime& rt) {
  using tovra::games::at;
  if (sf_app_HvCanvas_panel > 0) {
    for (int32_t r = 0; r < 3; ++r) {
      const int32_t row = at(rt, sf_app_HvCanvas_panel, r);
      for (int32_t k = 0; k < 3; ++k) {
        // The panel references change places, then both panels get their new index and column
        // because each object carries its own. With r = 1 and k = 0, the panel from column 5 lands
        // in column 0 and becomes number 6. k stops at 2 so that each panel is turned once; going
        // on to 5 would turn it back.
        std::swap(at(rt, row, k), at(rt, row, 5 - k));
        for (int32_t col : {k, 5 - k}) {
          const int32_t p = at(rt, row, col);
          BtPanel_no(rt, p) = r * 6 + col;
          BtPanel_x(rt, p) = col;
          BtPanel_jin(rt, p) = 1 - BtPanel_jin(rt, p);
          BtPanel_occ_no(rt, p) = mirrored_occupant(BtPanel_occ_no(rt, p));
        }
      }
    }
  }
  const int32_t oki = sf_app_HvCanvas_okimono;
  if (oki <= 0) return;
  // Slots 0 and 1 trade places with 2 and 3, which matches the swap of codes 10..13 in
  // mirrored_occupant. Slots 4 and 5 stay where they are.
  std::swap(at(rt, oki, 0), at(rt, oki, 2));
  std::swap(at(rt, oki, 1), at(rt, oki, 3));
  for (int32_t j = 0; j < 4; ++j) {
    const int32_t o = at(rt, oki, j);
    if (o <= 0) continue;
    Okimono_no(rt, o) = j;
    int32_t& owner = Okimono_old_no(rt, o);
    // The owner follows the same pairing as the slots, 0 with 2 and 1 with 3. Values outside 0..3,
    // such as a negative one, are kept.
    if (owner >= 0 && owner <= 3) owner ^= 2;
  }
  // Here slots 4 and 5 are included: an object that is on has its column reflected, so 1 becomes
  // 4, and its aim and its two hit values change sides.
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t o = at(rt, oki, i);
    if (o <= 0 || Okimono_on(rt, o) == 0) continue;
    Okimono_x(rt, o) = 5 - Okimono_x(rt, o);
    Okimono_aim(rt, o) = 1 - Okimono_aim(rt, o);
    std::swap(Okimono_hit_p(rt, o), Okimono_hit_e(rt, o));
  }
}

// Mirrors at most once per change of side, so repeated calls for the same side cost nothing.
// `side` must be 0 or 1, and the player statics are left alone: callers load them as a separate
// step.
void ensure_board_orient(DojaRuntime& rt, int side) {
  CombatState& c = pvp_match().combat;
  if (c.board_orient == side) return;
  mirror_board(rt);
  c.board_orient = side;
}

// Notes the action of the side whose statics are loaded, for restore_frozen_sides to resume after
// the freeze.
void save_frozen_side(DojaRuntime& rt, int side) {
  using tovra::games::at;
  TfSavedAction& s = pvp_match().combat.tf_saved[side];
  // The first save wins. A counter-trap that starts during another freeze would otherwise replace
  // the interrupted action with the pose of the frozen one.
  if (s.saved != 0) return;
  s = TfSavedAction{};
  s.saved = 1;
  // The action is put back only if this is still 0 when the freeze ends.
  s.hitstun = 0;
  s.joutai = sf_app_Delv_pose;
  const int32_t na = length_of(rt, sf_app_Delv_delv_pose_a);
  // The pose arrays are saved by content, since the reference alone would show whatever was
  // written into them during the freeze.
  if (na >= 1) s.pose_a0 = at(rt, sf_app_Delv_delv_pose_a, 0);
  if (na >= 2) s.pose_a1 = at(rt, sf_app_Delv_delv_pose_a, 1);
  const int32_t nb = length_of(rt, sf_app_Delv_delv_pose_b);
  if (nb >= 1) s.pose_b0 = at(rt, sf_app_Delv_delv_pose_b, 0);
  if (nb >= 2) s.pose_b1 = at(rt, sf_app_Delv_delv_pose_b, 1);
  s.pose_frames = sf_app_Delv_ani_flg;
  s.pose_id = sf_app_Delv_delay;
  s.pose_sub = sf_app_Delv_hold;
  s.pose_cnt = sf_app_Delv_loop;
  s.pose_ret = sf_app_Delv_loop_e;
  s.pose_next = sf_app_Delv_loop_s;
  s.anim_cnt = sf_app_Delv_frm;
  s.delv_pose = sf_app_HvCanvas_delv > 0 ? Delv_save_frm(rt, sf_app_HvCanvas_delv) : 0;
  s.delv_spare = sf_app_Delv_delv_spare;
  s.charge_on = sf_app_Delv_charge_on;
  s.charge_wait = sf_app_Delv_charge_wait;
  s.waza_flg = sf_app_Delv_tip_id;
  s.waza_cnt = sf_app_Delv_tip_wait;
  // Entry 3 of the attack bonus goes with the chip action in waza_flg and is put back together
  // with it.
  s.atk_plus3 = length_of(rt, sf_app_Delv_atk_bonus) >= 4 ? at(rt, sf_app_Delv_atk_bonus, 3) : 0;
  s.chip_ata = sf_app_Delv_ata_no;
}

// Loads each saved side in turn and resumes its action where that is still possible. Afterwards
// the statics and the board are those of the last side handled, so a caller that needs a certain
// side must enter it again.
void restore_frozen_sides(DojaRuntime& rt) {
  using tovra::games::at;
  CombatState& c = pvp_match().combat;
  for (int side = 0; side < 2; ++side) {
    // A copy, because the stored record is cleared at the end of the pass.
    const TfSavedAction s = c.tf_saved[side];
    if (s.saved == 0) continue;
    ensure_board_orient(rt, side);
    load_side_context(rt, side);
    // A side that is out of HP or flinching keeps its present state. Its record is still cleared
    // below, so the old action cannot come back later.
    if (sf_app_Delv_hp > 0 && sf_app_Delv_down_cnt <= 0) {
      if (s.hitstun == 0 && sf_app_Delv_hide == 0) {
        // When no chip action was running at the time of the save, the current chip action and its
        // bonus are left as they are.
        if (s.waza_flg >= 0) {
          sf_app_Delv_tip_id = s.waza_flg;
          sf_app_Delv_tip_wait = s.waza_cnt;
          if (length_of(rt, sf_app_Delv_atk_bonus) >= 4) at(rt, sf_app_Delv_atk_bonus, 3) = s.atk_plus3;
        }
        sf_app_Delv_pose = s.joutai;
        // Both entries must exist before either is written, a stricter test than in the save,
        // which takes them one by one.
        if (length_of(rt, sf_app_Delv_delv_pose_a) >= 2) {
          at(rt, sf_app_Delv_delv_pose_a, 0) = s.pose_a0;
          at(rt, sf_app_Delv_delv_pose_a, 1) = s.pose_a1;
        }
        if (length_of(rt, sf_app_Delv_delv_pose_b) >= 2) {
          at(rt, sf_app_Delv_delv_pose_b, 0) = s.pose_b0;
          at(rt, sf_app_Delv_delv_pose_b, 1) = s.pose_b1;
        }
        sf_app_Delv_ani_flg = s.pose_frames;
        sf_app_Delv_delay = s.pose_id;
        sf_app_Delv_hold = s.pose_sub;
        sf_app_Delv_loop = s.pose_cnt;
        sf_app_Delv_loop_e = s.pose_ret;
        sf_app_Delv_loop_s = s.pose_next;
        sf_app_Delv_frm = s.anim_cnt;
        sf_app_Delv_delv_spare = s.delv_spare;
        sf_app_Delv_charge_on = s.charge_on;
        sf_app_Delv_charge_wait = s.charge_wait;
        const int32_t d = sf_app_HvCanvas_delv;
        if (d > 0) {
          Delv_save_frm(rt, d) = s.delv_pose;
          // The navi object holds its own copies of delay, loop and hold. They are set from the
          // same saved values as the statics so that the two agree.
          Delv_save_delay(rt, d) = s.pose_id;
          Delv_save_loop(rt, d) = s.pose_cnt;
          Delv_save_hold(rt, d) = s.pose_sub;
        }
        const int32_t a = sf_app_HvCanvas_ata;
        // The attack object may have ended during the freeze. The link is restored only if its
        // slot still exists and the object in it is live.
        if (s.chip_ata >= 0 && a > 0 && s.chip_ata < length_of(rt, a)) {
          const int32_t obj = at(rt, a, s.chip_ata);
          if (obj > 0 && Ata_layer(rt, obj) != 0) sf_app_Delv_ata_no = s.chip_ata;
        }
      }
      save_side_context(rt, side);
    }
    c.tf_saved[side] = TfSavedAction{};
  }
}

// Writes the side records, not the statics: a save_side_context made afterwards, without a load in
// between, would put the old static value back. That is why trigger_counter_trap saves before
// calling this.
void copy_muteki_to_tmp(DojaRuntime& rt) {
  CombatState& c = pvp_match().combat;
  for (SideContext& s : c.sides) s.tmp_muteki_cnt = s.muteki;
  const int32_t ene = sf_app_HvCanvas_ene;
  if (ene <= 0) return;
  const int32_t n = std::min<int32_t>(length_of(rt, ene), 3);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t e = tovra::games::at(rt, ene, i);
    if (e > 0) Ene_tmp_muteki(rt, e) = Ene_muteki(rt, e);
  }
}

}  // namespace qeb::QEB_NS::pvp
