// The window the host shows the game in: SDL's window, its renderer and the
// two streaming textures the picture goes through (240x260, and the HD one).
// All null while headless; the host creates and releases them.
#pragma once

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace tovra {

struct HostDisplay {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* base_texture = nullptr;
  SDL_Texture* hd_texture = nullptr;

  // A picture can be presented: a renderer with at least one texture.
  bool can_present() const { return renderer && (base_texture || hd_texture); }
};

// The process's one display.
HostDisplay& host_display();

}  // namespace tovra
