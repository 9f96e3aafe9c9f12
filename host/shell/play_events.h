// What the player's keys, controllers and window do while a game plays (the
// settings menu closed): the host's own keys first, then the bindings, then
// the phone keys of the fixed keypad.
#pragma once
#include <cstdint>
#include <vector>

union SDL_Event;

namespace tovra {

class DojaRuntime;

// One SDL event while the game is playing (settings menu closed); true when
// a modal menu ran and the pump must return.
bool handle_play_event(DojaRuntime& rt, const SDL_Event& ev);
// The host's own keys while a game plays (the settings menu closed): the key
// code, the modifier it needs (0: none), what it does. A key-down is a host
// key only when it is listed here; the player's bindings come after.
struct HostHotkey {
  int32_t key;
  uint16_t modifier;
  const char* action;
};
const std::vector<HostHotkey>& host_hotkeys();

}  // namespace tovra
