// One snapshot of the battle per turn, and this game's side of the engine
// core's replay of turns.
#include "games/qeb/statics.h"
#include "pvp/qeb/engine.h"
#include "runtime/seeded_faults.h"

namespace qeb::QEB_NS::pvp {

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
  m.slot_heaps.save(rt, slot_index(turn), m.heap_watermark);
}

bool restore_rollback_slot(DojaRuntime& rt, PvpMatchState& m, uint32_t turn) {
  const RollbackSlot& slot = m.rollback_slots[slot_index(turn)];
  if (slot.turn != turn || !m.slot_heaps.holds(rt, slot_index(turn))) return false;
  // The frame clock, the music and the queued sounds are the present's, not
  // the slot's: they pass through the restore unchanged.
  AudioStaticsSnapshot audio = capture_audio_statics(rt);
  m.combat = slot.combat;
  restore_game_statics(slot.statics);
  if (!tovra::seeded_fault("rollback-heap")) m.slot_heaps.load(rt, slot_index(turn));
  if (!tovra::seeded_fault("rollback-audio")) restore_audio_statics(rt, audio);
  return true;
}

void save_rollback_slot_at(DojaRuntime& rt, uint32_t turn, uint32_t input0, uint32_t input1, uint8_t predicted) {
  PvpMatchState& m = pvp_match();
  save_rollback_slot(rt, m, turn, input0, input1, predicted, compute_combat_state_hash(rt, m.combat));
}

bool restore_rollback_slot_at(DojaRuntime& rt, uint32_t turn) { return restore_rollback_slot(rt, pvp_match(), turn); }

uint16_t MatchAdapter::state_hash() { return compute_combat_state_hash(target_.rt, m_.combat); }

void MatchAdapter::save_slot(uint32_t turn, uint32_t input0, uint32_t input1, uint8_t predicted, uint16_t hash) {
  save_rollback_slot(target_.rt, m_, turn, input0, input1, predicted, hash);
}

bool MatchAdapter::load_slot(uint32_t turn) { return restore_rollback_slot(target_.rt, m_, turn); }

uint16_t MatchAdapter::slot_hash(uint32_t turn) const {
  const RollbackSlot& slot = m_.rollback_slots[slot_index(turn)];
  return slot.turn == turn ? slot.state_hash : 0;
}

void MatchAdapter::tick(uint32_t input0, uint32_t input1) {
  if (target_.step) target_.step(target_.rt, target_.canvas, input0, input1);
}

uint32_t resimulate_from(PvpMatchState& m, const PvpSession& s, uint16_t round, uint32_t from, uint32_t end,
                         const TickTarget& target) {
  MatchAdapter game(m, target);
  return tovra::pvp::resimulate_from(m, s, round, from, end, game);
}

}  // namespace qeb::QEB_NS::pvp
