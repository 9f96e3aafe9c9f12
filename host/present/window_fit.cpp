/*
 * Fits a window into a display's usable area with its proportions kept. The arithmetic sits in one
 * function that touches no window. A new window gets its place from the first display's area,
 * while a framed one is measured against its own display less the borders, then resized and moved
 * only if it sticks out.
 */
#include "host/present/window_fit.h"

#include <SDL.h>

#include <algorithm>

namespace tovra {

WindowPlace fit_window_to_area(int32_t w, int32_t h, int32_t area_x, int32_t area_y, int32_t area_w, int32_t area_h) {
  WindowPlace p{static_cast<int32_t>(SDL_WINDOWPOS_CENTERED), static_cast<int32_t>(SDL_WINDOWPOS_CENTERED), w, h};
  // Also keeps the divisions below from a zero width or height.
  if (w < 1 || h < 1 || area_w < 1 || area_h < 1) return p;
  if (w > area_w || h > area_h) {
    // The side that overflows most decides; the other follows it, so the
    // picture keeps its shape. 64-bit: sizes times sizes.
    if (static_cast<int64_t>(w) * area_h >= static_cast<int64_t>(h) * area_w) {
      p.w = area_w;
      p.h = static_cast<int32_t>(std::max<int64_t>(1, static_cast<int64_t>(h) * area_w / w));
    } else {
      // 720x780 in an area of 1280x720: 720 * 720 is less than 780 * 1280, so height decides and
      // the width becomes 720 * 720 / 780 = 664.
      p.h = area_h;
      p.w = static_cast<int32_t>(std::max<int64_t>(1, static_cast<int64_t>(w) * area_h / h));
    }
  }
  p.x = area_x + (area_w - p.w) / 2;
  p.y = area_y + (area_h - p.h) / 2;
  return p;
}

namespace {

SDL_Rect usable_area(int display) {
  SDL_Rect area{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w < 1 || area.h < 1) {
    // The full bounds stand in for the usable ones; if they fail too, the empty area tells the
    // fitting to leave the size alone.
    if (SDL_GetDisplayBounds(display, &area) != 0) area = SDL_Rect{0, 0, 0, 0};
  }
  return area;
}

}  // namespace

WindowPlace place_new_window(int32_t w, int32_t h) {
  const SDL_Rect area = usable_area(0);
  return fit_window_to_area(w, h, area.x, area.y, area.w, area.h);
}

void fit_window_frame(SDL_Window* window, int32_t w, int32_t h) {
  if (!window) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 || top + left + bottom + right <= 0) return;
  const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
  const SDL_Rect area = usable_area(display);
  if (area.w <= left + right || area.h <= top + bottom) return;
  // SDL sizes and places the inside of a window, so the borders are taken off the area first.
  const WindowPlace p =
      fit_window_to_area(w, h, area.x + left, area.y + top, area.w - left - right, area.h - top - bottom);
  int cw = 0, ch = 0, cx = 0, cy = 0;
  SDL_GetWindowSize(window, &cw, &ch);
  SDL_GetWindowPosition(window, &cx, &cy);
  // A frame that fits already stays where it is.
  if (cw <= p.w && ch <= p.h && cx - left >= area.x && cy - top >= area.y && cx + cw + right <= area.x + area.w &&
      cy + ch + bottom <= area.y + area.h)
    return;
  SDL_SetWindowSize(window, p.w, p.h);
  SDL_SetWindowPosition(window, p.x, p.y);
}

}  // namespace tovra
