// Sprite cells, animations, multi-part animation entries, GIF pictures and
// the blind-stripe fill.
#include "games/common/jlib.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS {

using tovra::games::at;
using tovra::DojaRuntime;

namespace HvCanvas {

namespace {

// Any non-zero buf selects the back buffer, 0 the screen.
int32_t target(int32_t buf) { return buf != 0 ? sf_app_HvCanvas_back_g : sf_app_HvCanvas_scr_g; }

// One cell's table entries; the sheet's image is read first, as every draw
// does, so a sheet of 71 or more is an index fault.
struct CellRect {
  // The source rectangle in the sheet (sx, sy, w, h), and the offset (ox, oy) from the caller's
  // position to the place where the cut-out goes.
  int32_t image, sx, sy, w, h, ox, oy;
};
CellRect cell_rect(DojaRuntime& rt, int32_t sheet, int32_t cell) {
  CellRect c;
  c.image = at(rt, sf_app_HvCanvas_spr_img, sheet);
  c.sx = at(rt, sf_app_HvCanvas_spr_sx, sheet, cell);
  c.sy = at(rt, sf_app_HvCanvas_spr_sy, sheet, cell);
  c.w = at(rt, sf_app_HvCanvas_spr_w, sheet, cell);
  c.h = at(rt, sf_app_HvCanvas_spr_h, sheet, cell);
  c.ox = at(rt, sf_app_HvCanvas_spr_ox, sheet, cell);
  c.oy = at(rt, sf_app_HvCanvas_spr_oy, sheet, cell);
  return c;
}

// A cell counts as present below the length of its sheet's x-offset row.
bool has_cell(DojaRuntime& rt, int32_t sheet, int32_t cell) {
  // Only the upper end is tested. A negative cell passes, which is why the animation methods
  // return on one before they get to a draw.
  return cell < tovra::games::length(rt, at(rt, sf_app_HvCanvas_spr_ox, sheet));
}

void draw_cell(DojaRuntime& rt, int32_t g, const CellRect& c, int32_t x, int32_t y) {
  tovra::games::draw_region(rt, g, c.image, x, y, c.sx, c.sy, c.w, c.h);
}

// CellFlipDraw and CellFlipDraw2: flip 1 mirrors inside a frame of `frame`
// pixels from x; any other non-zero flip draws plainly but still resets.
void cell_flip(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t flip,
               int32_t frame) {
  if (!has_cell(rt, sheet, cell)) {
    SprDrawZero(rt, x, y, 0);
    return;
  }
  const int32_t g = sf_app_HvCanvas_scr_g;
  const CellRect c = cell_rect(rt, sheet, cell);
  // Mirroring keeps the gap to the frame's edge but moves it to the other side. With x 100, frame
  // 40, offset 5 and width 20, the plain cell starts at 105 and the mirrored one at 100 + 40 - 5 -
  // 20 = 115, ending 5 pixels before 140.
  int32_t left = x + c.ox + dx;
  if (flip == 1) {
    tovra::games::set_flip_mode(rt, g, 1);
    left = x + frame - (c.ox + dx) - c.w;
  }
  draw_cell(rt, g, c, left, y + c.oy + dy);
  // The flip mode belongs to the Graphics and outlasts this draw, so it must go back to 0 or the
  // next picture would be flipped too.
  if (flip != 0) tovra::games::set_flip_mode(rt, g, 0);
}

}  // namespace

void SprDraw(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t buf) {
  if (!has_cell(rt, sheet, cell)) {
    SprDrawZero(rt, x, y, buf);
    return;
  }
  const CellRect c = cell_rect(rt, sheet, cell);
  draw_cell(rt, target(buf), c, x + c.ox, y + c.oy);
}

// Differs from SprDraw in three ways: it paints into back2_img, ignores the cell's own offset, and
// draws nothing at all for a missing cell.
void SprDrawClip(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y) {
  if (!has_cell(rt, sheet, cell)) return;
  draw_cell(rt, sf_app_HvCanvas_back2_g, cell_rect(rt, sheet, cell), x, y);
}

// Hands the flip value straight to the Graphics and leaves the offset as it is, whereas cell_flip
// also moves the cell within a frame.
void FlipSprDrawBuf(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t buf, int32_t flip) {
  if (!has_cell(rt, sheet, cell)) {
    SprDrawZero(rt, x, y, buf);
    return;
  }
  const int32_t g = target(buf);
  const CellRect c = cell_rect(rt, sheet, cell);
  if (flip != 0) tovra::games::set_flip_mode(rt, g, flip);
  draw_cell(rt, g, c, x + c.ox, y + c.oy);
  if (flip != 0) tovra::games::set_flip_mode(rt, g, 0);
}

void CellFlipDraw(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t dx, int32_t dy,
                  int32_t flip) {
  cell_flip(rt, sheet, cell, x, y, dx, dy, flip, 40);
}

void CellFlipDraw2(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t flip) {
  cell_flip(rt, sheet, cell, x, y, 0, 0, flip, 20);
}

// Mode 1 moves the cell right by its width and mode 2 down by its height. There is no fallback
// cell here: a cell outside the tables is an index fault.
void PartCellDraw(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t dx, int32_t dy,
                  int32_t mode, int32_t mirror) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  if (mode != 0) tovra::games::set_flip_mode(rt, g, mode);
  const CellRect c = cell_rect(rt, sheet, cell);
  int32_t left = x + dx + c.ox + (mode == 1 ? c.w : 0);
  const int32_t top = y + dy + c.oy + (mode == 2 ? c.h : 0);
  if (mirror == 1) {
    static constexpr int32_t kMirrored[4] = {1, 0, 3, 3};
    tovra::games::set_flip_mode(rt, g, kMirrored[mode & 3]);
    // Reflects the cell about the line x + 20. With x 100, left 105 and width 20 it lands at 240 -
    // 105 - 20 = 115, the same place as cell_flip gives in a 40-pixel frame.
    left = 2 * (x + 20) - left - c.w;
  }
  draw_cell(rt, g, c, left, top);
  // Reset without a test, because mirror can have set a flip even when mode is 0.
  tovra::games::set_flip_mode(rt, g, 0);
}

void SprDrawZero(DojaRuntime& rt, int32_t x, int32_t y, int32_t buf) {
  const CellRect c = cell_rect(rt, 0, 0);
  draw_cell(rt, target(buf), c, x + c.ox, y + c.oy);
}

void ImgDraw(DojaRuntime& rt, int32_t n, int32_t x, int32_t y) {
  if (n >= tovra::games::length(rt, sf_app_HvCanvas_gif_img)) return;
  tovra::games::draw_image(rt, sf_app_HvCanvas_scr_g, at(rt, sf_app_HvCanvas_gif_img, n), x, y);
}

void FillDraw(DojaRuntime& rt, int32_t n) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  tovra::games::set_rgb(rt, g, 0, 0, 0);
  // Six pairs of 20-pixel stripes close from opposite sides, 35 pixels for each step of n. At n =
  // 3 the left ones end at 105 and the right ones begin at 135; at n = 7 they span the full 240.
  for (int32_t i = 0; i < 6; ++i) {
    tovra::games::fill_rect(rt, g, 0, 40 * i, 35 * n, 20);
    tovra::games::fill_rect(rt, g, 240 - 35 * n, 40 * i + 20, 240, 20);
  }
}

int32_t AniPartDraw(DojaRuntime& rt, int32_t character, int32_t animation, int32_t frame, int32_t x, int32_t y,
                    int32_t mode, int32_t mirror) {
  // The character is swapped before the tables are read, so offsets, cell and sheet all come from
  // the new one. Form 1 turns 45 into 39.
  if (sf_app_HvCanvas_soul_form != 0 && character == 45) character = 38 + sf_app_HvCanvas_soul_form;
  const int32_t dx = at(rt, sf_app_HvCanvas_ani_dx, character, animation, frame);
  const int32_t dy = at(rt, sf_app_HvCanvas_ani_dy, character, animation, frame);
  const int32_t cell = at(rt, sf_app_HvCanvas_ani_cell, character, animation, frame);
  // A negative cell draws nothing and is handed back as it is; AniDraw takes -2 as the end of the
  // animation.
  if (cell < 0) return cell;
  PartCellDraw(rt, character, cell, x, y, dx, dy, mode, mirror);
  return cell;
}

int32_t FlipSprDraw(DojaRuntime& rt, int32_t character, int32_t animation, int32_t frame, int32_t column, int32_t row,
                    int32_t dx, int32_t dy, int32_t flip) {
  const int32_t ddx = at(rt, sf_app_HvCanvas_ani_dx, character, animation, frame) + dx;
  const int32_t ddy = at(rt, sf_app_HvCanvas_ani_dy, character, animation, frame) + dy;
  const int32_t cell = at(rt, sf_app_HvCanvas_ani_cell, character, animation, frame);
  if (cell < 0) return cell;
  // Turns a grid place into pixels: column 2, row 1 becomes x 80, y 129. The column width equals
  // the 40-pixel frame in which CellFlipDraw mirrors.
  CellFlipDraw(rt, character, cell, column * 40, row * 24 + 105, ddx, ddy, flip);
  return cell;
}

int32_t FlipSprDraw2(DojaRuntime& rt, int32_t character, int32_t animation, int32_t frame, int32_t x, int32_t y) {
  const int32_t flip = animation == 2 ? 1 : 0;  // animation 2 mirrors a side-facing one
  const int32_t cell = at(rt, sf_app_HvCanvas_ani_cell, character, animation, frame);
  if (cell < 0) return cell;
  CellFlipDraw2(rt, character, cell, x, y, flip);
  return cell;
}

int32_t AniDraw(DojaRuntime& rt, int32_t entry, int32_t frame, int32_t x, int32_t y, int32_t mirror, int32_t mute) {
  const int32_t w0 = at(rt, sf_app_HvCanvas_ani_part, entry, 0);
  const int32_t w1 = at(rt, sf_app_HvCanvas_ani_part, entry, 1);
  const int32_t w2 = at(rt, sf_app_HvCanvas_ani_part, entry, 2);
  // The first word packs the part count in bits 0 to 2, the sound in 3 to 8, its frame in 9 to 13
  // and the loop flag in 14. For example, 18530 gives 2 parts, sound 12 on frame 4, and loop 1.
  const int32_t n = w0 & 7, sound = (w0 >> 3) & 63, sound_frame = (w0 >> 9) & 31, loop = (w0 >> 14) & 1;
  int32_t chr[4], ani[4], flip[4];
  const int32_t words[2] = {w1, w2};
  for (int32_t p = 0; p < 4; ++p) {
    // Each part takes 15 bits, two to a word. A part value of 8429 splits into character 45,
    // animation 3 and flip 1.
    const int32_t part = words[p / 2] >> (15 * (p % 2));
    chr[p] = part & 63;
    ani[p] = (part >> 6) & 127;
    flip[p] = (part >> 13) & 3;
  }
  // A stored sound of 0 means none. Others are kept 10 higher than the number played, so 12 plays
  // 2, and only on its one frame.
  if (mute == 0 && frame == sound_frame && sound > 0) sePlay(rt, sound - 10, 0);
  int32_t result = 0;
  for (int32_t i = 0; i < n; ++i) {
    // A part count of 5 to 7 is an index fault, as the game's four-entry lists make it.
    if (i >= 4) throw tovra::JavaException(1, "iaload", i, 4);
    // An ended part does not stop the loop, so the remaining parts are still drawn. The result is
    // 0 while running, 1 at the end of a looping entry and 2 at the end of one that plays once.
    if (AniPartDraw(rt, chr[i], ani[i], frame, x, y, flip[i], mirror) == -2) result = loop == 1 ? 1 : 2;
  }
  return result;
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
