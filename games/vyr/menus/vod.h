// What the VOD menu's pages share beyond the translated methods.
#pragma once
#include <cstdint>

#include "games/common/jcall.h"
#include "games/common/jdraw.h"
#include "games/common/jlib.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS::HvCanvas {

// Key bits the pages test.
inline constexpr int32_t kKey1 = 1 << 1, kKey4 = 1 << 4, kPound = 1 << 11, kLeft = 1 << 16, kUp = 1 << 17,
                         kRight = 1 << 18, kDown = 1 << 19, kSelect = 1 << 20, kSoft1 = 1 << 21, kSoft2 = 1 << 22;

// The keys held this frame as a list screen counts them: UP, DOWN, key 1
// and key 4 held repeat from the fourth frame after their press, counted in
// rep_cnt.
inline int32_t list_held_keys(Rt& rt, int32_t canvas) {
  int32_t held = tovra::games::keypad_state(rt, canvas, tovra::games::kAppCanvas);
  int32_t& rep = sf_app_HvCanvas_rep_cnt;
  if ((held & (kUp | kDown | kKey1 | kKey4)) == 0) rep = 0;
  if (rep > 0) {
    if (rep < 4) held = 0;
    rep += 1;
  }
  return held;
}

// UP (d < 0) or DOWN over a list of n rows shown 7 at a time: the view
// follows the cursor.
inline void list_step(int32_t& top, int32_t& cur, int32_t n, int32_t d) {
  if (d < 0 && cur > 0) {
    cur -= 1;
    if (cur < top) top -= 1;
  } else if (d > 0 && cur < n - 1) {
    cur += 1;
    if (cur - top >= 7) top += 1;
  }
}

// Key 1 (d < 0) or key 4 over the same list: the view pages by 7 within its
// range and the cursor moves with it.
inline void list_page(int32_t& top, int32_t& cur, int32_t n, int32_t d) {
  if (d < 0 && top > 0) {
    const int32_t moved = top < 7 ? top : 7;
    top -= moved;
    cur -= moved;
  } else if (d > 0 && top < n - 7) {
    const int32_t moved = n - 7 - top < 7 ? n - 7 - top : 7;
    top += moved;
    cur += moved;
  }
}

// After a list of n rows lost a row: the window keeps 7 rows in view while
// there are 7, and the cursor stays on a row.
inline void keep_window(int32_t n, int32_t& top, int32_t& cur) {
  if (n >= 7 && n - top < 7) {
    top -= 1;
    cur -= 1;
  }
  if (cur >= n) cur -= 1;
}

// What the player sees when the save did not reach the phone's storage.
inline constexpr const char* kSaveFailed = kEnBuild ? "The game could not be saved." : "セーブできませんでした。";

// Puts a text of one line into the message window's page.
void message_text(Rt& rt, const char* text);

// Whether p is a position of the pack that holds an owned entry.
bool pack_position_valid(int32_t p);

// Graphics.drawRect: the outline covers (w + 1) x (h + 1) pixels.
inline void draw_rect(Rt& rt, int32_t g, int32_t x, int32_t y, int32_t w, int32_t h) {
  tovra::games::draw_rect(rt, g, x, y, w, h);
}

}  // namespace vyr::VYR_NS::HvCanvas
