// The replay of the turns after a late remote input that contradicts the
// prediction they were run with.
#include <algorithm>

#include "pvp/common/engine_core.h"
#include "runtime/gfx/compositor.h"

namespace tovra::pvp {

uint32_t resimulate_from(MatchCore& m, const MatchLink& s, uint16_t round, uint32_t from, uint32_t end,
                         GameAdapter& game) {
  // Without a slot to go back to, nothing is replayed and the caller's end turn is returned
  // unchanged.
  if (from == kEmptyTurn || !game.load_slot(from)) return end;
  m.last_rollback_turn = from;
  ++m.rollback_count;
  m.max_rollback_depth = std::max(m.max_rollback_depth, from >= end ? 0u : end - from);
  reset_draw_commands();
  for (uint32_t t = from; t < end;) {
    const uint32_t local = m.rings.local(t);
    uint32_t remote;
    uint8_t predicted = 0;
    if (m.rings.confirmed(t)) {
      remote = m.rings.remote(t);
    } else if (auto input = s.remote_input(round, t, nullptr)) {
      remote = *input;
      m.rings.confirm(t, remote);
    } else {
      // The peer's input is still missing, so the turn is guessed again and stays unconfirmed for
      // a later correction.
      remote = m.rings.prediction(t, m.round_start_turn, m.round_initial_remote_pred);
      m.rings.set_remote(t, remote, false);
      predicted = 1;
    }
    const uint32_t input0 = m.local_idx == 0 ? local : remote;
    const uint32_t input1 = m.local_idx == 1 ? local : remote;
    // Saved before the tick, so loading slot t later restores the state from which turn t runs.
    game.save_slot(t, input0, input1, predicted, game.state_hash());
    game.tick(input0, input1);
    if (game.round_over()) break;
    ++t;
  }
  const uint32_t reached = game.present_turn();
  // When the replay ends the round early, the turns past it lose their confirmation: with end 20
  // and a present turn of 17, turns 17 to 19 are cleared.
  for (uint32_t t = std::max(reached, m.round_start_turn); t < end; ++t) m.rings.unconfirm(t);
  return reached;
}

}  // namespace tovra::pvp
