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
// Action `index` held or let go by any of its inputs: the DoJa key's bit and
// key event follow.
void apply_action_state(DojaRuntime& rt, int index);

}  // namespace tovra
