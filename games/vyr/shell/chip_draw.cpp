// A chip's parts on the screen: picture card, code letter, name, attack
// power, element, icon, class mark, capacity and description window.
#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS {

using tovra::games::at;
using tovra::DojaRuntime;

namespace HvCanvas {

namespace {

// Power is shown for attack chips only; chip 173 never shows one.
void power(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y, int32_t digits) {
  // An attack power of 0 or less also draws nothing, so a caller can pass any chip without testing
  // it first.
  const int32_t p = vyr::Tip_power(rt, tip);
  if (p <= 0 || vyr::Tip_w2_b3(rt, tip) > 2 || vyr::Tip_tid(rt, tip) == 173) return;
  NumDraw(rt, p, x, y, 24, 1, digits);
}

}  // namespace

// Pictures sit on a 13-pixel grid, 18 to a row, so picture 40 starts at sx 52, sy 26. The 14-pixel
// cut is one wider than that grid, so neighbouring pictures share a border line. Mode 0 adds a
// black 16-pixel frame around the cut, mode 1 leaves the frame out, mode 2 trims the border to 12
// pixels, and a larger mode is itself the size in pixels.
void TipCardDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y, int32_t mode, int32_t tint) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  const int32_t pic = vyr::Tip_w1_b0(rt, tip);
  int32_t sx = tovra::java::rem_i32(pic, 18) * 13;
  int32_t sy = tovra::java::div_i32(pic, 18) * 13;
  int32_t size = mode;
  if (mode == 0) {
    tovra::games::set_rgb(rt, g, 0, 0, 0);
    tovra::games::fill_rect(rt, g, x, y, 16, 16);
    x += 1;
    y += 1;
    size = 14;
  } else if (mode == 1) {
    size = 14;
  } else if (mode == 2) {
    sx += 1;
    sy += 1;
    size = 12;
  }
  if (tint == 0) {
    tovra::games::set_rgb(rt, g, 184, 184, 176);
  } else {
    // The backing colour follows the chip's mark only when tint is non-zero. It has to be filled
    // before the picture, which is drawn over it.
    const int32_t rank = vyr::Tip_mark(rt, tip);
    if (rank == 3) {
      tovra::games::set_rgb(rt, g, 206, 145, 172);
    } else if (rank == 2) {
      tovra::games::set_rgb(rt, g, 184, 220, 222);
    } else {
      tovra::games::set_rgb(rt, g, 232, 216, 128);
    }
  }
  tovra::games::fill_rect(rt, g, x, y, size, size);
  tovra::games::draw_region(rt, g, at(rt, sf_app_HvCanvas_spr_img, 64), x, y, sx, sy, size, size);
}

// Codes count from 1, so 1 + 64 gives "A" and 26 + 64 gives "Z". Code 100 is the exception and
// shows as a star.
void TipCodeDraw(DojaRuntime& rt, int32_t, int32_t code, int32_t x, int32_t y, int32_t) {
  StrDraw(rt, code == 100 ? tovra::new_string_literal(rt, "*") : tovra::games::string_of_byte(rt, static_cast<int8_t>(code + 64)),
          x, y);
}

void TipAtkDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) { power(rt, tip, x, y, 0); }
void TipAtkDrawR(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) { power(rt, tip, x, y, 1); }

// The element, mark and icon cells share sheet 58, starting at 70, 99 and 115. A value past the
// end of the sheet makes SprDraw show its fallback cell instead.
void TipElemDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) {
  SprDraw(rt, 58, 70 + vyr::Tip_elem(rt, tip), x, y, 0);
}

void TipIconDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) {
  SprDraw(rt, 58, 115 + vyr::Tip_icon(rt, tip), x, y, 0);
}

void TipMarkDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) {
  SprDraw(rt, 58, 99 + vyr::Tip_mark(rt, tip), x, y, 0);
}

void TipMbDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) {
  NumDraw(rt, vyr::Tip_capacity(rt, tip), x, y, 16, 1, 2);
  SprDraw(rt, 58, 69, x + 3, y + 7, 0);
}

void TipNameDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) { StrDraw(rt, vyr::Tip_name(rt, tip), x, y); }

int32_t MesWinDraw2(DojaRuntime& rt, int32_t) { return MesWinDraw(rt, 2); }

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
