// The match driver: the one owner of a match's phases, the same for both
// games. It runs the lobby step, the build exchange, the custom screen's
// commit and its wait, the turn banner, the rollback combat, the judge, the
// series' pause and the result screen, and it ends a match that cannot go
// on (the peer left or stopped answering, the room lost, an unattended
// run's end, game code that threw). It reaches its game only through a
// MatchGame.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "net/pvp_session.h"
#include "pvp/common/driver_support.h"
#include "pvp/common/engine_core.h"
#include "pvp/common/rollback_on.h"
#include "runtime/doja_runtime.h"

namespace tovra::pvp {

// Where the local side stands on the custom screen after the game's step.
enum class CustomStep : uint8_t {
  CHOOSING,    // the player still chooses; the frame is over
  COMMITTING,  // the commit was made this frame: it goes out now
  WAITING,     // the commit went out before; the peer's is awaited
};

// How the custom screen waits for the peer: the resend pace of the local
// commit before and after the peer acknowledged it, and whether the wait
// also lasts until that acknowledgement (polling the session for it).
struct CommitWait {
  int64_t resend_ms = 0;
  int64_t acked_resend_ms = 0;
  bool until_acked = false;
};

// What the driver needs of a game: its rollback core (GameAdapter) and the
// few points in which the games really differ.
class MatchGame : public GameAdapter {
 public:
  // ---- the match record ----
  virtual MatchCore& match() = 0;
  virtual BotDigestLog& digest_log() = 0;
  // The round key of the present combat round.
  virtual uint16_t round() const = 0;
  // The match's three builds: this side's, then slot 1's and slot 2's.
  virtual FighterBuild* builds() = 0;
  // When this side's build or commit last went out; when the build last
  // went out again from the first custom screen.
  virtual int64_t& last_send_ms() = 0;
  virtual int64_t& last_build_resend_ms() = 0;
  virtual const CustomCommit& local_commit() const = 0;
  virtual int32_t& banner_ticks() = 0;
  virtual int32_t& judge_ticks() = 0;
  // Keys held over from before combat, which count once released.
  virtual uint32_t& held_keys() = 0;
  // The local side holds no chip.
  virtual bool no_chip() const = 0;
  // The combat state's winner (-2 none yet, -1 a draw), its sides' HP and damage.
  virtual int32_t combat_winner() const = 0;
  virtual int32_t hp(int side) const = 0;
  virtual int32_t damage_dealt(int side) const = 0;
  // The combat's turn and round counters.
  virtual uint32_t turns() const = 0;
  virtual uint32_t rounds() const = 0;
  // The last turn's judge decided the round.
  virtual bool judged() const = 0;
  virtual bool arena_built() const = 0;
  // The game's frame time stamp, which time sync moves.
  virtual int64_t& frame_clock() = 0;

  // ---- the build exchange ----
  // The game's statics, kept to be given back when the match ends.
  virtual void capture_statics(StaticsSnapshot& out) = 0;
  virtual void restore_statics(const StaticsSnapshot& snapshot) = 0;
  // The record's game part at the start: its send times and the local
  // build (into builds()[0]).
  virtual void start() = 0;
  // The peer's build as this game accepts it (it is outside input).
  virtual FighterBuild sanitize_peer_build(const FighterBuild& peer) = 0;
  // The arena built and the first custom screen begun.
  virtual void begin_first_game() = 0;

  // ---- the series and the end ----
  // The match ends early for `why`, with the end music.
  virtual void award(MatchEnd why) = 0;
  // The game booked into the series, with its music.
  virtual void finish_game() = 0;
  // The series' next game up to its first custom screen.
  virtual void next_series_game() = 0;
  virtual void begin_custom_turn() = 0;
  // The match over, single play back (the room left when `leave`).
  virtual void cleanup(bool leave) = 0;

  // ---- the frames ----
  // The game's own custom screen for a frame with `keys` held.
  virtual CustomStep custom_step(uint32_t keys) = 0;
  virtual CommitWait commit_wait() const = 0;
  // Drawn on a frame that waits for the peer's commit.
  virtual void render_commit_wait() = 0;
  // Both commits are in: the round's start. True when the banner's first
  // frame follows in the same frame.
  virtual bool start_round(const CustomCommit& remote) = 0;
  // A frame of the cut-scene between the commits and the banner; false in a
  // game without one.
  virtual bool cutscene_frame() { return false; }
  // The arena as it stands, and the turn banner over it at `step`.
  virtual void render() = 0;
  virtual void draw_banner(int32_t step) = 0;
  // The bot's input of the present turn in an unattended run.
  virtual uint32_t bot_input() = 0;
  // Set while turns run again after a misprediction.
  virtual void set_replaying(bool) {}
  // Where the match stood when game code threw `e`, to stderr.
  virtual void report_exception(const JavaException& e) = 0;
};

// A MatchGame over a game's rollback core `Core` and its match record
// `State`, whose members of the same name both games' records have.
template <class Core, class State>
class MatchGameOn : public RollbackOn<MatchGame, Core> {
 public:
  template <class... CoreArgs>
  MatchGameOn(DojaRuntime& rt, int32_t canvas, State& m, CoreArgs&&... core)
      : RollbackOn<MatchGame, Core>(std::forward<CoreArgs>(core)...), rt_(rt), canvas_(canvas), m_(m) {}

  MatchCore& match() override { return m_; }
  uint16_t round() const override { return round_key(m_); }
  FighterBuild* builds() override { return m_.builds; }
  int64_t& last_send_ms() override { return m_.last_send_ms; }
  int64_t& last_build_resend_ms() override { return m_.last_build_resend_ms; }
  const CustomCommit& local_commit() const override { return m_.local_commit; }
  int32_t& banner_ticks() override { return m_.banner_ticks; }
  int32_t& judge_ticks() override { return m_.judge_ticks; }
  uint32_t& held_keys() override { return m_.held_keys; }
  uint32_t turns() const override { return m_.combat.combat_turn; }
  uint32_t rounds() const override { return m_.combat.custom_round; }
  bool judged() const override { return m_.combat.ended_by_judge != 0; }
  int32_t combat_winner() const override { return m_.combat.winner; }
  int32_t hp(int side) const override { return m_.combat.sides[side & 1].hp; }
  int32_t damage_dealt(int side) const override { return m_.combat.damage_dealt[side & 1]; }

 protected:
  DojaRuntime& rt_;
  int32_t canvas_;
  State& m_;
};

class MatchDriver {
 public:
  // One frame of the match: the lobby and the session's poll, then the
  // phase. True when the match owned the frame.
  bool frame(DojaRuntime& rt, int32_t canvas, MatchGame& game);
  // `frame_fn` (a build's whole battle frame) with game code that throws
  // caught: the match cannot go on. Single play gets its state back (its
  // heap and statics even when memory runs out in the teardown), and an
  // unattended run ends with the exception's own code.
  bool guarded(DojaRuntime& rt, int32_t canvas, MatchGame& game, bool (*frame_fn)(DojaRuntime&, int32_t));

 private:
  friend struct DriverFrame;
  WallClockLimits limits_;
};

// The one driver of the build whose game is `Game`.
template <class Game>
MatchDriver& driver_of() {
  static MatchDriver driver;
  return driver;
}

// A build's battle frame through its driver: `Game` is made from the runtime
// and the canvas for each frame.
template <class Game>
bool driver_frame(DojaRuntime& rt, int32_t canvas) {
  Game game(rt, canvas);
  return driver_of<Game>().frame(rt, canvas, game);
}

// `frame` (the build's whole battle frame) with game code that throws caught.
template <class Game>
bool guarded_driver_frame(DojaRuntime& rt, int32_t canvas, bool (*frame)(DojaRuntime&, int32_t)) {
  Game game(rt, canvas);
  return driver_of<Game>().guarded(rt, canvas, game, frame);
}

}  // namespace tovra::pvp
