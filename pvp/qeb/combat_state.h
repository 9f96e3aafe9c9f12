// The first game's battle records that a rollback copies whole: the two
// sides' copies of their player statics, their time-freeze records, and the
// combat block around them. Plain data without pointers; Java objects are
// held by reference (0 = null).
#pragma once
#include <cstdint>
#include <type_traits>

namespace qeb::pvp_records {

// One side's copy of every player-specific static.
struct SideContext {
  int32_t delv = 0;
  int32_t ata = 0;
  int32_t folder = 0;
  int32_t chip_table = 0;
  int32_t navi_param = 0;
  int32_t atk_plus = 0;
  int32_t pose_a = 0;
  int32_t pose_b = 0;
  int32_t max_hp = 100;
  int32_t ata_lv = 1;
  int32_t charge_lv = 1;
  int32_t charge_kind = 0;
  int32_t max_sel = 5;
  int32_t reg_tip = 0;
  int32_t sec_cha = 0;
  int32_t pa_no = -1;
  int32_t key_cnt = 0;
  int32_t own_cus_sp = 1;
  int32_t show_flg = 1;
  int32_t show_wait = 0;
  int32_t ata_cnt = 0;
  int32_t ata_sw = 0;
  int32_t flinch_done = 0;
  int32_t btl_sw = 0;
  int32_t tf_power_tbl[2] = {0, 0};
  int32_t panel_leave = 0;
  int32_t anim_cnt = 0;
  int32_t delv_spare = 0;
  int32_t pose_frames = 0;
  int32_t charge_on = 0;
  int32_t charge_wait = 0;
  int32_t bari = 0;
  int32_t bari_ata = -1;
  int32_t chip_ata = -1;
  int32_t ata_flg = 1;
  int32_t ofs_x = 0;
  int32_t ofs_y = 0;
  int32_t pose_sub = 0;
  int32_t han = 0;
  int32_t aura_ata = -1;
  int32_t blink_cnt = 0;
  int32_t hp = 100;
  int32_t joutai = 0;
  int32_t act_ata = -1;
  int32_t act_tbl = 0;
  int32_t rank_cnt_a = 0;
  int32_t move_flg = 0;
  int32_t muteki = 0;
  int32_t next_tip = 0;
  int32_t rank_cnt_b = 0;
  int32_t buster_lock = 0;
  int32_t stun_cnt = 0;
  int32_t hold_cnt = 0;
  int32_t foot_jou = 0;
  int32_t pos_x = 1;
  int32_t pos_y = 1;
  int32_t pose_next = 0;
  int32_t pose_ret = 0;
  int32_t pose_cnt = 0;
  int32_t pose_id = 0;
  int32_t flinch_cnt = 0;
  int32_t tip_no = -1;
  int32_t charge_copy = 0;
  int32_t tmp_ata = -1;
  int32_t shot_flg = 0;
  int32_t tmp_muteki_cnt = 0;
  int32_t prev_pos_x = 1;
  int32_t prev_pos_y = 1;
  int32_t wana = 0;
  int32_t waza_flg = -1;
  int32_t waza_cnt = 0;
  int32_t charge_kind_now = 0;
  int32_t fol_used_mask = 0;
  uint32_t prev_keys = 0;
  int16_t nondim_tip = -1;
  int16_t nondim_power = -1;
  int16_t nondim_bonus = 0;
  uint8_t nondim_ticks = 0;
};

// A side's action state saved across the opponent's time freeze.
struct TfSavedAction {
  uint8_t saved = 0;
  uint8_t hitstun = 0;
  int32_t joutai = 0;
  int32_t pose_a0 = 0, pose_a1 = 0;
  int32_t pose_b0 = 0, pose_b1 = 0;
  int32_t pose_frames = 0;
  int32_t pose_id = 0;
  int32_t pose_sub = 0;
  int32_t pose_cnt = 0;
  int32_t pose_ret = 0;
  int32_t pose_next = 0;
  int32_t anim_cnt = 0;
  int32_t delv_pose = 0;
  int32_t delv_spare = 0;
  int32_t charge_on = 0;
  int32_t charge_wait = 0;
  int32_t waza_flg = -1;
  int32_t waza_cnt = 0;
  int32_t atk_plus3 = 0;
  int32_t chip_ata = -1;
};

// A side's time-freeze record.
struct TfRecord {
  uint8_t tf_state = 0;
  uint8_t tf_owner = 0;
  int16_t tf_tip_id = -1;
  int16_t tf_waza = -1;
  int16_t tf_bonus = 0;
  uint8_t tf_cnt = 0;
  uint8_t tf_elem = 0;
  uint16_t tf_flags = 0;
  uint16_t trap_lock = 0;
};

struct CombatState {
  SideContext sides[2];
  int32_t board_orient = 0;
  // From here to combat_turn: the per-turn part that reset_turn_state restores.
  int32_t tf_side = -1;
  int8_t tf_run_side = -1;
  int8_t tf_prev_side = -1;
  uint16_t tf_ticks = 0;
  uint8_t tf_unwind = 0;
  uint8_t tf_unwind_ticks = 0;
  TfRecord tf[2];
  TfSavedAction tf_saved[2];
  uint32_t combat_turn = 0;
  uint16_t custom_round = 0;
  int32_t shared_cus_sp = 1;
  uint8_t custom_requested = 0;
  int32_t winner = -2;
  int32_t damage_dealt[2] = {0, 0};
  uint16_t final_turn_ticks_left = 0;
  uint8_t ended_by_judge = 0;
};

static_assert(std::is_trivially_copyable_v<CombatState>, "a rollback copies the combat block byte for byte");

inline void init_side_entries(TfSavedAction* records, int n) {
  for (int i = 0; i < n; ++i) records[i] = TfSavedAction{};
}
inline void init_side_action_records(TfRecord* records, int n) {
  for (int i = 0; i < n; ++i) records[i] = TfRecord{};
}
// Puts the per-turn part (the time-freeze fields and records) back to its defaults.
inline void reset_turn_state(CombatState& c) {
  const CombatState d;
  c.tf_side = d.tf_side;
  c.tf_run_side = d.tf_run_side;
  c.tf_prev_side = d.tf_prev_side;
  c.tf_ticks = d.tf_ticks;
  c.tf_unwind = d.tf_unwind;
  c.tf_unwind_ticks = d.tf_unwind_ticks;
  init_side_action_records(c.tf, 2);
  init_side_entries(c.tf_saved, 2);
}

}  // namespace qeb::pvp_records
