// Net map loading: the shared tables, the cell grid and the per-map records
// of the Viruruduri, the floor drawn once into the nine map images, and the
// object marks in the cell grid.
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"


namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::JavaException;
using tovra::iaload;

namespace {

constexpr int32_t kCols = 24;
constexpr int32_t kRows = 18;

// One read of up to four bytes into buf; a short read keeps the bytes of the
// previous read where nothing came.
int32_t read_word(DojaRuntime& rt, int32_t stream, int32_t buf) {
  read_array(rt, stream, buf);
  return ubyte(rt, buf, 0) << 24 | ubyte(rt, buf, 1) << 16 | ubyte(rt, buf, 2) << 8 | ubyte(rt, buf, 3);
}

// Shared tables of every map: colour schemes, attribute words, encounters.
void read_tables(DojaRuntime& rt, int32_t buf) {
  try {
    int32_t s = DataOpen(rt, 7);
    for (int32_t i = 0; i < 14; ++i) *iaload(rt, sf_app_HvCanvas_net_bg_no, i) = read_word(rt, s, buf);
    for (int32_t i = 0; i < 69; ++i) *iaload(rt, sf_app_HvCanvas_map_enc, i) = read_word(rt, s, buf);
    for (int32_t m = 0; m < 69; ++m) {
      for (int32_t k = 0; k < 3; ++k) at(rt, sf_app_HvCanvas_map_tbl3, m, k) = read_word(rt, s, buf);
    }
    close_input(rt, s);
    java_gc(rt);
  } catch (const JavaException&) {
  }
}

// The 432 four-bit cells of map m, two to a byte, the earlier one high.
void read_cells(DojaRuntime& rt, int32_t m, int32_t buf) {
  try {
    java_gc(rt);
    int32_t s = DataOpen(rt, 6);
    skip(rt, s, static_cast<int64_t>(m) * 216);
    for (int32_t o = 0; o < kCols * kRows; o += 8) {
      read_array(rt, s, buf);
      for (int32_t j = 0; j < 8; ++j) {
        int32_t b = ubyte(rt, buf, j / 2);
        *iaload(rt, sf_app_HvCanvas_map_tile, o + j) = (b >> ((j % 2 == 0) ? 4 : 0)) & 15;
      }
    }
    close_input(rt, s);
  } catch (const JavaException&) {
  }
}

// Warps, mystery data, message objects and characters of map m.
void read_records(DojaRuntime& rt, int32_t m, int32_t buf) {
  try {
    int32_t s = SpBlockOpen(rt, 3);
    skip(rt, s, static_cast<int64_t>(m) * 48);
    for (int32_t pair = 0; pair < 2; ++pair) {
      int32_t w = read_word(rt, s, buf);
      *iaload(rt, sf_app_HvCanvas_map_info, 2 * pair) = w & 0xFFFF;  // the lower-numbered warp is stored second
      *iaload(rt, sf_app_HvCanvas_map_info, 2 * pair + 1) = (w >> 16) & 0xFFFF;
    }
    for (int32_t k = 0; k < 4; ++k) {
      int32_t w = read_word(rt, s, buf);
      int32_t rec = *iaload(rt, sf_app_HvCanvas_map_ev4, k);
      *iaload(rt, rec, 0) = w & 31;
      *iaload(rt, rec, 1) = (w >> 5) & 511;
      *iaload(rt, rec, 2) = (w >> 14) & 31;
      *iaload(rt, rec, 3) = (w >> 19) & 31;
      // The flag row is the current map's, which every caller has set to m.
      if (*iaload(rt, rec, 0) == 0 && *iaload(rt, rec, 1) == 0) at(rt, sf_app_HvCanvas_ev_tbl_a, sf_app_HvCanvas_map_no, k) = 0;
      if (*iaload(rt, rec, 0) == 1) *iaload(rt, rec, 1) *= 10;  // money is stored in tens
    }
    for (int32_t k = 0; k < 2; ++k) {
      int32_t w = read_word(rt, s, buf);
      int32_t rec = *iaload(rt, sf_app_HvCanvas_map_ev5, k);
      *iaload(rt, rec, 0) = 0;
      *iaload(rt, rec, 1) = w & 255;
      *iaload(rt, rec, 2) = (w >> 8) & 255;
      *iaload(rt, rec, 3) = (w >> 16) & 31;
      *iaload(rt, rec, 4) = (w >> 21) & 31;
    }
    for (int32_t k = 0; k < 4; ++k) {
      int32_t w = read_word(rt, s, buf);
      int32_t rec = *iaload(rt, sf_app_HvCanvas_map_ev6, k);
      *iaload(rt, rec, 0) = 0;
      *iaload(rt, rec, 1) = (w >> 5) & 255;
      *iaload(rt, rec, 2) = (w >> 13) & 255;
      *iaload(rt, rec, 3) = w & 31;
      *iaload(rt, rec, 4) = (w >> 21) & 31;
      *iaload(rt, rec, 5) = (w >> 26) & 31;
    }
    close_input(rt, s);
    java_gc(rt);
  } catch (const JavaException&) {
  }
}

// A floor cell of set 45, 30 wide and 38 high, with its lower edge repeated
// at the top of the band below when it sits in a band's last row.
void floor_cell(DojaRuntime& rt, int32_t cell, int32_t x, int32_t y) {
  const int32_t img = *iaload(rt, sf_app_HvCanvas_spr_img, 45);
  const int32_t sx = at(rt, sf_app_HvCanvas_spr_sx, 45, cell);
  const int32_t sy = at(rt, sf_app_HvCanvas_spr_sy, 45, cell);
  const int32_t dx = (x % 8) * 30;
  const int32_t dy = (y % 8) * 30;
  draw_region(rt, *iaload(rt, sf_app_HvCanvas_map_img, (y / 8) * 3 + x / 8), img, dx, dy, sx, sy, 30, 38);
  if (y % 8 == 7 && y < 16) {
    draw_region(rt, *iaload(rt, sf_app_HvCanvas_map_img, ((y + 1) / 8) * 3 + x / 8), img, dx, -30, sx, sy, 30, 38);
  }
}

void obstacle_cell(DojaRuntime& rt, int32_t x, int32_t y) {
  const int32_t dx = (x % 8) * 30;
  const int32_t dy = (y % 8) * 30;
  draw_region(rt, *iaload(rt, sf_app_HvCanvas_map_img, (y / 8) * 3 + x / 8), *iaload(rt, sf_app_HvCanvas_spr_img, 46),
                 dx + at(rt, sf_app_HvCanvas_spr_ox, 46, 0), dy + at(rt, sf_app_HvCanvas_spr_oy, 46, 0),
                 at(rt, sf_app_HvCanvas_spr_sx, 46, 0), at(rt, sf_app_HvCanvas_spr_sy, 46, 0), at(rt, sf_app_HvCanvas_spr_w, 46, 0),
                 at(rt, sf_app_HvCanvas_spr_h, 46, 0));
}

// Marks an object's cell. A position outside the grid array (the fields
// allow columns and rows up to 31) gets no mark rather than ending the game.
void mark(DojaRuntime& rt, int32_t column, int32_t row, int32_t value_of_cell_plus) {
  const int32_t index = row * kCols + column;
  if (index < 0 || index >= tovra::array_length(rt, sf_app_HvCanvas_map_tile)) return;
  *iaload(rt, sf_app_HvCanvas_map_tile, index) = value_of_cell_plus;
}

int32_t cell_at(DojaRuntime& rt, int32_t column, int32_t row) {
  const int32_t index = row * kCols + column;
  if (index < 0 || index >= tovra::array_length(rt, sf_app_HvCanvas_map_tile)) return 0;
  return *iaload(rt, sf_app_HvCanvas_map_tile, index);
}

}  // namespace

void MapLoad(DojaRuntime& rt, int32_t canvas, int32_t map, int32_t arrival) {
  const int32_t arrival_code = arrival + 7;
  const int32_t buf = tovra::new_byte_array(rt, 4);
  sf_app_HvCanvas_net_bgm = 4;
  if (sf_app_HvCanvas_chap_no == 8 && map > 63) sf_app_HvCanvas_net_bgm = 8;
  if (*iaload(rt, sf_app_HvCanvas_map_enc, 0) == 0) read_tables(rt, buf);
  read_cells(rt, map, buf);
  read_records(rt, map, buf);

  sf_app_HvCanvas_vod_slot_col = *iaload(rt, sf_app_HvCanvas_map_enc, sf_app_HvCanvas_map_no) & 15;
  const int32_t scheme = *iaload(rt, sf_app_HvCanvas_net_bg_no, sf_app_HvCanvas_vod_slot_col);
  sf_app_HvCanvas_bg_r = scheme & 255;
  sf_app_HvCanvas_bg_g = (scheme >> 8) & 255;
  sf_app_HvCanvas_bg_b = (scheme >> 16) & 255;
  for (int32_t i = 0; i < 9; ++i) {
    int32_t g = *iaload(rt, sf_app_HvCanvas_map_img, i);
    set_color(rt, g, rgb(rt, sf_app_HvCanvas_bg_r, sf_app_HvCanvas_bg_g, sf_app_HvCanvas_bg_b));
    fill_rect(rt, g, 0, 0, 240, 248);
  }

  const int32_t col_no = sf_app_HvCanvas_vod_slot_col;
  for (int32_t y = 0; y < kRows; ++y) {
    for (int32_t x = 0; x < kCols; ++x) {
      int32_t* cell = iaload(rt, sf_app_HvCanvas_map_tile, y * kCols + x);
      const int32_t t = *cell;
      int32_t value = t;
      switch (t) {
        case 1: floor_cell(rt, 2 * col_no, x, y); break;
        case 2: floor_cell(rt, 2 * col_no + 1, x, y); break;
        case 3: case 4: case 5: case 6: floor_cell(rt, 27 + t, x, y); break;
        case 7: {
          const int32_t warp0 = *iaload(rt, sf_app_HvCanvas_map_info, 0);
          if (warp0 == sf_app_HvCanvas_machi_no) {
            floor_cell(rt, 29, x, y);  // the jack-out point of the current town
          } else if (warp0 > 99) {
            floor_cell(rt, 28, x, y);
          } else {
            floor_cell(rt, 2 * col_no + 1, x, y);  // another town's jack-out point is plain floor
            value = 2;
          }
          break;
        }
        case 8: case 9: case 10: floor_cell(rt, 28, x, y); break;
        case 11:
          obstacle_cell(rt, x, y);
          value = 0;
          break;
        case 12: case 13: case 14: case 15:
          floor_cell(rt, 34, x, y);
          value = t - 5;
          break;
        default: break;  // 0 and anything a failed read left: nothing drawn
      }
      cell = iaload(rt, sf_app_HvCanvas_map_tile, y * kCols + x);  // drawing may have grown the heap
      *cell = value;
      if (value == arrival_code) {
        sf_app_HvCanvas_map_x = x * 30 + 15;
        sf_app_HvCanvas_map_y = y * 30 + 8;
      }
    }
  }

  for (int32_t k = 0; k < 4; ++k) {
    int32_t rec = *iaload(rt, sf_app_HvCanvas_map_ev4, k);
    const int32_t c = *iaload(rt, rec, 2);
    const int32_t r = *iaload(rt, rec, 3);
    *iaload(rt, rec, 2) = c * 30 + 120;
    *iaload(rt, rec, 3) = r * 30 + 124;
    if (at(rt, sf_app_HvCanvas_ev_tbl_a, sf_app_HvCanvas_map_no, k) != 0) mark(rt, c, r, 32 + k);
  }
  for (int32_t k = 0; k < 2; ++k) {
    int32_t rec = *iaload(rt, sf_app_HvCanvas_map_ev5, k);
    const int32_t c = *iaload(rt, rec, 3);
    const int32_t r = *iaload(rt, rec, 4);
    *iaload(rt, rec, 3) = c * 30 + 120;
    *iaload(rt, rec, 4) = r * 30 + 124;
    if (at(rt, sf_app_HvCanvas_ev_tbl_b, sf_app_HvCanvas_map_no, k) != 0) mark(rt, c, r, 64 + k);
  }
  for (int32_t k = 0; k < 4; ++k) {
    int32_t rec = *iaload(rt, sf_app_HvCanvas_map_ev6, k);
    const int32_t c = *iaload(rt, rec, 4);
    const int32_t r = *iaload(rt, rec, 5);
    *iaload(rt, rec, 4) = c * 30 + 120;
    *iaload(rt, rec, 5) = r * 30 + 124;
    if (at(rt, sf_app_HvCanvas_ev_tbl_c, sf_app_HvCanvas_map_no, k) != 0 && *iaload(rt, rec, 3) > 0) {
      mark(rt, c, r, (cell_at(rt, c, r) << 16) + 128 + k);
    }
  }
  MoveCntSet(rt, canvas);
  sf_app_HvCanvas_warp_st = 1;
}

}  // namespace qeb::QEB_NS::HvCanvas
