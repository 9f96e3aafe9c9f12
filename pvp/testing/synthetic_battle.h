// A small deterministic battle over the first game's real statics and heap
// (JP build), for testing and measuring the rollback engine before the
// game's own combat code runs in it: an arena of panels, field objects, two
// navis with 30 attack objects each and a Random object; a combat tick that
// moves, fires, hits, draws random numbers and queues sounds; and an engine
// that drives one match's combat over a battle session through the engine
// core's own combat frame (inputs ahead, rollback, desync check, time sync).
//
// Two engines can share one process: each keeps its own runtime and its own
// copy of the game statics, swapped in by activate().
#pragma once
#include <cstdint>
#include <memory>
#include <random>

#include "pvp/common/driver_support.h"
#include "pvp/qeb/engine.h"
#include "pvp/testing/fault_relay.h"

namespace tovra::pvp::testing {

namespace qpvp = qeb::jp::pvp;

struct ArenaOptions {
  uint32_t match_seed = 1;
  int32_t hp = 5000;
  // Attack objects already flying at the start (per side), for a busy board.
  int32_t active_attacks = 0;
  // The tick decides the round on this turn (hp compare) when nobody fell.
  uint32_t last_turn = 600;
};

// Key bits the synthetic tick reads.
inline constexpr uint32_t kKeyUp = 1u << 2, kKeyDown = 1u << 8, kKeyLeft = 1u << 4, kKeyRight = 1u << 6,
                          kKeyFire = 1u << 5;

class SyntheticEngine {
 public:
  SyntheticEngine(int local_idx, uint32_t bot_seed);
  ~SyntheticEngine();
  SyntheticEngine(const SyntheticEngine&) = delete;
  SyntheticEngine& operator=(const SyntheticEngine&) = delete;

  DojaRuntime& runtime() { return *rt_; }
  qpvp::PvpMatchState& match() { return *match_; }

  // Makes this engine's statics the live ones (and its runtime the one the
  // tick works on).
  void activate();
  static SyntheticEngine* active();

  // Pre-match objects, then the arena above the watermark, then the first
  // round's buffers, as the match start and round start leave them.
  void build_arena(const ArenaOptions& options);
  // A turn's hidden random draw on this engine only (kEmptyTurn = none).
  void break_at(uint32_t turn) { broken_turn_ = turn; }
  void seed_bot(uint32_t seed) { bot_.seed(seed); }
  // The combat tick of the synthetic battle (the engine's tick target).
  static void tick(DojaRuntime& rt, int32_t canvas, uint32_t input0, uint32_t input1);
  qpvp::TickTarget tick_target() { return {*rt_, 0, &SyntheticEngine::tick}; }

  // One combat frame of the driver over `session`. Returns false once the
  // round is over and every turn of it is confirmed (the engine is done).
  bool frame(PvpSession& session);
  // After done: keep the peer supplied with the round's last inputs.
  void linger(PvpSession& session);
  bool done() const { return done_; }
  bool timed_out() const { return timed_out_; }

  // Local clock of the frame pacing: local time = virtual time * rate + offset.
  void set_clock(double rate, int64_t offset_ms) {
    rate_ = rate;
    offset_ms_ = offset_ms;
  }
  int64_t local_time(int64_t virtual_ms) const;
  // Virtual time of the next frame (the game's frame clock `mill` + 62 ms).
  int64_t next_frame_at() const;
  // Runs the frame when it is due at `virtual_ms`; true when it ran.
  bool run_due_frame(int64_t virtual_ms, PvpSession& session);

  uint32_t frames() const { return frames_; }
  // Digests of the peer compared with this side's.
  uint32_t digests_compared() const { return log_.compared; }
  // Frames spent waiting at the prediction limit (12 unconfirmed turns).
  uint32_t stall_frames_total() const { return stalls_; }
  // What the time sync did to the frame clock: milliseconds held back and
  // milliseconds let come early, over the match.
  int64_t sync_wait_ms() const { return sync_wait_ms_; }
  int64_t sync_early_ms() const { return sync_early_ms_; }

 private:
  class Combat;
  uint32_t bot_input(uint32_t turn);

  std::unique_ptr<DojaRuntime> rt_;
  std::unique_ptr<qpvp::PvpMatchState> match_;
  tovra::StaticsSnapshot world_;
  std::mt19937 bot_;
  uint32_t bot_mask_ = 0;
  uint32_t bot_turn_ = 0xFFFFFFFFu;
  uint32_t broken_turn_ = 0xFFFFFFFFu;
  ArenaOptions options_;
  bool done_ = false;
  bool timed_out_ = false;
  double rate_ = 1.0;
  int64_t offset_ms_ = 0;
  uint32_t frames_ = 0;
  uint32_t stalls_ = 0;
  BotDigestLog log_;
  WallClockLimits limits_;
  int64_t sync_wait_ms_ = 0;
  int64_t sync_early_ms_ = 0;
};

struct MatchSetup {
  ArenaOptions arena;
  uint32_t bot_seed = 1;
  // The guest's clock: rate against the host's and a phase offset.
  double guest_rate = 1.0;
  int64_t guest_phase_ms = 0;
  // A hidden random draw in the guest's tick of this turn.
  uint32_t broken_turn = 0xFFFFFFFFu;
  // Virtual time after which the match is given up, and after which the
  // turn gap between the two sides is watched.
  int64_t limit_ms = 600000;
  int64_t settle_ms = 20000;
};

struct MatchOutcome {
  bool finished = false;  // both sides played the round to its end
  uint32_t desyncs[2] = {0, 0};
  uint32_t compared[2] = {0, 0};
  uint16_t final_hash[2] = {0, 0};
  uint32_t turns[2] = {0, 0};
  uint32_t rollbacks[2] = {0, 0};
  uint32_t max_rollback_depth = 0;
  uint32_t stall_frames[2] = {0, 0};
  int64_t sync_wait_ms[2] = {0, 0};
  int64_t sync_early_ms[2] = {0, 0};
  uint32_t max_gap_after_settle = 0;  // largest |host turn - guest turn| after settle_ms
  int64_t virtual_ms = 0;
};

// One match of the synthetic battle between `host` (side 0) and `guest`
// (side 1) through `relay`, with faults on once both sessions have started.
MatchOutcome play_match(FaultRelay& relay, SyntheticEngine& host, SyntheticEngine& guest, const MatchSetup& setup);

}  // namespace tovra::pvp::testing
