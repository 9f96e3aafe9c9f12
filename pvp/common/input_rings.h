// What the online battle engines of both games share of their turn buffers:
// the two input rings with the confirmed flags, indexed by turn modulo 4096,
// and the size of the rollback-slot ring, indexed by turn modulo 128.
#pragma once
#include <algorithm>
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
// Inputs a packet carries: its newest turn and the ones before it.
inline constexpr uint32_t kInputWindow = 8;
// Turns a new round clears ahead of its first.
inline constexpr uint32_t kRoundClearTurns = 10;

inline uint32_t ring_index(uint32_t turn) { return turn & kInputRingMask; }
inline uint32_t slot_index(uint32_t turn) { return turn & kRollbackSlotMask; }

// The local input of every turn and the remote one, known (confirmed) or
// guessed. A turn's entry is shared with the turns 4096 apart from it:
// writing a turn's local input starts its entry afresh, so a confirmation
// left from an earlier turn never counts for it.
class InputRings {
 public:
  uint32_t local(uint32_t turn) const { return local_[ring_index(turn)]; }
  uint32_t remote(uint32_t turn) const { return remote_[ring_index(turn)]; }
  bool confirmed(uint32_t turn) const { return confirmed_[ring_index(turn)] != 0; }

  void set_local(uint32_t turn, uint32_t mask) {
    local_[ring_index(turn)] = mask;
    confirmed_[ring_index(turn)] = 0;
  }
  // The peer's input of `turn`, as it sent it (`known`) or as guessed.
  void set_remote(uint32_t turn, uint32_t input, bool known) {
    remote_[ring_index(turn)] = input;
    confirmed_[ring_index(turn)] = known ? 1 : 0;
  }
  void confirm(uint32_t turn, uint32_t input) { set_remote(turn, input, true); }
  // The turn is to be run again on what the peer sends, its input a guess.
  void unconfirm(uint32_t turn) { confirmed_[ring_index(turn)] = 0; }

  // The guess for the peer's input of `turn`: its input of the turn
  // before, or `initial` on the round's first turn.
  uint32_t prediction(uint32_t turn, uint32_t round_start, uint32_t initial) const {
    return turn > round_start ? remote(turn - 1) : initial;
  }

  // The local inputs a packet of newest turn `newest` carries, newest
  // first, none before `round_start`; how many.
  uint8_t local_window(uint32_t newest, uint32_t round_start, uint32_t out[kInputWindow]) const {
    const uint32_t count = std::min<uint32_t>(newest - round_start + 1, kInputWindow);
    for (uint32_t i = 0; i < count; ++i) out[i] = local(newest - i);
    return static_cast<uint8_t>(count);
  }

  // A round that starts at `turn`: its first turns hold no local input and
  // the remote `prediction`, unconfirmed.
  void begin_round(uint32_t turn, uint32_t prediction) {
    for (uint32_t k = turn; k < turn + kRoundClearTurns; ++k) {
      set_local(k, 0);
      set_remote(k, prediction, false);
    }
  }
  // Every entry empty, as at a match's first start.
  void clear() { *this = InputRings{}; }

 private:
  uint32_t local_[kInputRingSize] = {};
  uint32_t remote_[kInputRingSize] = {};
  uint8_t confirmed_[kInputRingSize] = {};
};

}  // namespace tovra::pvp
