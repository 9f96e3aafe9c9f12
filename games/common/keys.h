// The keypad's bits as the game code names them (runtime/keypad.h).
#pragma once
#include "runtime/keypad.h"

namespace tovra::games {

namespace keys = tovra::keypad;

// The keys that fire the Buster in both games' battles: 7, 9, * and #.
inline constexpr int32_t kBusterKeys = keys::kKey7 | keys::kKey9 | keys::kAsterisk | keys::kPound;

}  // namespace tovra::games
