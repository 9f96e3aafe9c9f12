// Pictures and palettes from the data blocks, the town picture screen and
// the sprite sets.
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
using tovra::JavaException;
using namespace tovra::games;

namespace {

// One sheet of an image pack: a byte array of its size, one read, the image.
int32_t read_sheet(DojaRuntime& rt, int32_t in, int32_t size) {
  // The stream must stand at the start of the sheet. The sheets lie one after another, so the
  // callers rely on the exact size to reach the next one.
  int32_t bytes = tovra::new_byte_array(rt, size);
  read_array(rt, in, bytes);
  return create_paletted_image(rt, bytes);
}

}  // namespace

namespace HvCanvas {

// Loads picture n of block 3 into slot 58 of spr_img, the one slot for such pictures, which
// PicLoad then draws.
void ImgLoad(DojaRuntime& rt, int32_t, int32_t n) {
  int32_t buf = tovra::new_byte_array(rt, 4);
  try {
    int32_t in = DataOpen(rt, 3);
    // A first size other than 0 means the table was read before, so its 22 words, 88 bytes, are
    // passed over.
    if (at(rt, sf_app_HvCanvas_img_ofs, 0) != 0) {
      skip(rt, in, 88);
    } else {
      for (int32_t i = 0; i < 22; ++i) at(rt, sf_app_HvCanvas_img_ofs, i) = read_be32(rt, in, buf);
    }
    int32_t off = 0;
    for (int32_t i = 0; i < n; ++i) off += at(rt, sf_app_HvCanvas_img_ofs, i);
    skip(rt, in, off);
    const int32_t image = read_sheet(rt, in, at(rt, sf_app_HvCanvas_img_ofs, n));
    // Stored only once the image exists, so a failure up to here leaves the former picture in the
    // slot.
    at(rt, sf_app_HvCanvas_spr_img, 58) = image;
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
  }
}

// Recolours image img with palette p of block 4. The palette object comes from the image, gets its
// entries replaced, is kept in pal[p] and is then set on the image again.
void PalLoad(DojaRuntime& rt, int32_t img, int32_t p) {
  try {
    int32_t in = DataOpen(rt, 4);
    if (at(rt, sf_app_HvCanvas_pal_no, 0) != 0) {
      // 98 size words of 4 bytes, kept in pal_no after the first call.
      skip(rt, in, 392);
    } else {
      int32_t buf = tovra::new_byte_array(rt, 4);
      for (int32_t i = 0; i < 98; ++i) at(rt, sf_app_HvCanvas_pal_no, i) = read_be32(rt, in, buf);
    }
    int32_t off = 0;
    for (int32_t i = 0; i < p; ++i) off += at(rt, sf_app_HvCanvas_pal_no, i);
    skip(rt, in, off);
    const int32_t palette = get_palette(rt, at(rt, sf_app_HvCanvas_spr_img, img));
    at(rt, sf_app_HvCanvas_pal, p) = palette;
    int32_t triple = tovra::new_byte_array(rt, 3);
    // Sizes are in bytes and each colour takes three, so a size of 48 gives 16 entries.
    const int32_t entries = at(rt, sf_app_HvCanvas_pal_no, p) / 3;
    for (int32_t k = 0; k < entries; ++k) {
      read_array(rt, in, triple);
      const int32_t colour = rgb(rt, ubyte(rt, triple, 0), ubyte(rt, triple, 1), ubyte(rt, triple, 2));
      const int32_t pal = at(rt, sf_app_HvCanvas_pal, p);
      require(rt, pal);
      palette_set_entry(rt, pal, k, colour);
    }
    close_input(rt, in);
    java_gc(rt);
    const int32_t image = at(rt, sf_app_HvCanvas_spr_img, img);
    require(rt, image);
    set_palette(rt, image, at(rt, sf_app_HvCanvas_pal, p));
  } catch (const JavaException&) {
  }
}

// With flag 0 this only repaints the town screen and resets its state; any other flag first loads
// the record of town m, the picture and the event.
void PicLoad(DojaRuntime& rt, int32_t canvas, int32_t m, int32_t flag) {
  // TblLoad puts this back to 0 when it loads an event, so -1 remains when none is loaded.
  sf_app_HvCanvas_ivent_flg = -1;
  sf_app_HvCanvas_machi_cur = 0;
  if (flag != 0) {
    try {
      int32_t in = SpBlockOpen(rt, 0);
      // A town record has 36 bytes: one packed word, 16 bytes for pic_tbl, 12 for pic_chk and 4
      // for pic_pos. QuestPatch rewrites bytes 12 to 15 and 28 to 31 of the same records, so both
      // must agree on this layout.
      skip(rt, in, static_cast<int64_t>(m * 36));
      int32_t buf = tovra::new_byte_array(rt, 4);
      const int32_t w = read_be32(rt, in, buf);
      // Five fields of five bits, lowest first: w = 67 gives 3 for k = 0 and 2 for k = 1, as 67 =
      // 2 * 32 + 3.
      for (int32_t k = 0; k < 5; ++k) at(rt, sf_app_HvCanvas_pic_no, k) = w >> (5 * k) & 31;
      for (int32_t row = 0; row < 4; ++row) {
        read_array(rt, in, buf);
        // The bytes are stored in reverse: byte 0 goes to column 4 and byte 3 to column 1. Column
        // 0 is not in the record and keeps its value.
        for (int32_t j = 0; j < 4; ++j) at(rt, sf_app_HvCanvas_pic_tbl, row, 4 - j) = ubyte(rt, buf, j);
      }
      for (int32_t row = 0; row < 3; ++row) {
        read_array(rt, in, buf);
        const int32_t add = row == 2 ? 100 : 0;
        for (int32_t j = 0; j < 4; ++j) at(rt, sf_app_HvCanvas_pic_chk, row, 4 - j) = ubyte(rt, buf, j) + add;
      }
      // Column 0 of pic_chk is not in the record either and gets the same fixed value in all three
      // rows.
      for (int32_t row = 0; row < 3; ++row) at(rt, sf_app_HvCanvas_pic_chk, row, 0) = 31;
      read_array(rt, in, buf);
      for (int32_t j = 0; j < 4; ++j) at(rt, sf_app_HvCanvas_pic_pos, 3 - j) = ubyte(rt, buf, j);
      close_input(rt, in);
      java_gc(rt);
    } catch (const JavaException&) {
      // The town tables stay partly updated.
    }
    // Outside the try, so picture and event are loaded even when the tables were read only in
    // part. The picture goes by machi_no, not by m.
    ImgLoad(rt, canvas, sf_app_HvCanvas_machi_no);
    const int32_t sel = at(rt, sf_app_HvCanvas_machi_ev, sf_app_HvCanvas_machi_no, 3);
    // Row 3 of pic_tbl holds the event numbers, so the tables must be read first. A 0 there makes
    // TblLoad return without loading an event.
    TblLoad(rt, canvas, at(rt, sf_app_HvCanvas_pic_tbl, 3, sel), 0);
  }
  const int32_t g = sf_app_HvCanvas_buf_g;
  auto set_colour = [&](int32_t r, int32_t gr, int32_t b) { set_rgb(rt, g, r, gr, b); };
  auto fill = [&](int32_t x, int32_t y, int32_t w, int32_t h) { fill_rect(rt, g, x, y, w, h); };
  set_colour(200, 200, 200);
  fill(0, 0, 240, 160);
  set_colour(0, 0, 0);
  fill(0, 160, 240, 80);
  // One pixel further out than the picture drawn at 30, 58, so the black shows as its border.
  fill(29, 57, 182, 62);
  set_colour(255, 255, 255);
  fill(2, 162, 236, 76);
  draw_image(rt, g, at(rt, sf_app_HvCanvas_spr_img, 58), 30, 58);
  sf_app_HvCanvas_pic_cnt = PicChk(rt);
  sf_app_HvCanvas_machi_w4 = 0;
  sf_app_HvCanvas_machi_w3 = 0;
  sf_app_HvCanvas_machi_w2 = 0;
  sf_app_HvCanvas_machi_w1 = 0;
  sf_app_HvCanvas_key_push = 0;
}

void SprLoad(DojaRuntime& rt, int32_t canvas) {
  // Only moves the bar: i = 1 gives 20 / 37 = 0 and i = 36 gives 10, where the sheets of block 1
  // take over.
  for (int32_t i = 1; i <= 36; ++i) ProgressDraw(rt, canvas, 0, (i + 1) * 10 / 37);
  int32_t buf = tovra::new_byte_array(rt, 4);
  // A block that cannot be opened or whose sizes cannot be read skips
  // straight to the table reader, which then fails at its first read.
  bool to_tables = false;
  try {
    int32_t in = DataOpen(rt, 1);
    int32_t sizes[42];
    for (int32_t k = 0; k < 42; ++k) sizes[k] = read_be32(rt, in, buf);
    // The inner try limits a failure to the sheets of this block: those loaded so far stay and
    // block 2 is still read.
    try {
      for (int32_t k = 0; k < 42; ++k) {
        const int32_t sheet = read_sheet(rt, in, sizes[k]);
        at(rt, sf_app_HvCanvas_spr_img, k) = sheet;
        ProgressDraw(rt, canvas, 0, 10 + (k + 1) * 90 / 42);
        java_gc(rt);
        // Palettes 0 to 4 are all taken from sheet 0, so it must already be in spr_img.
        if (k == 0) {
          for (int32_t p = 0; p < 5; ++p) {
            const int32_t palette = get_palette(rt, at(rt, sf_app_HvCanvas_spr_img, 0));
            at(rt, sf_app_HvCanvas_pal, p) = palette;
          }
        }
      }
      close_input(rt, in);
      java_gc(rt);
    } catch (const JavaException&) {
    }
    in = DataOpen(rt, 2);
    int32_t sizes2[16];
    for (int32_t k = 0; k < 16; ++k) sizes2[k] = read_be32(rt, in, buf);
    try {
      // Block 2 begins with 16 sizes but only 15 sheets are read. The last size is still read
      // above, as the first sheet starts behind it.
      for (int32_t k = 42; k <= 56; ++k) {
        const int32_t sheet = read_sheet(rt, in, sizes2[k - 42]);
        at(rt, sf_app_HvCanvas_spr_img, k) = sheet;
        ProgressDraw(rt, canvas, 1, (k - 41) * 70 / 15);
        java_gc(rt);
        // Sheets 50 to 55 get palettes 90 to 95. This must follow the store into spr_img, because
        // PalLoad looks the image up there.
        if (k >= 50 && k <= 55) PalLoad(rt, k, k + 40);
      }
      close_input(rt, in);
      java_gc(rt);
    } catch (const JavaException&) {
    }
  } catch (const JavaException&) {
    to_tables = true;
  }
  int32_t in = 0;
  if (!to_tables) {
    try {
      in = DataOpen(rt, 0);
      // Passes over the 56 words at the head of block 0; their values are not used.
      for (int32_t i = 0; i < 56; ++i) read_be32(rt, in, buf);
      java_gc(rt);
    } catch (const JavaException&) {
    }
  }
  try {
    for (int32_t k = 0; k < 56; ++k) {
      ProgressDraw(rt, canvas, 1, 70 + (k + 1) * 30 / 56);
      java_gc(rt);
      // x is the number of cells of sheet k, and each of the six tables gets a row of that length.
      const int32_t x = read_be32(rt, in, buf);
      int32_t rows[6];
      for (int32_t t = 0; t < 6; ++t) rows[t] = tovra::new_int_array(rt, x);
      const int32_t tables[6] = {sf_app_HvCanvas_spr_sx, sf_app_HvCanvas_spr_sy, sf_app_HvCanvas_spr_w,
                                 sf_app_HvCanvas_spr_h,  sf_app_HvCanvas_spr_ox, sf_app_HvCanvas_spr_oy};
      for (int32_t t = 0; t < 6; ++t) at(rt, tables[t], k) = rows[t];
      // The file lists the six values of one cell together, so the loop over the tables is the
      // inner one.
      for (int32_t c = 0; c < x; ++c)
        for (int32_t t = 0; t < 6; ++t) at(rt, rows[t], c) = read_be32(rt, in, buf);
      // Only sheets 0 to 41 have an animation count in the file. Another limit here would shift
      // the reading of everything that follows.
      if (k < 42) {
        const int32_t y = read_be32(rt, in, buf);
        const int32_t anim[3] = {sf_app_HvCanvas_anm_cell, sf_app_HvCanvas_anm_x, sf_app_HvCanvas_anm_y};
        int32_t sets[3];
        for (int32_t t = 0; t < 3; ++t) {
          sets[t] = tovra::new_ref_array(rt, y);
          at(rt, anim[t], k) = sets[t];
        }
        for (int32_t a = 0; a < y; ++a) {
          const int32_t z = read_be32(rt, in, buf);
          int32_t frames[3];
          for (int32_t t = 0; t < 3; ++t) {
            frames[t] = tovra::new_int_array(rt, z + 2);
            at(rt, sets[t], a) = frames[t];
          }
          for (int32_t f = 0; f < z; ++f) {
            for (int32_t t = 0; t < 3; ++t) at(rt, frames[t], f) = read_be32(rt, in, buf);
            // Marks the end behind the frame just read, and the next frame overwrites it. With z =
            // 3 the mark ends up at index 3, within the z + 2 elements.
            at(rt, frames[0], f + 1) = -2;
          }
        }
      }
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
  }
  // Puts picture 0 into slot 58, which the sheet loops above do not fill.
  ImgLoad(rt, canvas, 0);
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
