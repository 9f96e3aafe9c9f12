// Pointer and finger input for the on-screen control pad.
#pragma once
#include <cstdint>
#include <vector>

union SDL_Event;
struct SDL_Renderer;

namespace tovra {

class DojaRuntime;
struct HostSettings;

// One mouse or finger event while the game plays (settings menu closed).
// True when the pad consumed it; menu_pressed is set when MENU was newly
// pressed (the caller opens the settings menu).
bool touch_play_event(DojaRuntime& rt, HostSettings& s, const SDL_Event& ev, bool& menu_pressed);

// One mouse or finger event while the settings menu is open: the EDIT
// button and edit mode; the menu keys the pad's buttons give are put in
// `menu_keys` (SDL key codes, in order) for the caller to hand the menu.
// True when consumed.
bool touch_menu_event(HostSettings& s, const SDL_Event& ev, SDL_Renderer* renderer, std::vector<int32_t>& menu_keys);

}  // namespace tovra
