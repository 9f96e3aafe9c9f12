// How a game and a series end, the next game of a series, and the teardown
// that gives the player the single-player game back as it was.
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "net/lobby_client.h"
#include "pvp/qeb/engine.h"
#include "runtime/gfx/compositor.h"

namespace qeb::QEB_NS::pvp {

namespace {

bool connected(const PvpSession& s) { return s.socket_open() && s.room_id != 0; }

void play_result_music(DojaRuntime& rt, const PvpMatchState& m) {
  const int32_t w = m.combat.winner;
  if (w == m.local_idx) HvCanvas::bgmPlay(rt, 1, 5);
  else if (w >= 0) HvCanvas::bgmPlay(rt, 1, 6);
  else HvCanvas::bgmPlay(rt, 0, 0);
  tovra::reset_draw_commands();
}

// The single-player heap and statics come back; references the match cached
// into objects made after the checkpoint no longer name those objects.
void restore_single_player(DojaRuntime& rt, PvpMatchState& m) {
  try {
    HvCanvas::bgmPlay(rt, 0, 0);
  } catch (const tovra::JavaException&) {
    // A damaged presenter array must not keep the single-player game from
    // coming back.
  }
  tovra::pvp::restore_runtime_checkpoint(rt, m.sp_checkpoint);
  restore_game_statics(m.sp_statics);
  m.placeholder_text = tovra::pvp::keep_if_live(m.placeholder_text, rt.heap.size());
  m.hud_cache = BackdropCache{};
}

void end_session(DojaRuntime& rt, PvpMatchState& m, PvpSession& s, bool leave) {
  if (leave) tovra::leave_room(s);
  rt.pvp_active = 0;
  rt.suppress_side_effects = 0;
  rt.key_override = 0;
  rt.key_override_bits = 0;
  tovra::reset_draw_commands();
  m.in_combat_tick = 0;
  if (m.checkpoint_held) {
    restore_single_player(rt, m);
    m.checkpoint_held = 0;
    m.sp_checkpoint.release();
    tovra::StaticsSnapshot().swap(m.sp_statics);
    sf_app_HvCanvas_bgm_reset = 1;
    sf_app_HvCanvas_mill = 0;
  }
  sf_app_HvCanvas_key_push = 0;
  reset_match_round_state(m);
}

}  // namespace

uint32_t derive_game_seed(uint32_t base, uint32_t g) {
  if (g == 0) return base != 0 ? base : 1;
  uint32_t x = (0x7F4A7C15u - g * 0x61C88647u) ^ base;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  return x | 1u;
}

bool finish_game(PvpMatchState& m, PvpSession& s) {
  const int32_t w = m.combat.winner;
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
    m.combat.winner = m.match_winner;
  }
  m.phase = Phase::RESULT;
  m.handshake_frames = 0;
  m.result_ticks = 0;
  m.end_reason = MatchEnd::FINISHED;
  if (connected(s)) send_match_end(s, m.match_winner == -1 ? 3 : m.match_winner == m.local_idx ? 1 : 2);
  return true;
}

void award_local_win(PvpMatchState& m, PvpSession& s, MatchEnd reason) {
  m.combat.winner = m.local_idx;
  m.match_winner = m.local_idx;
  if (m.is_triple_battle) {
    if (m.bo3_game_index < 3 && m.bo3_results[m.bo3_game_index] == 254)
      m.bo3_results[m.bo3_game_index] = static_cast<uint8_t>(m.local_idx);
    uint8_t& wins = m.bo3_wins[m.local_idx & 1];
    wins = static_cast<uint8_t>(std::min(wins + 1, 2));
  }
  if (connected(s)) send_match_end(s, 1);
  m.phase = Phase::RESULT;
  m.handshake_frames = 0;
  m.result_ticks = 0;
  m.end_reason = reason;
}

void award_local_win_and_jingle(DojaRuntime& rt, MatchEnd reason) {
  PvpMatchState& m = pvp_match();
  award_local_win(m, tovra::get_pvp_session(), reason);
  play_result_music(rt, m);
}

void finish_game_and_jingle(DojaRuntime& rt, int32_t) {
  PvpMatchState& m = pvp_match();
  finish_game(m, tovra::get_pvp_session());
  play_result_music(rt, m);
}

void advance_bo3_game(DojaRuntime& rt, PvpMatchState& m) {
  m.bo3_game_index += 1;
  if (m.checkpoint_held) {
    // Every game of a series starts from the single-player state of the
    // match start; only the frame clock runs on.
    const int64_t mill = sf_app_HvCanvas_mill;
    restore_single_player(rt, m);
    sf_app_HvCanvas_mill = mill;
  }
  m.match_seed = derive_game_seed(m.base_match_seed, m.bo3_game_index);
  m.round_result_ticks = 0;
  m.handshake_frames = 0;
  m.stall_idle_frames = 0;
  tovra::reset_draw_commands();
}

void end_pvp_session(DojaRuntime& rt, PvpMatchState& m, bool leave) {
  end_session(rt, m, tovra::get_pvp_session(), leave);
}

void cleanup_and_restore_singleplayer(DojaRuntime& rt, bool leave) {
  PvpMatchState& m = pvp_match();
  sf_app_HvCanvas_hit_hook_off = 0;
  pvp_navi_flip_override = -1;
  m.hud_cache = BackdropCache{};
  end_pvp_session(rt, m, leave);
}

scope_restore_singleplayer::~scope_restore_singleplayer() {
  if (std::uncaught_exceptions() <= pending_) return;
  PvpMatchState& m = pvp_match();
  if (m.end_reason == MatchEnd::NONE || m.end_reason == MatchEnd::FINISHED) m.end_reason = MatchEnd::EXCEPTION;
  try {
    cleanup_and_restore_singleplayer(rt_, true);
  } catch (...) {
    // Out of memory half-way: the heap and statics must still come back.
    PvpMatchState& again = pvp_match();
    if (again.checkpoint_held) {
      tovra::pvp::restore_runtime_checkpoint(rt_, again.sp_checkpoint);
      restore_game_statics(again.sp_statics);
      again.checkpoint_held = 0;
    }
  }
}

}  // namespace qeb::QEB_NS::pvp
