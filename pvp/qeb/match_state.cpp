#include "pvp/qeb/engine.h"

namespace qeb::QEB_NS::pvp {

PvpMatchState& pvp_match() {
  static PvpMatchState match;
  return match;
}

void reset_match_round_state(PvpMatchState& m) {
  m.combat = CombatState{};
  m.phase = Phase::IDLE;
  m.room_id = 0;
  m.last_build_resend_ms = 0;
  m.desyncs = 0;
  m.stall_frames = 0;
  m.handshake_frames = 0;
  m.stall_idle_frames = 0;
  m.rollback_count = 0;
  m.max_rollback_depth = 0;
  m.last_rollback_turn = tovra::pvp::kEmptyTurn;
  m.desync_checked_turn = 0;
  m.banner_ticks = 0;
  m.judge_ticks = 0;
  m.round_result_ticks = 0;
  m.base_match_seed = 0;
  m.is_triple_battle = 0;
  m.bo3_game_index = 0;
  m.bo3_wins[0] = m.bo3_wins[1] = 0;
  m.bo3_results[0] = m.bo3_results[1] = m.bo3_results[2] = 254;
  m.match_winner = -2;
}

}  // namespace qeb::QEB_NS::pvp
