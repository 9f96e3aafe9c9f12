// An adapter whose rollback part (digest, slots, tick, round end, turn) is
// handed on to a game's rollback core.
#pragma once
#include <cstdint>
#include <utility>

#include "pvp/common/engine_core.h"

namespace tovra::pvp {

// `Base` (a GameAdapter) whose rollback part is `Core`'s: a core held by
// value, or a reference to another adapter.
template <class Base, class Core>
class RollbackOn : public Base {
 public:
  template <class... CoreArgs>
  explicit RollbackOn(CoreArgs&&... core) : core_(std::forward<CoreArgs>(core)...) {}
  uint16_t state_hash() override { return core_.state_hash(); }
  void save_slot(uint32_t turn, uint32_t input0, uint32_t input1, uint8_t predicted, uint16_t hash) override {
    core_.save_slot(turn, input0, input1, predicted, hash);
  }
  bool load_slot(uint32_t turn) override { return core_.load_slot(turn); }
  uint16_t slot_hash(uint32_t turn) const override { return core_.slot_hash(turn); }
  void tick(uint32_t input0, uint32_t input1) override { core_.tick(input0, input1); }
  bool round_over() const override { return core_.round_over(); }
  uint32_t present_turn() const override { return core_.present_turn(); }

 protected:
  Core core_;
};

}  // namespace tovra::pvp
