// The series steps both engines take over their own match record: a game
// booked or a match ended early, each with its result music, and the step
// to a series' next game. `Match` derives from MatchCore and has a
// `combat.winner`; the game's music and single-player restore come in as
// functions.
#pragma once
#include <cstdint>

#include "net/pvp_session.h"
#include "pvp/common/engine_core.h"
#include "runtime/gfx/compositor.h"

namespace tovra::pvp {

// A game's music call: mode and tune.
using BgmPlay = void (*)(DojaRuntime& rt, int32_t mode, int32_t tune);

// The result music by how the match went for this side: its win, its loss,
// or silence for a draw or no contest.
inline void play_result_music(DojaRuntime& rt, const MatchCore& m, int32_t winner, BgmPlay bgm) {
  if (winner == m.local_idx) bgm(rt, 1, 5);
  else if (winner >= 0) bgm(rt, 1, 6);
  else bgm(rt, 0, 0);
  reset_draw_commands();
}

// The music stopped and the single-player heap and statics of the match
// start back (`restore_statics` gives the game's statics back).
inline void restore_single_player(DojaRuntime& rt, MatchCore& m, BgmPlay bgm,
                                  void (*restore_statics)(const StaticsSnapshot& snapshot)) {
  try {
    bgm(rt, 0, 0);
  } catch (const JavaException&) {
    // A damaged sound array must not keep the single-player game from
    // coming back.
  }
  restore_runtime_checkpoint(rt, m.sp_checkpoint);
  restore_statics(m.sp_statics);
}

template <class Match>
struct SeriesSteps {
  void (*music)(DojaRuntime& rt, const Match& m);
  void (*restore_single_player)(DojaRuntime& rt, Match& m);

  bool finish(Match& m, MatchLink& s) const { return finish_game(m, s, m.combat.winner); }
  void end_early(Match& m, MatchLink& s, MatchEnd reason) const { award_local_win(m, s, reason, m.combat.winner); }
  void end_early_with_music(DojaRuntime& rt, Match& m, MatchEnd reason) const {
    end_early(m, get_pvp_session(), reason);
    music(rt, m);
  }
  void finish_with_music(DojaRuntime& rt, Match& m) const {
    finish(m, get_pvp_session());
    music(rt, m);
  }
  // The match over: single play's heap and statics back for good, the
  // checkpoint released, the music to start again and the clock from 0.
  void release_single_player(DojaRuntime& rt, Match& m, int32_t& bgm_reset, int64_t& mill) const {
    if (!m.checkpoint_held) return;
    restore_single_player(rt, m);
    m.checkpoint_held = 0;
    m.sp_checkpoint.release();
    StaticsSnapshot().swap(m.sp_statics);
    bgm_reset = 1;
    mill = 0;
  }
  // Every game of a series starts from the single-player state of the
  // match start; only the frame clock `mill` runs on.
  void advance(DojaRuntime& rt, Match& m, int64_t& mill) const {
    if (m.checkpoint_held) {
      const int64_t kept = mill;
      restore_single_player(rt, m);
      mill = kept;
    }
    begin_next_series_game(m);
    reset_draw_commands();
  }
};

}  // namespace tovra::pvp
