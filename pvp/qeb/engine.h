// The first game's online battle engine, one copy per build: the match
// record, input exchange, rollback slots and resimulation, the state hash and
// desync check, time sync, the audio statics that pass through every restore,
// and the series and match end.
#pragma once
#include <cstdint>
#include <exception>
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

// Puts the runtime's side-effect suppression flag back to its value at
// construction when the scope ends, also by an exception.
class scope_restore_mute_flag {
 public:
  explicit scope_restore_mute_flag(DojaRuntime& rt) : rt_(rt), saved_(rt.suppress_side_effects) {}
  ~scope_restore_mute_flag() { rt_.suppress_side_effects = saved_; }
  scope_restore_mute_flag(const scope_restore_mute_flag&) = delete;
  scope_restore_mute_flag& operator=(const scope_restore_mute_flag&) = delete;

 private:
  DojaRuntime& rt_;
  uint8_t saved_;
};

// Sets the runtime's online-battle self-test flag back to 1 when the scope
// ends (the verification suites clear it around the code they drive).
class scope_set_selftest_flag {
 public:
  explicit scope_set_selftest_flag(DojaRuntime& rt) : rt_(rt) {}
  ~scope_set_selftest_flag() { rt_.pvp_self_test = 1; }
  scope_set_selftest_flag(const scope_set_selftest_flag&) = delete;
  scope_set_selftest_flag& operator=(const scope_set_selftest_flag&) = delete;

 private:
  DojaRuntime& rt_;
};

// ---- input rings and exchange ----

void fill_local_inputs(PvpMatchState& m, uint32_t turn, uint32_t mask, bool hold);
uint8_t collect_local_input_window(const PvpMatchState& m, uint32_t newest, uint32_t out[8]);
void send_local_inputs(PvpMatchState& m, PvpSession& s, uint16_t round, uint32_t turn);
void pull_confirmed_remote_inputs(PvpMatchState& m, const PvpSession& s, uint16_t round, uint32_t upto);
int32_t find_first_misprediction(PvpMatchState& m, const PvpSession& s, uint16_t round, uint32_t current);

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

// ---- state hash and desync ----

// Digest of `combat` with the game statics and heap as they are now.
uint16_t compute_combat_state_hash(DojaRuntime& rt, const CombatState& combat);
// Digest of the one match's live combat state.
uint16_t compute_combat_state_hash(DojaRuntime& rt);
void check_desync(DojaRuntime& rt, PvpMatchState& m, const PvpSession& s, uint16_t round, uint32_t end);

// ---- time sync ----

void apply_time_sync(DojaRuntime& rt, PvpMatchState& m, const PvpSession& s, uint16_t round, uint32_t local_turn);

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
AudioStaticsSnapshot move_audio_statics(AudioStaticsSnapshot&& snapshot);

// The queue as it stood before a combat tick, and the mute flag to put back.
struct TickSounds {
  std::vector<int32_t> queue;
  std::vector<int32_t> params;
  bool suppress = false;
};
// Start of a combat tick: side effects muted, `in_combat_tick` set, the
// sound-effect queue copied aside and emptied.
TickSounds begin_tick_sounds(DojaRuntime& rt, PvpMatchState& m);
// End of a combat tick: the old queue is put back and the turn's new sounds
// join it unless an earlier simulation of the same turn queued them.
void flush_tick_sounds(DojaRuntime& rt, PvpMatchState& m, const std::vector<int32_t>& queue_before,
                       const std::vector<int32_t>& params_before, uint32_t turn, bool suppress_before);

// ---- series and match end ----

// Seed of game `game_index` of a series.
uint32_t derive_game_seed(uint32_t base_seed, uint32_t game_index);
bool finish_game(PvpMatchState& m, PvpSession& s);
// The local side wins now because the match cannot go on; `reason` says why.
void award_local_win(PvpMatchState& m, PvpSession& s, MatchEnd reason);
void award_local_win_and_jingle(DojaRuntime& rt, MatchEnd reason);
void finish_game_and_jingle(DojaRuntime& rt, int32_t canvas);
void advance_bo3_game(DojaRuntime& rt, PvpMatchState& m);
void end_pvp_session(DojaRuntime& rt, PvpMatchState& m, bool leave);
void cleanup_and_restore_singleplayer(DojaRuntime& rt, bool leave);

// Ends the match and gives the single-player game its statics and heap back
// when the scope is left by an exception; a normal exit does nothing.
class scope_restore_singleplayer {
 public:
  explicit scope_restore_singleplayer(DojaRuntime& rt) : rt_(rt), pending_(std::uncaught_exceptions()) {}
  ~scope_restore_singleplayer();
  scope_restore_singleplayer(const scope_restore_singleplayer&) = delete;
  scope_restore_singleplayer& operator=(const scope_restore_singleplayer&) = delete;

 private:
  DojaRuntime& rt_;
  int pending_;
};

}  // namespace qeb::QEB_NS::pvp
