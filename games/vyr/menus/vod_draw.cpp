// The fixed layer of each VOD menu page, painted into the back buffer once
// when the page is entered.
#include "games/common/jlib.h"
#include "games/vyr/menus/vod.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS {

using tovra::games::at;
using tovra::DojaRuntime;

namespace HvCanvas {

namespace {

struct Rgb {
  int32_t r, g, b;
};
constexpr Rgb kWinOuter{8, 104, 192}, kWinInner{72, 184, 240}, kWhite{255, 255, 255}, kBand{0, 120, 48},
    kBackground{8, 184, 112}, kPanel{64, 192, 224}, kWell{16, 80, 104}, kTrack{104, 216, 248}, kTab{0, 120, 72},
    kButton{0, 163, 63}, kTextShadow{72, 96, 120}, kButtonText{208, 208, 208}, kRow{32, 72, 80},
    kGridEdge{40, 48, 72}, kGridFace{64, 168, 208}, kGauge{0, 184, 72};

// Sets the back buffer's current colour, which stays in force for later text and outlines until
// the next colour or fill call.
void colour(DojaRuntime& rt, Rgb c) { tovra::games::set_rgb(rt, sf_app_HvCanvas_back_g, c.r, c.g, c.b); }

void fill(DojaRuntime& rt, Rgb c, int32_t x, int32_t y, int32_t w, int32_t h) {
  colour(rt, c);
  tovra::games::fill_rect(rt, sf_app_HvCanvas_back_g, x, y, w, h);
}

void cell(DojaRuntime& rt, int32_t c, int32_t x, int32_t y) { SprDraw(rt, 58, c, x, y, 1); }

int32_t table_text(DojaRuntime& rt, int32_t i) { return at(rt, sf_app_HvCanvas_str_tbl, i); }

// A table entry followed by a number.
int32_t text_with_number(DojaRuntime& rt, int32_t i, int32_t n) {
  return tovra::games::JavaStringBuffer(rt).str(table_text(rt, i)).num(n).to_string();
}

// The band and the background together cover rows 0 to 159, the part above the message window. A
// negative title draws no title cell, which the top page uses to place its own.
void head(DojaRuntime& rt, int32_t title) {
  fill(rt, kBand, 0, 0, 240, 16);
  fill(rt, kBackground, 0, 16, 240, 144);
  cell(rt, 0, 136, 8);
  if (title >= 0) cell(rt, title, 7, 6);
}

// wx and ww place the list well, tx the scroll track. The dark strip is 2 wide on a track 3 wide,
// so one lit column stays at its right; th 103 instead of 104 leaves the bottom line lit too.
void wide_list_frame(DojaRuntime& rt, int32_t wx, int32_t ww, int32_t tx, int32_t th) {
  FrameDraw(rt, 1, 0, 19, 240, 139, 1);
  fill(rt, kPanel, 5, 24, 230, 129);
  fill(rt, kWell, wx, 37, ww, 112);
  fill(rt, kTrack, tx, 41, 3, 104);
  fill(rt, kWell, tx, 41, 2, th);
}

// x0 is the panel's left edge, 13 with the list to its right and 190 with the list to its left.
// The editor writes a chip's values from x0 + 3, so the 16 and 193 it passes must move together
// with these.
void side_panel(DojaRuntime& rt, int32_t x0) {
  cell(rt, 94, x0, 36);
  fill(rt, kWell, x0 + 1, 49, 43, 63);
  fill(rt, kWell, x0 + 1, 115, 43, 17);
  cell(rt, 95, x0 + 3, 51);
  cell(rt, 96, x0 + 3, 70);
  cell(rt, 97, x0 + 3, 89);
  cell(rt, 98, x0 + 3, 117);
}

void corner_pair(DojaRuntime& rt, int32_t bx) {
  cell(rt, 105, bx, 150);
  cell(rt, 106, bx + 17, 150);
}

void top_page(DojaRuntime& rt) {
  head(rt, -1);
  cell(rt, 9, 5, 1);
  cell(rt, 10, 27, 4);
  cell(rt, 8, 5, 22);
  constexpr int32_t kTextX = kEnBuild ? 37 : 34;
  constexpr int32_t kTextY = kEnBuild ? 50 : 49;
  for (int32_t i = 0; i < 5; ++i) {
    cell(rt, 7, 30, 35 + 25 * i);
    fill(rt, kButton, 31, 36 + 25 * i, 86, 14);
    // The label is drawn twice, the shadow one pixel to the right and then the face. The scene
    // redraws the selected label in white over it, so both places must use the same coordinates.
    colour(rt, kTextShadow);
    StrDrawBuf(rt, table_text(rt, i), kTextX + 1, kTextY + 25 * i);
    colour(rt, kButtonText);
    StrDrawBuf(rt, table_text(rt, i), kTextX, kTextY + 25 * i);
  }
  FrameDraw(rt, 1, 138, 32, 87, 122, 0);
  fill(rt, kButton, 141, 35, 80, 115);
  for (int32_t i = 0; i < 5; ++i) cell(rt, 19 + i, 142, 36 + 23 * i);
  // Rows stand 23 apart to match the numbers the scene writes from y 44 down; the fill from x 144
  // to 217 joins the two end cells.
  for (int32_t i = 0; i < 5; ++i) {
    cell(rt, 26, 142, 43 + 23 * i);
    cell(rt, 27, 218, 43 + 23 * i);
    fill(rt, kRow, 144, 42 + 23 * i, 74, 14);
  }
  cell(rt, 24, 210, 70);
  cell(rt, 25, 210, 93);
  cell(rt, 25, 210, 116);
  cell(rt, 91, 179, 44);
}

void folder_view(DojaRuntime& rt) {
  head(rt, 28);
  // The second and third tabs are laid down as empty places first, 66 apart like the first; the
  // marks for further folders then go on top.
  cell(rt, 37, 90, 18);
  fill(rt, kTab, 91, 18, 55, 14);
  cell(rt, 37, 156, 18);
  fill(rt, kTab, 157, 18, 55, 14);
  cell(rt, 38, 24, 18);
#if VYR_BUILD_EN
  EnVodMarkDraw(rt);
#else
  if (sf_app_HvCanvas_folder_cnt > 1) {
    cell(rt, 38, 90, 18);
    cell(rt, 39, 132, 21);
  }
#endif
  FrameDraw(rt, 1, 24, 34, 190, 124, 1);
  fill(rt, kPanel, 29, 39, 180, 114);
  fill(rt, kWell, 37, 52, 164, 97);
  fill(rt, kTrack, 205, 56, 3, 90);
  fill(rt, kWell, 205, 56, 2, 89);
  cell(rt, 69, 180, 44);
}

void navi_page(DojaRuntime& rt) {
  // These two calls come before the soul flags and the levels are read, so the page shows whatever
  // they leave there.
  StatusCalc(rt, 1);
  SoulSet(rt, sf_app_HvCanvas_delv, -1);
  head(rt, 31);
  fill(rt, kWhite, 2, 19, 80, 16);
  fill(rt, kWell, 4, 20, 76, 14);
  fill(rt, kWhite, 2, 38, 91, 60);
  fill(rt, kWell, 4, 40, 87, 56);
  cell(rt, 120, 2, 38);
  cell(rt, 121, 90, 38);
  cell(rt, 122, 2, 95);
  cell(rt, 123, 90, 95);
  // Two columns of three: flag 3 puts cell 127 at x 71, y 61. A zero flag leaves its place bare.
  for (int32_t i = 0; i < 6; ++i)
    if (at(rt, sf_app_HvCanvas_soul_get, i) != 0) cell(rt, 124 + i, 11 + 60 * (i % 2), 45 + 16 * (i / 2));
  fill(rt, kWhite, 2, 101, 86, 46);
  fill(rt, kGauge, 3, 102, 84, 9);
  fill(rt, kWell, 3, 111, 84, 35);
  cell(rt, 134, 5, 104);
  colour(rt, kWhite);
#if VYR_BUILD_EN
  LvTextDraw(rt);
#else
  StrDrawBuf(rt, text_with_number(rt, 23, sf_app_HvCanvas_ata_lv), 7, 128);
  StrDrawBuf(rt, text_with_number(rt, 24, sf_app_HvCanvas_stat_lv), 7, 143);
#endif
  FrameDraw(rt, 1, 98, 23, 141, 135, 1);
  fill(rt, kPanel, 103, 28, 131, 125);
  fill(rt, kWell, 109, 39, 119, 112);
  colour(rt, kWhite);
  StrDrawBuf(rt, table_text(rt, 21), 109, 38);
  // The flip mode stays set on the graphics object, so it is put back to 0, or later drawing into
  // the back buffer would be flipped as well.
  tovra::games::set_flip_mode(rt, sf_app_HvCanvas_back_g, 1);
  SprDraw(rt, 0, 0, 27, 76, 1);
  tovra::games::set_flip_mode(rt, sf_app_HvCanvas_back_g, 0);
}

void customizer_page(DojaRuntime& rt) {
  head(rt, 32);
  fill(rt, kGridEdge, 5, 23, 72, 104);
  fill(rt, kGridFace, 7, 25, 68, 100);
  cell(rt, 135, 5, 23);
  cell(rt, 136, 73, 23);
  cell(rt, 137, 5, 123);
  cell(rt, 138, 73, 123);
  cell(rt, 139, 13, 29);
  fill(rt, kGridEdge, 10, 36, 62, 84);
  fill(rt, kWell, 12, 38, 58, 80);
  // Outlines run three to a row: index 4 stands at x 33, y 60. The well is 80 high, which holds
  // four rows, so up to 12 fit.
  for (int32_t i = 0; i < sf_app_HvCanvas_gi7_cnt; ++i) {
    colour(rt, kGridEdge);
    draw_rect(rt, sf_app_HvCanvas_back_g, 14 + 19 * (i % 3), 40 + 20 * (i / 3), 15, 15);
  }
  FrameDraw(rt, 1, 81, 23, 158, 133, 2);
  fill(rt, kPanel, 84, 26, 152, 127);
  fill(rt, kWell, 90, 39, 138, 110);
  fill(rt, kTrack, 232, 43, 3, 103);
  fill(rt, kWell, 232, 43, 2, 102);
  colour(rt, kWhite);
  StrDrawBuf(rt, table_text(rt, 22), 101, 35);
}

}  // namespace

// VodMenu passes vod_page as page, so both kinds of test below read the same value. The three
// nested fills make the message window's border; a page number with no branch gets that window
// alone.
void VodDraw(DojaRuntime& rt, int32_t, int32_t page) {
  fill(rt, kWinOuter, 0, 160, 240, 80);
  fill(rt, kWinInner, 1, 161, 238, 78);
  fill(rt, kWhite, 2, 162, 236, 76);
  if (page == 0) {
    top_page(rt);
  } else if (page == 1) {
    folder_view(rt);
  } else if (page == 2) {
    head(rt, 29);
    wide_list_frame(rt, 65, 162, 231, 104);
    colour(rt, kWhite);
    StrDrawBuf(rt, text_with_number(rt, 6, sf_app_HvCanvas_vod_sel + 1), 5, 35);
    cell(rt, 69, 124, 30);
    fill(rt, kWhite, 147, 20, 49, 15);
    fill(rt, kWell, 148, 21, 47, 13);
    side_panel(rt, 13);
    cell(rt, 107, 14, 135);
    corner_pair(rt, 206);
  } else if (page == 3) {
    head(rt, 29);
    wide_list_frame(rt, 6, 175, 185, 104);
    colour(rt, kWhite);
    StrDrawBuf(rt, table_text(rt, 7), 135, 35);
    side_panel(rt, 190);
    corner_pair(rt, 159);
  } else if (page == 4) {
    head(rt, 30);
    wide_list_frame(rt, 65, 162, 231, 104);
    colour(rt, kWhite);
    StrDrawBuf(rt, table_text(rt, 8 + sf_app_HvCanvas_vod_sel), 14, 35);
    fill(rt, kWhite, 161, 20, 61, 15);
    fill(rt, kWell, 162, 21, 59, 13);
    side_panel(rt, 13);
    corner_pair(rt, 206);
  } else if (sf_app_HvCanvas_vod_page == 6) {
    navi_page(rt);
  } else if (sf_app_HvCanvas_vod_page == 7) {
    customizer_page(rt);
  } else if (sf_app_HvCanvas_vod_page == 8) {
    head(rt, 35);
    wide_list_frame(rt, 6, 221, 231, 103);
    cell(rt, 146, 128, 28);
    cell(rt, 147, 203, 28);
  }
  // Drops the press that led here, so the page just opened does not act on it in the same frame.
  sf_app_HvCanvas_key_press = 0;
}

#if VYR_BUILD_EN
// The folder tabs beyond the first; vod_lv is the folder count.
void EnVodMarkDraw(DojaRuntime& rt) {
  if (sf_app_HvCanvas_folder_cnt > 1) {
    cell(rt, 38, 90, 18);
    cell(rt, 39, 132, 21);
  }
  if (sf_app_HvCanvas_folder_cnt > 2) {
    cell(rt, 38, 156, 18);
    cell(rt, 170, 198, 21);
  }
}

void LvTextDraw(DojaRuntime& rt) {
  StrDrawBuf(rt, table_text(rt, 23), 7, 128);
  StrDrawBuf(rt, table_text(rt, 24), 7, 143);
  const int32_t levels[2] = {sf_app_HvCanvas_ata_lv, sf_app_HvCanvas_stat_lv};
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t text = tovra::games::JavaStringBuffer(rt).lit("LV").num(levels[k]).to_string();
    // Labels stand left and levels end at x 79: a text 30 wide starts at 49. The colour is the one
    // the caller has set.
    StrDrawBuf(rt, text, 79 - tovra::games::string_width(rt, sf_app_HvCanvas_font, text), 128 + 15 * k);
  }
}
#endif

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
