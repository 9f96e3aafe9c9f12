// A hidden test window on SDL's dummy video driver, and synthetic key events.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include "host/present/display.h"
#include "runtime/doja_runtime.h"

namespace tovra::testing_sdl {

// A hidden window of w x h with a software renderer and both textures, as
// the host creates them; queued events are dropped.
inline void attach_window(DojaRuntime&, int w, int h) {
  HostDisplay& d = host_display();
  d.window = SDL_CreateWindow("t", 0, 0, w, h, SDL_WINDOW_HIDDEN);
  ASSERT_NE(d.window, nullptr) << SDL_GetError();
  d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(d.renderer, nullptr) << SDL_GetError();
  d.base_texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 240, 260);
  d.hd_texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 720, 780);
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
