// The number renderer and the battle field: panel fill, panels, warning
// marks, the field with its darken and brighten steps, and the area plate.
#include "games/qeb/classes.h"
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"


namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;

// Digit sets: kind 0 is set 43 from cell 30, kind 1 set 44 from cell 54, kind
// 2 set 44 from cell 7. (A summary elsewhere names them "sets 30, 54, 7"; those
// are the base cells, and the sets are 43 and 44 as the renderer's own
// description gives them.)
void NumDraw(DojaRuntime& rt, int32_t n, int32_t x, int32_t y, int32_t width, int32_t align, int32_t kind) {
  // The cap keeps n within the seven entries of the digit array: at most 9999999 in the EN build,
  // 999999 otherwise.
  const int32_t limit = kEnBuild ? 10000000 : 1000000;
  if (n >= limit) n = limit - 1;
  // Zero still takes one digit cell; the division loop alone would count none.
  int32_t count = 1;
  if (n > 0) {
    count = 0;
    for (int32_t t = n; t > 0; t /= 10) ++count;
  }
  int32_t digit = tovra::new_int_array(rt, 7);
  // Entry i gets the decimal digit of weight 10^i. For n = 305 and i = 2, p is 1000 and 305 * 10 /
  // 1000 gives 3; for i = 1, p is 100 and 5 * 10 / 100 gives 0.
  for (sf_app_HvCanvas_loop_i = 6; sf_app_HvCanvas_loop_i >= 0; --sf_app_HvCanvas_loop_i) {
    int32_t p = 1;
    for (int32_t k = 0; k <= sf_app_HvCanvas_loop_i; ++k) p *= 10;
    *iaload(rt, digit, sf_app_HvCanvas_loop_i) = tovra::java::div_i32(tovra::java::rem_i32(n, p) * 10, p);
  }
  // Digits are 8 pixels wide. Align 1 sets them flush right in width: 305 in 40 moves x by 16.
  // Align 2 centres them. Align 3 shows exactly width / 8 digits, so 5 in 24 becomes 005 and 305
  // in 16 becomes 05; width must stay below 64 there, as digit has seven entries.
  switch (align) {
    case 1: x += width - 8 * count; break;
    case 2:
      if (width > 0) x += (width - 8 * count) / 2;
      break;
    case 3: count = width / 8; break;
    default: break;
  }
  int32_t set = -1;
  int32_t base = 0;
  if (kind == 0) {
    set = 43;
    base = 30;
  } else if (kind == 1) {
    set = 44;
    base = 54;
  } else if (kind == 2) {
    set = 44;
    base = 7;
  }
  // Runs from the highest digit down, so the leftmost is drawn first. A kind outside 0 to 2 leaves
  // set at -1 and draws nothing.
  for (sf_app_HvCanvas_loop_j = count - 1; sf_app_HvCanvas_loop_j >= 0; --sf_app_HvCanvas_loop_j) {
    int32_t d = *iaload(rt, digit, sf_app_HvCanvas_loop_j);
    if (set >= 0) FlipDraw(rt, set, base + d, x + 8 * (count - 1 - sf_app_HvCanvas_loop_j), y, 0, 0, 0);
  }
}

// Uses the current field colour, so a panel repainted after a FieldDraw step matches the darkened
// or brightened field.
void PanelFill(DojaRuntime& rt, int32_t, int32_t x, int32_t y, int32_t to_back) {
  int32_t g = to_back != 0 ? sf_app_HvCanvas_buf_g : sf_app_HvCanvas_scr_g;
  set_color(rt, g, rgb(rt, sf_app_HvCanvas_col_r, sf_app_HvCanvas_col_g, sf_app_HvCanvas_col_b));
  fill_rect(rt, g, x, y, 40, 24);
}

// The jin side changes the cell only for jou up to 2: jou 1 gives cell 3 or 13, while jou 3 gives
// 5 for both.
int32_t PanelFrame(DojaRuntime& rt, int32_t panel) {
  int32_t jou = BtPanel_jou(rt, panel);
  int32_t cell = jou + 2;
  if (jou <= 2 && BtPanel_jin(rt, panel) != 0) cell += 10;
  return cell;
}

// A negative mode forces the background to be repainted, and jou 0 does so in any mode. Mode 0
// leaves out the extra cell of the bottom row. A negative jou draws no panel cell on top.
void PanelDraw(DojaRuntime& rt, int32_t panel, int32_t mode, int32_t to_back) {
  const int32_t x = 40 * BtPanel_x(rt, panel);
  const int32_t row = BtPanel_y(rt, panel);
  const int32_t y = 105 + 24 * row;
  if (mode < 0 || BtPanel_jou(rt, panel) == 0) {
    PanelFill(rt, panel, x, y, to_back);
    SprDraw(rt, 42, 10 * BtPanel_jin(rt, panel), x, y, to_back);
  }
  if (mode != 0 && row == 2) SprDraw(rt, 42, 10 * BtPanel_jin(rt, panel) + 1, x, y, to_back);
  if (BtPanel_jou(rt, panel) >= 0) SprDraw(rt, 42, PanelFrame(rt, panel), x, y, to_back);
}

// The flag lasts for one drawing, so it has to be set again for each frame that shows the mark.
void MarkDraw(DojaRuntime& rt, int32_t panel) {
  if (BtPanel_mark_flg(rt, panel) == 0) return;
  SprDraw(rt, 42, 15, 40 * BtPanel_x(rt, panel), 105 + 24 * BtPanel_y(rt, panel), 0);
  BtPanel_mark_flg(rt, panel) = 0;
}

void FieldDraw(DojaRuntime& rt, int32_t brighten, int32_t keep) {
  if (brighten != 0) {
    for (int32_t* c : {&sf_app_HvCanvas_col_r, &sf_app_HvCanvas_col_g, &sf_app_HvCanvas_col_b}) {
      *c = *c * 45 / 40;
      if (*c > 255) *c = 255;
    }
    // The factors 4/5 and 45/40 do not cancel (200 darkens to 160, then brightens to 180), so the
    // last step, with keep 0, puts back the saved colour.
    if (keep == 0) {
      sf_app_HvCanvas_col_r = sf_app_HvCanvas_col_r_bak;
      sf_app_HvCanvas_col_g = sf_app_HvCanvas_col_g_bak;
      sf_app_HvCanvas_col_b = sf_app_HvCanvas_col_b_bak;
    }
  } else {
    // Saved before the darkening below. Further darken steps must pass a nonzero keep, or the
    // backup would take an already dark colour.
    if (keep == 0) {
      sf_app_HvCanvas_col_r_bak = sf_app_HvCanvas_col_r;
      sf_app_HvCanvas_col_g_bak = sf_app_HvCanvas_col_g;
      sf_app_HvCanvas_col_b_bak = sf_app_HvCanvas_col_b;
    }
    for (int32_t* c : {&sf_app_HvCanvas_col_r, &sf_app_HvCanvas_col_g, &sf_app_HvCanvas_col_b}) *c = *c * 4 / 5;
  }
  set_color(rt, sf_app_HvCanvas_buf_g, rgb(rt, sf_app_HvCanvas_col_r, sf_app_HvCanvas_col_g, sf_app_HvCanvas_col_b));
  fill_rect(rt, sf_app_HvCanvas_buf_g, 0, 0, 240, 240);
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t column = 0; column < 6; ++column) PanelDraw(rt, at(rt, sf_app_HvCanvas_panel, row, column), -1, 1);
  }
}

// The overlapping black boxes leave a border of one pixel at the top and left of the white plate
// and two at the right and bottom.
void AreaNameDraw(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_color(rt, g, rgb(rt, 0, 0, 0));
  fill_rect(rt, g, 69, 1, 169, 18);
  fill_rect(rt, g, 70, 2, 169, 18);
  set_color(rt, g, rgb(rt, 255, 255, 255));
  fill_rect(rt, g, 70, 2, 167, 16);
  set_color(rt, g, rgb(rt, 0, 0, 0));
  int32_t name = *iaload(rt, sf_app_HvCanvas_area_name, sf_app_HvCanvas_map_no);
  int32_t w = string_width(rt, sf_app_HvCanvas_font, name);
  StrDraw(rt, name, 71 + (167 - w) / 2, 17);
}

}  // namespace qeb::QEB_NS::HvCanvas
