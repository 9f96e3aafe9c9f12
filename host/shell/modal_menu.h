// The settings menu run modally from the event pump (single player), or
// opened over a running battle room.
#pragma once
#include <cstdint>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace tovra {

class DojaRuntime;
struct HostSettings;

// Set while the modal settings loop runs (keeps START from opening it again).
extern bool modal_menu_running;

// Opens the overlay from the event pump: modal in single player (true: the
// loop ran), non-modal in a battle room (false).
bool open_settings_menu(DojaRuntime& rt);

// The modal settings menu loop over the frozen picture; true when the program
// is to quit. Nothing runs without a window, a renderer and a texture.
// `frames_left` (0: none) is how many frames the run's frame limit leaves:
// the loop ends after showing that many, true with `at_limit` set.
bool run_settings_menu(HostSettings& s, SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* base_texture,
                       SDL_Texture* hd_texture, const uint32_t* canvas, const uint32_t* text_layer,
                       const uint32_t* hd_text_layer, int32_t hd_scale, int32_t window_scale, int64_t frames_left = 0,
                       bool* at_limit = nullptr);

// One SDL event while the settings menu is open; sets quit when the program
// is to end.
void handle_host_key(HostSettings& s, const SDL_Event& ev, SDL_Window* window, SDL_Renderer* renderer,
                     int32_t window_scale, bool& quit);

}  // namespace tovra
