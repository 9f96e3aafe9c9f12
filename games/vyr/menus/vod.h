// What the VOD menu's pages share beyond the translated methods.
#pragma once
#include <cstdint>

#include "games/common/jcall.h"
#include "games/common/jdraw.h"
#include "games/common/jlib.h"
#include "games/common/keys.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS::HvCanvas {

// The key bits the pages test.
using namespace tovra::games::keys;

// The key latch of the pages: a press is acted on once, then cleared.
inline int32_t& key_press() { return sf_app_HvCanvas_key_press; }
inline bool new_press(int32_t bit) { return key_press() == bit; }
// A repeatable key acts on a new press or while held past the pause.
inline bool press_or_held(int32_t bit, int32_t held) { return key_press() == bit || (held & bit) != 0; }

// The pointing hand, swaying over three frames, and the pages' white text.
inline int32_t hand_step() { return (sf_app_HvCanvas_frame_cnt / 2) % 3; }
inline void hand(DojaRuntime& rt, int32_t x, int32_t y) { SprDraw(rt, 58, 112, x + hand_step(), y, 0); }
inline void white(DojaRuntime& rt) { tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255); }

// The keys held this frame as a list screen counts them: UP, DOWN, key 1
// and key 4 held repeat from the fourth frame after their press, counted in
// rep_cnt.
inline int32_t list_held_keys(DojaRuntime& rt, int32_t canvas) {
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
void message_text(DojaRuntime& rt, const char* text);

// Whether p is a position of the pack that holds an owned entry.
bool pack_position_valid(int32_t p);

// Graphics.drawRect: the outline covers (w + 1) x (h + 1) pixels.
inline void draw_rect(DojaRuntime& rt, int32_t g, int32_t x, int32_t y, int32_t w, int32_t h) {
  tovra::games::draw_rect(rt, g, x, y, w, h);
}

}  // namespace vyr::VYR_NS::HvCanvas
