// The one match record of this build, its reset, and the time sync on this
// game's frame clock.
#include "games/qeb/statics.h"
#include "pvp/qeb/engine.h"

namespace qeb::QEB_NS::pvp {

PvpMatchState& pvp_match() {
  static PvpMatchState match;
  return match;
}

void reset_match_round_state(PvpMatchState& m) {
  m.combat = CombatState{};
  m.last_build_resend_ms = 0;
  m.banner_ticks = 0;
  m.judge_ticks = 0;
  tovra::pvp::reset_match_core(m);
}

void apply_time_sync(DojaRuntime& rt, PvpMatchState& m, const PvpSession& s, uint16_t round, uint32_t local_turn) {
  tovra::pvp::apply_time_sync(rt, m, s, round, local_turn, sf_app_HvCanvas_mill);
}

}  // namespace qeb::QEB_NS::pvp
