// The chip-entry table and the chip, item and action record readers.
#include "games/common/object_init.h"
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS {

using namespace data;

namespace HvCanvas {

// Fills tip_list with two 16-bit numbers per record, 586 in all.
void TipTblLoad(DojaRuntime& rt, int32_t) {
  try {
    int32_t in = DataOpen(rt, 21);
    int32_t b = tovra::new_byte_array(rt, 4);
    // One buffer for all records: past the block's end the last record repeats.
    for (int32_t i = 0; i < 293; ++i) {
      read_array(rt, in, b);
      // High byte first: the bytes 1, 2, 0, 5 give 258 and 5. TraderTblLoad takes the chip number
      // from bits 8 to 15 of an entry, here 1.
      at(rt, sf_app_HvCanvas_tip_list, 2 * i) = ubyte(rt, b, 0) * 256 + ubyte(rt, b, 1);
      at(rt, sf_app_HvCanvas_tip_list, 2 * i + 1) = ubyte(rt, b, 2) * 256 + ubyte(rt, b, 3);
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
  }
}

// Stream a supplies three words and stream b a 16-byte name. Both must already stand at the wanted
// record, because i is only stored and not used to seek.
void TipRead(DojaRuntime& rt, int32_t t, int32_t i, int32_t a, int32_t b) {
  try {
    Tip_tid(rt, t) = i;
    int32_t w = tovra::new_byte_array(rt, 4);
    const int32_t w1 = read_be32(rt, a, w);
    Tip_w1_b0(rt, t) = w1 & 255;
    Tip_w1_b8(rt, t) = (w1 >> 8) & 255;
    Tip_w1_b16(rt, t) = (w1 >> 16) & 255;
    const int32_t w2 = read_be32(rt, a, w);
    // Fields are packed from the low bit up. The word 0x03190042 gives mark 2, w2_b3 0, sort key
    // 1, power 100 and elem 3.
    Tip_mark(rt, t) = w2 & 7;
    Tip_w2_b3(rt, t) = (w2 >> 3) & 7;
    Tip_sort_key(rt, t) = (w2 >> 6) & 255;
    Tip_power(rt, t) = (w2 >> 14) & 1023;
    Tip_elem(rt, t) = (w2 >> 24) & 15;
    const int32_t w3 = read_be32(rt, a, w);
    Tip_icon(rt, t) = w3 & 7;
    Tip_w3_b3(rt, t) = (w3 >> 3) & 255;
    Tip_capacity(rt, t) = (w3 >> 11) & 127;
    Tip_act(rt, t) = (w3 >> 18) & 511;
    Tip_power2(rt, t) = Tip_power(rt, t);
  } catch (const JavaException&) {
    // The name is still read.
  }
  // Has its own try, so b still moves on to the next name when a fails.
  int32_t name = tovra::new_byte_array(rt, 16);
  try {
    read_array(rt, b, name);
    Tip_name(rt, t) = string_before_zero(rt, name);
  } catch (const JavaException&) {
  }
}

// Unlike TipRead, the record is initialised first, so a failed read leaves the initial values. The
// index goes to a static shared by all records, which holds the last one read.
void TblReadB(DojaRuntime& rt, int32_t rec, int32_t i, int32_t a, int32_t b) {
  tovra::games::DataObj_init(rt, rec);
  sf_app_NameRec_rec_idx = i;
  try {
    int32_t w = tovra::new_byte_array(rt, 4);
    read_array(rt, a, w);
    // Byte 2 is not used.
    NameRec_cells(rt, rec) = ubyte(rt, w, 3);
    NameRec_value(rt, rec) = ubyte(rt, w, 0) * 256 + ubyte(rt, w, 1);
  } catch (const JavaException&) {
  }
  try {
    int32_t name = tovra::new_byte_array(rt, 16);
    read_array(rt, b, name);
    NameRec_name(rt, rec) = string_before_zero(rt, name);
  } catch (const JavaException&) {
  }
}

// Takes two words from a; there is no name to read.
void TblReadD(DojaRuntime& rt, int32_t rec, int32_t i, int32_t a) {
  tovra::games::DataObj_init(rt, rec);
  try {
    TblRec_no(rt, rec) = i;
    int32_t w = tovra::new_byte_array(rt, 4);
    const int32_t w1 = read_be32(rt, a, w);
    // The number after b in a field name is its lowest bit in the word. 0x00040203 gives pose 3,
    // w1_b9 1 and w1_b18 1.
    TblRec_pose(rt, rec) = w1 & 511;
    TblRec_w1_b9(rt, rec) = (w1 >> 9) & 511;
    TblRec_w1_b18(rt, rec) = (w1 >> 18) & 511;
    const int32_t w2 = read_be32(rt, a, w);
    TblRec_w2_b0(rt, rec) = w2 & 31;
    TblRec_w2_b5(rt, rec) = (w2 >> 5) & 3;
    TblRec_w2_b7(rt, rec) = (w2 >> 7) & 3;
    TblRec_w2_b9(rt, rec) = (w2 >> 9) & 1;
    TblRec_w2_b10(rt, rec) = (w2 >> 10) & 1;
    TblRec_w2_b11(rt, rec) = (w2 >> 11) & 1;
    TblRec_w2_b12(rt, rec) = (w2 >> 12) & 511;
    TblRec_w2_b21(rt, rec) = (w2 >> 21) & 767;
  } catch (const JavaException&) {
  }
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
