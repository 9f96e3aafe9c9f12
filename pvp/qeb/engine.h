// The first game's online battle engine, one copy per build: its match
// record, rollback slots and state hash over the engine core (input
// exchange, resimulation, desync check, time sync, series and match end),
// the audio statics that pass through every restore, and its teardown.
#pragma once
#include <cstdint>
#include <vector>

#include "games/qeb/build.h"
#include "pvp/qeb/match_records.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::pvp {

using namespace qeb::pvp_records;
using tovra::DojaRuntime;
using tovra::PvpSession;

// ---- match state ----

// The one match record of this build.
PvpMatchState& pvp_match();

// Back to Phase::IDLE at the end of a match; builds, rings, slots and
// checkpoints are left for the next match's start to rewrite.
void reset_match_round_state(PvpMatchState& m);

using tovra::pvp::scope_restore_mute_flag;
using tovra::pvp::scope_set_selftest_flag;

// ---- input rings and exchange ----

using tovra::pvp::collect_local_input_window;
using tovra::pvp::fill_local_inputs;
using tovra::pvp::find_first_misprediction;
using tovra::pvp::pull_confirmed_remote_inputs;
using tovra::pvp::send_local_inputs;

// ---- rollback ----

void save_rollback_slot(DojaRuntime& rt, PvpMatchState& m, uint32_t turn, uint32_t input0, uint32_t input1,
                        uint8_t predicted, uint16_t hash);
bool restore_rollback_slot(DojaRuntime& rt, PvpMatchState& m, uint32_t turn);
void save_rollback_slot_at(DojaRuntime& rt, uint32_t turn, uint32_t input0, uint32_t input1, uint8_t predicted);
bool restore_rollback_slot_at(DojaRuntime& rt, uint32_t turn);

// What a combat tick needs besides the two inputs.
using CombatTickFn = void (*)(DojaRuntime& rt, int32_t canvas, uint32_t input0, uint32_t input1);
struct TickTarget {
  DojaRuntime& rt;
  int32_t canvas;
  CombatTickFn step;
};

// Rolls back to `from` (kEmptyTurn = nothing to do) and runs the turns up to
// `end` again; returns the turn the live state has reached.
uint32_t resimulate_from(PvpMatchState& m, const PvpSession& s, uint16_t round, uint32_t from, uint32_t end,
                         const TickTarget& target);

// This game's part of the engine core: its rollback slots, the tick of
// `target` (none when its step is null) and its state hash.
class MatchAdapter final : public tovra::pvp::GameAdapter {
 public:
  MatchAdapter(PvpMatchState& m, const TickTarget& target) : m_(m), target_(target) {}
  uint16_t state_hash() override;
  void save_slot(uint32_t turn, uint32_t input0, uint32_t input1, uint8_t predicted, uint16_t hash) override;
  bool load_slot(uint32_t turn) override;
  uint16_t slot_hash(uint32_t turn) const override;
  void tick(uint32_t input0, uint32_t input1) override;
  bool round_over() const override { return m_.combat.custom_requested || m_.combat.winner != -2; }
  uint32_t present_turn() const override { return m_.combat.combat_turn; }

 private:
  PvpMatchState& m_;
  TickTarget target_;
};

// ---- state hash and desync ----

// Digest of `combat` with the game statics and heap as they are now.
uint16_t compute_combat_state_hash(DojaRuntime& rt, const CombatState& combat);
// Digest of the one match's live combat state.
uint16_t compute_combat_state_hash(DojaRuntime& rt);

// ---- audio statics ----

struct AudioStaticsSnapshot {
  int64_t mill = 0;
  int64_t battle_mill = 0;
  int32_t sound_mode = 0;
  int32_t bgm_restart = 0;
  int32_t now_bgm = 0;
  std::vector<int32_t> audio;
  std::vector<int32_t> ch_on;
  std::vector<int32_t> ch_prm;
  std::vector<int32_t> ch_snd;
  std::vector<int32_t> queue;
  std::vector<int32_t> params;
};

AudioStaticsSnapshot capture_audio_statics(DojaRuntime& rt);
// The same into a snapshot whose vectors are reused.
void capture_audio_statics(DojaRuntime& rt, AudioStaticsSnapshot& out);
void restore_audio_statics(DojaRuntime& rt, const AudioStaticsSnapshot& snapshot);

// The queue as it stood before a combat tick, and the mute flag to put back.
struct TickSounds {
  std::vector<int32_t> queue;
  std::vector<int32_t> params;
  bool suppress = false;
};
// Start of a combat tick: side effects muted, the sound-effect queue copied
// aside and emptied.
TickSounds begin_tick_sounds(DojaRuntime& rt);
// End of a combat tick: the old queue is put back and the turn's new sounds
// join it unless an earlier simulation of the same turn queued them.
void flush_tick_sounds(DojaRuntime& rt, PvpMatchState& m, const std::vector<int32_t>& queue_before,
                       const std::vector<int32_t>& params_before, uint32_t turn, bool suppress_before);

// ---- series and match end ----

using tovra::pvp::derive_game_seed;
bool finish_game(PvpMatchState& m, PvpSession& s);
// The local side wins now because the match cannot go on; `reason` says why.
void award_local_win(PvpMatchState& m, PvpSession& s, MatchEnd reason);
void award_local_win_and_jingle(DojaRuntime& rt, MatchEnd reason);
void finish_game_and_jingle(DojaRuntime& rt, int32_t canvas);
void advance_bo3_game(DojaRuntime& rt, PvpMatchState& m);
void end_pvp_session(DojaRuntime& rt, PvpMatchState& m, bool leave);
void cleanup_and_restore_singleplayer(DojaRuntime& rt, bool leave);

}  // namespace qeb::QEB_NS::pvp
