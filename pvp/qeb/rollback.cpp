// One snapshot of the battle per turn, and the replay of the turns after a
// late remote input that contradicts the prediction they were run with.
#include <algorithm>

#include "games/qeb/statics.h"
#include "pvp/qeb/engine.h"
#include "runtime/gfx/compositor.h"

namespace qeb::QEB_NS::pvp {

using tovra::pvp::kEmptyTurn;
using tovra::pvp::ring_index;
using tovra::pvp::slot_index;

void save_rollback_slot(DojaRuntime& rt, PvpMatchState& m, uint32_t turn, uint32_t input0, uint32_t input1,
                        uint8_t predicted, uint16_t hash) {
  RollbackSlot& slot = m.rollback_slots[slot_index(turn)];
  slot.turn = turn;
  slot.input0 = input0;
  slot.input1 = input1;
  slot.predicted = predicted;
  slot.state_hash = hash;
  slot.combat = m.combat;
  capture_game_statics(slot.statics);
  // The image covers the heap as it is now, not the count of an earlier save.
  slot.heap_image.object_count = 0;
  tovra::pvp::capture_heap_image(rt, slot.heap_image, m.heap_watermark);
}

bool restore_rollback_slot(DojaRuntime& rt, PvpMatchState& m, uint32_t turn) {
  const RollbackSlot& slot = m.rollback_slots[slot_index(turn)];
  if (slot.turn != turn) return false;
  // The frame clock, the music and the queued sounds are the present's, not
  // the slot's: they pass through the restore unchanged.
  AudioStaticsSnapshot audio = capture_audio_statics(rt);
  m.combat = slot.combat;
  restore_game_statics(slot.statics);
  tovra::pvp::restore_heap_image(rt, slot.heap_image);
  restore_audio_statics(rt, audio);
  return true;
}

void save_rollback_slot_at(DojaRuntime& rt, uint32_t turn, uint32_t input0, uint32_t input1, uint8_t predicted) {
  PvpMatchState& m = pvp_match();
  save_rollback_slot(rt, m, turn, input0, input1, predicted, compute_combat_state_hash(rt, m.combat));
}

bool restore_rollback_slot_at(DojaRuntime& rt, uint32_t turn) { return restore_rollback_slot(rt, pvp_match(), turn); }

uint32_t resimulate_from(PvpMatchState& m, const PvpSession& s, uint16_t round, uint32_t from, uint32_t end,
                         const TickTarget& target) {
  DojaRuntime& rt = target.rt;
  if (from == kEmptyTurn || !restore_rollback_slot(rt, m, from)) return end;
  m.last_rollback_turn = from;
  ++m.rollback_count;
  m.max_rollback_depth = std::max(m.max_rollback_depth, from >= end ? 0u : end - from);
  tovra::reset_draw_commands();
  for (uint32_t t = from; t < end;) {
    const uint32_t i = ring_index(t);
    const uint32_t local = m.local_inputs[i];
    uint32_t remote;
    uint8_t predicted = 0;
    if (m.remote_confirmed[i]) {
      remote = m.remote_inputs[i];
    } else if (auto input = get_remote_input(s, round, t)) {
      remote = *input;
      m.remote_inputs[i] = remote;
      m.remote_confirmed[i] = 1;
    } else {
      remote = t > m.round_start_turn ? m.remote_inputs[ring_index(t - 1)] : m.round_initial_remote_pred;
      m.remote_inputs[i] = remote;
      predicted = 1;
    }
    const uint32_t input0 = m.local_idx == 0 ? local : remote;
    const uint32_t input1 = m.local_idx == 1 ? local : remote;
    save_rollback_slot(rt, m, t, input0, input1, predicted, compute_combat_state_hash(rt, m.combat));
    target.step(rt, target.canvas, input0, input1);
    if (m.combat.custom_requested || m.combat.winner != -2) break;
    ++t;
  }
  const uint32_t reached = m.combat.combat_turn;
  for (uint32_t t = std::max(reached, m.round_start_turn); t < end; ++t) m.remote_confirmed[ring_index(t)] = 0;
  return reached;
}

}  // namespace qeb::QEB_NS::pvp
