// The fixed layers of the VOD pages and of the pack's sort window, painted
// once per visit into the back buffers; the menu copies them every frame.
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {

// The last argument 1 sends the sprite to the back buffer, where the helper of the same name in
// vod_common.h passes 0 for the screen.
void cell(DojaRuntime& rt, int32_t n, int32_t x, int32_t y) { SprDraw(rt, 44, n, x, y, 1); }

// Leaves its colour set on buf_g, so text drawn afterwards needs its own set_rgb first.
void fill(DojaRuntime& rt, int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t w, int32_t h) {
  set_rgb(rt, sf_app_HvCanvas_buf_g, r, g, b);
  fill_rect(rt, sf_app_HvCanvas_buf_g, x, y, w, h);
}

int32_t word(DojaRuntime& rt, int32_t i) { return *tovra::iaload(rt, sf_app_HvCanvas_vod_str, i); }

// A word with a plain decimal number appended, as StringBuffer.append writes it.
int32_t word_num(DojaRuntime& rt, int32_t w, int32_t n) {
  JavaStringBuffer sb(rt);
  return sb.str(w).num(n).to_string();
}

void text(DojaRuntime& rt, int32_t s, int32_t x, int32_t y) { StrDrawBuf(rt, s, x, y); }

// A title: the shadow one pixel to the right, then the text.
void title(DojaRuntime& rt, int32_t s, int32_t x, int32_t y) {
  set_rgb(rt, sf_app_HvCanvas_buf_g, 32, 40, 81);
  text(rt, s, x + 1, y);
  set_rgb(rt, sf_app_HvCanvas_buf_g, 68, 80, 138);
  text(rt, s, x, y);
}

// Steps 2 to 5 of the folder editor, shared by the library and the inbox.
void editor_frame(DojaRuntime& rt) {
  // The background goes down first, since the cells and the inner panel are painted over it.
  fill(rt, 120, 152, 216, 0, 20, 240, 136);
  cell(rt, 1, 0, 28);
  cell(rt, 2, 154, 28);
  fill(rt, 200, 224, 248, 3, 37, 232, 112);
  cell(rt, 4, 1, 21);
  cell(rt, 5, 9, 21);
  cell(rt, 5, 78, 21);
  cell(rt, 5, 88, 21);
  cell(rt, 6, 157, 21);
}

// Steps 6 to 8 of the folder editor, which the library shares as well.
void editor_column(DojaRuntime& rt) {
  cell(rt, 44, 13, 37);
  fill(rt, 120, 152, 216, 65, 37, 162, 112);
  cell(rt, 3, 227, 37);
  cell(rt, 68, 228, 26);
  cell(rt, 69, 228, 144);
}

// Pages 6 and 7: five columns and three rows of tiles, the last column and
// row overlapping their neighbours by 8 pixels.
void tile_grid(DojaRuntime& rt) {
  for (int32_t i = 0; i < 15; ++i) {
    const int32_t c = i % 5;
    // c / 4 is 1 in the last column and i / 10 is 1 in the last row, which pulls those tiles back
    // by 8. Tile 14 lands at x 4 + 192 - 8 = 188 and y 20 + 96 - 8 = 108.
    cell(rt, 92, 4 + 48 * c - 8 * (c / 4), 20 + 48 * (i / 5) - 8 * (i / 10));
  }
}

void level_lines(DojaRuntime& rt) {
  set_rgb(rt, sf_app_HvCanvas_buf_g, 255, 255, 255);
#if QEB_BUILD_EN
  LvTextDraw(rt);
#else
  text(rt, word_num(rt, word(rt, 23), sf_app_HvCanvas_ata_lv), 11, 132);
  text(rt, word_num(rt, word(rt, 24), sf_app_HvCanvas_charge_lv), 11, 147);
#endif
}

}  // namespace

// Paints one page's fixed layer. VodMenu calls it when the step variable machi_w4 is negative, so
// values drawn here, such as the folder number or the levels, stay as they were until a page
// change or another request for a repaint.
void VodDraw(DojaRuntime& rt, int32_t page) {
  switch (page) {
    case 0: {
      cell(rt, 0, 0, 0);
      cell(rt, 47, 125, 10);
      fill(rt, 120, 152, 216, 4, 20, 232, 136);
      const int32_t tx = kEnBuild ? 43 : 37;
      for (int32_t i = 0; i < 6; ++i) {
        cell(rt, 52, 34, 28 + 21 * i);
        set_rgb(rt, sf_app_HvCanvas_buf_g, 72, 96, 120);
        // The dark copy sits one pixel right of and below the light one. top_page draws the
        // selected word again at the same two positions, so the coordinates here and there must
        // change together.
        text(rt, word(rt, i), tx, 43 + 21 * i);
        set_rgb(rt, sf_app_HvCanvas_buf_g, 208, 208, 208);
        text(rt, word(rt, i), tx - 1, 42 + 21 * i);
      }
      for (int32_t k = 0; k < 3; ++k) {
        cell(rt, 48, 138, 27 + 35 * k);
        cell(rt, 49 + k, 143, 30 + 35 * k);
      }
      // Stands between the two HP figures, which top_page draws from x 148 and x 188.
      cell(rt, 64, 182, 42);
      cell(rt, 42, 212, 80);
      cell(rt, 43, 212, 115);
      break;
    }
    case 1:
      cell(rt, 0, 0, 0);
      cell(rt, 46, 8, 8);
      fill(rt, 120, 152, 216, 4, 20, 232, 136);
      cell(rt, 1, 27, 28);
      cell(rt, 2, 127, 28);
      fill(rt, 200, 224, 248, 30, 37, 178, 112);
      cell(rt, 4, 28, 21);
      cell(rt, 5, 35, 21);
      cell(rt, 5, 46, 21);
      cell(rt, 6, 114, 21);
      // With a single folder there is nothing to switch to, so the tabs and the side marks are
      // left out. folder_list_page later covers the shown folder's tab at the same 22 pixel
      // spacing.
      if (sf_app_HvCanvas_fol_num > 1) {
        for (int32_t f = 0; f < sf_app_HvCanvas_fol_num; ++f) {
          cell(rt, 20, 135 + 22 * f, 21);
          cell(rt, 22 + f, 141 + 22 * f, 27);
        }
        cell(rt, 31, 18, 89);
        cell(rt, 30, 214, 89);
      }
      fill(rt, 120, 152, 216, 36, 37, 164, 112);
      cell(rt, 3, 200, 37);
      cell(rt, 68, 201, 26);
      cell(rt, 69, 201, 144);
      break;
    case 2:
      cell(rt, 0, 0, 0);
      cell(rt, 45, 8, 8);
      editor_frame(rt);
      editor_column(rt);
      // Folder numbers count from 0 inside the program and from 1 on the screen.
      title(rt, word_num(rt, word(rt, 6), sf_app_HvCanvas_fol_no + 1), 65, 35);
      cell(rt, 18, 127, 30);
      fill(rt, 255, 255, 255, 174, 21, 49, 15);
      // A fill one pixel smaller on each side turns the white box into a frame. editor_page
      // repaints exactly this inner area, 47 by 13 at 175, 22, while the folder is not full.
      fill(rt, 120, 152, 216, 175, 22, 47, 13);
      cell(rt, 120, 12, 135);
      break;
    case 3:
      cell(rt, 0, 0, 0);
      cell(rt, 45, 144, 8);
      fill(rt, 120, 152, 216, 0, 20, 240, 136);
      cell(rt, 1, 0, 28);
      cell(rt, 2, 154, 28);
      fill(rt, 200, 224, 248, 3, 37, 232, 112);
      cell(rt, 4, 126, 21);
      cell(rt, 5, 134, 21);
      cell(rt, 5, 160, 21);
      cell(rt, 6, 229, 21);
      cell(rt, 44, 190, 37);
      fill(rt, 120, 152, 216, 6, 37, 175, 112);
      title(rt, word(rt, 7), kEnBuild ? 138 : 132, 35);
      cell(rt, 3, 181, 37);
      cell(rt, 68, 182, 26);
      cell(rt, 69, 182, 144);
      break;
    case 4:
      cell(rt, 0, 0, 0);
      cell(rt, 70, 8, 8);
      editor_frame(rt);
      editor_column(rt);
      // The title depends on fol_no, so changing that number calls for a new VodDraw before the
      // title follows.
      title(rt, word(rt, 8 + sf_app_HvCanvas_fol_no), 15, 35);
      fill(rt, 255, 255, 255, 163, 21, 65, 15);
      fill(rt, 120, 152, 216, 164, 22, 63, 13);
      cell(rt, 64, 191, 23);
      break;
    case 5:
      cell(rt, 0, 0, 0);
      cell(rt, 76, 8, 8);
      editor_frame(rt);
      fill(rt, 120, 152, 216, 13, 37, 43, 112);
      // Four darker bands of 14 pixels alternate with the base colour. The last starts at 51 + 84
      // = 135 and ends at 149, level with the bottom of the column.
      for (int32_t k = 0; k < 4; ++k) fill(rt, 96, 112, 192, 13, 51 + 28 * k, 43, 14);
      cell(rt, 3, 56, 37);
      fill(rt, 96, 112, 192, 67, 37, 164, 9);
      cell(rt, 77, 68, 39);
      fill(rt, 120, 152, 218, 67, 48, 164, 62);
      // One colour serves the three rectangles below, which is why they call fill_rect directly.
      set_rgb(rt, sf_app_HvCanvas_buf_g, 240, 248, 248);
      fill_rect(rt, sf_app_HvCanvas_buf_g, 231, 37, 1, 9);
      fill_rect(rt, sf_app_HvCanvas_buf_g, 231, 48, 1, 84);
      fill_rect(rt, sf_app_HvCanvas_buf_g, 67, 110, 164, 22);
      cell(rt, 78, 122, 56);
      cell(rt, 79, 122, 79);
      cell(rt, 83, 67, 104);
      title(rt, word(rt, 19 + sf_app_HvCanvas_fol_no), 15, 35);
      break;
    case 6:
      cell(rt, 0, 0, 0);
      cell(rt, 86, 8, 8);
      tile_grid(rt);
      cell(rt, 97, 6, 110);
      cell(rt, 98, 6, 137);
      cell(rt, 88, 9, 113);
      cell(rt, 99, 93, 28);
      cell(rt, 100, 220, 28);
      fill(rt, 255, 255, 255, 9, 25, 78, 16);
      fill(rt, 48, 60, 78, 10, 26, 76, 14);
      fill(rt, 200, 224, 248, 96, 37, 135, 112);
      fill(rt, 120, 152, 216, 100, 37, 124, 112);
      cell(rt, 3, 223, 37);
      cell(rt, 4, 94, 21);
      cell(rt, 5, 102, 21);
      cell(rt, 6, 169, 21);
      cell(rt, 64, 45, 28);
      level_lines(rt);
      title(rt, word(rt, 21), 101, 35);
      // The flip mode belongs to the graphics object and would mirror later sprites too, so it is
      // put back to 0 right after this one.
      set_flip_mode(rt, sf_app_HvCanvas_buf_g, 1);
      SprDraw(rt, 0, 0, 27, 79, 1);
      set_flip_mode(rt, sf_app_HvCanvas_buf_g, 0);
      break;
    case 7:
      cell(rt, 0, 0, 0);
      cell(rt, 87, 8, 8);
      tile_grid(rt);
      cell(rt, 99, 82, 28);
      cell(rt, 100, 220, 28);
      fill(rt, 200, 224, 248, 87, 33, 144, 120);
      fill(rt, 120, 152, 216, 88, 37, 135, 112);
      cell(rt, 3, 223, 37);
      cell(rt, 4, 83, 21);
      cell(rt, 5, 91, 21);
      cell(rt, 5, 119, 21);
      cell(rt, 6, 188, 21);
      title(rt, word(rt, 22), 101, 35);
      cell(rt, 101, 6, 39);
      cell(rt, 102, 72, 39);
      cell(rt, 103, 6, 48);
      cell(rt, 104, 75, 48);
      cell(rt, 105, 6, 132);
      cell(rt, 106, 72, 132);
      cell(rt, 89, 15, 42);
      fill(rt, 200, 224, 248, 9, 48, 66, 85);
      fill(rt, 61, 81, 101, 12, 48, 60, 84);
      // Draws as many sockets as the board currently has room for. Their grid lies one pixel up
      // and left of the one in SkillListDraw, so installed skills sit inside them: cell 7 is at
      // 34, 91 and its skill at 35, 92.
      for (int32_t s = 0; s < sf_app_HvCanvas_vod_slot_max; ++s) cell(rt, 93, 15 + 19 * (s % 3), 51 + 20 * (s / 3));
      break;
    default: break;
  }
  // The message area is cleared on every page, even for a number the switch does not know.
  fill(rt, 255, 255, 255, 2, 162, 236, 76);
  // Drops the key press that opened the page, so the new page does not act on it in the same
  // frame.
  sf_app_HvCanvas_key_push = 0;
}

#if QEB_BUILD_EN
// The level words at the left, "LV" and the level right-aligned to x 83.
void LvTextDraw(DojaRuntime& rt) {
  const int32_t levels[2] = {sf_app_HvCanvas_ata_lv, sf_app_HvCanvas_charge_lv};
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t y = 132 + 15 * k;
    text(rt, word(rt, 23 + k), 11, y);
    JavaStringBuffer sb(rt);
    const int32_t lv = sb.lit("LV").num(levels[k]).to_string();
    // The width is measured first and taken off the right edge: a text 24 pixels wide starts at x
    // 59.
    text(rt, lv, 83 - string_width(rt, sf_app_HvCanvas_font, lv), y);
  }
}
#endif

// Paints the sort window into its own buffer. editor_page calls this when the window opens and
// then copies a 61 by 128 piece of the image each frame.
void SortWinDraw(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_sub_g;
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 128, 240);
  SprDrawClip(rt, 44, 94, 0, 0);
  // Four middle pieces of 28 pixels fill the space from y 11 to the bottom piece at 123.
  for (int32_t i = 0; i < 4; ++i) SprDrawClip(rt, 44, 95, 0, 11 + 28 * i);
  SprDrawClip(rt, 44, 96, 0, 123);
  set_rgb(rt, g, 255, 255, 255);
  // Words 12 to 18 name the sort keys. Row i must stay the key with number i, because editor_page
  // passes the cursor row straight to the sort.
  for (int32_t i = 0; i < 7; ++i) draw_string(rt, g, word(rt, 12 + i), 13, 26 + 15 * i - font_descent(rt, sf_app_HvCanvas_font));
}

}  // namespace qeb::QEB_NS::HvCanvas
