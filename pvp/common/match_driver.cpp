#include "pvp/common/match_driver.h"

#include <csignal>
#include <cstdio>
#include <string>

#include "net/lobby_client.h"
#include "pvp/common/run_mode.h"
#include "pvp/common/battle_overlays.h"
#include "pvp/common/combat_frame.h"
#include "pvp/common/match_screens.h"
#include "runtime/gfx/canvas.h"
#include "runtime/gfx/compositor.h"
#include "runtime/online_battle.h"
#include "runtime/seeded_faults.h"

namespace tovra::pvp {

namespace {

constexpr int32_t kNoticeFrames = 150;
constexpr const char* kPeerLeftWin = "对手连接已断开，判定获胜!";
// A side that waited out a silent peer wins: the build exchange's time-out
// has its own word, every later wait the stall's.
constexpr const char* kHandshakeTimeoutWin = "对手连接超时，判定获胜!";
constexpr const char* kStallTimeoutWin = "对战同步超时，判定获胜!";
constexpr const char* kEngineFailed = "对战发生异常，已安全返回单机模式";

// The build goes out again from the match's first custom screen until the
// peer's commit shows it holds it.
constexpr int64_t kBuildResendMs = 250;
// The round's commit goes out again, while the peer has sent no input of the
// round, from the cut-scene, the banner and combat.
constexpr int64_t kRoundCommitResendMs = 120;
constexpr int32_t kBannerFrames = 15;
// Keys held when combat starts that count only once released (the chip key
// not, while there is no chip to use).
constexpr uint32_t kHoldOverKeys = 0x7F0000u, kHoldOverKeysNoChip = 0x6F0000u;

// The handshake: the seed of a room that gave none, the build's send pace
// and the frames the exchange may take.
constexpr uint32_t kDefaultRoomSeed = 0x2468ACE1u;
constexpr int64_t kBuildSendMs = 120;
constexpr int32_t kHandshakeFrames = 240;
const char* const kOldPeer = "对手版本较旧，已自动切换为一回战";

constexpr int32_t kJudgeFrames = 48, kRoundResultFrames = 48;
constexpr int32_t kResultFrames = 96, kResultSkipFrames = 24, kBotResultFrames = 32;
// SELECT or the asterisk key leaves the result screen early.
constexpr uint32_t kLeaveKeys = 0x100400u;

// The game's teardown, for the frame being run (below).
void cleanup_active(DojaRuntime& rt, bool leave);

uint32_t room_seed(const MatchLink& s) {
  const uint32_t seed = s.terms().room_seed;
  return seed != 0 ? seed : kDefaultRoomSeed;
}

}  // namespace

// One frame's view of the driver, its game and the battle session.
struct DriverFrame {
  DojaRuntime& rt;
  int32_t canvas;
  MatchGame& game;
  MatchDriver& driver;
  MatchLink& s;

  MatchCore& m() { return game.match(); }
  WallClockLimits& limits() { return driver.limits_; }

  // What the match tells the player; an unattended run, which has no
  // screen, writes it to stderr.
  void notice(const char* text) {
    rt.host().show_notice(rt, text, kNoticeFrames);
    if (auto_bot()) std::fprintf(stderr, "[PvP NOTICE] %s\n", text);
  }
  // The peer left while the match ran: the local side wins, and is told.
  void peer_left() {
    game.award(MatchEnd::DISCONNECT);
    notice(kPeerLeftWin);
  }
  bool peer_left_win() {
    peer_left();
    game.render();
    return true;
  }
  // The peer stopped answering: the side that waited wins and leaves the
  // room. The peer, should it still hear, reads the leave as this side
  // gone and judges its own win; both sides of an outage may each win.
  void timed_out() {
    const char* text = m().phase == Phase::HANDSHAKE ? kHandshakeTimeoutWin : kStallTimeoutWin;
    game.award(MatchEnd::TIMEOUT);
    s.leave();
    notice(text);
  }
  // A session that is no longer in the match's room ends it, and single
  // play goes on.
  bool room_lost() {
    if (room_ok(m(), s)) return false;
    game.cleanup(false);
    return true;
  }
  void resend_commit_every(int64_t interval) {
    const int64_t now = now_ms();
    if (now - game.last_send_ms() >= interval) {
      s.send_commit(game.local_commit());
      game.last_send_ms() = now;
    }
  }
  // The peer may still wait for the commit in its custom screen while it
  // has sent no input of this round.
  void resend_commit_until_inputs() {
    if (!s.latest_remote_turn(game.round())) resend_commit_every(kRoundCommitResendMs);
  }
  [[noreturn]] void end_bot_run(int32_t winner, bool leave,
                                void (*cleanup)(DojaRuntime& rt, bool leave) = &cleanup_active);
  bool end_combat_round();

  // The frame of the match in its phase, once the lobby step let it run.
  bool phase_frame();
  void start_match();
  // One frame of the build exchange. False when it timed out, the result
  // screen then to be drawn in the same frame.
  bool handshake_frame();
  bool custom_frame();
  bool cutscene_frame();
  bool banner_frame();
  bool combat_frame();
  // What the judge and the round result do before their overlay. False when
  // the frame ends there, with `owned` its answer.
  bool settled_arena_frame(bool& owned);
  bool judge_frame();
  bool round_result_frame();
  bool result_frame();
};

namespace {

// The frame being run: the lobby step's table and the unattended run's end
// are plain functions and reach the driver through it.
DriverFrame* g_active = nullptr;

class ActiveFrame {
 public:
  explicit ActiveFrame(DriverFrame& p) : saved_(g_active) { g_active = &p; }
  ~ActiveFrame() { g_active = saved_; }
  ActiveFrame(const ActiveFrame&) = delete;
  ActiveFrame& operator=(const ActiveFrame&) = delete;

 private:
  DriverFrame* saved_;
};

DriverFrame& active() { return *g_active; }

void cleanup_active(DojaRuntime&, bool leave) { active().game.cleanup(leave); }

// The match over after game code threw. The teardown may itself fail
// half-way (memory running out): the single-player heap and statics must
// come back even then.
void cleanup_after_exception(DojaRuntime& rt, MatchGame& game, bool leave) {
  try {
    game.cleanup(leave);
  } catch (...) {
    MatchCore& m = game.match();
    if (!m.checkpoint_held) return;
    restore_runtime_checkpoint(rt, m.sp_checkpoint);
    game.restore_statics(m.sp_statics);
    m.checkpoint_held = 0;
  }
}

void cleanup_active_after_exception(DojaRuntime& rt, bool leave) { cleanup_after_exception(rt, active().game, leave); }

// The combat frame's view: the game's rollback core, its keys and drawing,
// and the driver's commit resend, round end and ends.
class Combat final : public RollbackOn<CombatGame, MatchGame&> {
 public:
  explicit Combat(DriverFrame& p) : RollbackOn(p.game), p_(p) {}

  uint32_t local_input(uint32_t keys) override {
    uint32_t& held = core_.held_keys();
    if (auto_bot()) {
      held = 0;
      return core_.bot_input();
    }
    // A key held since the banner counts only once it was released.
    held &= keys;
    return keys & ~held;
  }
  void resend_commit() override { p_.resend_commit_every(kRoundCommitResendMs); }
  bool finish_round() override { return p_.end_combat_round(); }
  void render() override { core_.render(); }
  void render_wait() override {
    OverlayCanvas c = runtime_overlay(p_.rt);
    draw_sync_wait_overlay(c);
  }
  void time_out() override { p_.timed_out(); }
  void room_lost() override { core_.cleanup(false); }
  void peer_left_win() override { p_.peer_left_win(); }
  int64_t& frame_clock() override { return core_.frame_clock(); }
  void set_replaying(bool on) override { core_.set_replaying(on); }

 private:
  DriverFrame& p_;
};

const LobbyStepGame& lobby_step_game() {
  static const LobbyStepGame game{
      []() -> WallClockLimits& { return active().limits(); },
      [](DojaRuntime&, int32_t winner, bool leave) { active().end_bot_run(winner, leave); },
      &cleanup_active,
      [](DojaRuntime&, int32_t) { active().start_match(); },
      [] { return active().game.combat_winner(); },
      [](DojaRuntime&, int32_t) { active().timed_out(); },
      [](DojaRuntime&, int32_t) {
        DriverFrame& p = active();
        exchange_tail_digests(p.rt, p.m(), p.s, p.game, p.game.digest_log());
      },
  };
  return game;
}

// The banner is over: combat starts with its stall counters and time sync fresh.
void enter_combat_phase(MatchCore& m) {
  m.stall_frames = m.handshake_frames = m.stall_idle_frames = 0;
  m.time_sync.reset();
  m.phase = Phase::COMBAT;
  reset_draw_commands();
}

}  // namespace

void DriverFrame::end_bot_run(int32_t winner, bool leave, void (*cleanup)(DojaRuntime& rt, bool leave)) {
  BotResult r;
  r.winner = winner;
  r.turns = game.turns();
  r.rounds = game.rounds();
  r.hp0 = game.hp(0);
  r.hp1 = game.hp(1);
  end_unattended_run(rt, m(), r, game.digest_log(), cleanup, leave);
}

// A combat round over: its last inputs out, the stall counters fresh.
// Without a winner the next custom turn begins; else the judge's screen
// comes when the judge decided it, or the game is booked. The arena is
// drawn.
bool DriverFrame::end_combat_round() {
  MatchCore& mc = m();
  send_local_inputs(mc, s, game.round(), game.turns());
  mc.stall_frames = mc.stall_idle_frames = 0;
  if (game.combat_winner() == -2) {
    game.begin_custom_turn();
    return true;
  }
  if (game.judged()) {
    mc.phase = Phase::JUDGE;
    game.judge_ticks() = 0;
    mc.handshake_frames = 0;
    reset_draw_commands();
  } else {
    game.finish_game();
  }
  game.render();
  return true;
}

bool DriverFrame::phase_frame() {
  MatchCore& mc = m();
  // A peer that left ends the match first, whose result screen the frame
  // then shows.
  if (mc.phase != Phase::RESULT && session_connected(s) && s.peer_left()) peer_left();
  switch (mc.phase) {
    case Phase::HANDSHAKE:
      if (handshake_frame()) return true;
      return result_frame();
    case Phase::CUSTOM_SCREEN:
      return custom_frame();
    case Phase::TRANCE_CUTSCENE:
      return cutscene_frame();
    case Phase::ROUND_BANNER:
      return banner_frame();
    case Phase::COMBAT:
      return combat_frame();
    case Phase::JUDGE:
      return judge_frame();
    case Phase::ROUND_RESULT:
      return round_result_frame();
    case Phase::RESULT:
      return result_frame();
    default:
      return false;
  }
}

// The runtime's checkpoint taken, and the build exchange begun.
void DriverFrame::start_match() {
  MatchCore& mc = m();
  set_match_running(true);
  mc.room_id = static_cast<int32_t>(s.room());
  mc.local_idx = s.terms().slot == 1 ? 0 : 1;
  mc.match_seed = room_seed(s);
  mc.end_reason = MatchEnd::NONE;
  if (!mc.checkpoint_held) {
    capture_runtime_checkpoint(rt, mc.sp_checkpoint);
    game.capture_statics(mc.sp_statics);
    mc.checkpoint_held = 1;
  }
  game.digest_log() = BotDigestLog{};
  game.start();
  mc.phase = Phase::HANDSHAKE;
  mc.handshake_frames = 0;
  reset_draw_commands();
  rt.host().show_notice(rt, "", 0);
}

// The builds are traded until both sides hold the other's; then the series
// is set up and the first custom screen begun.
bool DriverFrame::handshake_frame() {
  MatchCore& mc = m();
  WallClockLimits& w = limits();
  mc.handshake_frames += 1;
  if (mc.handshake_frames == 1) w.handshake_start = now_ms();
  const auto complete = [this] { return s.peer_fighter_build() && s.own_build_acked(); };
  FighterBuild* builds = game.builds();
  if (!complete() && now_ms() - game.last_send_ms() >= kBuildSendMs) {
    s.send_build(builds[0]);
    game.last_send_ms() = now_ms();
  }
  s.poll();
  if (!complete() && wait_over(rt, mc.handshake_frames, kHandshakeFrames, w.handshake_start)) {
    timed_out();
    return false;
  }
  OverlayCanvas c = runtime_overlay(rt);
  const MatchTerms terms = s.terms();
  draw_pvp_overlay(c, s.room(), clean_display_name(s.peer_display_name(), kBuildNameMax), terms.bo3);
  if (!complete()) {
    bot_sleep(rt, 2);
    return true;
  }
  const int l = mc.local_idx & 1;
  builds[1 + l] = builds[0];
  builds[2 - l] = game.sanitize_peer_build(*s.peer_fighter_build());
  if (terms.slot == 1 && terms.bo3_asked && !terms.peer_knows_formats) rt.host().show_notice(rt, kOldPeer, kNoticeFrames);
  mc.base_match_seed = mc.match_seed = room_seed(s);
  mc.is_triple_battle = terms.bo3 ? 1 : 0;
  mc.bo3_game_index = 0;
  mc.bo3_wins[0] = mc.bo3_wins[1] = 0;
  mc.bo3_results[0] = mc.bo3_results[1] = mc.bo3_results[2] = 254;
  mc.match_winner = -2;
  mc.round_result_ticks = 0;
  mc.desyncs = 0;
  mc.rollback_count = 0;
  mc.last_rollback_turn = kEmptyTurn;
  mc.max_rollback_depth = 0;
  game.begin_first_game();
  return true;
}

bool DriverFrame::settled_arena_frame(bool& owned) {
  owned = false;
  if (room_lost()) return false;
  s.poll();
  if (s.peer_left()) {
    owned = peer_left_win();
    return false;
  }
  (void)rt.get_keypad_state();
  game.render();
  return true;
}

// The Turn 15 judge's screen over the arena, then the game booked.
bool DriverFrame::judge_frame() {
  bool owned = false;
  if (!settled_arena_frame(owned)) return owned;
  const int l = m().local_idx & 1;
  int32_t& ticks = game.judge_ticks();
  const FighterBuild* builds = game.builds();
  OverlayCanvas c = runtime_overlay(rt);
  const int32_t winner = game.combat_winner();
  draw_judge_overlay(c, builds[1 + l].name, game.damage_dealt(l), builds[2 - l].name, game.damage_dealt(1 - l),
                     winner == -1, winner == l, ticks);
  if (!rt.fast_forward && ticks % 4 == 0) bot_sleep(rt, 1);
  ticks += 1;
  if (ticks >= kJudgeFrames) game.finish_game();
  return true;
}

// The pause between the games of a series, then the next game.
bool DriverFrame::round_result_frame() {
  bool owned = false;
  if (!settled_arena_frame(owned)) return owned;
  MatchCore& mc = m();
  const int l = mc.local_idx & 1;
  const int32_t result =
      mc.bo3_game_index < 3 ? static_cast<int8_t>(mc.bo3_results[mc.bo3_game_index]) : game.combat_winner();
  OverlayCanvas c = runtime_overlay(rt);
  draw_round_result_overlay(c, mc.bo3_game_index, result, l, mc.bo3_wins[l], mc.bo3_wins[1 - l]);
  if (!rt.fast_forward) bot_sleep(rt, 1);
  mc.round_result_ticks += 1;
  if (mc.round_result_ticks >= kRoundResultFrames) game.next_series_game();
  return true;
}

// The match's result screen, then single play (or the unattended run's end).
bool DriverFrame::result_frame() {
  MatchCore& mc = m();
  const bool online = session_connected(s);
  if (online) s.poll();
  if (game.arena_built()) game.render();
  else canvas_fill_rect(rt, 0, 0, 240, 240, 0xFF0A1428u);
  const int32_t winner = mc.match_winner != -2 ? mc.match_winner : game.combat_winner();
  const int l = mc.local_idx & 1;
  OverlayCanvas c = runtime_overlay(rt);
  draw_match_result_overlay(c, winner == -1, winner == l, mc.result_ticks, mc.is_triple_battle != 0, mc.bo3_wins[l],
                            mc.bo3_wins[1 - l]);
  const uint32_t keys = static_cast<uint32_t>(rt.get_keypad_state());
  if (online && room_lost()) return false;
  mc.result_ticks += 1;
  if (auto_bot()) {
    rt.host().sleep_ms(rt, 3);
    if (bot_result_over(rt, mc, mc.result_ticks, kBotResultFrames, limits())) end_bot_run(winner, true);
    return true;
  }
  if (mc.result_ticks >= kResultFrames || (mc.result_ticks >= kResultSkipFrames && (keys & kLeaveKeys)))
    game.cleanup(true);
  return true;
}

bool DriverFrame::custom_frame() {
  const uint32_t keys = static_cast<uint32_t>(rt.get_keypad_state());
  if (room_lost()) return false;
  if (s.peer_left()) return peer_left_win();
  const uint16_t round = game.round();
  if (m().bo3_game_index == 0 && game.rounds() == 1 && !s.remote_commit(round)) {
    const int64_t now = now_ms();
    if (now - game.last_build_resend_ms() >= kBuildResendMs) {
      s.send_build(game.builds()[0]);
      game.last_build_resend_ms() = now;
    }
  }
  const CustomStep step = game.custom_step(keys);
  if (step == CustomStep::CHOOSING) return true;
  if (step == CustomStep::COMMITTING) {
    s.send_commit(game.local_commit());
    game.last_send_ms() = now_ms();
  }
  const CommitWait rule = game.commit_wait();
  const auto acked = [&] { return !rule.until_acked || s.commit_acked(round); };
  if (!s.remote_commit(round) || !acked())
    resend_commit_every(s.commit_acked(round) ? rule.acked_resend_ms : rule.resend_ms);
  if (rule.until_acked) s.poll();
  const auto theirs = s.remote_commit(round);
  // The wait is bounded by the disconnect timer of the lobby step.
  if (!theirs || !acked()) {
    game.render_commit_wait();
    bot_sleep(rt, 1);
    return true;
  }
  if (game.start_round(*theirs)) return banner_frame();
  return true;
}

bool DriverFrame::cutscene_frame() {
  (void)rt.get_keypad_state();
  if (room_lost()) return false;
  if (s.peer_left()) return peer_left_win();
  resend_commit_until_inputs();
  return game.cutscene_frame();
}

bool DriverFrame::banner_frame() {
  if (room_lost()) return false;
  resend_commit_until_inputs();
  s.poll();
  if (s.peer_left()) return peer_left_win();
  const uint32_t keys = static_cast<uint32_t>(rt.get_keypad_state());
  int32_t& ticks = game.banner_ticks();
  if (!rt.fast_forward && ticks % 4 == 0) bot_sleep(rt, 1);
  game.render();
  game.draw_banner(ticks);
  ticks += 1;
  const int32_t frames = seeded_fault("banner-14-frames") ? kBannerFrames - 1 : kBannerFrames;
  if (ticks < frames) return true;
  game.held_keys() = keys & (game.no_chip() ? kHoldOverKeysNoChip : kHoldOverKeys);
  enter_combat_phase(m());
  return true;
}

bool DriverFrame::combat_frame() {
  Combat combat(*this);
  return pvp::combat_frame(rt, m(), s, game.round(), combat, game.digest_log(), limits());
}

namespace {

// How the unattended run's match stands, as the driver's last frame left it:
// the frame limit or a signal ends the run outside the driver, with the
// lines and the code the driver's own ends give.
struct MatchStand {
  const MatchCore* m = nullptr;
  const BotDigestLog* log = nullptr;
  BotResult r;
};
MatchStand g_stand;

void note_stand(MatchGame& game) {
  const MatchCore& m = game.match();
  g_stand.m = &m;
  g_stand.log = &game.digest_log();
  g_stand.r.winner = m.match_winner != -2 ? m.match_winner : game.combat_winner();
  g_stand.r.turns = game.turns();
  g_stand.r.rounds = game.rounds();
  g_stand.r.hp0 = game.hp(0);
  g_stand.r.hp1 = game.hp(1);
}

// The lines and the code of an unattended run that `cause` ended outside
// the driver.
int stand_status(const std::string& cause) {
  static const MatchCore none;
  static const BotDigestLog no_log;
  const MatchCore& m = g_stand.m ? *g_stand.m : none;
  if (m.end_reason == MatchEnd::NONE)
    set_no_match_reason(cause + " ended the run before " + (in_match(m.phase) ? "its match ended" : "a match began"));
  print_bot_lines(m, g_stand.r, g_stand.log ? *g_stand.log : no_log);
  std::fflush(stdout);
  return match_exit_code(m.end_reason, m.desyncs);
}

int frame_limit_status(DojaRuntime& rt, int status) {
  if (!auto_bot()) return status;
  return stand_status("--max-frames " + std::to_string(rt.max_frames));
}

const char* signal_name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

int signal_status(DojaRuntime&, int status, int signal) {
  if (!auto_bot()) return status;
  return stand_status(signal_name(signal));
}

[[maybe_unused]] const bool g_run_end_hooks = [] {
  online_battle_hooks.frame_limit_status = frame_limit_status;
  online_battle_hooks.signal_status = signal_status;
  return true;
}();

}  // namespace

bool MatchDriver::frame(DojaRuntime& rt, int32_t canvas, MatchGame& game) {
  MatchLink& s = get_pvp_session();
  DriverFrame p{rt, canvas, game, *this, s};
  ActiveFrame scope(p);
  if (auto_bot()) note_stand(game);
  const bool owned = lobby_and_session_step(rt, canvas, game.match(), s, lobby_step_game()) && p.phase_frame();
  if (auto_bot()) note_stand(game);
  return owned;
}

bool MatchDriver::guarded(DojaRuntime& rt, int32_t canvas, MatchGame& game,
                           bool (*frame_fn)(DojaRuntime&, int32_t)) {
  try {
    return frame_fn(rt, canvas);
  } catch (const JavaException& e) {
    MatchCore& m = game.match();
    game.report_exception(e);
    std::fflush(stderr);
    m.end_reason = MatchEnd::EXCEPTION;
    // This side leaves a running match: the peer books the win, and the
    // result line says so too.
    MatchLink& s = get_pvp_session();
    const bool forfeit = in_match(m.phase) && s.in_room() && s.room_started();
    if (forfeit) s.send_match_end(kMatchEndLeft);
    if (auto_bot()) {
      DriverFrame p{rt, canvas, game, *this, s};
      ActiveFrame scope(p);
      p.end_bot_run(forfeit ? 1 - (m.local_idx & 1) : game.combat_winner(), true, &cleanup_active_after_exception);
    }
    cleanup_after_exception(rt, game, true);
    rt.host().show_notice(rt, kEngineFailed, kNoticeFrames);
    return false;
  }
}

}  // namespace tovra::pvp
