#include "pvp/common/match_screens.h"

#include "pvp/common/battle_overlays.h"
#include "pvp/common/match_start.h"
#include "runtime/gfx/canvas.h"

namespace tovra::pvp {

namespace {

constexpr int32_t kJudgeFrames = 48, kRoundResultFrames = 48;
constexpr int32_t kResultFrames = 96, kResultSkipFrames = 24, kBotResultFrames = 32;
// SELECT or the asterisk key leaves the result screen early.
constexpr uint32_t kLeaveKeys = 0x100400u;

// What the judge and the round result do before their overlay: the room
// check, the session polled, the peer leaving, the keys read and the arena
// drawn. False when the frame ends there, with `owned` its answer.
bool settled_arena_frame(DojaRuntime& rt, MatchLink& s, MatchScreens& game, bool& owned) {
  owned = false;
  if (room_lost(game.match(), s, game)) return false;
  s.poll();
  if (s.peer_left()) {
    game.peer_left_win();
    owned = true;
    return false;
  }
  (void)rt.get_keypad_state();
  game.render_arena();
  return true;
}

}  // namespace

bool room_ok(const MatchCore& m, const MatchLink& s) {
  return session_connected(s) && (m.room_id == 0 || static_cast<uint32_t>(m.room_id) == s.room());
}

bool room_lost(const MatchCore& m, const MatchLink& s, MatchScreens& game) {
  if (room_ok(m, s)) return false;
  game.cleanup(false);
  return true;
}

bool match_phase_frame(DojaRuntime& rt, MatchLink& s, MatchPhases& phases, MatchStart& start, MatchScreens& screens,
                       WallClockLimits& limits) {
  MatchCore& m = screens.match();
  if (m.phase != Phase::RESULT && session_connected(s) && s.peer_left()) phases.peer_left();
  switch (m.phase) {
    case Phase::HANDSHAKE:
      if (handshake_frame(rt, s, start, limits)) return true;
      return result_frame(rt, s, screens, limits);
    case Phase::CUSTOM_SCREEN:
      return phases.custom_frame();
    case Phase::TRANCE_CUTSCENE:
      return phases.cutscene_frame();
    case Phase::ROUND_BANNER:
      return phases.banner_frame();
    case Phase::COMBAT:
      return phases.combat_frame();
    case Phase::JUDGE:
      return judge_frame(rt, s, screens);
    case Phase::ROUND_RESULT:
      return round_result_frame(rt, s, screens);
    case Phase::RESULT:
      return result_frame(rt, s, screens, limits);
    default:
      return false;
  }
}

bool judge_frame(DojaRuntime& rt, MatchLink& s, MatchScreens& game) {
  bool owned = false;
  if (!settled_arena_frame(rt, s, game, owned)) return owned;
  const MatchCore& m = game.match();
  const int l = m.local_idx & 1;
  int32_t& ticks = game.judge_ticks();
  OverlayCanvas c = runtime_overlay(rt);
  const int32_t winner = game.combat_winner();
  draw_judge_overlay(c, game.side_name(l), game.damage_dealt(l), game.side_name(1 - l), game.damage_dealt(1 - l),
                     winner == -1, winner == l, ticks);
  if (!rt.fast_forward && ticks % 4 == 0) bot_sleep(rt, 1);
  ticks += 1;
  if (ticks >= kJudgeFrames) game.finish_game();
  return true;
}

bool round_result_frame(DojaRuntime& rt, MatchLink& s, MatchScreens& game) {
  bool owned = false;
  if (!settled_arena_frame(rt, s, game, owned)) return owned;
  MatchCore& m = game.match();
  const int l = m.local_idx & 1;
  const int32_t result = m.bo3_game_index < 3 ? static_cast<int8_t>(m.bo3_results[m.bo3_game_index]) : game.combat_winner();
  OverlayCanvas c = runtime_overlay(rt);
  draw_round_result_overlay(c, m.bo3_game_index, result, l, m.bo3_wins[l], m.bo3_wins[1 - l]);
  if (!rt.fast_forward) bot_sleep(rt, 1);
  m.round_result_ticks += 1;
  if (m.round_result_ticks >= kRoundResultFrames) game.next_series_game();
  return true;
}

bool result_frame(DojaRuntime& rt, MatchLink& s, MatchScreens& game, WallClockLimits& limits) {
  MatchCore& m = game.match();
  const bool online = session_connected(s);
  if (online) s.poll();
  if (game.arena_built()) game.render_arena();
  else canvas_fill_rect(rt, 0, 0, 240, 240, 0xFF0A1428u);
  const int32_t winner = m.match_winner != -2 ? m.match_winner : game.combat_winner();
  const int l = m.local_idx & 1;
  OverlayCanvas c = runtime_overlay(rt);
  draw_match_result_overlay(c, winner == -1, winner == l, m.result_ticks, m.is_triple_battle != 0, m.bo3_wins[l],
                            m.bo3_wins[1 - l]);
  const uint32_t keys = static_cast<uint32_t>(rt.get_keypad_state());
  if (online && room_lost(m, s, game)) return false;
  m.result_ticks += 1;
  if (rt.pvp_auto_bot) {
    rt.host().sleep_ms(rt, 3);
    if (bot_result_over(rt, m, m.result_ticks, kBotResultFrames, limits)) game.end_bot_run(winner);
    return true;
  }
  if (m.result_ticks >= kResultFrames || (m.result_ticks >= kResultSkipFrames && (keys & kLeaveKeys)))
    game.cleanup(true);
  return true;
}

}  // namespace tovra::pvp
