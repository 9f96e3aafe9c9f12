// The text plate, the loading progress line, face boxes and the full-screen
// transitions.
#include <algorithm>

#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/common/jlib.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;

namespace {

// Faces 31, 131, 231 and so on mean "no portrait"; the window functions return or skip before
// looking up a sheet.
bool no_face(int32_t face) { return face % 100 == 31; }

// Portrait sheet and cell of a face number; the background it sits on.
void face_cell(int32_t face, int32_t& set, int32_t& cell) {
  // Three number ranges map to three sheets: face 12 is cell 12 of sheet 47, face 25 is cell 5 of
  // sheet 49, face 125 is cell 5 of sheet 50.
  if (face < 20) {
    set = 47;
    cell = face;
  } else if (face < 100) {
    set = 49;
    cell = face - 20;
  } else {
    set = 50;
    cell = face - 120;  // 100 to 119 give a negative cell, which the table refuses
  }
}
void face_background(DojaRuntime& rt, int32_t face) {
  if (face < 100)
    set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
  else
    set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 0);
}

}  // namespace

namespace HvCanvas {

void TextBoxDraw(DojaRuntime& rt, int32_t, int32_t text, int32_t x, int32_t y) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, x, y, 128, 18);
  // The second black box, one pixel right and down, leaves a shadow: after the white 126 by 16
  // fill the right and bottom edges are two pixels thick, the others one.
  fill_rect(rt, g, x + 1, y + 1, 128, 18);
  set_rgb(rt, g, 255, 255, 255);
  fill_rect(rt, g, x + 1, y + 1, 126, 16);
  set_rgb(rt, g, 0, 0, 0);
  const int32_t w = string_width(rt, sf_app_HvCanvas_font, text);
  // Centres the text in the plate: a width of 100 starts it at x + 14. Text wider than 128 starts
  // left of the plate.
  StrDraw(rt, text, x + (128 - w) / 2, y + 15);
}

void ProgressDraw(DojaRuntime& rt, int32_t canvas, int32_t row, int32_t percent) {
  constexpr int32_t kLineX = kEnBuild ? 111 : 95;
  constexpr int32_t kClearX = kEnBuild ? 101 : 85;
  constexpr int32_t kTextX = kEnBuild ? 106 : 90;
  constexpr int32_t kRow3TextX = kEnBuild ? 121 : 100;
  const int32_t g = sf_app_HvCanvas_scr_g;
  lock(rt, g);
  // One percent is one pixel of bar. The bar takes whatever colour is current, which is why the
  // finished branch sets white again before it returns.
  fill_rect(rt, g, kLineX, 15 * row + 98, percent, 2);
  unlock(rt, g);
  if (percent < 100) return;
  FlushWait(rt, canvas, 50);
  set_rgb(rt, g, 0, 0, 0);
  // The width of 240 runs past the right edge, so the rest of the row is cleared whatever the
  // build's start column.
  fill_rect(rt, g, kClearX, 15 * row + 95, 240, 12);
  set_rgb(rt, g, 0, 255, 0);
  const int32_t done = *iaload(rt, HvCanvas_boot_mes(rt, canvas), 4);
  StrDraw(rt, done, kTextX, 15 * row + 105);
  if (row == 3) StrDraw(rt, done, kRow3TextX, 90);
  set_rgb(rt, g, 255, 255, 255);
}

void FillDraw(DojaRuntime& rt, int32_t, int32_t step) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 0, 0, 0);
  // Six pairs of 20 pixel bands close in from opposite sides. At step 3 the left ones are 105 wide
  // and the right ones start at 135; at step 7 (245) both cover the full width.
  for (int32_t b = 0; b < 6; ++b) {
    fill_rect(rt, g, 0, 40 * b, 35 * step, 20);
    fill_rect(rt, g, 240 - 35 * step, 40 * b + 20, 240, 20);
  }
}

void WinDraw(DojaRuntime& rt, int32_t, int32_t face) {
  if (no_face(face)) return;
  int32_t set, cell;
  face_cell(face, set, cell);
  face_background(rt, face);
  fill_rect(rt, sf_app_HvCanvas_scr_g, 7, 176, 40, 46);
  SprDraw(rt, set, cell, 8, 177, 0);
}

void WinDraw2(DojaRuntime& rt, int32_t face, int32_t x, int32_t y) {
  if (no_face(face)) return;
  // The quake offset moves the box and its portrait sideways together, while y stays fixed.
  const int32_t xq = x + sf_app_HvCanvas_quake_x;
  int32_t set, cell;
  face_cell(face, set, cell);
  face_background(rt, face);
  fill_rect(rt, sf_app_HvCanvas_scr_g, xq - 1, y - 1, 40, 46);
  SprDraw(rt, set, cell, xq, y, 0);
}

int32_t WinDrawAnim(DojaRuntime& rt, int32_t, int32_t f1, int32_t f2, int32_t f3, int32_t f4) {
  const int32_t in[4] = {f1, f2, f3, f4};
  int32_t faces[4] = {0, 0, 0, 0};
  int32_t n = 0;
  for (int32_t f : in)
    if (!no_face(f)) faces[n++] = f;
  // box_x is indexed by the number of faces, then by position, so faces 3, 31, 5, 31 become two
  // boxes placed from row 1. Drawing runs backwards, which puts earlier faces on top. With no
  // faces the loop is skipped and row -1 is never read.
  for (int32_t i = n - 1; i >= 0; --i)
    WinDraw2(rt, faces[i], *iaload(rt, *iaload(rt, sf_app_HvCanvas_box_x, n - 1), i), 110);
  return n;
}

int32_t Wipe(DojaRuntime& rt, int32_t, int32_t step, int32_t kind) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 255, 255, 255);
  int32_t result = 0;
  switch (kind) {
    case 0: {
      // A thin strip widens first, reaching full width at step 5 (5 * 25 >= 120), and then grows
      // in height until top drops below 0 at step 11.
      const int32_t left = std::max(0, 120 - 5 * step * step);
      int32_t top = 118;
      if (left == 0) top = 118 - 3 * (step - 4) * (step - 4);
      if (top < 0) {
        top = 0;
        // The first call with the screen full only sets the flag; the next one clears it and
        // reports completion, so the full white screen lasts one more call.
        if (sf_app_HvCanvas_wipe_flg == 0) {
          sf_app_HvCanvas_wipe_flg = 1;
        } else {
          sf_app_HvCanvas_wipe_flg = 0;
          result = 1;
        }
      }
      fill_rect(rt, g, left, top, 240 - 2 * left, 240 - 2 * top);
      return result;
    }
    case 1: {
      const int32_t h = std::max(0, 120 - 3 * step * step);
      fill_rect(rt, g, 0, 0, 240, h);
      fill_rect(rt, g, 0, 240 - h, 240, 120);
      break;
    }
    case 2: {
      const int32_t m = std::min(120, 3 * step * step);
      // The picture goes down first, then a white band that shrinks towards the middle, so the
      // image is uncovered from the top and bottom edges.
      draw_image(rt, g, sf_app_HvCanvas_buf_img, 0, 0);
      fill_rect(rt, g, 0, m, 240, 240 - 2 * m);
      break;
    }
    case 3: {
      const int32_t h = std::min(120, 3 * step * step);
      fill_rect(rt, g, 0, 0, 240, h);
      fill_rect(rt, g, 0, 240 - h, 240, 120);
      break;
    }
    default:
      return 0;
  }
  // The bar wipes report completion once their full extent has been shown
  // for a frame, so that the screens waiting on them can move on (the bars
  // are fully out from step 7, 3 * 7 * 7 >= 120).
  return step >= 8 ? 1 : 0;
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
