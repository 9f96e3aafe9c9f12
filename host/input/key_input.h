// Key events into the running game.
#pragma once
#include <cstdint>

namespace tovra {

class DojaRuntime;

// A DoJa key bit changed: tells the game through its key-event entry.
void deliver_key_event(DojaRuntime& rt, int32_t type, int32_t key);

}  // namespace tovra
