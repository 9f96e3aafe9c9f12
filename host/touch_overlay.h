// Pointer and finger input for the on-screen control pad.
#pragma once
#include <cstdint>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;

namespace tovra {

class DojaRuntime;
struct HostSettings;

// One mouse or finger event while the game plays (settings menu closed).
// True when the pad consumed it; menu_pressed is set when MENU was newly
// pressed (the caller opens the settings menu).
bool touch_play_event(DojaRuntime& rt, HostSettings& s, const SDL_Event& ev, bool& menu_pressed);

// One mouse or finger event while the settings menu is open: the EDIT
// button, edit mode, and menu keys from the pad. True when consumed.
bool touch_menu_event(HostSettings& s, const SDL_Event& ev, SDL_Window* window, SDL_Renderer* renderer,
                      int32_t window_scale, bool& quit);

}  // namespace tovra
