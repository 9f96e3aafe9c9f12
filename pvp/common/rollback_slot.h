// One turn's snapshot in the ring of rollback slots, for either game: the
// inputs the turn ran with, its digest, the game's combat record, its statics
// and (in the history beside the ring) its heap from the watermark on.
#pragma once
#include <cstdint>

#include "games/common/statics_snapshot.h"
#include "pvp/common/heap_image.h"
#include "pvp/common/input_rings.h"
#include "runtime/doja_runtime.h"
#include "runtime/seeded_faults.h"

namespace tovra::pvp {

// What a turn's slot is saved with beside the live state: the turn, the
// inputs it ran with, whether the peer's was a guess, and its digest.
struct SlotEntry {
  uint32_t turn = kEmptyTurn;
  uint32_t input0 = 0;
  uint32_t input1 = 0;
  uint8_t predicted = 0;
  uint16_t state_hash = 0;
};

template <class Combat>
struct RollbackSlotOf : SlotEntry {
  Combat combat;
  StaticsSnapshot statics;
};

template <class Combat>
using RollbackRing = RollbackSlotOf<Combat>[kRollbackSlotCount];

// The live state into the slot of `e.turn`: `live` whole, the statics as
// `capture(statics)` takes them, the heap from `watermark` on into `heaps`.
template <class Combat, class Capture>
void save_slot(DojaRuntime& rt, RollbackRing<Combat>& ring, HeapHistory& heaps, uint64_t watermark,
               const SlotEntry& e, const Combat& live, Capture&& capture) {
  const uint32_t index = slot_index(e.turn);
  RollbackSlotOf<Combat>& slot = ring[index];
  static_cast<SlotEntry&>(slot) = e;
  slot.combat = live;
  capture(slot.statics);
  heaps.save(rt, index, watermark);
}

// The slot of `turn` back into `live`, the statics through `restore` and the
// heap from `heaps`; false, changing nothing, when the slot or its heap holds
// another turn. The frame clock and the queued sounds are the present's, not
// the slot's: `hold_present()` takes them before the restore and returns what
// puts them back after it, so a sound already started is never taken back and
// the frame pacing does not jump.
template <class Combat, class Restore, class HoldPresent>
bool load_slot(DojaRuntime& rt, const RollbackRing<Combat>& ring, HeapHistory& heaps, uint32_t turn, Combat& live,
               Restore&& restore, HoldPresent&& hold_present) {
  const uint32_t index = slot_index(seeded_fault("rollback-wrong-slot") ? turn + 1 : turn);
  const RollbackSlotOf<Combat>& slot = ring[index];
  if (slot.turn != turn || !heaps.holds(rt, index)) return false;
  auto put_back = hold_present();
  live = slot.combat;
  restore(slot.statics);
  if (!seeded_fault("rollback-heap")) heaps.load(rt, index);
  if (!seeded_fault("rollback-audio")) put_back();
  return true;
}

// The digest saved with `turn`, 0 when its slot holds another turn.
template <class Combat>
uint16_t slot_state_hash(const RollbackRing<Combat>& ring, uint32_t turn) {
  const RollbackSlotOf<Combat>& slot = ring[slot_index(turn)];
  return slot.turn == turn ? slot.state_hash : 0;
}

}  // namespace tovra::pvp
