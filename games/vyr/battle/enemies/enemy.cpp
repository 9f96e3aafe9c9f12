// The enemy object: construction, placement from the enemy table, the small
// shared operations (arming, poses, moves, panel tests, effects), its hits,
// deletion and removal, drawing and rewards.
#include "games/common/battle_limits.h"
#include "games/vyr/battle/battle_util.h"
#include "games/common/jlib.h"

namespace vyr::VYR_NS {

using tovra::games::kAttackSlots;
using namespace battle;

namespace {
// Sets up an enemy from a packed table row, reserves and releases its panels, and carries it from
// a hit through deletion to removal. EneSet fills the object and marks its panel; EneStep reserves
// the next panel before the enemy moves. DelvHitChk takes damage off and calls EneDelete at zero
// HP, which starts a countdown that must run out before EneEnd frees the object. Panel occupant
// marks, the enemy count and the attack slots are shared state, so each path that takes one has to
// give it back.
int32_t& slot(DojaRuntime& rt, int32_t array, int32_t i) { return tovra::games::at(rt, array, i); }
int32_t& pose_no(DojaRuntime& rt, int32_t e, int32_t i) { return tovra::games::at(rt, Ene_pose_no(rt, e), i); }
int32_t& get_tip(DojaRuntime& rt, int32_t e, int32_t i) { return tovra::games::at(rt, Ene_get_tip(rt, e), i); }
int32_t& status_flg(DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_status, i); }
int32_t ene_tbl(DojaRuntime& rt, int32_t row, int32_t w) { return tovra::games::at(rt, sf_app_HvCanvas_text_tbl, row, w); }

// The chip of the busting band of a level: S, 9..10, 7..8, 5..6; none below.
int32_t band_chip(DojaRuntime& rt, int32_t e, int32_t level) {
  if (level > 10) return get_tip(rt, e, 0);
  if (level >= 9) return get_tip(rt, e, 1);
  if (level >= 7) return get_tip(rt, e, 2);
  if (level >= 5) return get_tip(rt, e, 3);
  return 0;
}

// Hit element -> the enemy element it doubles against (0: none).
constexpr int32_t kWeakTo[7] = {0, 4, 1, 2, 3, 0, 0};

void end_ata(DojaRuntime& rt, int32_t s) { HvCanvas::AtaEnd(rt, ata_at(rt, s)); }
}  // namespace

void Ene::init(DojaRuntime& rt, int32_t e) {
  tovra::games::init_object(rt, e);
  // Five entries, though the table fills four: entry 4 holds the attack that EneAtaReady has
  // armed.
  Ene_ata_kind(rt, e) = tovra::new_int_array(rt, 5);
  Ene_ata_opt(rt, e) = tovra::new_int_array(rt, 5);
  Ene_ata_pow(rt, e) = tovra::new_int_array(rt, 5);
  Ene_pose_no(rt, e) = tovra::new_int_array(rt, 4);
  Ene_get_tip(rt, e) = tovra::new_int_array(rt, 4);
  Ene_x(rt, e) = Ene_y(rt, e) = -1;
  // Kind -1 keeps an unused object out of the same-kind searches in EneSet and EneTurnNext.
  Ene_kind(rt, e) = -1;
  Ene_link_ata(rt, e) = -1;
}

int32_t Ene::Get(DojaRuntime& rt, int32_t e, int32_t type, int32_t level) {
  int32_t r = 0;
  if (type == 1) {
    // The doubling is stored in the enemy: a second question doubles again.
    if (status_flg(rt, 14) != 0) Ene_get_zenny(rt, e) *= 2;
    r = Ene_get_zenny(rt, e);
  } else if (type == 2) {
    const int32_t g = tovra::java::div_i32(Ene_max_hp(rt, e), 10) + draw(rt, 80);
    // With 500 max HP and a draw of 0, g is 50 and fails; a status 14 of 1 adds 25, and 75 passes.
    r = g + tovra::java::div_i32(status_flg(rt, 14) * g, 2) > 70 ? 1 : 0;
  } else if (type == 0 && Ene_navi_flg(rt, e) == 0) {
    const int32_t c = band_chip(rt, e, level);
    const int32_t d = draw(rt, 100);
    // At level 7 a draw below 80 gives the chip; the threshold reaches 100 at level 11. Status 13
    // skips the draw's verdict.
    r = (d < level * 5 + 45 || status_flg(rt, 13) != 0 || assist_force_chip_drop(rt)) ? c : 0;
  } else if (type == 0) {
    const int32_t navi = sf_app_HvCanvas_wild_boss;
    if (navi >= 0) {
      int32_t& n = slot(rt, sf_app_HvCanvas_evt_cnt, navi);
      n += 1;
      if (n > 3) n = 3;
    }
    // Cleared after counting, so asking again for the same boss does not raise its counter twice.
    sf_app_HvCanvas_wild_boss = -1;
    const int32_t g = sf_app_HvCanvas_teki_pt;
    if (g >= 296 || g == 293) r = Ene_lv(rt, e) < 3 ? get_tip(rt, e, 0) : band_chip(rt, e, level);
  }
  return assist_scale_enemy_zenny(rt, type, r);
}

namespace HvCanvas {

void EneDataSet(DojaRuntime& rt, int32_t e, int32_t kind, int32_t lv) {
  // Four versions per kind: kind 5 at lv 2 reads row 22.
  const int32_t row = kind * 4 + lv;
  int32_t w[6];
  for (int32_t i = 0; i < 6; ++i) w[i] = ene_tbl(rt, row, i);
  // The low nine bits hold HP in tens, so 12 becomes 120. The four options follow at bits 9, 12,
  // 15 and 18, three bits each.
  Ene_max_hp(rt, e) = (w[0] & 511) * 10;
  Ene_hp(rt, e) = Ene_max_hp(rt, e);
  for (int32_t i = 0; i < 4; ++i) slot(rt, Ene_ata_opt(rt, e), i) = (w[0] >> (9 + 3 * i)) & 7;
  Ene_get_zenny(rt, e) = (w[0] >> 21) * 10;
  Ene_zoku(rt, e) = w[1] & 7;
  // Power is six bits in tens, at bits 3, 9, 15 and 21, above the three bits of zoku; the ceiling
  // is 630.
  for (int32_t i = 0; i < 4; ++i) slot(rt, Ene_ata_pow(rt, e), i) = ((w[1] >> (3 + 6 * i)) & 63) * 10;
  for (int32_t i = 0; i < 4; ++i) slot(rt, Ene_ata_kind(rt, e), i) = ((w[2] >> (8 * i)) & 255) + 50;
  get_tip(rt, e, 0) = w[3] & 1023;
  get_tip(rt, e, 1) = (w[3] >> 10) & 1023;
  get_tip(rt, e, 2) = w[4] & 1023;
  get_tip(rt, e, 3) = (w[4] >> 10) & 1023;
  for (int32_t i = 0; i < 4; ++i) pose_no(rt, e, i) = ((w[5] >> (8 * i)) & 255) + 100;
  // Only the current HP is raised, so it stands above max_hp here.
  if (sf_app_HvCanvas_debug_flg != 0 && sf_app_HvCanvas_dbg_hp != 0) Ene_hp(rt, e) += 1000;
}

void EneSet(DojaRuntime& rt, int32_t e, int32_t kind, int32_t x, int32_t y, int32_t lv, int32_t ene_no) {
  if (x > 5) return;
  Ene_ani_last(rt, e) = 0;
  Ene_ene_no(rt, e) = ene_no;
  Ene_lv(rt, e) = lv;
  Ene_x(rt, e) = x;
  Ene_y(rt, e) = y;
  Ene_dx(rt, e) = Ene_dy(rt, e) = 0;
  Ene_init_x(rt, e) = x;
  Ene_init_y(rt, e) = y;
  Ene_ani_cnt(rt, e) = 0;
  Ene_hide_flg(rt, e) = 0;
  // Kinds 0 to 20 give 0 and kinds 21 to 31 give 1, which is the boss flag.
  Ene_navi_flg(rt, e) = tovra::java::div_i32(kind, 21);
  // Each virus version has its own colours.
  if (Ene_navi_flg(rt, e) == 0) PalLoad(rt, kind + 1, kind * 4 + 7 + lv);
  Ene_kind(rt, e) = Ene_kind0(rt, e) = kind;
  EneDataSet(rt, e, kind, lv);
  Ene_move_st(rt, e) = Ene_wait_cnt(rt, e) = Ene_busy_cnt(rt, e) = 0;
  Ene_ata_no(rt, e) = -1;
  Ene_stun_cnt(rt, e) = Ene_stun_draw(rt, e) = Ene_muteki(rt, e) = Ene_muteki_bak(rt, e) = 0;
  Ene_syoumetu(rt, e) = -1;
  Ene_pose(rt, e) = 0;
  Ene_ata_sel(rt, e) = 0;
  Ene_mahi_ata(rt, e) = Ene_link_ata(rt, e) = -1;
  Ene_work_d(rt, e) = 0;
  Ene_on(rt, e) = 1;
  sf_app_HvCanvas_ene_cnt += 1;
  // Occupant values are ene_no + 2 for an enemy and 10 or more for a placed object; 0 means empty.
  BtPanel_occupant(rt, panel_at(rt, x, y)) = ene_no + 2;
  Ene_work_c(rt, e) = 0;
  sf_app_Delv_ene_sig = 0;
  Ene_ana_ok(rt, e) = Ene_float_flg(rt, e) = Ene_bari_hp(rt, e) = 0;
  Ene_bari_ata(rt, e) = -1;
  Ene_act_st(rt, e) = 0;
  Ene_my_ata(rt, e) = -1;
  Ene_act_cnt(rt, e) = Ene_act_cnt2(rt, e) = 0;
  Ene_spd_x(rt, e) = 40;
  Ene_spd_y(rt, e) = 24;
  // The base has to be set first, because AtaPoseSet accepts a new pose only in relation to it.
  Ene_pose_base(rt, e) = pose_no(rt, e, 0);
  AtaPoseSet(rt, e, Ene_pose_base(rt, e));
  // Starts at -1 because the loop also finds this enemy, whose kind is already set: the first of a
  // kind gets 0, the second 1.
  Ene_same_no(rt, e) = -1;
  for (int32_t i = 0; i < 3; ++i) {
    if (Ene_kind(rt, ene_at(rt, i)) == kind) Ene_same_no(rt, e) += 1;
  }
  // A second kind-0 virus waits for its turn (and a higher version shows
  // its alternate standing pose).
  if (kind == 0 && Ene_same_no(rt, e) != 0) {
    if (lv != 0) {
      // The pose goes in before the base changes; afterwards the current pose would no longer
      // equal the base and the call would be refused.
      AtaPoseSet(rt, e, 136);
      Ene_pose_base(rt, e) = pose_no(rt, e, 2);
    }
    // A negative busy_cnt stops wait_cnt from running, so the enemy stays idle until EneTurnNext
    // gives it 10.
    Ene_busy_cnt(rt, e) = -20;
  }
}

void EneAtaReady(DojaRuntime& rt, int32_t e, int32_t s) {
  // Copies slot s into entry 4 of all three arrays. The launch reads entry 4 later, so arming
  // again before then replaces the attack.
  for (const int32_t arr : {Ene_ata_kind(rt, e), Ene_ata_pow(rt, e), Ene_ata_opt(rt, e)}) slot(rt, arr, 4) = slot(rt, arr, s);
  const int32_t rec = tovra::games::at(rt, sf_app_HvCanvas_waza, slot(rt, Ene_ata_kind(rt, e), 4));
  if (TblRec_pose(rt, rec) != 0) AtaPoseSet(rt, e, TblRec_pose(rt, rec));
  Ene_ata_wait(rt, e) = TblRec_w2_b0(rt, rec);
  Ene_ata_no(rt, e) = slot(rt, Ene_ata_kind(rt, e), 4);
}

void AtaPoseSet(DojaRuntime& rt, int32_t e, int32_t pose) {
  // A pose in progress gives way only to the standing pose.
  const int32_t base = Ene_pose_base(rt, e);
  // A caller that must force a pose first sets Ene_pose to the base, as DelvHitChk does for the
  // flinch.
  if (Ene_pose(rt, e) != base && pose != base) return;
  Ene_ani_no(rt, e) = pose;
  Ene_ani_cnt(rt, e) = 0;
  Ene_pose(rt, e) = pose;
}

int32_t EneStep(DojaRuntime& rt, int32_t e, int32_t dx, int32_t dy) {
  const int32_t nx = Ene_x(rt, e) + dx, ny = Ene_y(rt, e) + dy;
  if (!on_grid(nx, ny)) return 0;
  const int32_t p = panel_at(rt, nx, ny);
  if (BtPanel_jin(rt, p) == 0) return 0;
  if (Ene_ana_ok(rt, e) == 0 && BtPanel_jou(rt, p) <= 0) return 0;
  // PanelFreeChk can set off a trap, so it is asked only once the grid, side and panel tests have
  // passed, and only for an occupied panel.
  if (BtPanel_occupant(rt, p) != 0 && PanelFreeChk(rt, e, nx, ny) != 0) return 0;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t o = ene_at(rt, i);
    if (Ene_on(rt, o) != 0 && Ene_x(rt, o) == nx && Ene_y(rt, o) == ny) return 0;
  }
  BtPanel_occupant(rt, p) = Ene_ene_no(rt, e) + 2;
  // Releases the panel at old_x, old_y, so those must hold the current position before this call.
  // The coordinates themselves change later, as the step plays out.
  PanelLeave(rt, panel_at(rt, Ene_old_x(rt, e), Ene_old_y(rt, e)), Ene_float_flg(rt, e));
  return 1;
}

// Answers 0 for a free panel and -1 otherwise. An active trap does not block, and unlike
// PanelFreeChk this sets nothing off.
int32_t EnePanelFree(DojaRuntime& rt, int32_t, int32_t x, int32_t y) {
  int32_t r = -1;
  const int32_t p = panel_at(rt, x, y);
  const int32_t occ = BtPanel_occupant(rt, p);
  if (occ >= 10) {
    const int32_t o = oki_at(rt, occ - 10);
    if (Okimono_active(rt, o) != 0 && Okimono_trap(rt, o) != 0) r = 0;
  }
  if (BtPanel_jin(rt, p) != 1 || BtPanel_jou(rt, p) <= 0) return r;
  if (occ != 0 && r == -1) return -1;
  return 0;
}

int32_t EneEffSet(DojaRuntime& rt, int32_t e, int32_t kind) {
  return AtaSet(rt, ata_at(rt, AtaGet(rt, 0)), kind, Ene_x(rt, e), Ene_y(rt, e), 0, 3);
}

int32_t EneTurnNext(DojaRuntime& rt, int32_t e, int32_t keep) {
  const int32_t kind = Ene_kind(rt, e);
  // The search starts after this enemy and reaches it last: enemy 1 looks at 2, 0, then 1. A lone
  // enemy therefore passes the turn to itself.
  const int32_t s = (Ene_ene_no(rt, e) + 1) % 3;
  for (int32_t i = s; i < s + 3; ++i) {
    const int32_t o = ene_at(rt, i % 3);
    if (Ene_kind(rt, o) != kind) continue;
    if (keep == 0) Ene_busy_cnt(rt, o) = 10;
    break;
  }
  int32_t n = 0;
  for (int32_t i = 0; i < 3; ++i) n += Ene_kind(rt, ene_at(rt, i)) == kind ? 1 : 0;
  // The count includes the caller, so more than 1 means that there is another of its kind.
  return n;
}

void EneDelete(DojaRuntime& rt, int32_t e) {
  Ene_pose(rt, e) = 0;
  if (Ene_kind(rt, e) == 8) AtaPoseSet(rt, e, 0);
  if (Ene_navi_flg(rt, e) != 0) {
    Ene_pose(rt, e) = 0;
    AtaPoseSet(rt, e, 2);
  }
  Ene_hp(rt, e) = 0;
  if (Ene_my_ata(rt, e) >= 0) end_ata(rt, Ene_my_ata(rt, e));
  // A deletion while chain_time is still running extends the chain, and each deletion sets the
  // time back to 3.
  if (sf_app_HvCanvas_chain_time != 0) sf_app_HvCanvas_chain_cnt += 1;
  sf_app_HvCanvas_chain_time = 3;
  sf_app_HvCanvas_ene_cnt -= 1;
  if (sf_app_HvCanvas_ene_cnt == 0) {
    sf_app_HvCanvas_end_cnt = 20;
    // The enemies' attacks still on the field vanish at once.
    for (int32_t i = 0; i < kAttackSlots; ++i) {
      const int32_t a = ata_at(rt, i);
      if (Ata_mode(rt, a) == 1) Ata_layer(rt, a) = 0;
    }
    sf_app_HvCanvas_ata_cnt = 0;
  }
  // EneAction counts syoumetu down to EneEnd. The equal muteki keeps ordinary hits out meanwhile,
  // so the enemy is not deleted and counted twice.
  Ene_syoumetu(rt, e) = Ene_muteki(rt, e) = Ene_stun_cnt(rt, e) = 15;
  // The whole grid is scanned because the mark can differ from the coordinates: a step reserves
  // its target before x and y change. Index 14 is column 2, row 2.
  for (int32_t i = 0; i < 18; ++i) {
    const int32_t p = panel_at(rt, i % 6, i / 6);
    if (BtPanel_occupant(rt, p) == Ene_ene_no(rt, e) + 2) PanelLeave(rt, p, Ene_float_flg(rt, e));
  }
  // The kind doubles as the keep argument, so only kind 0 hands its turn on here.
  EneTurnNext(rt, e, Ene_kind(rt, e));
  if (Ene_link_ata(rt, e) >= 0) {
    end_ata(rt, Ene_link_ata(rt, e));
    // Without the link this enemy takes no more shared damage in DelvHitChk, and EneEnd will not
    // end the same slot again.
    Ene_link_ata(rt, e) = -1;
  }
}

void EneEnd(DojaRuntime& rt, int32_t e) {
  // It may have been given the turn while vanishing, so it passes it on, and does so before its
  // kind is cleared. The enemy count was already lowered by EneDelete.
  if (Ene_busy_cnt(rt, e) >= 0) EneTurnNext(rt, e, Ene_kind(rt, e));
  Ene_wait_cnt(rt, e) = Ene_move_st(rt, e) = Ene_busy_cnt(rt, e) = 0;
  Ene_x(rt, e) = Ene_y(rt, e) = 0;
  Ene_on(rt, e) = 0;
  Ene_kind(rt, e) = -1;
  Ene_same_no(rt, e) = 0;
  if (Ene_mahi_ata(rt, e) >= 0) {
    end_ata(rt, Ene_mahi_ata(rt, e));
    Ene_mahi_ata(rt, e) = -1;
  }
  if (Ene_link_ata(rt, e) >= 0) {
    end_ata(rt, Ene_link_ata(rt, e));
    Ene_link_ata(rt, e) = -1;
  }
  Ene_work_d(rt, e) = 0;
  tovra::games::java_gc(rt);
}

int32_t PanelRandom(DojaRuntime& rt, int32_t, int32_t mode) {
  int32_t list[18];
  int32_t n = 0;
  for (int32_t i = 0; i < 18; ++i) {
    const int32_t p = panel_at(rt, i % 6, i / 6);
    const int32_t occ = BtPanel_occupant(rt, p);
    bool passable = false;
    if (occ >= 10) {
      const int32_t o = oki_at(rt, occ - 10);
      passable = Okimono_active(rt, o) != 0 && Okimono_trap(rt, o) != 0;
    }
    if (BtPanel_jin(rt, p) != 1 || BtPanel_jou(rt, p) <= 0 || (occ != 0 && !passable)) continue;
    if (mode == 3 && i / 6 != sf_app_Delv_delv_y) continue;
    list[n++] = i;
  }
  // Panels are numbered row * 6 + column, 0 to 17, so 100 cannot be mistaken for one.
  if (n == 0) return 100;
  return list[draw(rt, n)];
}

int32_t PanelFreeChk(DojaRuntime& rt, int32_t, int32_t x, int32_t y) {
  const int32_t p = panel_at(rt, x, y);
  const int32_t k = BtPanel_occupant(rt, p) - 10;
  // Answers 1 for blocked and 0 for enterable. An empty panel also gives 1 here, so callers test
  // for an occupant first.
  if (k < 0) return 1;
  const int32_t o = oki_at(rt, k);
  if (Okimono_active(rt, o) == 0 || Okimono_trap(rt, o) == 0 || Okimono_kind(rt, o) != 0) return 1;
  // Set off: the power waits on the panel for the enemy that stands there.
  BtPanel_wk10(rt, p) = Okimono_pow(rt, o);
  Okimono_active(rt, o) = 0;
  BtPanel_occupant(rt, panel_at(rt, Okimono_x(rt, o), Okimono_y(rt, o))) = 0;
  return 0;
}

void EnePanelChk(DojaRuntime& rt, int32_t e) {
  const int32_t p = panel_at(rt, Ene_x(rt, e), Ene_y(rt, e));
  // Stored even for a hidden enemy, since DelvHitChk reads it to halve damage on type 7.
  Ene_pan_type(rt, e) = BtPanel_jou(rt, p);
  if (Ene_hide_flg(rt, e) != 0) return;
  // Handled before the float test, so a trap's stored power also hits a floating enemy. Clearing
  // it afterwards makes it strike once.
  if (BtPanel_wk10(rt, p) > 0) {
    DelvHitChk(rt, e, 1, BtPanel_wk10(rt, p), 0);
    EneEffSet(rt, e, 40);
    BtPanel_wk10(rt, p) = 0;
  }
  if (Ene_float_flg(rt, e) != 0) return;
  switch (Ene_pan_type(rt, e)) {
    case 3:  // lava
      if (Ene_zoku(rt, e) == 1) return;
      // A refused hit leaves the lava in place. A wood enemy takes 100 instead of 50, as element 1
      // doubles against zoku 4.
      if (DelvHitChk(rt, e, 1, 50, 1) == 0) return;
      EneEffSet(rt, e, 40);
      PanelSet(rt, p, 1, 0);
      return;
    case 4: {  // grass heals a wood enemy on odd frames
      if (Ene_zoku(rt, e) != 4) return;
      Ene_hp(rt, e) += tovra::java::rem_i32(sf_app_HvCanvas_frame_cnt, 2);
      if (Ene_hp(rt, e) > Ene_max_hp(rt, e)) Ene_hp(rt, e) = Ene_max_hp(rt, e);
      return;
    }
    case 6: {  // poison goes past the barrier and does not flash
      if (tovra::java::rem_i32(sf_app_HvCanvas_frame_cnt, 2) != 0) return;
      const int32_t bari = Ene_bari_hp(rt, e);
      // With the barrier at zero the hit goes straight to HP; the saved value is put back below.
      // Class 0 also avoids any stun.
      Ene_bari_hp(rt, e) = 0;
      DelvHitChk(rt, e, 0, 1, 0);
      Ene_flash(rt, e) = 0;
      Ene_bari_hp(rt, e) = bari;
      return;
    }
    default:
      return;
  }
}

int32_t DelvHitChk(DojaRuntime& rt, int32_t e, int32_t cls, int32_t dmg, int32_t elem) {
  const int32_t online = pvp_enemy_hit_hook(rt, e, cls, dmg, elem);
  if (online >= 0) return online;
  const int32_t stop = sf_app_HvCanvas_stop_cnt;
  // Invulnerability and hiding are ignored while stop_cnt runs, so attacks during a time freeze
  // still land.
  if ((Ene_muteki(rt, e) > 0 || Ene_hide_flg(rt, e) != 0) && stop == 0) return 0;
  if (sf_app_Delv_hp == 0) return 0;
  const int32_t kind = Ene_kind(rt, e);
  const bool guarding = kind == 31 && Ene_pose(rt, e) == pose_no(rt, e, 0);
  if (guarding) dmg = 0;
  const int32_t z = Ene_zoku(rt, e);
  if (z != 0 && elem >= 0 && elem < 7 && kWeakTo[elem] == z) {
    dmg *= 2;
    EneEffSet(rt, e, 38);
  }
  // Halving follows the doubling and rounds up: 51 becomes 26, and 1 stays 1.
  if (Ene_pan_type(rt, e) == 7) dmg = tovra::java::div_i32(dmg + 1, 2);
  if (Ene_bari_hp(rt, e) > 0) {
    // Damage beyond the barrier is lost: 30 against a barrier of 10 breaks it and leaves HP alone,
    // yet the answer is still 1.
    Ene_bari_hp(rt, e) -= dmg;
    if (Ene_bari_hp(rt, e) > 0) return 1;
    Ene_bari_hp(rt, e) = 0;
    end_ata(rt, Ene_bari_ata(rt, e));
    Ene_bari_ata(rt, e) = -1;
    return 1;
  }
  Ene_hp(rt, e) -= dmg;
  if (Ene_hp(rt, e) <= 0) EneDelete(rt, e);
  // Other linked enemies lose the same final damage directly, without their own barrier, element
  // or invulnerability checks.
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t o = ene_at(rt, i);
    if (Ene_on(rt, o) == 0 || Ene_link_ata(rt, o) < 0 || i == Ene_ene_no(rt, e)) continue;
    Ene_hp(rt, o) -= dmg;
    if (Ene_hp(rt, o) <= 0) EneDelete(rt, o);
  }
  // Read after a possible EneDelete, so the stun of 15 set there survives the restore for steady
  // kinds.
  const int32_t old = Ene_stun_cnt(rt, e);
  if (cls == 1) {
    if (Ene_navi_flg(rt, e) != 0) Ene_muteki(rt, e) = 30;
    Ene_stun_cnt(rt, e) = 15;
  }
  const bool steady = kind == 23 || kind == 31;
  if (!steady) {
    if (cls > 1) Ene_stun_cnt(rt, e) = 15;
    if (cls == 3) {
      Ene_stun_cnt(rt, e) = 25;
      // The slot is kept in mahi_ata and reused, so repeated paralysing hits do not take a new one
      // each time.
      if (Ene_mahi_ata(rt, e) < 0) Ene_mahi_ata(rt, e) = AtaGet(rt, 0);
      const int32_t a = ata_at(rt, Ene_mahi_ata(rt, e));
      AtaSet(rt, a, 229, Ene_x(rt, e), Ene_y(rt, e), 0, 3);
      Ata_dx(rt, a) = Ata_dy(rt, a) = 0;
    }
  }
  if (dmg > 0 && stop == 0) Ene_flash(rt, e) = 1;
  if (guarding) Ene_muteki(rt, e) = 0;
  if (stop != 0) {
    // Moved aside during a freeze, so later hits of the same freeze are not refused.
    Ene_muteki_bak(rt, e) = Ene_muteki(rt, e);
    Ene_muteki(rt, e) = 0;
  }
  if (steady) {
    Ene_stun_cnt(rt, e) = old;
    // Class 0 makes the steady kinds leave at the next test, with their action uninterrupted.
    cls = 0;
  }
  if (Ene_navi_flg(rt, e) == 0 || cls <= 0) return 1;
  // A flinching hit knocks a boss out of its action, except while it drives
  // an attack through a time freeze.
  if (Ene_my_ata(rt, e) >= 0 && stop != 0) return 1;
  if (Ene_my_ata(rt, e) >= 0) end_ata(rt, Ene_my_ata(rt, e));
  Ene_move_st(rt, e) = 0;
  Ene_ata_no(rt, e) = -1;
  // Forced to the base so that AtaPoseSet accepts the flinch pose, even in the middle of an attack
  // pose.
  Ene_pose(rt, e) = Ene_pose_base(rt, e);
  AtaPoseSet(rt, e, pose_no(rt, e, 1));
  Ene_stun_draw(rt, e) = Ene_stun_cnt(rt, e);
  return 1;
}

void EneDraw(DojaRuntime& rt, int32_t e, int32_t step) {
  if (draw_pvp_opponent_side(rt, e, step)) return;
  const int32_t sx = Ene_x(rt, e) * 40 + Ene_dx(rt, e) + tovra::java::rem_i32(Ene_stun_draw(rt, e), 3);
  // Flash, or an odd muteki, shifts the drawing 16 rows (384 pixels) down, off its panel, which
  // makes the enemy blink. Otherwise row 1 is drawn at 129.
  const int32_t sy = (Ene_y(rt, e) + 16 * Ene_flash(rt, e) + 16 * tovra::java::rem_i32(Ene_muteki(rt, e), 2)) * 24 + 105 +
                     Ene_dy(rt, e);
  const int32_t r = AniDraw(rt, Ene_ani_no(rt, e), Ene_ani_cnt(rt, e), sx, sy, 0, 0);
  if (r == 1 || r == 2) {
    if (r == 1) {
      Ene_ani_cnt(rt, e) = 0;
    } else if (Ene_ani_no(rt, e) != 0) {
      AtaPoseSet(rt, e, Ene_pose_base(rt, e));
    } else {
      Ene_ani_cnt(rt, e) = 0;
    }
    // The count or pose has just changed, so the new frame is drawn in the same call.
    AniDraw(rt, Ene_ani_no(rt, e), Ene_ani_cnt(rt, e), sx, sy, 0, 0);
  }
  Ene_ani_last(rt, e) = Ene_ani_cnt(rt, e);
  // A stunned enemy's animation stands still, while the remainder by 3 above shakes it by up to 2
  // pixels.
  if (Ene_stun_draw(rt, e) == 0) Ene_ani_cnt(rt, e) += step;
  Ene_stun_draw(rt, e) = Ene_stun_cnt(rt, e);
}

void DelvNumDraw(DojaRuntime& rt, int32_t e) {
  if (Ene_hp(rt, e) <= 0 || Ene_hide_flg(rt, e) != 0) return;
  NumDraw(rt, Ene_hp(rt, e), Ene_x(rt, e) * 40 + Ene_dx(rt, e), Ene_y(rt, e) * 24 + 119 + Ene_dy(rt, e), 40, 2, 0);
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
