// Who has won after a tick, also a frozen or custom-request one.
#include "pvp/vyr/engine.h"

namespace vyr::VYR_NS::pvp {

void update_winner(VyrCombatState& c, bool freeze_active) {
  const int32_t hp0 = c.sides[0].hp, hp1 = c.sides[1].hp;
  if (hp1 <= 0) {
    c.winner = hp0 <= 0 ? -1 : 0;
  } else if (hp0 <= 0) {
    c.winner = 1;
  } else if (c.custom_round >= 15 && c.final_turn_ticks_left == 0 && !freeze_active) {
    c.ended_by_judge = 1;
    if (hp0 != hp1) {
      c.winner = hp0 > hp1 ? 0 : 1;
    } else if (c.damage_dealt[0] != c.damage_dealt[1]) {
      c.winner = c.damage_dealt[0] > c.damage_dealt[1] ? 0 : 1;
    } else {
      c.winner = -1;
    }
  }
}

}  // namespace vyr::VYR_NS::pvp
