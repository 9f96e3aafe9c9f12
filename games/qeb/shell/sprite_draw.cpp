// Sprite cells, animation frames, whole pictures and one-line texts.
#include "games/qeb/methods.h"
#include "games/common/jlib.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;
using tovra::games::jcall;
using tovra::games::jcall_int;

namespace {

// Two-level lookup, table[s][c]. Both references are resolved on each call, so a table replaced at
// run time is picked up at the next draw.
int32_t cell_of(DojaRuntime& rt, int32_t table, int32_t s, int32_t c) { return *iaload(rt, *iaload(rt, table, s), c); }
// Three-level lookup, table[s][a][f], used for the animation tables.
int32_t frame_of(DojaRuntime& rt, int32_t table, int32_t s, int32_t a, int32_t f) {
  return *iaload(rt, *iaload(rt, *iaload(rt, table, s), a), f);
}
int32_t sheet(DojaRuntime& rt, int32_t s) { return *iaload(rt, sf_app_HvCanvas_spr_img, s); }

// draw_string places text by its baseline, so the descent is subtracted to make y the bottom of
// the text: y 100 with a descent of 3 draws at 97.
void str_draw_on(DojaRuntime& rt, int32_t g, int32_t text, int32_t x, int32_t y) {
  const int32_t d = font_descent(rt, sf_app_HvCanvas_font);
  draw_string(rt, g, text, x, y - d);
}

}  // namespace

namespace HvCanvas {

// Any nonzero to_back draws to the off-screen buffer instead of the screen. The cell's own offset
// is added to x and y, so the caller passes the sprite's anchor and not its top left corner.
void SprDraw(DojaRuntime& rt, int32_t s, int32_t c, int32_t x, int32_t y, int32_t to_back) {
  const int32_t g = to_back != 0 ? sf_app_HvCanvas_buf_g : sf_app_HvCanvas_scr_g;
  const int32_t image = sheet(rt, s);
  const int32_t dx = x + cell_of(rt, sf_app_HvCanvas_spr_ox, s, c);
  const int32_t dy = y + cell_of(rt, sf_app_HvCanvas_spr_oy, s, c);
  draw_region(rt, g, image, dx, dy, cell_of(rt, sf_app_HvCanvas_spr_sx, s, c), cell_of(rt, sf_app_HvCanvas_spr_sy, s, c),
              cell_of(rt, sf_app_HvCanvas_spr_w, s, c), cell_of(rt, sf_app_HvCanvas_spr_h, s, c));
}

// Draws to the sub surface and leaves out the cell offset, so here x and y are the top left corner
// itself.
void SprDrawClip(DojaRuntime& rt, int32_t s, int32_t c, int32_t x, int32_t y) {
  const int32_t image = sheet(rt, s);
  draw_region(rt, sf_app_HvCanvas_sub_g, image, x, y, cell_of(rt, sf_app_HvCanvas_spr_sx, s, c),
              cell_of(rt, sf_app_HvCanvas_spr_sy, s, c), cell_of(rt, sf_app_HvCanvas_spr_w, s, c),
              cell_of(rt, sf_app_HvCanvas_spr_h, s, c));
}

// Mirrored about x + axis when flip is 1; the flip mode is 0 again afterwards.
static void flip_draw(DojaRuntime& rt, int32_t s, int32_t c, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t flip,
                      int32_t axis) {
  const int32_t w = cell_of(rt, sf_app_HvCanvas_spr_w, s, c);
  const int32_t ox = cell_of(rt, sf_app_HvCanvas_spr_ox, s, c);
  const int32_t oy = cell_of(rt, sf_app_HvCanvas_spr_oy, s, c);
  const int32_t g = sf_app_HvCanvas_scr_g;
  int32_t left;
  if (flip == 1) {
    set_flip_mode(rt, g, 1);
    // Reflects the unflipped span about x + axis. With x 40, ox 4, dx 2, w 24 and axis 20, the
    // plain span is 46 to 70; the mirrored left edge is 40 - 4 - 2 - 24 + 40 = 50, giving 50 to 74
    // around 60.
    left = x - ox - dx - w + 2 * axis;
  } else {
    left = x + ox + dx;
  }
  draw_region(rt, g, sheet(rt, s), left, y + oy + dy, cell_of(rt, sf_app_HvCanvas_spr_sx, s, c),
              cell_of(rt, sf_app_HvCanvas_spr_sy, s, c), w, cell_of(rt, sf_app_HvCanvas_spr_h, s, c));
  // The flip mode stays on the graphics object, so without this reset later screen drawing would
  // come out mirrored too.
  if (flip != 0) set_flip_mode(rt, g, 0);
}

// The axis of 20 is half of the 40-pixel column used below, so a flipped sprite stays within its
// own column.
void FlipDraw(DojaRuntime& rt, int32_t s, int32_t c, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t flip) {
  flip_draw(rt, s, c, x, y, dx, dy, flip, 20);
}

void FlipDraw2(DojaRuntime& rt, int32_t s, int32_t c, int32_t x, int32_t y, int32_t flip) {
  flip_draw(rt, s, c, x, y, 0, 0, flip, 10);
}

// Draws one animation frame on the panel grid and returns its cell number. Column 2, row 1 lands
// at x 80, y 105 + 24 = 129. A negative cell means nothing to show: it is returned before any
// drawing or sound.
int32_t AtaSprDraw(DojaRuntime& rt, int32_t s, int32_t a, int32_t f, int32_t col, int32_t row, int32_t dx, int32_t dy,
                   int32_t flip, int32_t se, int32_t quiet) {
  // The offsets are read before the cell is tested, so both offset tables need an entry even for a
  // frame without a picture.
  const int32_t ax = frame_of(rt, sf_app_HvCanvas_anm_x, s, a, f);
  const int32_t ay = frame_of(rt, sf_app_HvCanvas_anm_y, s, a, f);
  const int32_t cell = frame_of(rt, sf_app_HvCanvas_anm_cell, s, a, f);
  if (cell < 0) return cell;
  // The frame offset goes in through dx, so a flip mirrors it along with the cell: an ax that
  // moves right normally moves left when flipped.
  FlipDraw(rt, s, cell, 40 * col, 105 + 24 * row, ax + dx, ay + dy, flip);
  // Values of se from 1 to 9 become negative ids, which sePlay ignores; 10 plays id 0. Priority 0
  // can take over only a channel whose priority is 0 or less.
  if (quiet == 0 && se > 0) sePlay(rt, se - 10, 0);
  return cell;
}

// Same placement and negative-cell rule as AtaSprDraw, without the sound.
int32_t FlipSprDraw(DojaRuntime& rt, int32_t s, int32_t a, int32_t f, int32_t col, int32_t row, int32_t dx, int32_t dy,
                    int32_t flip) {
  const int32_t ax = frame_of(rt, sf_app_HvCanvas_anm_x, s, a, f);
  const int32_t ay = frame_of(rt, sf_app_HvCanvas_anm_y, s, a, f);
  const int32_t cell = frame_of(rt, sf_app_HvCanvas_anm_cell, s, a, f);
  if (cell < 0) return cell;
  FlipDraw(rt, s, cell, 40 * col, 105 + 24 * row, ax + dx, ay + dy, flip);
  return cell;
}

// Takes pixel coordinates instead of a grid position and does not read the frame offsets. Only
// animation 2 is mirrored.
int32_t FlipSprDraw2(DojaRuntime& rt, int32_t s, int32_t a, int32_t f, int32_t x, int32_t y) {
  const int32_t flip = a == 2 ? 1 : 0;
  const int32_t cell = frame_of(rt, sf_app_HvCanvas_anm_cell, s, a, f);
  if (cell < 0) return cell;
  FlipDraw2(rt, s, cell, x, y, flip);
  return cell;
}

void ImgDraw(DojaRuntime& rt, int32_t n, int32_t x, int32_t y) {
  // The limit is the array's length, so a number equal to it already draws nothing.
  if (n >= tovra::array_length(rt, sf_app_HvCanvas_img)) return;
  draw_image(rt, sf_app_HvCanvas_scr_g, *iaload(rt, sf_app_HvCanvas_img, n), x, y);
}

void StrDraw(DojaRuntime& rt, int32_t text, int32_t x, int32_t y) { str_draw_on(rt, sf_app_HvCanvas_scr_g, text, x, y); }

void StrDrawBuf(DojaRuntime& rt, int32_t text, int32_t x, int32_t y) {
  str_draw_on(rt, sf_app_HvCanvas_buf_g, text, x, y);
}

// Centred on x; half the width truncates toward zero.
void StrDrawCenter(DojaRuntime& rt, int32_t text, int32_t x, int32_t y) {
  // A text 35 wide centred on 120 starts at 120 - 17 = 103.
  StrDraw(rt, text, x - string_width(rt, sf_app_HvCanvas_font, text) / 2, y);
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
