// The parts of a game's per-frame driver that both games build alike over
// their own match record: the peer-left, no-contest and lost-room ends, the
// commit resend, the start, combat, phase and screen views the match core
// drives, the lobby step's table, the frame of a match and the engine's
// last resort when game code throws.
//
// `G` is the game's side of it, a struct of static functions:
//   using State;                                the match record
//   State& match();                             the one record of the build
//   BotDigestLog& digest_log();
//   void award(DojaRuntime&, MatchEnd);         the local side's win or end, with music
//   void cleanup(DojaRuntime&, bool leave);     single play back
//   void render(DojaRuntime&, int32_t canvas);  the arena as it stands
//   void finish_game(DojaRuntime&, int32_t canvas);
//   void next_series_game(DojaRuntime&, int32_t canvas);
//   bool arena_built();
//   uint32_t turns(const State&), rounds(const State&);  the combat's turn and round counters
//   bool judged(const State&);                  the last turn's judge decided the round
//   void begin_custom_turn(DojaRuntime&, int32_t canvas);
//   void capture_statics(StaticsSnapshot&);
//   void start(DojaRuntime&, int32_t canvas);   the record's game part at the start
//   FighterBuild sanitize_peer_build(DojaRuntime&, const FighterBuild&);
//   void begin_first_game(DojaRuntime&, int32_t canvas, PvpSession&);
//   int64_t& frame_clock();
//   void tail_digests(DojaRuntime&, int32_t canvas);  exchange_tail_digests over its rollback core
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "net/lobby_client.h"
#include "net/pvp_session.h"
#include "pvp/common/battle_overlays.h"
#include "pvp/common/combat_frame.h"
#include "pvp/common/driver_support.h"
#include "pvp/common/match_screens.h"
#include "pvp/common/match_start.h"
#include "pvp/common/series_steps.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/compositor.h"

namespace tovra::pvp {

inline constexpr int32_t kNoticeFrames = 150;
inline constexpr const char* kPeerLeftWin = "对手连接已断开，判定获胜!";
// A time-out is no contest: nobody is told of a win.
inline constexpr const char* kNoContest = "对战连接中断，本场不计胜负";
inline constexpr const char* kEngineFailed = "对战发生异常，已安全返回单机模式";

// The banner is over: combat starts with its stall counters and time sync fresh.
inline void enter_combat_phase(MatchCore& m) {
  m.stall_frames = m.handshake_frames = m.stall_idle_frames = 0;
  m.time_sync.reset();
  m.phase = Phase::COMBAT;
  reset_draw_commands();
}

template <class G>
struct DriverParts {
  using State = typename G::State;
  using PhaseFn = bool (*)(DojaRuntime& rt, int32_t canvas, State& m, PvpSession& s);

  static WallClockLimits& wall_limits() {
    static WallClockLimits w;
    return w;
  }

  // The peer left while the match ran: the local side wins, and is told.
  static void peer_left(DojaRuntime& rt) {
    G::award(rt, MatchEnd::DISCONNECT);
    rt.host().show_notice(rt, kPeerLeftWin, kNoticeFrames);
  }
  static bool peer_left_win(DojaRuntime& rt, int32_t canvas) {
    peer_left(rt);
    G::render(rt, canvas);
    return true;
  }

  // The peer stopped answering: nobody wins, the room is left.
  static void no_contest(DojaRuntime& rt, PvpSession& s) {
    G::award(rt, MatchEnd::TIMEOUT);
    leave_room(s);
    rt.host().show_notice(rt, kNoContest, kNoticeFrames);
  }

  // The room check of every phase of a match: a session that is no longer in
  // the match's room ends it, and single play goes on.
  static bool room_lost(DojaRuntime& rt, const State& m, const PvpSession& s) {
    if (room_ok(m, s)) return false;
    G::cleanup(rt, false);
    return true;
  }

  static void resend_commit_every(State& m, PvpSession& s, int64_t interval) {
    const int64_t now = now_ms();
    if (now - m.last_send_ms >= interval) {
      send_commit(s, m.local_commit);
      m.last_send_ms = now;
    }
  }

  // An unattended run's end with `winner`: its lines, the teardown and the
  // exit code of how the match ended.
  [[noreturn]] static void end_bot_run(DojaRuntime& rt, int32_t winner, bool leave) {
    State& m = G::match();
    BotResult r;
    r.winner = winner;
    r.turns = G::turns(m);
    r.rounds = G::rounds(m);
    r.hp0 = m.combat.sides[0].hp;
    r.hp1 = m.combat.sides[1].hp;
    end_unattended_run(rt, m, r, G::digest_log(), &G::cleanup, leave);
  }

  // A combat round over: its last inputs out, the stall counters fresh.
  // Without a winner the next custom turn begins; else the judge's screen
  // comes when the judge decided it, or the game is booked. The arena is
  // drawn.
  static bool end_combat_round(DojaRuntime& rt, int32_t canvas) {
    State& m = G::match();
    PvpSession& s = get_pvp_session();
    send_local_inputs(m, s, round_key(m), G::turns(m));
    m.stall_frames = m.stall_idle_frames = 0;
    if (m.combat.winner == -2) {
      G::begin_custom_turn(rt, canvas);
      return true;
    }
    if (G::judged(m))
      enter_judge_phase(m);
    else
      G::finish_game(rt, canvas);
    G::render(rt, canvas);
    return true;
  }

  // `Frame` with game code that throws caught: the match cannot go on.
  // `report` says where it stood; single play gets its state back, and an
  // unattended run ends with the exception's own code.
  template <bool (*Frame)(DojaRuntime& rt, int32_t canvas), void (*Report)(const JavaException& e, const State& m)>
  static bool guarded(DojaRuntime& rt, int32_t canvas) {
    try {
      return Frame(rt, canvas);
    } catch (const JavaException& e) {
      State& m = G::match();
      Report(e, m);
      std::fflush(stderr);
      m.end_reason = MatchEnd::EXCEPTION;
      if (rt.pvp_auto_bot) end_bot_run(rt, m.combat.winner, true);
      G::cleanup(rt, true);
      rt.host().show_notice(rt, kEngineFailed, kNoticeFrames);
      return false;
    }
  }

  // The start and the build exchange as the game fills them in.
  class Start final : public MatchStart {
   public:
    Start(DojaRuntime& rt, int32_t canvas, PvpSession& s) : rt_(rt), canvas_(canvas), s_(s) {}
    MatchCore& match() override { return G::match(); }
    FighterBuild* builds() override { return G::match().builds; }
    int64_t& last_send_ms() override { return G::match().last_send_ms; }
    void capture_statics(StaticsSnapshot& out) override { G::capture_statics(out); }
    void start() override { G::start(rt_, canvas_); }
    FighterBuild sanitize_peer_build(const FighterBuild& peer) override { return G::sanitize_peer_build(rt_, peer); }
    void begin_first_game() override { G::begin_first_game(rt_, canvas_, s_); }
    void no_contest() override { DriverParts::no_contest(rt_, s_); }

   private:
    DojaRuntime& rt_;
    int32_t canvas_;
    PvpSession& s_;
  };

  // The combat frame's view of the game: the rollback core of its engine
  // and the driver's ends and drawing. The game adds its keys, its commit
  // resend and its round end.
  template <class Core>
  class Combat : public CombatGameOn<Core> {
   public:
    template <class... CoreArgs>
    Combat(DojaRuntime& rt, int32_t canvas, State& m, PvpSession& s, CoreArgs&&... core)
        : CombatGameOn<Core>(std::forward<CoreArgs>(core)...), rt_(rt), canvas_(canvas), m_(m), s_(s) {}
    void render() override { G::render(rt_, canvas_); }
    void render_wait() override {
      OverlayCanvas c = runtime_overlay(rt_);
      draw_sync_wait_overlay(c);
    }
    void no_contest() override { DriverParts::no_contest(rt_, s_); }
    void room_lost() override { G::cleanup(rt_, false); }
    void peer_left_win() override { DriverParts::peer_left_win(rt_, canvas_); }
    int64_t& frame_clock() override { return G::frame_clock(); }

   protected:
    DojaRuntime& rt_;
    int32_t canvas_;
    State& m_;
    PvpSession& s_;
  };

  template <class Game>
  static bool combat_frame(DojaRuntime& rt, int32_t canvas, State& m, PvpSession& s) {
    Game game(rt, canvas, m, s);
    return pvp::combat_frame(rt, m, s, round_key(m), game, G::digest_log(), wall_limits());
  }

  // The screens after combat as the game fills them in.
  class Screens final : public MatchScreens {
   public:
    Screens(DojaRuntime& rt, int32_t canvas) : rt_(rt), canvas_(canvas) {}
    MatchCore& match() override { return G::match(); }
    void render_arena() override { G::render(rt_, canvas_); }
    bool arena_built() const override { return G::arena_built(); }
    const std::string& side_name(int side) const override { return G::match().builds[1 + (side & 1)].name; }
    int32_t damage_dealt(int side) const override { return G::match().combat.damage_dealt[side & 1]; }
    int32_t combat_winner() const override { return G::match().combat.winner; }
    int32_t& judge_ticks() override { return G::match().judge_ticks; }
    void finish_game() override { G::finish_game(rt_, canvas_); }
    void next_series_game() override { G::next_series_game(rt_, canvas_); }
    void cleanup(bool leave) override { G::cleanup(rt_, leave); }
    void peer_left_win() override { DriverParts::peer_left_win(rt_, canvas_); }
    void end_bot_run(int32_t winner) override { DriverParts::end_bot_run(rt_, winner, true); }

   private:
    DojaRuntime& rt_;
    int32_t canvas_;
  };

  // The phases in which the game's driver is its own; `cutscene` is null in
  // a game without one.
  struct PhaseFns {
    PhaseFn custom;
    PhaseFn cutscene;
    PhaseFn banner;
    PhaseFn combat;
  };
  class Phases final : public MatchPhases {
   public:
    Phases(DojaRuntime& rt, int32_t canvas, State& m, PvpSession& s, const PhaseFns& fns)
        : rt_(rt), canvas_(canvas), m_(m), s_(s), fns_(fns) {}
    bool custom_frame() override { return fns_.custom(rt_, canvas_, m_, s_); }
    bool cutscene_frame() override { return fns_.cutscene ? fns_.cutscene(rt_, canvas_, m_, s_) : false; }
    bool banner_frame() override { return fns_.banner(rt_, canvas_, m_, s_); }
    bool combat_frame() override { return fns_.combat(rt_, canvas_, m_, s_); }
    void peer_left() override { DriverParts::peer_left(rt_); }

   private:
    DojaRuntime& rt_;
    int32_t canvas_;
    State& m_;
    PvpSession& s_;
    const PhaseFns& fns_;
  };

  static const LobbyStepGame& lobby_step_game() {
    static const LobbyStepGame game{
        &wall_limits,
        &end_bot_run,
        &G::cleanup,
        [](DojaRuntime& rt, int32_t canvas) {
          Start start(rt, canvas, get_pvp_session());
          start_match(rt, get_pvp_session(), start);
        },
        [] { return static_cast<int32_t>(G::match().combat.winner); },
        [](DojaRuntime& rt, int32_t) { no_contest(rt, get_pvp_session()); },
        &G::tail_digests,
    };
    return game;
  }

  // A frame of the match: the lobby and the session's poll, then the phase.
  static bool match_frame(DojaRuntime& rt, int32_t canvas, const PhaseFns& fns) {
    State& m = G::match();
    PvpSession& s = get_pvp_session();
    if (!lobby_and_session_step(rt, canvas, m, s, lobby_step_game())) return false;
    Phases phases(rt, canvas, m, s, fns);
    Start start(rt, canvas, s);
    Screens screens(rt, canvas);
    return match_phase_frame(rt, s, phases, start, screens, wall_limits());
  }
};

}  // namespace tovra::pvp
