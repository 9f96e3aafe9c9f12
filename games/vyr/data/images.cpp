// Sprite sheets with their cell and animation tables, the exchangeable
// picture, palettes and the GIF images of the JAR.
#include "games/common/java_text.h"
#include "games/common/jlib.h"
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS {

using namespace data;

namespace HvCanvas {

namespace {

// `count` big-endian ints from the stream, four bytes a read.
void read_ints(DojaRuntime& rt, int32_t in, int32_t buf, int32_t into, int32_t count) {
  // buf is scratch space that each read overwrites, so callers allocate one four-byte array and
  // pass it to every call.
  for (int32_t i = 0; i < count; ++i) at(rt, into, i) = read_be32(rt, in, buf);
}

// Sheets from..to-1 of an image set: one read each, then the progress bar.
void read_sheets(DojaRuntime& rt, int32_t in, int32_t lengths, int32_t from, int32_t to, int32_t progress_base,
                 int32_t progress_span) {
  // k is the absolute slot number, used for both lengths and spr_img. The bar moves in whole
  // steps: for slots 56 to 69 with base 30 and span 20, k = 62 gives 30 + 6 * 20 / 14 = 38, and
  // the last slot gives 48.
  for (int32_t k = from; k < to; ++k) {
    int32_t bytes = tovra::new_byte_array(rt, at(rt, lengths, k));
    read_array(rt, in, bytes);
    at(rt, sf_app_HvCanvas_spr_img, k) = create_paletted_image(rt, bytes);
    java_gc(rt);
    ProgressDraw(rt, progress_base + tovra::java::div_i32((k - from) * progress_span, to - from));
  }
}

}  // namespace

// Works through block 1 (sheets 0 to 55), block 2 (sheets 56 to 69) and block 0 (cell and
// animation tables), then has ImgLoad fill slot 70. Each block is one sequential stream, so the
// reads must keep the order of the stored data.
void ImgSetup(DojaRuntime& rt) {
  int32_t in = 0;
  int32_t buf = tovra::new_byte_array(rt, 4);
  // Sized for the longer header. Block 2's header overwrites all 70 entries, of which its stage
  // uses only 56 to 69.
  int32_t lengths = tovra::new_int_array(rt, 70);
  // A failure while a block is opened or its header read goes on with the
  // table loop on whatever stream is current; one inside a stage's sheets
  // goes on with the next stage.
  bool header_failed = false;
  try {
    in = DataOpen(rt, 1);
    read_ints(rt, in, buf, lengths, 56);
  } catch (const JavaException&) {
    header_failed = true;
  }
  if (!header_failed) {
    try {
      read_sheets(rt, in, lengths, 0, 56, 0, 30);
      close_input(rt, in);
      java_gc(rt);
    } catch (const JavaException&) {
    }
    try {
      in = DataOpen(rt, 2);
      read_ints(rt, in, buf, lengths, 70);
    } catch (const JavaException&) {
      header_failed = true;
    }
  }
  if (!header_failed) {
    try {
      read_sheets(rt, in, lengths, 56, 70, 30, 20);
      close_input(rt, in);
      java_gc(rt);
    } catch (const JavaException&) {
    }
    try {
      in = DataOpen(rt, 0);
      // The ints still have to be consumed, because the cell tables follow them in the same
      // stream.
      read_ints(rt, in, buf, lengths, 70);  // read and not used
      java_gc(rt);
    } catch (const JavaException&) {
    }
  }
  try {
    for (int32_t k = 0; k < 70; ++k) {
      java_gc(rt);
      const int32_t n = read_be32(rt, in, buf);
      const int32_t tables[6] = {sf_app_HvCanvas_spr_sx, sf_app_HvCanvas_spr_sy, sf_app_HvCanvas_spr_w,
                                 sf_app_HvCanvas_spr_h,  sf_app_HvCanvas_spr_ox, sf_app_HvCanvas_spr_oy};
      for (int32_t t : tables) at(rt, t, k) = tovra::new_int_array(rt, n);
      // Cells are stored one after another, six ints each, so the order of `tables` is the stream
      // order and must not change.
      for (int32_t c = 0; c < n; ++c)
        for (int32_t t : tables) at(rt, t, k, c) = read_be32(rt, in, buf);
      // Slots from 56 on have no animation part in the stream; reading a count for them would take
      // the next slot's cell count instead.
      if (k >= 56) continue;
      const int32_t m = read_be32(rt, in, buf);
      const int32_t anis[3] = {sf_app_HvCanvas_ani_cell, sf_app_HvCanvas_ani_dx, sf_app_HvCanvas_ani_dy};
      for (int32_t t : anis) at(rt, t, k) = tovra::new_ref_array(rt, m);
      for (int32_t a = 0; a < m; ++a) {
        const int32_t frames = read_be32(rt, in, buf);
        // Two entries more than the frames leave room for the end mark. With 3 frames the array
        // has 5 entries and the mark ends up at index 3.
        for (int32_t t : anis) at(rt, t, k, a) = tovra::new_int_array(rt, frames + 2);
        for (int32_t f = 0; f < frames; ++f) {
          for (int32_t t : anis) at(rt, t, k, a, f) = read_be32(rt, in, buf);
          // Written after every frame; the next frame's cell number replaces it, so only the last
          // one stays. An animation without frames gets no mark.
          at(rt, sf_app_HvCanvas_ani_cell, k, a, f + 1) = -2;  // the end mark after the last frame
        }
      }
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
  }
  ImgLoad(rt, 0);
}

// Puts picture n of block 3 into slot 70, replacing the one before. n must lie within the 24
// entries of img_ofs.
void ImgLoad(DojaRuntime& rt, int32_t n) {
  try {
    int32_t buf = tovra::new_byte_array(rt, 4);
    int32_t in = DataOpen(rt, 3);
    // A zero first entry means the length table has not been read yet. Later calls keep the table
    // and step over its 24 * 4 = 96 bytes.
    if (at(rt, sf_app_HvCanvas_img_ofs, 0) == 0) {
      read_ints(rt, in, buf, sf_app_HvCanvas_img_ofs, 24);
    } else {
      skip(rt, in, 96);
    }
    int32_t before = 0;
    // img_ofs holds lengths, not positions, so the place of picture n is the sum of the lengths
    // before it. For n = 2 and lengths 500 and 700, 1200 bytes are skipped.
    for (int32_t i = 0; i < n; ++i) before += at(rt, sf_app_HvCanvas_img_ofs, i);
    skip(rt, in, before);
    int32_t bytes = tovra::new_byte_array(rt, at(rt, sf_app_HvCanvas_img_ofs, n));
    read_array(rt, in, bytes);
    at(rt, sf_app_HvCanvas_spr_img, 70) = create_paletted_image(rt, bytes);
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
    // Slot 70 keeps its picture.
  }
}

// Recolours the image in `slot` with one of the 91 palettes of block 4 and leaves the palette
// object in pal[palette]. The slot must already hold an image, since the palette object is taken
// from it.
void PalLoad(DojaRuntime& rt, int32_t slot, int32_t palette) {
  try {
    int32_t in = DataOpen(rt, 4);
    // Same scheme as in ImgLoad: the table is read on first use and skipped afterwards, 91 * 4 =
    // 364 bytes.
    if (at(rt, sf_app_HvCanvas_pal_no, 0) == 0) {
      int32_t buf = tovra::new_byte_array(rt, 4);
      read_ints(rt, in, buf, sf_app_HvCanvas_pal_no, 91);
    } else {
      skip(rt, in, 364);
    }
    int32_t before = 0;
    for (int32_t i = 0; i < palette; ++i) before += at(rt, sf_app_HvCanvas_pal_no, i);
    skip(rt, in, before);
    const int32_t image = at(rt, sf_app_HvCanvas_spr_img, slot);
    at(rt, sf_app_HvCanvas_pal, palette) = get_palette(rt, image);
    int32_t rgb = tovra::new_byte_array(rt, 3);
    // pal_no counts bytes, three to a colour: a length of 30 sets entries 0 to 9. Entries beyond
    // that keep what get_palette delivered.
    for (int32_t e = 0; e < at(rt, sf_app_HvCanvas_pal_no, palette) / 3; ++e) {
      read_array(rt, in, rgb);
      const int32_t colour = tovra::games::rgb(rt, ubyte(rt, rgb, 0), ubyte(rt, rgb, 1), ubyte(rt, rgb, 2));
      const int32_t pal = at(rt, sf_app_HvCanvas_pal, palette);
      tovra::games::require(rt, pal);
      tovra::games::palette_set_entry(rt, pal, e, colour);
    }
    close_input(rt, in);
    java_gc(rt);
    // Comes last, so the image is handed the palette only after all its colours have been read.
    tovra::games::set_palette(rt, image, at(rt, sf_app_HvCanvas_pal, palette));
  } catch (const JavaException&) {
  }
}

void ImgGet(DojaRuntime& rt) {
  try {
    // The array's length decides how many files are asked for, numbered from 0.gif upwards.
    for (int32_t i = 0; i < tovra::games::length(rt, sf_app_HvCanvas_gif_img); ++i) {
      tovra::games::JavaStringBuffer url(rt);
      const int32_t name = url.lit("resource:///data/new/img/").num(i).lit(".gif").to_string();
      const int32_t media = tovra::games::media_image(rt, name);
      tovra::games::require(rt, media);
      // A DoJa media image has to be put into use before its image can be taken.
      tovra::games::use_image(rt, media);
      at(rt, sf_app_HvCanvas_gif_img, i) =
          tovra::games::media_image_image(rt, media);
    }
  } catch (const JavaException&) {
    // The images after the failing one stay null.
  }
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
