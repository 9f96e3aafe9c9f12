// The arena of an online battle: the game's own battle set-up, the 3 x 6
// panels, both sides built from their cleaned builds, and the watermark
// above which every object a combat turn can change lies.
#include <algorithm>

#include "games/common/battle_limits.h"
#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/qeb.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"
#include "pvp/qeb/driver.h"
#include "runtime/gfx/compositor.h"
#include "runtime/seeded_faults.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::kAttackSlots;
using tovra::games::kFullCustomGauge;
using tovra::games::at;

namespace {

// Zero and negative references count as no object, and the upper bound keeps a stale number from
// indexing past the heap.
bool live(DojaRuntime& rt, int32_t ref) { return ref > 0 && static_cast<uint64_t>(ref) < rt.object_count(); }

// Lowest positive reference seen.
struct LowestRef {
  DojaRuntime& rt;
  uint64_t low;
  void see(int32_t ref) {
    if (ref > 0) low = std::min<uint64_t>(low, static_cast<uint64_t>(ref));
  }
  // The array and every positive entry of it.
  void see_all(int32_t array) {
    // The reference itself counts even if the object can't be read. Entries are followed only in a
    // reference array, because the numbers in an int array would be mistaken for references.
    see(array);
    if (!live(rt, array) || rt.get(array).kind != tovra::ObjectKind::RefArray) return;
    for (int32_t i = 0; i < length_of(rt, array); ++i) see(at(rt, array, i));
  }
};

// Gives the field a 30-entry int array only when it holds none; an array already there is kept.
void new_int_array_into(DojaRuntime& rt, int32_t obj, int32_t field) {
  if (*tovra::field_i32(rt, obj, field) <= 0) *tovra::field_i32(rt, obj, field) = tovra::new_int_array(rt, 30);
}

// Starts from the object count taken before the sides were built and lowers it to the smallest
// reference among the objects a turn can touch. With a count of 900 and a panel at 640, the result
// is at most 640. It reads `m.combat.sides`, so both sides must be built first. An object that
// combat code newly starts to change has to be added here if it can lie below the others.
uint64_t battle_watermark(DojaRuntime& rt, int32_t canvas, uint64_t objects_before_sides) {
  PvpMatchState& m = pvp_match();
  LowestRef w{rt, std::max<uint64_t>(objects_before_sides, 1)};
  w.see(canvas);
  const int32_t panel = sf_app_HvCanvas_panel;
  w.see(panel);
  for (int32_t r = 0; r < length_of(rt, panel); ++r) w.see_all(at(rt, panel, r));
  w.see_all(sf_app_HvCanvas_okimono);
  const int32_t ene = sf_app_HvCanvas_ene;
  w.see(ene);
  for (int32_t i = 0; i < length_of(rt, ene); ++i) {
    const int32_t e = at(rt, ene, i);
    w.see(e);
    if (!live(rt, e)) continue;
    for (int32_t ref : {Ene_a_waza(rt, e), Ene_a_elem(rt, e), Ene_a_pow(rt, e), Ene_drop(rt, e), Ene_ani(rt, e)}) w.see(ref);
  }
  w.see(sf_app_HvCanvas_rnd);
  w.see(sf_app_HvCanvas_wana_pow);
  w.see(sf_app_HvCanvas_folder);
  w.see(sf_app_HvCanvas_cus_sel);
  w.see(sf_app_HvCanvas_cus_tip);
  w.see(m.placeholder_text);
  if (tip_count(rt) > 131) w.see(at(rt, sf_app_HvCanvas_tip, 131));
  w.see(entry_or_0(rt, sf_app_HvCanvas_spr_img, 0));
  for (const SideContext& s : m.combat.sides) {
    w.see(s.delv);
    w.see_all(s.ata);
    w.see(s.folder);
    if (live(rt, s.folder)) {
      w.see(Folder_ent(rt, s.folder));
      w.see(Folder_dealt(rt, s.folder));
    }
    for (int32_t ref : {s.chip_table, s.navi_param, s.atk_plus, s.pose_a, s.pose_b}) w.see(ref);
    w.see_all(s.act_tbl);
  }
  return w.low;
}

}  // namespace

// Allocates one side's own set of battle objects, points the game's statics at them, fills in the
// starting values and ends with `save_side_context`. Both sides go through the same statics, so
// the second call overwrites what the first one left there; the save therefore has to come last,
// after every static has its value.
void apply_fighter_build_to_side(DojaRuntime& rt, int32_t, int side, const FighterBuild& build) {
  PvpMatchState& m = pvp_match();
  const FighterBuild b = sanitize_qeb_build(rt, build);
  m.combat.sides[side] = SideContext{};

  // Slot 0 stays unused: entries 1 to 30 take the build's folder slots 0 to 29. The folder's `ent`
  // values below run from 1 to 30 in the same way.
  const int32_t chip_table = tovra::new_int_array(rt, 31);
  for (int32_t i = 1; i <= 30; ++i) at(rt, chip_table, i) = static_cast<int32_t>(b.folder[static_cast<size_t>(i - 1)]);

  const int32_t folder = tovra::new_object(rt, kClass_Folder, kFields_Folder, 0);
  Folder::init(rt, folder);
  HvCanvas::FolderReset(rt, folder);
  // The loop below writes 30 entries into both `ent` and `dealt`, so the arrays must exist by
  // then.
  new_int_array_into(rt, folder, 0);
  new_int_array_into(rt, folder, 1);
  for (int32_t j = 0; j < 30; ++j) {
    at(rt, Folder_ent(rt, folder), j) = j + 1;
    at(rt, Folder_dealt(rt, folder), j) = 0;
  }
  Folder_left(rt, folder) = 30;
  Folder_regu(rt, folder) = b.navi_chip_flag;
  // -1 stands for no chosen entry when the build's flag is off.
  Folder_regu_pos(rt, folder) = b.navi_chip_flag ? clamp_i(b.navi_chip, 0, 29) : -1;

  const int32_t navi_param = tovra::new_int_array(rt, 29);
  for (int32_t i = 0; i < 29; ++i) at(rt, navi_param, i) = b.parts[static_cast<size_t>(i)];
  const int32_t atk_plus = tovra::new_int_array(rt, 10);
  const int32_t pose_a = tovra::new_int_array(rt, 8);
  const int32_t pose_b = tovra::new_int_array(rt, 8);
  const int32_t act_tbl = tovra::new_int_array_2d(rt, 22, 7);

  const int32_t ata = tovra::new_ref_array(rt, kAttackSlots);
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = tovra::new_object(rt, kClass_Ata, kFields_Ata, 0);
    at(rt, ata, i) = a;
    Ata::init(rt, a, i);
    HvCanvas::AtaEnd(rt, a);
  }
  const int32_t delv = tovra::new_object(rt, kClass_Delv, kFields_Delv, 0);
  Delv::init(rt, delv);

  // The statics must point at this side's objects before `DelvInit` runs, or it would work with
  // those of the side built before.
  sf_app_HvCanvas_delv = delv;
  sf_app_HvCanvas_ata = ata;
  if (!tovra::seeded_fault("side-chip-table")) sf_app_HvCanvas_tip_tbl = chip_table;
  sf_app_HvCanvas_part_cnt = navi_param;
  sf_app_HvCanvas_now_fol = 0;
  if (length_of(rt, sf_app_HvCanvas_folder) > 0) at(rt, sf_app_HvCanvas_folder, 0) = folder;
  sf_app_Delv_atk_bonus = atk_plus;
  sf_app_Delv_delv_pose_a = pose_a;
  sf_app_Delv_delv_pose_b = pose_b;
  sf_app_Delv_delv_pose = act_tbl;

  sf_app_HvCanvas_max_hp = clamp_i(b.hp, 100, 1000);
  sf_app_HvCanvas_now_hp = sf_app_HvCanvas_max_hp;
  sf_app_HvCanvas_ata_lv = clamp_i(b.level[0], 1, 5);
  sf_app_HvCanvas_charge_lv = clamp_i(b.level[1], 1, 5);
  sf_app_Delv_charge_kind = clamp_i(b.level[2], 0, 4);
  // Parts of 1 and 2 give 2 * 2 + 1 + 5 = 10, the upper limit; higher parts add nothing more.
  sf_app_HvCanvas_max_sel = clamp_i(b.parts[1] * 2 + b.parts[0] + 5, 1, 10);
  sf_app_HvCanvas_regu_flg = b.navi_chip_flag ? 1 : 0;
  sf_app_HvCanvas_sec_cha = clamp_i(b.parts[15], 0, 3);
  sf_app_HvCanvas_pa_no = -1;
  sf_app_HvCanvas_step_cnt = 0;
  sf_app_HvCanvas_cus_step = 1;
  sf_app_HvCanvas_show_flg = 1;
  sf_app_HvCanvas_show_wait = 0;
  sf_app_HvCanvas_ata_cnt = 0;
  sf_app_HvCanvas_ata_sw = 0;
  sf_app_HvCanvas_flinch_done = 0;
  sf_app_HvCanvas_btl_sw = 0;
  for (int32_t i = 0; i < std::min(2, length_of(rt, sf_app_HvCanvas_wana_pow)); ++i) at(rt, sf_app_HvCanvas_wana_pow, i) = 0;

  HvCanvas::DelvInit(rt, delv);

  // Set after `DelvInit`, so these starting values hold whatever that call leaves in the same
  // statics.
  sf_app_Delv_hp = sf_app_HvCanvas_max_hp;
  sf_app_Delv_charge_kind_now = sf_app_Delv_charge_kind;
  sf_app_Delv_pos_x = sf_app_Delv_pos_y = sf_app_Delv_old_x = sf_app_Delv_old_y = 1;
  sf_app_Delv_ofs_x = sf_app_Delv_ofs_y = 0;
  sf_app_Delv_tip_no = -1;
  sf_app_Delv_tip_req = -1;
  sf_app_Delv_stun_cnt = sf_app_Delv_bind = sf_app_Delv_muteki = sf_app_Delv_pose = 0;
  // Read back after `DelvInit` and kept within 1 to 4; `init_pvp_battle_arena` combines the two
  // sides' values once both are built.
  m.combat.sides[side].own_cus_sp = clamp_i(sf_app_HvCanvas_cus_step, 1, 4);
  save_side_context(rt, side);
}

// Runs the game's own battle set-up first, then adapts its result: enemies off, objects and panels
// reset, both sides built, the watermark taken and every per-turn record emptied. The order
// matters, because later steps use arrays that the earlier ones leave in the statics.
void init_pvp_battle_arena(DojaRuntime& rt, int32_t canvas) {
  PvpMatchState& m = pvp_match();
  sf_app_HvCanvas_col_r = 155;
  sf_app_HvCanvas_col_g = 255;
  sf_app_HvCanvas_col_b = 210;
  // The floor's base colour too: the arena is not the net area the player
  // came from, whose colour would otherwise tint it.
  sf_app_HvCanvas_bg_r = 155;
  sf_app_HvCanvas_bg_g = 255;
  sf_app_HvCanvas_bg_b = 210;
  sf_app_HvCanvas_ivent_flg = -1;
  sf_app_HvCanvas_boss_flg = 1;

  HvCanvas::ImgLoad(rt, canvas, 0);
  HvCanvas::MoveCntSet(rt, canvas);
  HvCanvas::BattleInit(rt, canvas, 0);
  for (int32_t i = 0; i < 5; ++i) HvCanvas::PalLoad(rt, 0, i);
  // The loop ends on index 4, so index 0 is loaded once more to be the last one in effect.
  HvCanvas::PalLoad(rt, 0, 0);

  // The online battle has no computer enemies, so up to three entries are marked as not living; a
  // short array or a dead reference is passed over.
  const int32_t ene = sf_app_HvCanvas_ene;
  for (int32_t i = 0; i < std::min(3, length_of(rt, ene)); ++i) {
    const int32_t e = at(rt, ene, i);
    if (live(rt, e)) Ene_live(rt, e) = 0;
  }
  const int32_t oki = sf_app_HvCanvas_okimono;
  for (int32_t k = 0; k < std::min(6, length_of(rt, oki)); ++k) {
    const int32_t o = at(rt, oki, k);
    if (!live(rt, o)) continue;
    Okimono_hp(rt, o) = 50;
    Okimono_on(rt, o) = 0;
    Okimono_no(rt, o) = k;
    // `k & 2` gives 0, 0, 2, 2 for the first four objects.
    if (k < 4) Okimono_old_no(rt, o) = k & 2;
  }
  const int32_t panel = sf_app_HvCanvas_panel;
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 6; ++c) {
      const int32_t p = at(rt, panel, r, c);
      HvCanvas::PanelInit(rt, p, c, r, 1);
      HvCanvas::PanelDraw(rt, p, -1, 1);
    }

  // The sides are stored inside `m.combat`, so this reset has to come before they are built.
  m.combat = CombatState{};
  m.combat.board_orient = 0;
  // Allocated before the count below is taken, which is why `battle_watermark` looks at this
  // string by name.
  m.placeholder_text = tovra::new_string_literal(rt, "????");

  // Taken before the sides allocate anything, so it caps the watermark at the first object that
  // belongs to them.
  const uint64_t objects_before_sides = rt.object_count();
  {
    // The side set-up runs muted, and the flag gets its earlier value back when the block ends.
    scope_restore_mute_flag mute(rt);
    rt.suppress_side_effects = 1;
    // Side 0 takes build 1 and side 1 takes build 2; entry 0 isn't used here.
    apply_fighter_build_to_side(rt, canvas, 0, m.builds[1]);
    apply_fighter_build_to_side(rt, canvas, 1, m.builds[2]);
  }
  m.heap_watermark = battle_watermark(rt, canvas, objects_before_sides);

  CombatState& c = m.combat;
  // Two sides at 1 share 1, while 2 and 3 share 4, which is also the limit.
  c.shared_cus_sp = clamp_i(c.sides[0].own_cus_sp + c.sides[1].own_cus_sp - 1, 1, 4);
  sf_app_HvCanvas_stop_cnt = 0;
  sf_app_HvCanvas_stop_len = 0;
  reset_turn_state(c);
  sf_app_HvCanvas_cus_gage = kFullCustomGauge;
  sf_app_HvCanvas_boss_flg = 1;

  HvCanvas::bgmPlay(rt, 1, 2);

  // Turn numbers start again from 0 below. A record left from an earlier battle could carry the
  // same number and pass for one of this battle's turns, so the rings, rollback slots and sound
  // slots are all emptied.
  m.rings.clear();
  std::fill(std::begin(m.tray_tips), std::end(m.tray_tips), -1);
  std::fill(std::begin(m.tray_flags), std::end(m.tray_flags), 0);
  if (!tovra::seeded_fault("keep-consumed-mask")) m.local_permanently_consumed_mask = 0;
  for (RollbackSlot& s : m.rollback_slots) s.turn = tovra::pvp::kEmptyTurn;
  init_sound_dedup_slots(m.sound_dedup, tovra::pvp::kRollbackSlotCount);
  init_shot_poses(m.shot_poses, kShotPoseCount);

  m.round_start_turn = m.confirmed_turn = m.local_filled_turn = 0;
  m.digests.restart_at(0);
  m.local_fill_fresh = 1;
  m.round_initial_remote_pred = 0;
  m.held_keys = 0;
  m.stall_frames = m.handshake_frames = m.stall_idle_frames = 0;
  // Drops the remembered floor, so that `draw_pvp_backdrop` doesn't take an earlier battle's
  // picture for the current one.
  m.hud_cache = BackdropCache{};
  m.banner_ticks = m.judge_ticks = 0;
  m.round_result_ticks = 0;
  tovra::reset_draw_commands();
}

}  // namespace qeb::QEB_NS::pvp
