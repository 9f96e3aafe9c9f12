// Start-up tables (chip entries, attack records and parameters, chip, mail
// and part records), the program-advance recipes, the chapter tables, the
// JAR's table resources and stand-alone images.
#include <string>

#include "games/qeb/classes.h"
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
using tovra::JavaException;
using namespace tovra::games;

namespace HvCanvas {

namespace {

// The name part of a record: a fixed-length text read on its own, so that a
// failed number part still leaves the name, and the other way round.
void read_name_field(DojaRuntime& rt, int32_t rec, int32_t& (*field)(DojaRuntime&, int32_t), int32_t names,
                     int32_t length) {
  try {
    // Each call takes exactly this many bytes from the names stream, so records must be read in
    // file order.
    int32_t buf = tovra::new_byte_array(rt, length);
    read_array(rt, names, buf);
    // The string is built before field() is called, so no reference into the record is held while
    // it is made.
    const int32_t name = string_before_zero(rt, buf);
    field(rt, rec) = name;
  } catch (const JavaException&) {
  }
}

}  // namespace

// Block 21 holds 255 entries of two big-endian 16-bit values, stored side by side in a flat table:
// bytes 1, 2, 3, 4 at entry 5 give tip_tbl[10] = 258 and tip_tbl[11] = 772.
void TipTblLoad(DojaRuntime& rt, int32_t canvas) {
  try {
    int32_t in = DataOpen(rt, 21);
    int32_t buf = tovra::new_byte_array(rt, 4);
    for (int32_t i = 0; i < 255; ++i) {
      read_array(rt, in, buf);
      at(rt, sf_app_HvCanvas_tip_tbl, 2 * i) = ubyte(rt, buf, 0) << 8 | ubyte(rt, buf, 1);
      at(rt, sf_app_HvCanvas_tip_tbl, 2 * i + 1) = ubyte(rt, buf, 2) << 8 | ubyte(rt, buf, 3);
      // Drawn for every 20th entry, from 38 at entry 0 to 50 at entry 240.
      if (i % 20 == 0) ProgressDraw(rt, canvas, 2, 38 + (i + 1) / 20);
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
  }
}

// Takes eight bytes from a stream the caller opened and keeps, so calls must follow file order; n
// is only stored as the record's number and does not move the stream.
void TblReadD(DojaRuntime& rt, int32_t rec, int32_t n, int32_t in) {
  try {
    init_object(rt, rec);
    TblRec_no(rt, rec) = n;
    int32_t buf = tovra::new_byte_array(rt, 4);
    read_array(rt, in, buf);
    TblRec_pose(rt, rec) = ubyte(rt, buf, 3);
    TblRec_gra(rt, rec) = ubyte(rt, buf, 2);
    TblRec_eff(rt, rec) = ubyte(rt, buf, 1);
    // Byte 0 is shared: the low six bits are state and the top two are mark, so 0xC5 gives state 5
    // and mark 3.
    TblRec_state(rt, rec) = ubyte(rt, buf, 0) & 63;
    TblRec_mark(rt, rec) = ubyte(rt, buf, 0) >> 6;
    read_array(rt, in, buf);
    // Four fields share this byte: 0x1D gives hit_type 3, w7 1, gnd_flg 0 and brk_flg 1. Byte 0 of
    // this second word is not used.
    const int32_t b7 = ubyte(rt, buf, 3);
    TblRec_hit_type(rt, rec) = b7 >> 3 & 3;
    TblRec_w7(rt, rec) = b7 >> 2 & 1;
    TblRec_gnd_flg(rt, rec) = b7 >> 1 & 1;
    TblRec_brk_flg(rt, rec) = b7 & 1;
    TblRec_prm(rt, rec) = ubyte(rt, buf, 2);
    TblRec_dim(rt, rec) = ubyte(rt, buf, 1);
  } catch (const JavaException&) {
  }
}

void TblReadC(DojaRuntime& rt, int32_t, int32_t in) {
  try {
    int32_t buf = tovra::new_byte_array(rt, 12);
    // Rows of three big-endian ints lie flat in tbl_c, so row 2, column 1 is element 7. A failed
    // read keeps the rows before it.
    for (int32_t i = 0; i < 227; ++i) {
      read_array(rt, in, buf);
      for (int32_t j = 0; j < 3; ++j) at(rt, sf_app_HvCanvas_tbl_c, 3 * i + j) = be32(rt, buf, 4 * j);
    }
  } catch (const JavaException&) {
  }
}

// Reads eight bytes of numbers and 16 of name from two streams that advance side by side. Unlike
// the other record readers it does not call init_object, so a failed number read leaves the
// remaining fields with their previous values.
void TipRead(DojaRuntime& rt, int32_t tip, int32_t n, int32_t numbers, int32_t names) {
  try {
    Tip_tid(rt, tip) = n;
    int32_t buf = tovra::new_byte_array(rt, 4);
    read_array(rt, numbers, buf);
    Tip_t_kind(rt, tip) = ubyte(rt, buf, 0);
    Tip_rank(rt, tip) = ubyte(rt, buf, 1);
    // Big-endian 16-bit value: bytes 1 and 44 give 300.
    Tip_power(rt, tip) = ubyte(rt, buf, 2) * 256 + ubyte(rt, buf, 3);
    read_array(rt, numbers, buf);
    // Two fields of four bits each: 0x35 gives elem 3 and icon 5.
    Tip_elem(rt, tip) = ubyte(rt, buf, 0) >> 4;
    Tip_icon(rt, tip) = ubyte(rt, buf, 0) & 15;
    Tip_mes_no(rt, tip) = ubyte(rt, buf, 1);
    Tip_mb(rt, tip) = ubyte(rt, buf, 2);
    Tip_waza_no(rt, tip) = ubyte(rt, buf, 3);
  } catch (const JavaException&) {
  }
  read_name_field(rt, tip, Tip_name, names, 16);
}

void TblReadA(DojaRuntime& rt, int32_t mail, int32_t n, int32_t numbers, int32_t titles) {
  try {
    init_object(rt, mail);
    MailRec_no(rt, mail) = n;
    // The four header bytes in turn, each stored as soon as it is read.
    for (int32_t& (*field)(DojaRuntime&, int32_t) : {MailRec_face, MailRec_from, MailRec_to, MailRec_head3}) {
      const int32_t b = read_byte(rt, numbers);
      field(rt, mail) = b;
    }
    // The header bytes from and to are indices into mail_from and mail_to, so both tables must be
    // filled before any mail is read.
    const int32_t from = at(rt, sf_app_HvCanvas_mail_from, MailRec_from(rt, mail));
    MailRec_from_name(rt, mail) = from;
    const int32_t to = at(rt, sf_app_HvCanvas_mail_to, MailRec_to(rt, mail));
    MailRec_to_name(rt, mail) = to;
  } catch (const JavaException&) {
  }
  read_name_field(rt, mail, MailRec_title, titles, 30);
}

// The record number is ignored here. Of the four number bytes, byte 2 is not used.
void TblReadB(DojaRuntime& rt, int32_t part, int32_t, int32_t numbers, int32_t names) {
  try {
    init_object(rt, part);
    int32_t buf = tovra::new_byte_array(rt, 4);
    read_array(rt, numbers, buf);
    NameRec_size(rt, part) = ubyte(rt, buf, 3);
    NameRec_hp_bonus(rt, part) = ubyte(rt, buf, 0) * 256 + ubyte(rt, buf, 1);
  } catch (const JavaException&) {
  }
  read_name_field(rt, part, NameRec_name, names, 16);
}

void PaTblLoad(DojaRuntime& rt, int32_t) {
  try {
    int32_t in = DataOpen(rt, 20);
    int32_t buf = tovra::new_byte_array(rt, 4);
    for (int32_t r = 0; r < 34; ++r) {
      read_array(rt, in, buf);
      // The bytes are taken in reverse, so column 0 gets the last byte of the word.
      for (int32_t j = 0; j < 4; ++j) at(rt, sf_app_HvCanvas_pa_tbl, r, j) = ubyte(rt, buf, 3 - j);
      const int32_t w = read_be32(rt, in, buf);
      // The second word packs four 5-bit values from the bottom up, with the rest above bit 20:
      // 0xA20C41 gives 1, 2, 3, 4 and 10. The last column keeps the sign of the word, as w is
      // signed.
      at(rt, sf_app_HvCanvas_pa_tbl, r, 4) = w & 31;
      at(rt, sf_app_HvCanvas_pa_tbl, r, 5) = w >> 5 & 31;
      at(rt, sf_app_HvCanvas_pa_tbl, r, 6) = w >> 10 & 31;
      at(rt, sf_app_HvCanvas_pa_tbl, r, 7) = w >> 15 & 31;
      at(rt, sf_app_HvCanvas_pa_tbl, r, 8) = w >> 20;
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
  }
}

void ChapterTblLoad(DojaRuntime& rt, int32_t) {
  try {
    int32_t in = SpBlockOpen(rt, 0);
    skip(rt, in, 724);
    int32_t buf = tovra::new_byte_array(rt, 4);
    for (int32_t g = 0; g < 4; ++g) {
      read_array(rt, in, buf);
      // Each group is reversed and element 0 is left untouched: bytes 10, 11, 12, 13 of the first
      // group put 13, 12, 11, 10 in elements 1 to 4. The last group ends at element 16.
      for (int32_t j = 0; j < 4; ++j) at(rt, sf_app_HvCanvas_chap_tbl, 4 * g + 1 + j) = ubyte(rt, buf, 3 - j);
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
  }
  sf_app_HvCanvas_key_push = 0;  // a key pressed during the load is dropped
}

// Mode 0 reads the town tables from blocks 1 and 2, each in its own try so that one failing does
// not stop the other. Any other mode reads the event tables from block 4.
void ChapterMapLoad(DojaRuntime& rt, int32_t, int32_t mode) {
  if (mode == 0) {
    try {
      int32_t in = SpBlockOpen(rt, 1);
      int32_t buf = tovra::new_byte_array(rt, 40);
      read_array(rt, in, buf);
      for (int32_t m = 0; m < 40; ++m) {
        const int32_t v = tovra::baload(rt, buf, m);
        // Even bytes go to machi_flg_a and odd ones to machi_flg_b, so byte 7 becomes
        // machi_flg_b[3].
        at(rt, m % 2 != 0 ? sf_app_HvCanvas_machi_flg_b : sf_app_HvCanvas_machi_flg_a, m / 2) = v;
      }
      close_input(rt, in);
      java_gc(rt);
    } catch (const JavaException&) {
    }
    try {
      int32_t in = SpBlockOpen(rt, 2);
      int32_t buf = tovra::new_byte_array(rt, 4);
      for (int32_t d = 0; d < 20; d += 2) {
        const int32_t w = read_be32(rt, in, buf);
        for (int32_t k = 0; k < 4; ++k) {
          // One word fills two rows, the low half going to the odd one: with d = 0, 0x43218765
          // gives row 1 the values 5, 6, 7, 8 and row 0 the values 1, 2, 3, 4.
          at(rt, sf_app_HvCanvas_machi_ev, d + 1, k) = w >> (4 * k) & 15;
          at(rt, sf_app_HvCanvas_machi_ev, d, k) = w >> (16 + 4 * k) & 15;
        }
      }
      // Row 20 does not come from the block; it is set only when all ten words were read.
      at(rt, sf_app_HvCanvas_machi_ev, 20, 0) = 1;
      close_input(rt, in);
      java_gc(rt);
    } catch (const JavaException&) {
    }
    return;
  }
  try {
    int32_t in = SpBlockOpen(rt, 4);
    int32_t buf = tovra::new_byte_array(rt, 4);
    for (int32_t i = 0; i < 69; ++i) {
      const int32_t w = read_be32(rt, in, buf);
      // The low 16 bits hold ten fields: 0x1B65 gives ev_tbl_a 1, 0, 1, 0, then ev_tbl_b 2, 1,
      // then ev_tbl_c 3, 2, 1, 0. Loading again overwrites what a chapter install has set in these
      // rows.
      for (int32_t k = 0; k < 4; ++k) at(rt, sf_app_HvCanvas_ev_tbl_a, i, k) = w >> k & 1;
      at(rt, sf_app_HvCanvas_ev_tbl_b, i, 0) = w >> 4 & 3;
      at(rt, sf_app_HvCanvas_ev_tbl_b, i, 1) = w >> 6 & 3;
      for (int32_t k = 0; k < 4; ++k) at(rt, sf_app_HvCanvas_ev_tbl_c, i, k) = w >> (8 + 2 * k) & 3;
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
  }
}

// A result of 0 means no stream. An n of 3 or more gives it quietly, while a negative n or a
// failed open is logged first.
int32_t dataGetRes(DojaRuntime& rt, int32_t n) {
  static const char* const kNames[3] = {"resource:///data/new/tab/se00.dat", "resource:///data/new/tab/se01.dat",
                                        "resource:///data/new/tab/se02.dat"};
  if (n >= 3) return 0;
  try {
    if (n < 0) throw JavaException(1, "iaload", n, 3);
    return open_input(rt, kNames[n]);
  } catch (const JavaException& e) {
    java_println(rt, std::to_string(n) + " dataGetRes e:" + exception_text(rt, e));
    return 0;
  }
}

void ImgGet(DojaRuntime& rt, int32_t) {
  try {
    const int32_t n = tovra::games::length(rt, sf_app_HvCanvas_img);
    for (int32_t i = 0; i < n; ++i) {
      int32_t media = media_image(rt, tovra::new_string(rt, "resource:///data/new/img/" + std::to_string(i) + ".gif"));
      // DoJa needs use() on the media before its image can be taken. The first image that fails
      // ends the whole loop, leaving the later slots as they were.
      use_image(rt, media);
      const int32_t image = media_image_image(rt, media);
      at(rt, sf_app_HvCanvas_img, i) = image;
    }
  } catch (const JavaException&) {
  }
}

}  // namespace HvCanvas

namespace DataObj {
void init(DojaRuntime& rt, int32_t self) { init_object(rt, self); }
}  // namespace DataObj

}  // namespace qeb::QEB_NS
