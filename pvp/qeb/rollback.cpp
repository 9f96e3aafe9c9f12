// One snapshot of the battle per turn, and this game's side of the engine
// core's replay of turns.
#include "games/qeb/statics.h"
#include "pvp/qeb/engine.h"

namespace qeb::QEB_NS::pvp {

// The hash is stored as given, so the caller must have taken it from the same combat state that is
// saved here. Game statics go in through the callback, next to the combat state.
void save_rollback_slot(DojaRuntime& rt, PvpMatchState& m, uint32_t turn, uint32_t input0, uint32_t input1,
                        uint8_t predicted, uint16_t hash) {
  tovra::pvp::save_slot(rt, m.rollback_slots, m.slot_heaps, m.heap_watermark, {turn, input0, input1, predicted, hash},
                        m.combat, [](StaticsSnapshot& s) { capture_game_statics(s); });
}

// The last argument is a factory: when called, it reads the current audio statics and returns a
// closure that writes those same values back. Sound state can thus outlive the restored statics.
bool restore_rollback_slot(DojaRuntime& rt, PvpMatchState& m, uint32_t turn) {
  return tovra::pvp::load_slot(
      rt, m.rollback_slots, m.slot_heaps, turn, m.combat, [](const StaticsSnapshot& s) { restore_game_statics(s); },
      [&rt] { return [&rt, audio = capture_audio_statics(rt)] { restore_audio_statics(rt, audio); }; });
}

// Hashes the live combat state at the moment of the call, so call it while that state is still the
// one that belongs to `turn`.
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

uint16_t MatchAdapter::slot_hash(uint32_t turn) const { return tovra::pvp::slot_state_hash(m_.rollback_slots, turn); }

// Without a step function the tick leaves the state as it is.
void MatchAdapter::tick(uint32_t input0, uint32_t input1) {
  if (target_.step) target_.step(target_.rt, target_.canvas, input0, input1);
}

// The adapter ties the core's replay to this match: its save, load and hash calls end in the
// functions above, its ticks in `target`.
uint32_t resimulate_from(PvpMatchState& m, const PvpSession& s, uint16_t round, uint32_t from, uint32_t end,
                         const TickTarget& target) {
  MatchAdapter game(m, target);
  return tovra::pvp::resimulate_from(m, s, round, from, end, game);
}

}  // namespace qeb::QEB_NS::pvp
