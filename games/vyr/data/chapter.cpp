// The selector tables of the episode and the chapter in progress:
// HvCanvas.ChapterTblLoad (town events, chapter block 0), ChapterMapLoad
// (town and map start values, chapter blocks 1, 2 and 4) and QuestDataLoad
// (the installed chapter's m.dat header).
#include "games/vyr/data/data_common.h"
#include "games/vyr/data/layout.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

int32_t word(DojaRuntime& rt, int32_t in, int32_t buf) { return read_be32(rt, in, buf); }

}  // namespace

// The header holds 8 records of 12 bytes, then 4 of 20, each led by a word whose low byte is the
// record's number. Mode 0 applies the flags of both groups, mode 1 fills map_evt row 9 from the
// first group, and mode 2 fills row 2 of the area tables from the second. The result is 0 even
// after an exception.
int32_t QuestDataLoad(DojaRuntime& rt, int32_t, int32_t mode, int32_t key) {
  try {
    const int32_t in = open_input(rt, scratchpad_url(sys(rt, 48) + layout::kChapterData));
    const int32_t buf = tovra::new_byte_array(rt, 4);
    if (mode == 0) {
      for (int32_t k = 0; k < 8; ++k) {
        const int32_t w = word(rt, in, buf);
        // The low byte is the row and the next byte the value: 0x0305 puts 3 into row 5. A low
        // byte of 100 sets nothing, but its record is still skipped to stay aligned.
        if ((w & 255) != 100) at(rt, sf_app_HvCanvas_map_flg, w & 255, 9) = (w >> 8) & 255;
        skip(rt, in, 8);
      }
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t w = word(rt, in, buf);
        if ((w & 255) != 100) at(rt, sf_app_HvCanvas_chap_map, w & 255, 2) = (w >> 8) & 255;
        skip(rt, in, 16);
      }
    } else if (mode == 1) {
      for (int32_t i = 0; i < 8; ++i) at(rt, sf_app_HvCanvas_map_evt, 9, i) = 0;
      for (int32_t k = 0; k < 8; ++k) {
        const int32_t w = word(rt, in, buf);
        // A match reads two more words, the same 8 bytes the other branch skips, so the next
        // record starts in the right place either way.
        if ((w & 255) == key) {
          const int32_t a = word(rt, in, buf), b = word(rt, in, buf);
          const int32_t row = at(rt, sf_app_HvCanvas_map_evt, 9);
          at(rt, row, 0) = 0;
          // The low six bits go to column 5 and the following bytes to columns 1 to 3: 0x4083
          // gives 3, then 2, 1 and 0.
          at(rt, row, 5) = a & 63;
          at(rt, row, 1) = (a >> 6) & 255;
          at(rt, row, 2) = (a >> 14) & 255;
          at(rt, row, 3) = (a >> 22) & 255;
          at(rt, row, 4) = b & 255;
          at(rt, row, 6) = (b >> 8) & 31;
          at(rt, row, 7) = (b >> 13) & 31;
        } else {
          skip(rt, in, 8);
        }
      }
    } else if (mode == 2) {
      // Passes the first group, 8 records of 12 bytes.
      skip(rt, in, 96);
      for (int32_t i = 0; i < 6; ++i) {
        at(rt, sf_app_HvCanvas_area_obj, 2, i) = 0;
        at(rt, sf_app_HvCanvas_area_tbl, 2, i) = 50;
      }
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t w = word(rt, in, buf);
        if ((w & 255) == key) {
          // Each table takes two words of three bytes, low byte first, into columns 1 to 6;
          // 0x00030201 gives 1, 2, 3. Together they use the 16 bytes skipped for other keys.
          for (const int32_t table : {sf_app_HvCanvas_area_obj, sf_app_HvCanvas_area_tbl}) {
            int32_t v = 0;
            for (int32_t j = 0; j < 6; ++j) {
              if (j % 3 == 0) v = word(rt, in, buf);
              at(rt, table, 2, j + 1) = (v >> (8 * (j % 3))) & 255;
            }
          }
        } else {
          skip(rt, in, 16);
        }
      }
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
    // The tables keep what was set so far.
  }
  return 0;
}

// Eight words of three bytes each fill entries 1 to 24; i = 2, j = 3 starts a new word at entry
// 16. The key is cleared even when the read fails.
void ChapterTblLoad(DojaRuntime& rt, int32_t) {
  try {
    const int32_t in = SpBlockOpen(rt, 0);
    skip(rt, in, 1412);
    const int32_t buf = tovra::new_byte_array(rt, 4);
    int32_t w = 0;
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t j = 0; j < 6; ++j) {
        if (j == 0 || j == 3) w = word(rt, in, buf);
        at(rt, sf_app_HvCanvas_chap_tbl, 6 * i + j + 1) = (w >> (8 * (j % 3))) & 255;
      }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
  }
  sf_app_HvCanvas_key_press = 0;
}

// Part 0 reads blocks 1 and 2 under separate handlers, so a failure in one does not stop the
// other. Any other part reads block 4.
void ChapterMapLoad(DojaRuntime& rt, int32_t, int32_t part, int32_t keep) {
  if (part == 0) {
    try {
      const int32_t in = SpBlockOpen(rt, 1);
      const int32_t b = tovra::new_byte_array(rt, 44);
      read_array(rt, in, b);
      for (int32_t t = 0; t < 22; ++t) {
        at(rt, sf_app_HvCanvas_machi_a, t) = baload(rt, b, 2 * t);
        at(rt, sf_app_HvCanvas_machi_b, t) = baload(rt, b, 2 * t + 1);
      }
      close_input(rt, in);
      java_gc(rt);
    } catch (const JavaException&) {
    }
    try {
      const int32_t in = SpBlockOpen(rt, 2);
      const int32_t buf = tovra::new_byte_array(rt, 4);
      for (int32_t j = 0; j <= 10; ++j) {
        const int32_t w = word(rt, in, buf);
        for (int32_t h = 0; h < 2; ++h) {
          const int32_t t = 2 * j + h;
          // The high half is the even row: j = 3 gives rows 6 and 7. A half of 0x2051 sets columns
          // 0, 1 and 3 to 1, 5 and 2.
          const int32_t v = h == 0 ? (w >> 16) & 0xFFFF : w & 0xFFFF;
          at(rt, sf_app_HvCanvas_chap_map, t, 0) = v & 15;
          at(rt, sf_app_HvCanvas_chap_map, t, 1) = (v >> 4) & 15;
          at(rt, sf_app_HvCanvas_chap_map, t, 3) = (v >> 12) & 15;
          // Column 2 comes from QuestDataLoad's mode 0, not from this block, so a nonzero keep
          // preserves it.
          if (keep == 0) at(rt, sf_app_HvCanvas_chap_map, t, 2) = 0;
        }
      }
      at(rt, sf_app_HvCanvas_chap_map, 22, 0) = 1;
      close_input(rt, in);
      java_gc(rt);
    } catch (const JavaException&) {
    }
    return;
  }
  try {
    const int32_t in = SpBlockOpen(rt, 4);
    const int32_t buf = tovra::new_byte_array(rt, 4);
    for (int32_t m = 0; m <= 81; ++m) {
      // keep also selects the decoding: three words per map with 0, otherwise one word of eight
      // 4-bit values for columns 0 to 7, leaving map_tbl as it is. Neither form touches map_flg
      // column 9, which QuestDataLoad sets.
      if (keep == 0) {
        const int32_t w0 = word(rt, in, buf), w1 = word(rt, in, buf), w2 = word(rt, in, buf);
        for (int32_t k = 0; k < 4; ++k) at(rt, sf_app_HvCanvas_map_tbl, m, k) = (w0 >> (2 * k)) & 3;
        for (int32_t k = 0; k < 5; ++k) at(rt, sf_app_HvCanvas_map_flg, m, k) = (w1 >> (3 * k)) & 7;
        for (int32_t k = 0; k < 4; ++k) at(rt, sf_app_HvCanvas_map_flg, m, 5 + k) = (w2 >> (3 * k)) & 7;
      } else {
        const int32_t w = word(rt, in, buf);
        for (int32_t i = 0; i < 8; ++i) at(rt, sf_app_HvCanvas_map_flg, m, i) = (w >> (4 * i)) & 15;
      }
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
  }
}

}  // namespace vyr::VYR_NS::HvCanvas
