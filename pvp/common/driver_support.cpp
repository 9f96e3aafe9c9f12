// The shared pieces of the per-frame drivers.
#include "pvp/common/driver_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/lobby_client.h"
#include "net/lobby_host.h"
#include "net/pending_lobby.h"
#include "pvp/common/run_mode.h"
#include "runtime/gfx/canvas.h"
#include "runtime/gfx/compositor.h"

namespace tovra::pvp {

namespace {
constexpr uint32_t kDigestEvery = 60;
constexpr int64_t kLobbyRetryMs = 250;
constexpr int32_t kNoticeFrames = 150;
const char* const kRoomGone = "房间已超时或对手已离开";
const char* const kSeatTaken = "房间已被其他玩家加入，正在寻找其他房间...";
const char* const kInterrupted = "对战连接中断，正在等待对手...";

std::string& no_match_reason() {
  static std::string why;
  return why;
}

// What the lobby said when the room a bot run asked for could not be had.
std::string lobby_refusal(bool creating, const std::string& server, const std::string& error) {
  std::string what = creating ? "no room could be created on " + server : "no room could be joined on " + server;
  if (error == "network_error") return what + ": the server could not be reached";
  if (error == "relay_socket") return what + ": no relay socket could be opened to it";
  if (error.rfind("http_", 0) == 0) return what + ": it answered HTTP " + error.substr(5);
  if (!error.empty()) return what + ": it answered \"" + error + "\"";
  return what;
}

// The phases that wait on the peer with no bound of their own but the
// disconnect timer: combat waits through its stall, the handshake has its
// own limit, and the result screen leaves by itself.
bool waits_on_peer_timer(Phase p) {
  return p == Phase::CUSTOM_SCREEN || p == Phase::TRANCE_CUTSCENE || p == Phase::ROUND_BANNER || p == Phase::JUDGE ||
         p == Phase::ROUND_RESULT;
}

// The disconnect timer's frame. A wait it ends goes on as the result screen
// in the same frame.
bool watch_peer(DojaRuntime& rt, int32_t canvas, MatchCore& m, MatchLink& s, const LobbyStepGame& game) {
  if (!in_match(m.phase)) return true;
  s.send_keep_alive();
  const PeerTimer::Verdict v = m.peer_timer.frame(rt, s);
  // A leave notice after a long silence is the relay giving up on a peer
  // that stopped answering (its own bound is about this one): a time-out,
  // as this side is about to find too, not a peer that chose to leave.
  if (s.peer_left() && m.peer_timer.quiet_past(rt, kInterruptedFrames)) {
    std::fprintf(stderr, "[PvP PEER TIMEOUT] phase=%d quiet=%d (left)\n", static_cast<int>(m.phase),
                 m.peer_timer.quiet_frames());
    game.time_out(rt, canvas);
    return true;
  }
  if (!waits_on_peer_timer(m.phase)) return true;
  if (v == PeerTimer::Verdict::INTERRUPTED) {
    rt.host().show_notice(rt, kInterrupted, kStallFrames - kInterruptedFrames);
  } else if (v == PeerTimer::Verdict::LOST) {
    std::fprintf(stderr, "[PvP PEER TIMEOUT] phase=%d quiet=%d\n", static_cast<int>(m.phase),
                 m.peer_timer.quiet_frames());
    game.time_out(rt, canvas);
  }
  return true;
}
}  // namespace

void show_desync_notice(DojaRuntime& rt) { rt.host().show_notice(rt, "警告: 检测到对战状态不同步!", kNoticeFrames); }

void bot_sleep(DojaRuntime& rt, int64_t ms) {
  if (auto_bot()) rt.host().sleep_ms(rt, ms);
}

bool wall_clock_waits(const DojaRuntime& rt) { return auto_bot() && rt.fast_forward; }

bool wait_over(const DojaRuntime& rt, int32_t frames, int32_t limit, int64_t since_ms) {
  if (!wall_clock_waits(rt)) return frames > limit;
  return frames > limit && now_ms() - since_ms > static_cast<int64_t>(limit) * kGameFrameMs;
}

bool bot_result_over(const DojaRuntime& rt, const MatchCore& m, int32_t frames, int32_t limit, WallClockLimits& w) {
  if (frames <= 1) w.result_start = now_ms();
  if (m.end_reason != MatchEnd::FINISHED) return frames >= limit;
  return wait_over(rt, frames, limit - 1, w.result_start);
}

OverlayCanvas runtime_overlay(DojaRuntime& rt) {
  OverlayCanvas c;
  c.text = [&rt](const std::string& t, int32_t x, int32_t y, uint32_t argb) { canvas_draw_text(rt, t, x, y, argb, 1); };
  c.text_width = [&rt](const std::string& t) { return canvas_text_width(rt, t); };
  c.fill_rect = [&rt](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) { canvas_fill_rect(rt, x, y, w, h, argb); };
  c.outline_rect = [&rt](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) { canvas_draw_rect(rt, x, y, w, h, argb); };
  return c;
}

void exchange_digests(DojaRuntime& rt, MatchCore& m, MatchLink& s, uint16_t round, uint32_t end,
                      const GameAdapter& game, BotDigestLog& log) {
  const uint32_t from = m.digests.checked_turn();
  const DesyncCheck d = check_desync(m, s, round, end, game);
  log.compared += d.compared;
  if (d.tell) show_desync_notice(rt);
  if (auto_bot()) {
    for (uint32_t t = from; t < m.digests.checked_turn(); ++t) {
      // 0: the slot holds another turn, or the state has no digest.
      const uint16_t local = game.slot_hash(t);
      if (local == 0 || t % kDigestEvery != 0 || t == 0) continue;
      std::printf("[PvP BOT DIGEST] game=%u round=%u turn=%u hash=0x%04x\n", m.bo3_game_index + 1u,
                  static_cast<unsigned>(round), static_cast<unsigned>(t), static_cast<unsigned>(local));
      std::fflush(stdout);
    }
  }
  send_final_digests(m, s, round, end, game);
  s.send_digest_ack(round, d.awaited);
  m.digests.open_tail(round, end);
}

void exchange_tail_digests(DojaRuntime& rt, MatchCore& m, MatchLink& s, const GameAdapter& game, BotDigestLog& log) {
  if (m.digests.tail_open()) exchange_digests(rt, m, s, m.digests.tail_round(), m.digests.tail_end(), game, log);
}

void print_bot_lines(const MatchCore& m, const BotResult& r, const BotDigestLog& log) {
  // A result line only for a match that ended: it stands for a result screen.
  if (m.end_reason != MatchEnd::NONE)
    std::printf(
        "[PvP BOT RESULT] local_idx=%d winner=%d turns=%u rounds=%u hp0=%d hp1=%d desyncs=%d bo3=%d games=%u w0=%u "
        "w1=%u\n",
        m.local_idx, r.winner, static_cast<unsigned>(r.turns), static_cast<unsigned>(r.rounds), r.hp0, r.hp1,
        static_cast<int>(m.desyncs), m.is_triple_battle ? 1 : 0, m.bo3_game_index + 1u,
        static_cast<unsigned>(m.bo3_wins[0]), static_cast<unsigned>(m.bo3_wins[1]));
  std::printf("[PvP BOT END] end=%s compared=%u\n", match_end_word(m.end_reason), log.compared);
  if (m.end_reason == MatchEnd::NONE) {
    const std::string& why = no_match_reason();
    std::printf("[PvP BOT NO MATCH] %s\n", why.empty() ? "the run ended before a match began" : why.c_str());
  }
}

void set_no_match_reason(const std::string& why) { no_match_reason() = why; }

void end_unattended_run(DojaRuntime& rt, const MatchCore& m, const BotResult& r, const BotDigestLog& log,
                        void (*cleanup)(DojaRuntime& rt, bool leave), bool leave) {
  print_bot_lines(m, r, log);
  const int code = match_exit_code(m.end_reason, m.desyncs);
  cleanup(rt, leave);
  std::fflush(stdout);
  std::fflush(stderr);
  rt.host().end_run(rt, code);
  std::abort();  // end_run does not return
}

bool lobby_and_session_step(DojaRuntime& rt, int32_t canvas, MatchCore& m, MatchLink& s, const LobbyStepGame& game) {
  if (m.phase == Phase::IDLE && !session_connected(s)) {
    bot_sleep(rt, 10);
    WallClockLimits& w = game.wall_limits();
    const int64_t now = now_ms();
    if (!wall_clock_waits(rt) || now - w.last_lobby_try >= kLobbyRetryMs) {
      w.last_lobby_try = now;
      uint32_t room = 0;
      LobbyHost* lobby = lobby_host();
      const PendingLobbyRequest* request = lobby ? &lobby->pending_lobby_request() : nullptr;
      const bool creating = request && request->action == 1;
      // An unattended run whose room cannot be made or found has nothing
      // left to do.
      if (run_pending_lobby_request(rt, room) == 255 && auto_bot()) {
        set_no_match_reason(lobby_refusal(creating, request ? request->server.text : std::string(),
                                          get_pvp_session().last_lobby_error));
        game.end_bot_run(rt, -2, true);
      }
    }
  }
  if (session_connected(s)) {
    if (m.phase >= Phase::HANDSHAKE && m.room_id != 0 && static_cast<uint32_t>(m.room_id) != s.room())
      game.cleanup(rt, false);
    if (in_match(m.phase) && m.peer_timer.was_away(now_ms())) {
      std::fprintf(stderr, "[PvP PEER TIMEOUT] phase=%d (away)\n", static_cast<int>(m.phase));
      game.time_out(rt, canvas);
      return true;
    }
    s.poll();
    if (m.phase == Phase::IDLE || m.phase == Phase::LOBBY_WAIT) {
      if (s.peer_left()) {
        const bool refused = s.seat_refused();
        s.leave();
        m.phase = Phase::IDLE;
        reset_draw_commands();
        // A quick match whose seat another guest took first (or whose room
        // went) looks again, within the join's tries.
        LobbyHost* lobby = lobby_host();
        if (refused && lobby && ask_quick_match_again(*lobby)) {
          rt.host().show_notice(rt, kSeatTaken, kNoticeFrames);
          // An unattended run goes on: its log says why it joins again.
          if (auto_bot()) std::fprintf(stderr, "[PvP NOTICE] %s\n", kSeatTaken);
          return false;
        }
        rt.host().show_notice(rt, kRoomGone, kNoticeFrames);
        if (auto_bot()) {
          set_no_match_reason(refused ? "every room the quick matches gave was taken by another guest or closed "
                                        "before this side bound"
                                      : "the room was closed before the match began: the peer left or it timed out");
          game.end_bot_run(rt, -2, true);
        }
        return false;
      }
      if (!s.room_started()) {
        m.phase = Phase::LOBBY_WAIT;
        bot_sleep(rt, 2);
        return false;
      }
      game.start_match(rt, canvas);
      m.peer_timer.restart(s);
      m.digests.close_tail();
    }
    // The cursors and slots stay the last round's until the next round
    // starts, which the banner, the cut-scene or combat follow.
    if (m.phase == Phase::CUSTOM_SCREEN || m.phase == Phase::JUDGE || m.phase == Phase::ROUND_RESULT ||
        m.phase == Phase::RESULT) {
      if (m.digests.tail_open()) game.tail_digests(rt, canvas);
    } else if (m.phase != Phase::COMBAT) {
      m.digests.close_tail();
    }
    return watch_peer(rt, canvas, m, s, game);
  } else if (m.phase != Phase::RESULT) {
    if (m.phase != Phase::IDLE) {
      // A bot whose session is gone has nothing left to wait for.
      if (m.end_reason == MatchEnd::NONE) m.end_reason = MatchEnd::DISCONNECT;
      if (auto_bot()) game.end_bot_run(rt, game.winner(), false);
      game.cleanup(rt, false);
    }
    return false;
  }
  return true;
}

}  // namespace tovra::pvp
