// Key events into the running game.
#pragma once
#include <cstdint>

namespace tovra {

class DojaRuntime;
struct HostConfig;

// A DoJa key bit changed: tells the game through its key-event entry.
void deliver_key_event(DojaRuntime& rt, int32_t type, int32_t key);
// The turbo action held while no battle session is active.
bool turbo_held(const HostConfig& config);

}  // namespace tovra
