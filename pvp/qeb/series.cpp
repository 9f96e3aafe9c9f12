// How a game and a series end, the next game of a series, and the teardown
// that gives the player the single-player game back as it was.
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "pvp/common/series_steps.h"
#include "pvp/qeb/engine.h"
#include "runtime/gfx/compositor.h"

namespace qeb::QEB_NS::pvp {

namespace {

void play_result_music(DojaRuntime& rt, const PvpMatchState& m) {
  tovra::pvp::play_result_music(rt, m, m.combat.winner, &HvCanvas::bgmPlay);
}

// The single-player heap and statics come back; references the match cached
// into objects made after the checkpoint no longer name those objects.
void restore_single_player(DojaRuntime& rt, PvpMatchState& m) {
  tovra::pvp::restore_single_player(rt, m, &HvCanvas::bgmPlay, &restore_game_statics);
  m.placeholder_text = tovra::pvp::keep_if_live(m.placeholder_text, rt.heap.size());
  m.hud_cache = BackdropCache{};
}

const tovra::pvp::SeriesSteps<PvpMatchState> kSeries{&play_result_music, &restore_single_player};

void end_session(DojaRuntime& rt, PvpMatchState& m, PvpSession& s, bool leave) {
  tovra::pvp::end_session_flags(rt, s, leave);
  m.in_combat_tick = 0;
  kSeries.release_single_player(rt, m, sf_app_HvCanvas_bgm_reset, sf_app_HvCanvas_mill);
  sf_app_HvCanvas_key_push = 0;
  reset_match_round_state(m);
}

}  // namespace

bool finish_game(PvpMatchState& m, PvpSession& s) { return kSeries.finish(m, s); }

void award_local_win(PvpMatchState& m, PvpSession& s, MatchEnd reason) { kSeries.end_early(m, s, reason); }

void award_local_win_and_jingle(DojaRuntime& rt, MatchEnd reason) { kSeries.end_early_with_music(rt, pvp_match(), reason); }

void finish_game_and_jingle(DojaRuntime& rt, int32_t) { kSeries.finish_with_music(rt, pvp_match()); }

void advance_bo3_game(DojaRuntime& rt, PvpMatchState& m) { kSeries.advance(rt, m, sf_app_HvCanvas_mill); }

void end_pvp_session(DojaRuntime& rt, PvpMatchState& m, bool leave) {
  end_session(rt, m, tovra::get_pvp_session(), leave);
}

void cleanup_and_restore_singleplayer(DojaRuntime& rt, bool leave) {
  PvpMatchState& m = pvp_match();
  sf_app_HvCanvas_hit_hook_off = 0;
  pvp_draw_side = -1;
  m.hud_cache = BackdropCache{};
  end_pvp_session(rt, m, leave);
}

}  // namespace qeb::QEB_NS::pvp
