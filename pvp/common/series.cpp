// How a game and a series end, the seeds of a series' games, the resets of
// the match record's core and the scope that ends a match an exception left.
#include <algorithm>

#include "net/lobby_client.h"
#include "pvp/common/engine_core.h"
#include "runtime/gfx/compositor.h"

namespace tovra::pvp {

namespace {

void enter_result(MatchCore& m) {
  m.phase = Phase::RESULT;
  m.handshake_frames = 0;
  m.result_ticks = 0;
}

}  // namespace

void reset_match_core(MatchCore& m) {
  m.phase = Phase::IDLE;
  m.room_id = 0;
  m.desyncs = 0;
  m.stall_frames = 0;
  m.handshake_frames = 0;
  m.stall_idle_frames = 0;
  m.rollback_count = 0;
  m.max_rollback_depth = 0;
  m.last_rollback_turn = kEmptyTurn;
  m.digests.restart_at(0);
  m.round_result_ticks = 0;
  m.base_match_seed = 0;
  m.is_triple_battle = 0;
  m.bo3_game_index = 0;
  m.bo3_wins[0] = m.bo3_wins[1] = 0;
  m.bo3_results[0] = m.bo3_results[1] = m.bo3_results[2] = 254;
  m.match_winner = -2;
}

uint32_t derive_game_seed(uint32_t base, uint32_t g) {
  if (g == 0) return base != 0 ? base : 1;
  uint32_t x = (0x7F4A7C15u - g * 0x61C88647u) ^ base;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  return x | 1u;
}

bool finish_game(MatchCore& m, MatchLink& s, int32_t& winner) {
  const int32_t w = winner;
  if (m.bo3_game_index < 3) m.bo3_results[m.bo3_game_index] = static_cast<uint8_t>(w);
  if (w == 0 || w == 1) ++m.bo3_wins[w];
  if (!m.is_triple_battle) {
    m.match_winner = w;
  } else {
    if (m.bo3_wins[0] < 2 && m.bo3_wins[1] < 2 && m.bo3_game_index < 2) {
      m.phase = Phase::ROUND_RESULT;
      m.handshake_frames = 0;
      m.round_result_ticks = 0;
      return false;
    }
    m.match_winner = m.bo3_wins[0] > m.bo3_wins[1] ? 0 : m.bo3_wins[0] < m.bo3_wins[1] ? 1 : -1;
    winner = m.match_winner;
  }
  enter_result(m);
  m.end_reason = MatchEnd::FINISHED;
  if (s.in_room()) s.send_match_end(m.match_winner == -1          ? kMatchEndNobodyWon
                                    : m.match_winner == m.local_idx ? kMatchEndWon
                                                                    : kMatchEndLost);
  return true;
}

void award_local_win(MatchCore& m, MatchLink& s, MatchEnd reason, int32_t& winner) {
  if (reason == MatchEnd::TIMEOUT) {
    // A silent peer may as well be timing us out at the same moment: both
    // sides would book a win. Nobody wins and nothing is sent as a win; only
    // a real leave gives the other side the match. A peer that still hears
    // this side is told that nobody won, so that the leave which follows
    // does not read as a win to it.
    if (s.in_room()) s.send_match_end(kMatchEndNobodyWon);
    winner = -1;
    m.match_winner = -1;
    enter_result(m);
    m.end_reason = reason;
    return;
  }
  winner = m.local_idx;
  m.match_winner = m.local_idx;
  if (m.is_triple_battle) {
    if (m.bo3_game_index < 3 && m.bo3_results[m.bo3_game_index] == 254)
      m.bo3_results[m.bo3_game_index] = static_cast<uint8_t>(m.local_idx);
    uint8_t& wins = m.bo3_wins[m.local_idx & 1];
    wins = static_cast<uint8_t>(std::min(wins + 1, 2));
  }
  if (s.in_room()) s.send_match_end(kMatchEndWon);
  enter_result(m);
  m.end_reason = reason;
}

void begin_next_series_game(MatchCore& m) {
  m.bo3_game_index += 1;
  m.match_seed = derive_game_seed(m.base_match_seed, m.bo3_game_index);
  m.round_result_ticks = 0;
  m.handshake_frames = 0;
  m.stall_idle_frames = 0;
}

void end_session_flags(DojaRuntime& rt, MatchLink& s, bool leave) {
  if (leave) s.leave();
  rt.pvp_active = 0;
  rt.suppress_side_effects = 0;
  rt.key_override = 0;
  rt.key_override_bits = 0;
  reset_draw_commands();
}

scope_restore_match::~scope_restore_match() {
  if (std::uncaught_exceptions() <= pending_) return;
  MatchCore& m = teardown_.match();
  if (m.end_reason == MatchEnd::NONE || m.end_reason == MatchEnd::FINISHED) m.end_reason = MatchEnd::EXCEPTION;
  try {
    teardown_.cleanup(rt_, true);
  } catch (...) {
    // Out of memory half-way: the heap and statics must still come back.
    if (m.checkpoint_held) {
      restore_runtime_checkpoint(rt_, m.sp_checkpoint);
      teardown_.restore_statics(m.sp_statics);
      m.checkpoint_held = 0;
    }
  }
}

}  // namespace tovra::pvp
