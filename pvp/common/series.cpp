// How a game and a series end, the seeds of a series' games and the resets
// of the match record's core.
#include <algorithm>

#include "net/lobby_client.h"
#include "pvp/common/engine_core.h"
#include "pvp/common/run_mode.h"
#include "runtime/gfx/compositor.h"

namespace tovra::pvp {

namespace {

void enter_result(MatchCore& m) {
  m.phase = Phase::RESULT;
  m.handshake_frames = 0;
  m.result_ticks = 0;
}

}  // namespace

// checkpoint_held is left alone, so a reset does not drop the claim on the saved single-play
// state.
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

// The result is never 0: game 0 takes the base itself, with 0 turned into 1, and later games get
// an odd number from the final or.
uint32_t derive_game_seed(uint32_t base, uint32_t g) {
  if (g == 0) return base != 0 ? base : 1;
  uint32_t x = (0x7F4A7C15u - g * 0x61C88647u) ^ base;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  return x | 1u;
}

// winner comes in as this game's result and, when a best-of-three ends, goes out as the series'
// result. False means another game follows.
bool finish_game(MatchCore& m, MatchLink& s, int32_t& winner) {
  const int32_t w = winner;
  // A draw, -1, is stored as 255 and so stays apart from 254, the mark of a game without a result.
  if (m.bo3_game_index < 3) m.bo3_results[m.bo3_game_index] = static_cast<uint8_t>(w);
  if (w == 0 || w == 1) ++m.bo3_wins[w];
  if (!m.is_triple_battle) {
    m.match_winner = w;
  } else {
    // Draws use up games too: one win and two draws reach index 2 and take the series 1 to 0.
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
  if (s.in_room()) s.send_match_end(m.match_winner == -1          ? kMatchEndDraw
                                    : m.match_winner == m.local_idx ? kMatchEndWon
                                                                    : kMatchEndLost);
  return true;
}

void award_local_win(MatchCore& m, MatchLink& s, MatchEnd reason, int32_t& winner) {
  winner = m.local_idx;
  m.match_winner = m.local_idx;
  if (m.is_triple_battle) {
    // A game already booked keeps its result; an open one is credited to the local side.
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
  // Derived from the series' base, not from the previous game's seed, so base and index alone
  // decide it.
  m.match_seed = derive_game_seed(m.base_match_seed, m.bo3_game_index);
  m.round_result_ticks = 0;
  m.handshake_frames = 0;
  m.stall_idle_frames = 0;
}

void end_session_flags(DojaRuntime& rt, MatchLink& s, bool leave) {
  if (leave) s.leave();
  set_match_running(false);
  rt.suppress_side_effects = 0;
  rt.key_override = 0;
  rt.key_override_bits = 0;
  reset_draw_commands();
}

}  // namespace tovra::pvp
