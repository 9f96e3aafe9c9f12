// HvCanvas.MapLoad: one Viruruduri map made current and its floor drawn once
// into the nine map blocks; HvCanvas.MoveCntSet, the next encounter threshold.
#include "games/vyr/data/data_common.h"
#include "games/common/jlib.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

// The unsigned shift drops the sign bit, so the result is never negative and the % picks below
// stay within their ranges.
int32_t next_int(DojaRuntime& rt) {
  return tovra::java::iushr(tovra::games::random_next_int(rt, sf_app_HvCanvas_rnd), 1);
}

void report(DojaRuntime& rt, const char* label, const JavaException& e) {
  java_println(rt, std::string(label) + exception_text(rt, e));
}

// Cell of sheet 59 for a tile kind, -1 for none; a jack-in point that leads
// nowhere from this town becomes floor panel B.
int32_t panel_cell(DojaRuntime& rt, int32_t& t) {
  // t refers to the entry in map_dat, so turning a 7 into a 2 outlasts the drawing: tile_reaction
  // starts a warp on 7 to 10 and will then see plain floor.
  if (t == 7) {
    const int32_t w = at(rt, sf_app_HvCanvas_map_c, 0);
    if (w == sf_app_HvCanvas_machi_no) return 29;
    if (w > 99) return 28;
    t = 2;
  }
  switch (t) {
    // Each colour number owns two neighbouring cells, A for tile 1 and B for tile 2: col_no 3
    // gives cells 6 and 7.
    case 1: return sf_app_HvCanvas_col_no * 2;
    case 2: return sf_app_HvCanvas_col_no * 2 + 1;
    case 3: case 4: case 5: case 6: return 27 + t;
    case 8: case 9: case 10: return 28;
    default: return -1;
  }
}

}  // namespace

void MoveCntSet(DojaRuntime& rt, int32_t) {
  // The first draw picks the band, the second the place in it: 80 in 100 give 400..799 steps, 8
  // give 200..399, 8 give 800..999, 2 give 1200..1599 and 2 give 100..299.
  const int32_t r = next_int(rt) % 100;
  const int32_t s = next_int(rt);
  int32_t steps;
  if (r < 80)
    steps = 400 + s % 400;
  else if (r < 88)
    steps = 200 + s % 200;
  else if (r < 96)
    steps = 800 + s % 200;
  else if (r < 98)
    steps = 1200 + s % 400;
  else
    steps = 100 + s % 200;
  int32_t& m = sf_app_HvCanvas_enc_max;
  // Each line works on the result of the one before and drops fractions, so the order matters.
  // With steps 500 and both status entries at 1: 700, then 700 + 490 = 1190, then 1190 - 198 =
  // 992.
  m = steps * 14 / 10;
  m = m + m * at(rt, sf_app_HvCanvas_status, 12) * 7 / 10;
  m = m - m * at(rt, sf_app_HvCanvas_status, 16) * 2 / 12;
  // The threshold is measured from here, so the count that walk adds to starts again with it.
  sf_app_HvCanvas_move_cnt = 0;
}

#if VYR_BUILD_EN
// Fills the first nine colour entries from one nine-byte row of bg_pal_tbl and the last three from
// fld_r/g/b. Scene 5 has row 14 to itself, other scenes use the row of bg_area. Both arrays get
// the same values here.
void EnBgColSet(DojaRuntime& rt) {
  const int32_t a = sf_app_HvCanvas_scene == 5 ? 14 : sf_app_HvCanvas_bg_area;
  for (int32_t i = 0; i < 9; ++i) {
    const int32_t v = baload(rt, sf_app_HvCanvas_bg_pal_tbl, 9 * a + i) & 255;
    at(rt, sf_app_HvCanvas_bg_col_save, i) = v;
    at(rt, sf_app_HvCanvas_bg_col, i) = v;
  }
  const int32_t f[3] = {sf_app_HvCanvas_fld_r, sf_app_HvCanvas_fld_g, sf_app_HvCanvas_fld_b};
  for (int32_t i = 0; i < 3; ++i) {
    at(rt, sf_app_HvCanvas_bg_col_save, 9 + i) = f[i];
    at(rt, sf_app_HvCanvas_bg_col, 9 + i) = f[i];
  }
}

void EnAreaSet(DojaRuntime& rt) {
  // Has to come before EnBgColSet, which picks its row by bg_area.
  sf_app_HvCanvas_bg_area = at(rt, sf_app_HvCanvas_map_d, sf_app_HvCanvas_map_no);
  EnBgColSet(rt);
  const int32_t c = at(rt, sf_app_HvCanvas_bg_tbl, sf_app_HvCanvas_bg_area);
  // Replaces the last three entries in bg_col alone, so bg_col_save keeps the fld_r/g/b values.
  // The low byte goes first: 0x123456 gives 86, 52, 18.
  for (int32_t i = 0; i < 3; ++i) at(rt, sf_app_HvCanvas_bg_col, 9 + i) = (c >> (8 * i)) & 255;
}

void EnMapPatch(DojaRuntime& rt) {
  sf_app_HvCanvas_col_no = at(rt, sf_app_HvCanvas_map_d, sf_app_HvCanvas_map_no);
  EnAreaSet(rt);
}
#endif

// The caller sets map_no to the same map first, as warp_step does: the map itself is read by the
// map argument, but zone states, object flags and the colour number are looked up by map_no.
void MapLoad(DojaRuntime& rt, int32_t canvas, int32_t map, int32_t entry) {
  // The entry number names the tile to arrive on: entries 0 to 3 are tile kinds 7 to 10.
  const int32_t kind = entry + 7;
  const int32_t buf = tovra::new_byte_array(rt, 4);
  sf_app_HvCanvas_net_bgm = 4;
  if (sf_app_HvCanvas_scenario_no >= 8 && map > 48 && map < 54) sf_app_HvCanvas_net_bgm = 7;

  // map_d[0] doubles as the loaded mark: once it is non-zero the tables shared by the maps are not
  // read again. The reads follow the order of the stream, so the three loops can't be swapped.
  if (at(rt, sf_app_HvCanvas_map_d, 0) == 0) {
    try {
      const int32_t in = DataOpen(rt, 7);
      for (int32_t i = 0; i < 14; ++i) at(rt, sf_app_HvCanvas_bg_tbl, i) = read_be32(rt, in, buf);
      for (int32_t i = 0; i < 82; ++i) at(rt, sf_app_HvCanvas_map_d, i) = read_be32(rt, in, buf);
      for (int32_t m = 0; m < 82; ++m)
        for (int32_t k = 0; k < 3; ++k) at(rt, sf_app_HvCanvas_map_obj, m, k) = read_be32(rt, in, buf);
      close_input(rt, in);
      java_gc(rt);
    } catch (const JavaException& e) {
      report(rt, "map e: ", e);
    }
  }

  try {
    java_gc(rt);
    const int32_t in = DataOpen(rt, 6);
    // A map takes 216 bytes: 24 x 18 tiles at four bits each. Map 2 starts at byte 432.
    skip(rt, in, static_cast<int64_t>(map) * 216);
    for (int32_t i = 0; i <= 424; i += 8) {
      read_array(rt, in, buf);
      // Four bytes hold eight tiles, high half first: 0x3A gives tile 3, then tile 10. The mask
      // also removes the sign bits of a negative byte.
      for (int32_t j = 0; j < 8; ++j)
        at(rt, sf_app_HvCanvas_map_dat, i + j) = (baload(rt, buf, j / 2) >> (j % 2 == 0 ? 4 : 0)) & 15;
    }
  } catch (const JavaException& e) {
    report(rt, "map2 e: ", e);
  }

  try {
    const int32_t in = SpBlockOpen(rt, 3);
    // Records are 104 bytes apart, of which 96 are read here: 8 of warps, 16 of zones and 72 of
    // objects.
    skip(rt, in, static_cast<int64_t>(map) * 104);
    read_array(rt, in, buf);
    // The two halves of each four-byte group are stored in swapped order, so bytes 2 and 3 belong
    // to the lower index. warp_step takes these words apart as map number (low byte) and entry
    // (the bits above).
    at(rt, sf_app_HvCanvas_map_c, 0) = ubyte(rt, buf, 2) << 8 | ubyte(rt, buf, 3);
    at(rt, sf_app_HvCanvas_map_c, 1) = ubyte(rt, buf, 0) << 8 | ubyte(rt, buf, 1);
    read_array(rt, in, buf);
    at(rt, sf_app_HvCanvas_map_c, 2) = ubyte(rt, buf, 2) << 8 | ubyte(rt, buf, 3);
    at(rt, sf_app_HvCanvas_map_c, 3) = ubyte(rt, buf, 0) << 8 | ubyte(rt, buf, 1);
    for (int32_t j = 0; j < 4; ++j) {
      // One word packs kind (5 bits), value (10), column (5) and row (5). For example 3277601 is
      // kind 1, value 25, column 4, row 3, and the value of a kind 1 zone is held in tens, so it
      // ends as 250.
      const int32_t v = read_be32(rt, in, buf);
      const int32_t z = at(rt, sf_app_HvCanvas_map_warp, j);
      at(rt, z, 0) = v & 31;
      at(rt, z, 1) = (v >> 5) & 1023;
      at(rt, z, 2) = (v >> 15) & 31;
      at(rt, z, 3) = (v >> 20) & 31;
      // An empty record clears the zone's state, which keeps it from being put into map_dat below
      // and from being drawn.
      if (at(rt, z, 0) == 0 && at(rt, z, 1) == 0) at(rt, sf_app_HvCanvas_map_tbl, sf_app_HvCanvas_map_no, j) = 0;
      if (at(rt, z, 0) == 1) at(rt, z, 1) = at(rt, z, 1) * 10;
    }
    // Nine records come from this stream, while the placing loop below visits ten slots.
    for (int32_t j = 0; j < 9; ++j) {
      const int32_t o = at(rt, sf_app_HvCanvas_map_evt, j);
      const int32_t a = read_be32(rt, in, buf);
      at(rt, o, 5) = a & 63;
      // Fields 0 to 4 are indexed by the object's map_flg value to find its event record, so flag
      // 0 yields record 0.
      at(rt, o, 0) = 0;
      at(rt, o, 1) = (a >> 6) & 255;
      at(rt, o, 2) = (a >> 14) & 255;
      at(rt, o, 3) = (a >> 22) & 255;
      const int32_t b = read_be32(rt, in, buf);
      at(rt, o, 4) = b & 255;
      at(rt, o, 6) = (b >> 8) & 31;
      at(rt, o, 7) = (b >> 13) & 31;
    }
    close_input(rt, in);
    java_gc(rt);
    QuestDataLoad(rt, canvas, 1, map);
  } catch (const JavaException& e) {
    report(rt, "map_h e: ", e);
    // The zone and object entries would keep the previous map's screen
    // positions, which the placing below would take for tiles: start them
    // from nothing instead.
    for (int32_t j = 0; j < 4; ++j)
      for (int32_t k = 0; k < 4; ++k) at(rt, sf_app_HvCanvas_map_warp, j, k) = 0;
    for (int32_t j = 0; j < 10; ++j)
      for (int32_t k = 0; k < 8; ++k) at(rt, sf_app_HvCanvas_map_evt, j, k) = 0;
  }

#if VYR_BUILD_EN
  EnMapPatch(rt);
#else
  sf_app_HvCanvas_col_no = at(rt, sf_app_HvCanvas_map_d, sf_app_HvCanvas_map_no);
#endif
  const int32_t c = at(rt, sf_app_HvCanvas_bg_tbl, sf_app_HvCanvas_col_no);
  sf_app_HvCanvas_net_col_r = c & 255;
  sf_app_HvCanvas_net_col_g = (c >> 8) & 255;
  sf_app_HvCanvas_net_col_b = (c >> 16) & 255;
  for (int32_t b = 0; b < 9; ++b) {
    const int32_t g = at(rt, sf_app_HvCanvas_map_g, b);
    if constexpr (kEnBuild)
      set_rgb(rt, g, 186, 0, 255);
    else
      set_rgb(rt, g, sf_app_HvCanvas_net_col_r, sf_app_HvCanvas_net_col_g, sf_app_HvCanvas_net_col_b);
    // The extra 8 lines hold the overhang of the bottom row: panels are 38 high on a pitch of 30,
    // and 7 * 30 + 38 = 248.
    fill_rect(rt, g, 0, 0, 240, 248);
  }

  const int32_t sheet = at(rt, sf_app_HvCanvas_spr_img, 59);
  // Rows run from top to bottom so that each one paints over the 8 overhanging lines of the row
  // above.
  for (int32_t r = 0; r < 18; ++r)
    for (int32_t col = 0; col < 24; ++col) {
      int32_t& t = at(rt, sf_app_HvCanvas_map_dat, col + 24 * r);
      const int32_t cell = panel_cell(rt, t);
      if (cell >= 0) {
        const int32_t sx = at(rt, sf_app_HvCanvas_spr_sx, 59, cell), sy = at(rt, sf_app_HvCanvas_spr_sy, 59, cell);
        // A block holds 8 x 8 tiles: column 10, row 9 goes to block 4 at (60, 30).
        draw_region(rt, at(rt, sf_app_HvCanvas_map_g, (r / 8) * 3 + col / 8), sheet, (col % 8) * 30, (r % 8) * 30, sx, sy,
                    30, 38);
        // The last row of a block hangs over into the block below, so it is drawn there too, at
        // -30, leaving its lower 8 lines at the top. The next row then covers them where it has
        // panels.
        if (r % 8 == 7 && r < 16)
          draw_region(rt, at(rt, sf_app_HvCanvas_map_g, ((r + 1) / 8) * 3 + col / 8), sheet, (col % 8) * 30, -30, sx, sy,
                      30, 38);
      }
      // Tested after panel_cell, so a 7 that became floor no longer counts as an arrival point.
      // Without a match the player keeps the old position.
      if (at(rt, sf_app_HvCanvas_map_dat, col + 24 * r) == kind) {
        sf_app_HvCanvas_map_x = col * 30 + 15;
        sf_app_HvCanvas_map_y = r * 30 + 8;
      }
    }

  // Runs after the floor is drawn, because the marks replace the tile kinds that panel_cell goes
  // by.
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t z = at(rt, sf_app_HvCanvas_map_warp, i);
    const int32_t col = at(rt, z, 2), r = at(rt, z, 3);
    // From tile to drawing position: with 120 for the middle of the view (and the 4 lines the
    // pages are lowered by) already added, subtracting the player's position gives the screen
    // position.
    at(rt, z, 2) = col * 30 + 120;
    at(rt, z, 3) = r * 30 + 124;
    if (at(rt, sf_app_HvCanvas_map_tbl, sf_app_HvCanvas_map_no, i) != 0)
      at(rt, sf_app_HvCanvas_map_dat, col + 24 * r) = 32 + i;
  }
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t o = at(rt, sf_app_HvCanvas_map_evt, i);
    const int32_t col = at(rt, o, 6), r = at(rt, o, 7);
    at(rt, o, 6) = col * 30 + 120;
    at(rt, o, 7) = r * 30 + 124;
    if (at(rt, sf_app_HvCanvas_map_flg, sf_app_HvCanvas_map_no, i) != 0 && at(rt, o, 5) > 0) {
      int32_t& t = at(rt, sf_app_HvCanvas_map_dat, col + 24 * r);
      // The low part marks the object (0x80) and its slot, the high part keeps what was there:
      // object 3 on tile 1 gives 65536 + 131 = 65667.
      t = (t << 16) + 128 + i;
    }
  }
  MoveCntSet(rt, canvas);
  // Non-zero keeps the arrival tile from warping the player straight on; tile_reaction clears it
  // once they step off.
  sf_app_HvCanvas_warp_flg = 1;
}

}  // namespace vyr::VYR_NS::HvCanvas
