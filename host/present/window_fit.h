// Where a new window goes: never larger than the display's usable area (the
// screen less its panels), scaled down with its proportions kept, centred.
#pragma once
#include <cstdint>

struct SDL_Window;

namespace tovra {

struct WindowPlace {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// A w × h window fitted into the area at (area_x, area_y) of area_w × area_h;
// an area without size leaves the window's size alone and centres nothing.
WindowPlace fit_window_to_area(int32_t w, int32_t h, int32_t area_x, int32_t area_y, int32_t area_w, int32_t area_h);
// The same over the usable area of the first display (SDL's video part must
// run); without one the window keeps its size, centred by SDL.
WindowPlace place_new_window(int32_t w, int32_t h);
// Once a window manager has framed `window` (asked for as w × h): the frame,
// title bar included, fitted into the usable area the same way. Without a
// frame nothing changes.
void fit_window_frame(SDL_Window* window, int32_t w, int32_t h);

}  // namespace tovra
