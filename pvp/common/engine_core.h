// The online battle engine that both games' engines run on: the part of the
// match record that does not depend on a game, input exchange, rollback and
// resimulation, the desync check, time sync, the series and how a match
// ends, and the scopes that put runtime flags back. What touches a game's
// statics comes in through a GameAdapter that each game's engine fills in;
// the peer is reached through a MatchLink (the UDP session, or an
// in-process pair in tests).
#pragma once
#include <cstdint>

#include "games/common/statics_snapshot.h"
#include "net/pvp_session.h"
#include "pvp/common/digest_ledger.h"
#include "pvp/common/heap_image.h"
#include "pvp/common/input_rings.h"
#include "pvp/common/peer_timer.h"
#include "pvp/common/phase.h"
#include "pvp/common/run_mode.h"
#include "pvp/common/time_sync.h"
#include "runtime/doja_runtime.h"

namespace tovra::pvp {

// Seed of a match record nobody has started a match in yet.
inline constexpr uint32_t kDefaultMatchSeed = 0x13579BDFu;

// What every match record holds besides its game's own records.
struct MatchCore {
  Phase phase = Phase::IDLE;
  int32_t room_id = 0;
  int32_t local_idx = 0;
  uint32_t match_seed = kDefaultMatchSeed;
  uint64_t heap_watermark = 0;
  uint8_t checkpoint_held = 0;
  RuntimeCheckpoint sp_checkpoint;
  StaticsSnapshot sp_statics;
  InputRings rings;
  // Cursors of the current round.
  uint32_t round_start_turn = 0;
  uint32_t confirmed_turn = 0;
  uint32_t local_filled_turn = 0;
  DigestLedger digests;
  uint8_t local_fill_fresh = 0;
  uint32_t round_initial_remote_pred = 0;
  uint32_t desyncs = 0;
  int32_t stall_frames = 0;
  int32_t handshake_frames = 0;
  int32_t stall_idle_frames = 0;
  PeerTimer peer_timer;
  uint32_t rollback_count = 0;
  uint32_t last_rollback_turn = kEmptyTurn;
  uint32_t max_rollback_depth = 0;
  TimeSync time_sync;
  int32_t round_result_ticks = 0;
  int32_t result_ticks = 0;
  // The series.
  uint32_t base_match_seed = 0;
  uint8_t is_triple_battle = 0;
  uint8_t bo3_game_index = 0;
  uint8_t bo3_wins[2] = {0, 0};
  uint8_t bo3_results[3] = {254, 254, 254};
  int32_t match_winner = -2;
  // How the last match ended, for the unattended run's end line and exit
  // code. The teardown keeps it; the next match's start clears it.
  MatchEnd end_reason = MatchEnd::NONE;

  MatchCore() = default;
  MatchCore(const MatchCore&) = delete;
  MatchCore& operator=(const MatchCore&) = delete;
  MatchCore(MatchCore&&) noexcept = default;
  // Copies the plain fields and takes over the checkpoint and the snapshot,
  // leaving the source's empty.
  MatchCore& operator=(MatchCore&&) noexcept = default;
};

// Puts the core fields that a match's end clears back (phase IDLE, counters
// and series); the rings, cursors and checkpoint are left to the next start.
void reset_match_core(MatchCore& m);

// What the core needs of a game: its rollback slots, its tick and its hash.
class GameAdapter {
 public:
  virtual ~GameAdapter() = default;
  // Digest of the live state, as the peer computes it.
  virtual uint16_t state_hash() = 0;
  // The live state into the slot of `turn`, with the inputs it is run with.
  virtual void save_slot(uint32_t turn, uint32_t input0, uint32_t input1, uint8_t predicted, uint16_t hash) = 0;
  // The slot's state back; false when the slot holds another turn.
  virtual bool load_slot(uint32_t turn) = 0;
  // The digest stored with the slot of `turn`; 0 when it holds another turn.
  virtual uint16_t slot_hash(uint32_t turn) const = 0;
  virtual void tick(uint32_t input0, uint32_t input1) = 0;
  // A side asked for the custom screen or the game has a winner.
  virtual bool round_over() const = 0;
  // The turn the live state has reached.
  virtual uint32_t present_turn() const = 0;
};

// ---- input exchange ----

void fill_local_inputs(MatchCore& m, uint32_t turn, uint32_t mask, bool hold);
uint8_t collect_local_input_window(const MatchCore& m, uint32_t newest, uint32_t out[8]);
void send_local_inputs(MatchCore& m, MatchLink& s, uint16_t round, uint32_t turn);
void pull_confirmed_remote_inputs(MatchCore& m, const MatchLink& s, uint16_t round, uint32_t upto);
int32_t find_first_misprediction(MatchCore& m, const MatchLink& s, uint16_t round, uint32_t current);

// ---- rollback ----

// Rolls back to `from` (kEmptyTurn = nothing to do) and runs the turns up to
// `end` again; returns the turn the live state has reached.
uint32_t resimulate_from(MatchCore& m, const MatchLink& s, uint16_t round, uint32_t from, uint32_t end,
                         GameAdapter& game);

// ---- desync ----

// The match's digest steps (DigestLedger) on its cursors and rings.
DesyncCheck check_desync(MatchCore& m, const MatchLink& s, uint16_t round, uint32_t end, const GameAdapter& game);
uint16_t frame_digest(MatchCore& m, uint16_t round, uint32_t turn, bool over, GameAdapter& game);
void send_final_digests(MatchCore& m, MatchLink& s, uint16_t round, uint32_t end, const GameAdapter& game);

// ---- time sync ----

// Moves the game's frame time stamp `frame_clock` so the two sides' turns
// keep together (TimeSync::apply on the round's cursors).
void apply_time_sync(DojaRuntime& rt, MatchCore& m, const MatchLink& s, uint16_t round, uint32_t local_turn,
                     int64_t& frame_clock);

// ---- series and match end ----

// Seed of game `game_index` of a series.
uint32_t derive_game_seed(uint32_t base_seed, uint32_t game_index);
// Books `winner` (the combat state's) into the series; true when the match
// is decided. A decided series writes the match's winner back into `winner`.
bool finish_game(MatchCore& m, MatchLink& s, int32_t& winner);
// The match ends now because it cannot go on, in the local side's favour
// (the peer left, or it stopped answering and this side waited it out);
// `reason` says why. The win is booked into the series and told the peer.
void award_local_win(MatchCore& m, MatchLink& s, MatchEnd reason, int32_t& winner);
// Next game of a series: its index, its seed and the phase counters.
void begin_next_series_game(MatchCore& m);
// The runtime's battle flags off and the room left when `leave`.
void end_session_flags(DojaRuntime& rt, MatchLink& s, bool leave);

// ---- restore scopes ----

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

// Hands the game back to the battle suites when the scope ends (they let
// it go around the code they drive).
class scope_set_selftest_flag {
 public:
  scope_set_selftest_flag() = default;
  ~scope_set_selftest_flag() { set_suites_driving(true); }
  scope_set_selftest_flag(const scope_set_selftest_flag&) = delete;
  scope_set_selftest_flag& operator=(const scope_set_selftest_flag&) = delete;
};

}  // namespace tovra::pvp
