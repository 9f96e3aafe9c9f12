// The one match record of this build, its reset at a match's end, and the
// start of each combat segment.
#include "games/common/battle_limits.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/engine.h"

namespace vyr::VYR_NS::pvp {

using tovra::games::kFullCustomGauge;

// One per build: the JP and the EN engine each keep their own.
PvpMatchState& pvp_match() {
  static PvpMatchState match;
  return match;
}

void reset_match_round_state(PvpMatchState& m) {
  m.combat = VyrCombatState{};
  tovra::pvp::reset_match_core(m);
  m.banner_ticks = 0;
  m.judge_ticks = 0;
  m.last_build_resend_ms = 0;
}

void reset_round_rollback_buffers(DojaRuntime& rt) {
  (void)rt;
  PvpMatchState& m = pvp_match();
  VyrCombatState& c = m.combat;
  const uint32_t t = c.combat_turn;
  for (VyrRollbackSlot& s : m.rollback_slots) s.turn = tovra::pvp::kEmptyTurn;
  for (VyrTurnLogEntry& e : m.turn_log) e = VyrTurnLogEntry{};
  m.round_start_turn = m.confirmed_turn = m.local_filled_turn = t;
  m.digests.restart_at(t);
  m.local_fill_fresh = 1;
  // The opponent is taken to go on as it was: a charge held on, a chip-use
  // key held with no hand, else the buster key.
  const VyrSideContext& opp = c.sides[1 - (m.local_idx & 1)];
  uint32_t prediction = 0;
  if (opp.charge_cnt > 0) {
    prediction = opp.last_input & 0xE80u;
    if (prediction == 0) prediction = opp.hand_idx < 0 && (opp.last_input & 0x100000u) != 0 ? 0x100000u : 0x400u;
  }
  m.round_initial_remote_pred = prediction;
  c.sides[0].last_input = c.sides[1].last_input = 0;
  c.custom_requested = 0;
  c.ended_by_judge = 0;
  c.round_ticks = 0;
  const bool final_turn = c.custom_round >= 15;
  c.final_turn_ticks_left = final_turn ? 160 : 0;
  c.custom_gauge = final_turn ? kFullCustomGauge : 0;
  c.sides[0].cus_gauge = c.sides[1].cus_gauge = c.custom_gauge;
  sf_app_HvCanvas_cus_gage = c.custom_gauge;
  m.rings.begin_round(t, prediction);
  m.stall_frames = 0;
  m.handshake_frames = 0;
  m.stall_idle_frames = 0;
  m.time_sync = {};
}

}  // namespace vyr::VYR_NS::pvp
