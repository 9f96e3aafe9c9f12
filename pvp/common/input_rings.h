// What the online battle engines of both games share of their turn buffers:
// the two input rings with the confirmed flags, indexed by turn modulo 4096,
// and the size of the rollback-slot ring, indexed by turn modulo 128.
#pragma once
#include <cstdint>

namespace tovra::pvp {

inline constexpr uint32_t kInputRingSize = 4096;
inline constexpr uint32_t kInputRingMask = kInputRingSize - 1;
inline constexpr uint32_t kRollbackSlotCount = 128;
inline constexpr uint32_t kRollbackSlotMask = kRollbackSlotCount - 1;
// Farthest a misprediction is looked for behind the present turn: the slot of
// any turn this close is still intact in a ring of 128.
inline constexpr uint32_t kMispredictionWindow = 126;
inline constexpr uint32_t kEmptyTurn = 0xFFFFFFFFu;

inline uint32_t ring_index(uint32_t turn) { return turn & kInputRingMask; }
inline uint32_t slot_index(uint32_t turn) { return turn & kRollbackSlotMask; }

struct InputRings {
  uint32_t local_inputs[kInputRingSize] = {};
  uint32_t remote_inputs[kInputRingSize] = {};
  uint8_t remote_confirmed[kInputRingSize] = {};
};

}  // namespace tovra::pvp
