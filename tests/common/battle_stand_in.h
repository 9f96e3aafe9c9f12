// Stands in for the online battle engine in the test programs that do not
// link it: while one lives, the runtime's battle hooks answer with its two
// flags.
#pragma once
#include "runtime/online_battle.h"

namespace tovra::test {

class BattleStandIn {
 public:
  BattleStandIn() { online_battle_hooks = {[] { return match; }, [] { return suites; }}; }
  ~BattleStandIn() {
    online_battle_hooks = {};
    match = suites = false;
  }
  BattleStandIn(const BattleStandIn&) = delete;
  BattleStandIn& operator=(const BattleStandIn&) = delete;

  static inline bool match = false;   // a live match plays the game
  static inline bool suites = false;  // the battle suites drive it
};

}  // namespace tovra::test
