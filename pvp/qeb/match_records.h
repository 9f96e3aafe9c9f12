// The first game's match record and the small records it holds in arrays.
// The layout is the same for both builds; each build's engine owns one
// instance.
#pragma once
#include <cstdint>

#include "games/common/statics_snapshot.h"
#include "net/pvp_session.h"
#include "net/tvrp_codec.h"
#include "pvp/common/engine_core.h"
#include "pvp/common/rollback_slot.h"
#include "pvp/common/side_poses.h"
#include "pvp/qeb/combat_state.h"

namespace qeb::pvp_records {

using tovra::FighterBuild;
using tovra::StaticsSnapshot;
using tovra::pvp::HeapImage;
using tovra::pvp::MatchEnd;
using tovra::pvp::Phase;
using tovra::pvp::RuntimeCheckpoint;

using RollbackSlot = tovra::pvp::RollbackSlotOf<CombatState>;

// The sound effects one turn has already put into the game's queue.
struct SoundDedupSlot {
  int32_t turn = -1;
  uint8_t count = 0;
  int32_t ids[8] = {};
};

// One turn's navi pose of each side and the attack object it had just
// fired, so that a pose that only re-simulated turns held can still be shown
// once. Per-side fields are pairs indexed by side.
struct ShotPoseRecord : tovra::pvp::SidePoses {
  int32_t turn = -1;
  uint8_t recorded = 0;
  uint8_t shown = 0;
  uint8_t shot[2] = {0, 0};
  int8_t shot_active[2] = {0, 0};
  int16_t shot_f24[2] = {0, 0};
  int16_t shot_f25[2] = {0, 0};
  int16_t shot_f5[2] = {0, 0};
  int16_t shot_f6[2] = {0, 0};
  int8_t shot_f40[2] = {0, 0};
  int16_t shot_f43[2] = {0, 0};
  int16_t shot_f33[2] = {0, 0};
  int16_t shot_f34[2] = {0, 0};
  int16_t shot_f35[2] = {0, 0};
  int16_t shot_f49[2] = {0, 0};
};
inline constexpr int kShotPoseCount = static_cast<int>(tovra::pvp::kRollbackSlotCount);

struct BackdropPanelEntry {
  int32_t v[5] = {0, -1, -1, -1, -1};
};

// The backdrop paint cache: what was painted last, compared whole.
struct BackdropCache {
  uint8_t valid = 0;
  int32_t back_buffer = 0;
  int32_t background = 0;
  int32_t panels = 0;
  int32_t red = -1, green = -1, blue = -1;
  BackdropPanelEntry entries[18];
};

// The match record: the engine core's part (phase, rings and cursors, the
// series, the single-player checkpoint) and this game's records.
struct PvpMatchState : tovra::pvp::MatchCore {
  FighterBuild builds[3];
  int64_t last_send_ms = 0;
  int64_t last_build_resend_ms = 0;
  uint8_t committed = 0;
  tovra::CustomCommit local_commit;
  int32_t custom_timer = 0;
  int32_t tray_tips[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t tray_flags[10] = {};
  uint32_t local_permanently_consumed_mask = 0;
  CombatState custom_combat;
  StaticsSnapshot custom_statics;
  HeapImage custom_heap;
  CombatState combat;
  tovra::pvp::RollbackRing<CombatState> rollback_slots;
  // The slots' heap images, as undo records of what the ticks after each reached.
  tovra::pvp::HeapHistory slot_heaps{tovra::pvp::kRollbackSlotCount};
  SoundDedupSlot sound_dedup[tovra::pvp::kRollbackSlotCount];
  HeapImage render_heap;
  StaticsSnapshot render_statics;
  uint32_t held_keys = 0;
  int32_t banner_ticks = 0;
  int32_t judge_ticks = 0;
  uint8_t in_combat_tick = 0;
  int32_t active_side = 0;
  int32_t placeholder_text = 0;
  BackdropCache hud_cache;
  int32_t current_ata = 0;
  ShotPoseRecord shot_poses[kShotPoseCount];

  PvpMatchState() = default;
  PvpMatchState(const PvpMatchState&) = delete;
  PvpMatchState& operator=(const PvpMatchState&) = delete;
  // Copies the plain fields and takes over every snapshot, image and
  // checkpoint, leaving the source's empty.
  PvpMatchState& operator=(PvpMatchState&&) noexcept = default;
};

inline void init_shot_poses(ShotPoseRecord* records, int n) {
  for (int i = 0; i < n; ++i) records[i] = ShotPoseRecord{};
}
inline void init_sound_dedup_slots(SoundDedupSlot* slots, int n) {
  for (int i = 0; i < n; ++i) slots[i] = SoundDedupSlot{};
}

// Round key of the match's current game and round.
inline uint16_t round_key(const PvpMatchState& m) {
  return static_cast<uint16_t>(m.bo3_game_index * 100u + m.combat.custom_round);
}

}  // namespace qeb::pvp_records
