// How a game and a series end, the next game of a series, and the teardown
// that gives the player the single-player game back as it was.
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/engine.h"
#include "runtime/gfx/compositor.h"

namespace qeb::QEB_NS::pvp {

namespace {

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
  tovra::pvp::end_session_flags(rt, s, leave);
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

tovra::pvp::MatchCore& core_match() { return pvp_match(); }

const tovra::pvp::MatchTeardown kTeardown = {&core_match, &cleanup_and_restore_singleplayer, &restore_game_statics};

}  // namespace

bool finish_game(PvpMatchState& m, PvpSession& s) { return tovra::pvp::finish_game(m, s, m.combat.winner); }

void award_local_win(PvpMatchState& m, PvpSession& s, MatchEnd reason) {
  tovra::pvp::award_local_win(m, s, reason, m.combat.winner);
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
  if (m.checkpoint_held) {
    // Every game of a series starts from the single-player state of the
    // match start; only the frame clock runs on.
    const int64_t mill = sf_app_HvCanvas_mill;
    restore_single_player(rt, m);
    sf_app_HvCanvas_mill = mill;
  }
  tovra::pvp::begin_next_series_game(m);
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

scope_restore_singleplayer::scope_restore_singleplayer(DojaRuntime& rt) : scope_restore_match(rt, kTeardown) {}

}  // namespace qeb::QEB_NS::pvp
