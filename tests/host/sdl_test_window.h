// A hidden test window on SDL's dummy video driver, and synthetic key events.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include "runtime/doja_runtime.h"

namespace tovra::testing_sdl {

// A hidden window of w x h with a software renderer and both textures, as
// the host creates them; queued events are dropped.
inline void attach_window(DojaRuntime& rt, int w, int h) {
  rt.window = SDL_CreateWindow("t", 0, 0, w, h, SDL_WINDOW_HIDDEN);
  ASSERT_NE(rt.window, nullptr) << SDL_GetError();
  rt.renderer = SDL_CreateRenderer(rt.window, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(rt.renderer, nullptr) << SDL_GetError();
  rt.base_texture = SDL_CreateTexture(rt.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 240, 260);
  rt.hd_texture = SDL_CreateTexture(rt.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 720, 780);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

inline SDL_Event key_event(SDL_Keycode k, bool down = true, bool repeat = false, Uint16 mod = 0) {
  SDL_Event ev{};
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.type = ev.type;
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.repeat = repeat;
  ev.key.keysym.sym = k;
  ev.key.keysym.mod = mod;
  return ev;
}

}  // namespace tovra::testing_sdl
