// Drawing and key helpers that the VOD menu's pages share.
#pragma once
#include <cstdint>

#include "games/common/jlib.h"
#include "games/qeb/menus/vod_keys.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas::vod {

// Cell n of the interface set on the screen.
inline void cell(tovra::DojaRuntime& rt, int32_t n, int32_t x, int32_t y) { SprDraw(rt, 44, n, x, y, 0); }
inline void colour(tovra::DojaRuntime& rt, int32_t r, int32_t g, int32_t b) {
  tovra::games::set_rgb(rt, sf_app_HvCanvas_scr_g, r, g, b);
}
inline int32_t word(tovra::DojaRuntime& rt, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_vod_str, i); }
inline int32_t wobble() { return (sf_app_HvCanvas_frame_cnt / 2) % 3; }
inline bool pressed(int32_t bit) { return sf_app_HvCanvas_key_push == bit; }
inline int32_t decimal(tovra::DojaRuntime& rt, int32_t n) {
  tovra::games::JavaStringBuffer sb(rt);
  return sb.num(n).to_string();
}
// The slider of a list with n rows, 7 of them visible.
inline int32_t slider_y(int32_t y0, int32_t top, int32_t n, int32_t visible = 7) {
  return n > visible ? y0 + tovra::java::div_i32(top * 92, n - visible) : y0;
}
// Page keys of a list showing 7 rows: the first row moves by 7, stopping at
// 0 or at last_top, and the cursor moves by as much as the first row did.
inline void page_up(int32_t& cur, int32_t& top) {
  if (top <= 0) return;
  const int32_t d = top - 7 < 0 ? top : 7;
  top -= d;
  cur -= d;
}
inline void page_down(int32_t& cur, int32_t& top, int32_t last_top) {
  if (top >= last_top) return;
  const int32_t d = top + 7 > last_top ? last_top - top : 7;
  top += d;
  cur += d;
}
// The start of a shop-like frame: the soft labels, the keys, the backdrop.
ListKeys shop_frame_start(tovra::DojaRuntime& rt, int32_t canvas);

// Back to the top menu on the item that was left, with its help line.
void back_to_top(tovra::DojaRuntime& rt, int32_t item);

// UP, DOWN and the page keys 1 and 4 over a list of n rows, 7 visible.
// False when no list key counts this frame.
bool list_keys(ListKeys& keys, int32_t& cur, int32_t& top, int32_t n);

// The list keys of the shop-like scenes: as list_keys, but the repeat
// counter also counts the move.
bool shop_list_keys(ListKeys& keys, int32_t& cur, int32_t& top, int32_t cnt);
// A failed save: the message window shows the network failure text.
void show_save_failure(tovra::DojaRuntime& rt, int32_t canvas);
// The yes/no hand's x for choice 1 (yes) or 2 (no), before the wobble.
int32_t choice_x(tovra::DojaRuntime& rt, int32_t choice);
// The decimal text of n as the bytes of a message insert.
int32_t insert_of(tovra::DojaRuntime& rt, int32_t s);

void library_page(tovra::DojaRuntime& rt, int32_t canvas, ListKeys& keys);
void mail_page(tovra::DojaRuntime& rt, int32_t canvas, ListKeys& keys);
void status_page(tovra::DojaRuntime& rt, int32_t canvas, ListKeys& keys);
void skills_page(tovra::DojaRuntime& rt, int32_t canvas, ListKeys& keys);

}  // namespace qeb::QEB_NS::HvCanvas::vod
