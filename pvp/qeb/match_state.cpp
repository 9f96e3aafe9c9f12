// The one match record of this build and its reset.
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

}  // namespace qeb::QEB_NS::pvp
