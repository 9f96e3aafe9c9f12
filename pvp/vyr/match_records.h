// The second game's match record and the records it is built from: each
// side's copy of the battle statics and attack objects, the combat state
// that a rollback slot holds whole, the time-freeze queue and the turn log.
// Saving a combat state with the statics and the heap image, and restoring
// all three, returns the game to the exact state of a tick.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "games/common/battle_limits.h"
#include "games/common/statics_snapshot.h"
#include "net/tvrp_codec.h"
#include "pvp/common/engine_core.h"
#include "pvp/common/heap_image.h"
#include "pvp/common/rollback_slot.h"
#include "pvp/common/side_poses.h"

namespace vyr::pvp_records {

using tovra::games::kAttackSlots;
inline constexpr int kAtaFields = 47;
inline constexpr int kAtaWork = 16;
inline constexpr int kFreezeQueue = 10;
inline constexpr int kTurnLog = 64;

struct VyrSideContext {
  int32_t side = 0;
  int32_t max_hp = 1000;
  int32_t hp = 1000;
  int32_t atk_lv = 1;
  int32_t charge_lv = 1;
  std::array<int32_t, 31> parts{};
  std::array<int32_t, 10> ext_vals{};
  int32_t dell_time_ref = 0;
  std::array<int32_t, 30> folder_chips{};
  std::string name;
  uint32_t fol_used_mask = 0;
  int32_t folder_f5 = 0;
  int32_t folder_f6 = 0;
  int32_t cus_size = 5;
  int32_t cus_bonus = 5;
  int32_t soul_val = 0;
  std::array<int32_t, 8> cus_sel{};
  std::array<int32_t, 8> cus_sel_code{};
  std::array<int32_t, 5> cus_pick{};
  std::array<int32_t, 10> cus_deal{};
  uint8_t cus_flag = 0;
  uint8_t soul_have_bits = 0;
  std::array<int32_t, 6> soul_ok{};
  // The custom screen's extra selections that the side's Soul form gives
  // (3 in Soul form 6): the side's own, not the other side's.
  int32_t soul_extra = 0;
  // The fighter object's two ints.
  int32_t delv_f1 = 0;
  int32_t delv_f2 = 0;
  // The player values, in the order a side is loaded.
  int32_t soul_cnt = 0, soul_form = 0;
  int32_t delv_x = 1, delv_y = 1;
  int32_t delv_prev_x = 0, delv_prev_y = 0, delv_dx = 0, delv_dy = 0;
  int32_t move_dir = 0, move_total = 0, moved_flg = 0, chip_wait = -1, ani_lock = 0, chip_ata = -1;
  int32_t hit_flash = 0, muteki_cnt = 0;
  int32_t muteki_next = 0, move_state = -1, guard_kind = 0, guard_ata = -1, barrier_hp = 0, barrier_kind = -1;
  int32_t trap_kind = 0, chip_req = -1, chip_repeat = 0, move_part_b = 0, move_part_a = 0, ani_id = 0;
  int32_t ani_frame = 0, stun_cnt = 0, ani_prev = 0;
  int32_t hand_idx = -1, hand_step = 1, charge_ata = -1, delv_mode = 1;
  int32_t chip_used = 0, action_cnt = 0, action_cnt2 = 0, damage_total = 0, status_kind = 0, delv_arr30 = 0;
  std::array<int32_t, 4> hand_info{};
  std::array<int32_t, 9> hand_tids{};
  int32_t charge_cnt = 0, battle_frames = 0, battle_val = 0, cus_gauge = 0;
  int32_t debug_muteki = 0, field_step = 0, sel_code = 0, trap_armed = 0, trap_val = 0;
  std::array<int32_t, 3> trap_vals{};
  int32_t pa_result = -1, pa_val_a = 0, pa_val_b = 0, pa_step = 0;
  // The chip-use note and the action step's counters: the engine's own.
  int32_t note_tid = 0, note_value = 0, note_extra = 0;
  uint8_t note_timer = 0, shot_marker = 0;
  std::array<std::array<int32_t, kAtaFields>, kAttackSlots> ata_fields{};
  std::array<std::array<int32_t, kAtaWork>, kAttackSlots> ata_work{};
  int32_t ata_count = 0;
  uint32_t last_input = 0;
  uint8_t charge_shot_flag = 0;

  VyrSideContext() = default;
  VyrSideContext(const VyrSideContext&) = default;
  VyrSideContext& operator=(const VyrSideContext&) = default;
  // Moves the name (the source's becomes empty) and copies the rest.
  VyrSideContext(VyrSideContext&& o) noexcept : VyrSideContext() { *this = std::move(o); }
  VyrSideContext& operator=(VyrSideContext&& o) noexcept {
    std::string n = std::move(o.name);
    o.name.clear();
    *this = static_cast<const VyrSideContext&>(o);
    name = std::move(n);
    return *this;
  }
};

struct VyrTimeFreezeEntry {
  uint8_t actor = 255;  // 255: not in use
  int32_t tid = 0;
  int32_t kind = 0;
  int32_t value = 0;
  int32_t aux = 0;
  int16_t flags = 0;
  int16_t unused_a = 0;
  int32_t timer = 0;
  int32_t duration = 24;
  uint8_t started = 0;
  uint8_t resumed = 0;
  int16_t unused_b = 0;
};

struct VyrTimeFreezeSide {
  uint8_t captured = 0;
  int32_t chip_req = -1;
  int32_t chip_repeat = 0;
  int32_t chip_wait = -1;
  int32_t move_dir = 0, move_total = 0, charge_cnt = 0, ani_id = 0, ani_frame = 0, ani_lock = 0;
  int32_t hit = 0;
};

struct VyrCombatState {
  VyrSideContext sides[2];
  int32_t board_orient = 0;
  uint32_t lcg_seed = 1;
  int32_t custom_gauge = 0;
  int32_t gauge_step = 1;
  uint32_t round_ticks = 0;
  uint16_t final_turn_ticks_left = 160;
  uint32_t combat_turn = 0;
  uint16_t custom_round = 0;
  uint8_t custom_requested = 0;
  uint8_t ended_by_judge = 0;
  int32_t winner = -2;
  int32_t damage_dealt[2] = {0, 0};
  uint8_t freeze_state = 0;
  VyrTimeFreezeEntry freeze_queue[kFreezeQueue];
  uint8_t freeze_depth = 0;
  VyrTimeFreezeSide freeze_sides[2];
  int32_t freeze_saved_muteki[2] = {0, 0};
  int32_t freeze_saved_flash[2] = {0, 0};
  int32_t cutin_frame = -1;
  uint8_t freeze_target = 255;
  uint8_t okimono_owner[6] = {255, 255, 255, 255, 255, 255};

  VyrCombatState() { sides[1].side = 1; }
};

using VyrRollbackSlot = tovra::pvp::RollbackSlotOf<VyrCombatState>;

// The statics of the sound players and the frame clock: the two clocks, the
// volume, the restart request and the playing melody, then the contents of
// the four player arrays and the two sound-effect queues.
struct VyrAudioStaticsSnapshot {
  int64_t mill = 0;
  int64_t now_time = 0;
  int32_t snd_vol = 0;
  int32_t bgm_reset = 0;
  int32_t now_bgm = 0;
  std::vector<int32_t> arrays[6];

  VyrAudioStaticsSnapshot() = default;
  VyrAudioStaticsSnapshot(const VyrAudioStaticsSnapshot&) = default;
  VyrAudioStaticsSnapshot& operator=(const VyrAudioStaticsSnapshot&) = default;
  VyrAudioStaticsSnapshot(VyrAudioStaticsSnapshot&& o) noexcept { *this = std::move(o); }
  // Moves the six arrays and leaves the source's empty.
  VyrAudioStaticsSnapshot& operator=(VyrAudioStaticsSnapshot&& o) noexcept {
    mill = o.mill;
    now_time = o.now_time;
    snd_vol = o.snd_vol;
    bgm_reset = o.bgm_reset;
    now_bgm = o.now_bgm;
    for (int i = 0; i < 6; ++i) {
      arrays[i] = std::move(o.arrays[i]);
      o.arrays[i].clear();
    }
    return *this;
  }
};

// What the field image last showed: the Graphics, the image, the panel grid
// and the colour, and per panel of the 3x6 grid its reference, column, row,
// owner as drawn, state and hole countdown.
struct VyrPaintCache {
  uint8_t valid = 0;
  int32_t keys[6] = {0, 0, 0, -1, -1, -1};
  int32_t entries[18][6] = {};

  VyrPaintCache() {
    for (auto& e : entries) {
      e[0] = 0;
      for (int k = 1; k < 6; ++k) e[k] = -1;
    }
  }
};

struct VyrTurnLogEntry : tovra::pvp::SidePoses {
  int32_t turn = -1;
  uint8_t used_mask = 0;
  uint8_t replayed_mask = 0;
  int16_t chip_data[2] = {-1, -1};
  uint8_t has_attack[2] = {0, 0};
  int32_t attack_fields[2][kAtaFields] = {};
};

// The match record: the core's members (rings, cursors, series) and this
// game's own. One instance, in static storage.
struct PvpMatchState : tovra::pvp::MatchCore {
  tovra::FighterBuild builds[3];
  int64_t last_send_ms = 0;
  int64_t last_build_resend_ms = 0;
  uint8_t committed = 0;
  tovra::CustomCommit local_commit;
  int32_t custom_ticks = 0;
  VyrCombatState custom_combat;
  tovra::StaticsSnapshot custom_statics;
  tovra::pvp::HeapImage custom_heap;
  VyrCombatState combat;
  tovra::pvp::RollbackRing<VyrCombatState> rollback_slots;
  // The slots' heap images, as undo records of what the ticks after each reached.
  tovra::pvp::HeapHistory slot_heaps{tovra::pvp::kRollbackSlotCount};
  uint8_t in_combat_tick = 0;
  int32_t active_side = 0;
  std::vector<int32_t> chip_recalc_ids;
  std::vector<int32_t> chip_power;
  std::vector<int32_t> chip_base_power;
  int32_t soul_palette_loaded = -1;
  // custom_combat, custom_statics and custom_heap hold this turn's custom
  // screen checkpoint.
  uint8_t custom_checkpoint_valid = 0;
  uint8_t resimulating = 0;
  int32_t current_ata = 0;
  // The driver's counters and the turn's commits.
  uint32_t held_keys = 0;
  int32_t banner_ticks = 0;
  int32_t judge_ticks = 0;
  uint8_t remote_commit_received = 0;
  tovra::CustomCommit remote_commit;
  int32_t local_hand_folder_idx[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int32_t cutscene_t = 0;
  uint8_t trance_revert = 0;
  uint8_t soul_codes[2] = {0, 0};
  uint32_t prev_custom_keys = 0;
  VyrTurnLogEntry turn_log[kTurnLog];

  // The drawing's scratch copies, reused by every render, and the field
  // image's paint cache.
  tovra::pvp::HeapImage render_heap;
  tovra::StaticsSnapshot render_statics;
  VyrPaintCache hud_cache;

  PvpMatchState() { builds[0].hp = 100; }
};

// Round key of the match's current game and turn.
inline uint16_t round_key(const PvpMatchState& m) {
  return static_cast<uint16_t>(m.bo3_game_index * 100u + m.combat.custom_round);
}

}  // namespace vyr::pvp_records
