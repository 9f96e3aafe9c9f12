// The layout of the save record. Each group of words is written by build and
// read back by apply with the exact inverse of its packing; a value is added
// into its field unmasked, so only in-range values come back unchanged.
#include "games/qeb/classes.h"
#include "games/qeb/save/save_record.h"

#include "games/common/jio.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::save_record {

using tovra::DojaRuntime;
using tovra::iaload;
using tovra::games::at;

namespace {

// Looks the folder up in the table on each call, so no folder or entry array reference is kept
// between calls.
int32_t folder_entries(DojaRuntime& rt, int32_t f) { return Folder_ent(rt, at(rt, sf_app_HvCanvas_folder, f)); }
// The accessor passed in returns a reference, so this one helper serves both directions: build
// reads through it and apply assigns through it.
int32_t& folder_field(DojaRuntime& rt, int32_t f, int32_t& (*field)(DojaRuntime&, int32_t)) {
  return field(rt, at(rt, sf_app_HvCanvas_folder, f));
}

// Plain scalars of words 0..20 (word 14, the packed pair, is handled apart).
int32_t* head_scalar(int32_t w) {
  // Words 12, 13 and 14 have no case because they come from elements of lib_cnt. They give null,
  // which both callers test for before copying.
  switch (w) {
    case 0: return &sf_app_HvCanvas_map_no;
    case 1: return &sf_app_HvCanvas_map_x;
    case 2: return &sf_app_HvCanvas_map_y;
    case 3: return &sf_app_HvCanvas_max_hp;
    case 4: return &sf_app_HvCanvas_now_hp;
    case 5: return &sf_app_HvCanvas_zenny;
    case 6: return &sf_app_HvCanvas_money2;       // sub_money
    case 7: return &sf_app_HvCanvas_get4_cnt;     // up_cnt
    case 8: return &sf_app_HvCanvas_now_fol;
    case 9: return &sf_app_HvCanvas_fol_num;      // folders in use
    case 10: return &sf_app_HvCanvas_get5_val;    // add_cnt
    case 11: return &sf_app_HvCanvas_tip_num;     // tip_own
    case 15: return &sf_app_HvCanvas_ev_val_a;    // vod_a
    case 16: return &sf_app_HvCanvas_back_menu;
    case 17: return &sf_app_HvCanvas_vod_val;     // vod_b
    case 18: return &sf_app_HvCanvas_now_bgm;
    case 19: return &sf_app_HvCanvas_item_val;    // item_cnt
    case 20: return &sf_app_HvCanvas_dl_time;
    default: return nullptr;
  }
}

// Plain scalars of words 282..285 and 353..361, 372.
int32_t* tail_scalar(int32_t w) {
  // Gaps such as 286..352 and 362..371 give null. build tests for that, but apply dereferences the
  // result directly over 282..285 and 353..361, so each word in those two ranges must keep its
  // case.
  switch (w) {
    case 282: return &sf_app_HvCanvas_vod_slot_col;  // col_no
    case 283: return &sf_app_HvCanvas_vod_slot_cnt;  // skill_num
    case 284: return &sf_app_HvCanvas_vod_slot_use;  // slot_use
    case 285: return &sf_app_HvCanvas_vod_slot_max;  // slot_max
    case 353: return &sf_app_HvCanvas_quest_clr;     // quest_end
    case 354: return &sf_app_HvCanvas_machi_no;
    case 355: return &sf_app_HvCanvas_chap_no;       // sina_no
    case 356: return &sf_app_HvCanvas_chap_st;       // open_flg
    case 357: return &sf_app_HvCanvas_ev_val_b;      // vod_c
    case 358: return &sf_app_HvCanvas_ev_cnt_a;      // ev_a
    case 359: return &sf_app_HvCanvas_ev_cnt_b;      // quest event counter
    case 360: return &sf_app_HvCanvas_quest_act;     // active quest
    case 361: return &sf_app_HvCanvas_quest_cnt;     // quests in the list
    case 372: return &sf_app_HvCanvas_quest_date;    // quest_v
    default: return nullptr;
  }
}

// Plain int arrays copied word for word: first word, array, count.
struct PlainRun {
  int32_t first;
  // Address of the static that holds the array reference, not the reference itself, so an array
  // assigned to the static later is still the one copied.
  int32_t* array;
  int32_t count;
};
// The first three runs fill 253..281 without a gap, ending where tail_scalar starts. build copies
// every run from this table, but apply takes only those starting at or below 285, so a run added
// above that also needs its own loop in apply.
const PlainRun kPlainRuns[] = {
    {253, &sf_app_HvCanvas_vod_slot_a, 12},  // slot_map
    {265, &sf_app_HvCanvas_vod_slot_b, 12},  // skill_set
    {277, &sf_app_HvCanvas_vod_slot_d, 5},   // col_use
    {362, &sf_app_HvCanvas_quest_no, 10},    // quest_tbl
    {423, &sf_app_HvCanvas_quest_flg, 2},
    {425, &sf_app_HvCanvas_vod_slot_c, 12},  // inst_flg
};

// A table packed four values to a word from record word `first` on.
struct PackedRun {
  int32_t first;
  int32_t* array;
  // Counts record words, not table elements: 128 words cover 512 elements.
  int32_t words;
};

// Tables whose owned counts (bits 16..23) are kept four to a word.
const PackedRun kCountRuns[] = {
    {88, &sf_app_HvCanvas_tip_tbl, 128},   // tip_ent
    {216, &sf_app_HvCanvas_item_tbl, 37},  // skill_ent
};

// Byte-sized values kept four to a word (a + (b << 8) + (c << 16) + (d << 24)).
const PackedRun kByteRuns[] = {
    {307, &sf_app_HvCanvas_machi_flg_a, 5},  // machi_a
    {312, &sf_app_HvCanvas_machi_flg_b, 5},  // machi_b
};

}  // namespace

// Allocates the record and returns its reference, leaving the statics unchanged. Between them the
// steps below fill each word from 0 to 436, so a new field needs a larger kWords or a spare part
// of an existing word.
int32_t build(DojaRuntime& rt) {
  const int32_t rec = tovra::new_int_array(rt, kWords);
  auto word = [&](int32_t w) -> int32_t& { return at(rt, rec, w); };

  for (int32_t w = 0; w <= 20; ++w)
    if (int32_t* s = head_scalar(w)) word(w) = *s;
  word(12) = at(rt, sf_app_HvCanvas_lib_cnt, 0);
  word(13) = at(rt, sf_app_HvCanvas_lib_cnt, 1);
  // The fourth count has only the low 8 bits. With 3 and 7 the word is 775, which apply splits
  // into 775 >> 8 = 3 and 775 & 255 = 7. A fourth count of 256 or more would carry into the third.
  word(14) = (at(rt, sf_app_HvCanvas_lib_cnt, 2) << 8) + at(rt, sf_app_HvCanvas_lib_cnt, 3);
  for (int32_t i = 0; i < 7; ++i) {  // tip_get: chip collection flags
    int32_t v = 0;
    // Flag 32 * i + j becomes bit j of word 21 + i, so flag 37 is bit 5 of word 22. The mask keeps
    // only the lowest bit of each flag. Flag 31 of a group makes the word negative, which does no
    // harm because apply masks after shifting.
    for (int32_t j = 0; j < 32; ++j) v += (at(rt, sf_app_HvCanvas_lib_flg, 32 * i + j) & 1) << j;
    word(21 + i) = v;
  }
  for (int32_t f = 0; f < 4; ++f) {
    const int32_t e = folder_entries(rt, f);
    // Each folder takes 15 words holding 30 values, the even element in the low half and the odd
    // one in the high half. Values 5 and 9 give 5 + (9 << 16) = 589829. The low value must lie in
    // 0..65535, while the high one comes back signed.
    for (int32_t k = 0; k < 15; ++k) word(28 + 15 * f + k) = at(rt, e, 2 * k) + (at(rt, e, 2 * k + 1) << 16);
  }
  for (const PackedRun& run : kCountRuns) {
    for (int32_t i = 0; i < run.words; ++i) {
      int32_t v = 0;
      // Only bits 16..23 of an entry are taken, so its low half never reaches the record. Counts
      // 1, 2, 0 and 3 pack to 0x03000201, the first element in the lowest byte.
      for (int32_t k = 0; k < 4; ++k) v += ((at(rt, *run.array, 4 * i + k) >> 16) & 255) << (8 * k);
      word(run.first + i) = v;
    }
  }
  for (const PlainRun& run : kPlainRuns)
    for (int32_t i = 0; i < run.count; ++i) word(run.first + i) = at(rt, *run.array, i);
  // The scan passes over words 362..371, which the quest_no run has just filled. The null test is
  // what leaves them alone.
  for (int32_t w = 282; w <= 372; ++w)
    if (int32_t* s = tail_scalar(w)) word(w) = *s;
  for (int32_t i = 0; i < 21; ++i) {
    int32_t v = 0;
    // Each value needs to be in 0..255. There is no mask, so 256 in one column would add 1 to the
    // next.
    for (int32_t k = 0; k < 4; ++k) v += at(rt, sf_app_HvCanvas_machi_ev, i, k) << (8 * k);
    word(286 + i) = v;
  }
  for (const PackedRun& run : kByteRuns) {
    for (int32_t i = 0; i < run.words; ++i) {
      int32_t v = 0;
      for (int32_t k = 0; k < 4; ++k) v += at(rt, *run.array, 4 * i + k) << (8 * k);
      word(run.first + i) = v;
    }
  }
  for (int32_t i = 0; i < 9; ++i) {  // cyber_flg: four flags per map, eight maps a word
    int32_t v = 0;
    // Eight rows of four flags share a word: j / 4 picks the row and j % 4 the flag. For i = 0, j
    // = 13 is row 3, flag 1.
    for (int32_t j = 0; j < 32; ++j) v += (at(rt, sf_app_HvCanvas_ev_tbl_a, 8 * i + j / 4, j % 4) & 1) << j;
    word(317 + i) = v;
  }
  for (int32_t i = 0; i < 9; ++i) {  // cyber_sel: two 2-bit values per map in 4 bits
    int32_t v = 0;
    // Each row becomes a + 4 * b in its own 4 bits, both values in 0..3. Values 2 and 3 give 14,
    // and row 5 of a group is shifted left by 20.
    for (int32_t j = 0; j < 8; ++j)
      v += (at(rt, sf_app_HvCanvas_ev_tbl_b, 8 * i + j, 0) + 4 * at(rt, sf_app_HvCanvas_ev_tbl_b, 8 * i + j, 1))
           << (4 * j);
    word(326 + i) = v;
  }
  for (int32_t i = 0; i < 18; ++i) {  // cyber_ev: four 2-bit values per map in a byte
    int32_t v = 0;
    for (int32_t j = 0; j < 4; ++j) {
      int32_t b = 0;
      // Values 1, 2, 3 and 0 make the byte 1 + 8 + 48 = 57. Row 6 has i = 1 and j = 2, so its byte
      // lands in bits 16..23 of word 336.
      for (int32_t m = 0; m < 4; ++m) b += at(rt, sf_app_HvCanvas_ev_tbl_c, 4 * i + j, m) << (2 * m);
      v += b << (8 * j);
    }
    word(335 + i) = v;
  }
  for (int32_t r = 0; r < 2; ++r)  // teki_list, entries 0..9 of each row
    for (int32_t c = 0; c < 10; ++c) word(373 + 10 * r + c) = at(rt, sf_app_HvCanvas_score_rec, r, c);
  {
    int32_t v = 0;
    // Twelve 2-bit values fill 24 bits, so each must be in 0..3.
    for (int32_t i = 0; i < 12; ++i) v += at(rt, sf_app_HvCanvas_ev_flg12, i) << (2 * i);  // boss_lv
    word(393) = v;
    v = 0;
    // Elements 58..63 take 4 bits each and must be in 0..15.
    for (int32_t k = 0; k < 6; ++k) v += at(rt, sf_app_HvCanvas_sys_blk, 58 + k) << (4 * k);  // medals
    word(394) = v;
  }
  for (int32_t s = 0; s < 8; ++s) {  // shop_stock
    for (int32_t j = 0; j < 3; ++j) {
      int32_t v = 0;
      for (int32_t k = 0; k < 4; ++k) v += at(rt, sf_app_HvCanvas_shop_goods, s, 4 * j + k) << (8 * k);
      word(395 + 3 * s + j) = v;
    }
  }
  {
    // Only folders 0..2 have these two fields saved, although the entries of all four are. Flags
    // set on folders 0 and 2 give 5.
    int32_t flags = 0;
    for (int32_t f = 0; f < 3; ++f) {
      word(419 + f) = folder_field(rt, f, Folder_regu_pos);
      flags += (folder_field(rt, f, Folder_regu) & 1) << f;
    }
    word(422) = flags;
  }
  return rec;
}

// Writes into the arrays the statics already refer to and allocates none, so they must exist at
// full size before the call. Here word returns by value, so the record itself is only read.
void apply(DojaRuntime& rt, int32_t rec) {
  auto word = [&](int32_t w) { return at(rt, rec, w); };

  for (int32_t w = 0; w <= 20; ++w) {
    if (int32_t* s = head_scalar(w)) *s = word(w);
    if (w == 12) at(rt, sf_app_HvCanvas_lib_cnt, 0) = word(12);
    if (w == 13) at(rt, sf_app_HvCanvas_lib_cnt, 1) = word(13);
    if (w == 14) {
      at(rt, sf_app_HvCanvas_lib_cnt, 2) = word(14) >> 8;
      at(rt, sf_app_HvCanvas_lib_cnt, 3) = word(14) & 255;
    }
  }
  for (int32_t i = 0; i < 7; ++i)
    for (int32_t j = 0; j < 32; ++j) at(rt, sf_app_HvCanvas_lib_flg, 32 * i + j) = (word(21 + i) >> j) & 1;
  for (int32_t f = 0; f < 4; ++f) {
    for (int32_t k = 0; k < 15; ++k) {
      const int32_t v = word(28 + 15 * f + k);
      const int32_t e = folder_entries(rt, f);
      at(rt, e, 2 * k) = v & 65535;
      at(rt, e, 2 * k + 1) = v >> 16;
    }
  }
  for (const PackedRun& run : kCountRuns) {
    for (int32_t i = 0; i < run.words; ++i) {
      for (int32_t k = 0; k < 4; ++k) {
        // The entry's low 16 bits are kept and everything above them is rebuilt from the saved
        // byte. An entry of 0x00070012 with a saved count of 3 becomes 0x00030012.
        int32_t& e = at(rt, *run.array, 4 * i + k);
        e = (e & 65535) + (((word(run.first + i) >> (8 * k)) & 255) << 16);
      }
    }
  }
  for (const PlainRun& run : kPlainRuns) {
    // Leaves out the runs at 362, 423 and 425.
    if (run.first > 285) continue;  // the later runs follow in word order below
    for (int32_t i = 0; i < run.count; ++i) at(rt, *run.array, i) = word(run.first + i);
  }
  for (int32_t w = 282; w <= 285; ++w) *tail_scalar(w) = word(w);
  for (int32_t i = 0; i < 21; ++i)
    for (int32_t k = 0; k < 4; ++k) at(rt, sf_app_HvCanvas_machi_ev, i, k) = (word(286 + i) >> (8 * k)) & 255;
  for (const PackedRun& run : kByteRuns)
    for (int32_t i = 0; i < run.words; ++i)
      for (int32_t k = 0; k < 4; ++k) at(rt, *run.array, 4 * i + k) = (word(run.first + i) >> (8 * k)) & 255;
  for (int32_t i = 0; i < 9; ++i)
    for (int32_t j = 0; j < 32; ++j) at(rt, sf_app_HvCanvas_ev_tbl_a, 8 * i + j / 4, j % 4) = (word(317 + i) >> j) & 1;
  for (int32_t i = 0; i < 9; ++i) {
    for (int32_t j = 0; j < 8; ++j) {
      // The shift copies the sign bit down when the word is negative, and the masks below drop
      // those copies. A nibble of 14 gives 14 & 3 = 2 and (14 >> 2) & 3 = 3.
      const int32_t v = word(326 + i) >> (4 * j);
      at(rt, sf_app_HvCanvas_ev_tbl_b, 8 * i + j, 0) = v & 3;
      at(rt, sf_app_HvCanvas_ev_tbl_b, 8 * i + j, 1) = (v >> 2) & 3;
    }
  }
  // The byte 57 comes apart as 1, 2, 3 and 0 in columns 0 to 3.
  for (int32_t i = 0; i < 18; ++i)
    for (int32_t j = 0; j < 4; ++j)
      for (int32_t m = 0; m < 4; ++m)
        at(rt, sf_app_HvCanvas_ev_tbl_c, 4 * i + j, m) = ((word(335 + i) >> (8 * j)) >> (2 * m)) & 3;
  for (int32_t w = 353; w <= 361; ++w) *tail_scalar(w) = word(w);
  for (int32_t i = 0; i < 10; ++i) at(rt, sf_app_HvCanvas_quest_no, i) = word(362 + i);
  // The same static that tail_scalar gives for word 372, written here by name because the loop
  // above stops at 361.
  sf_app_HvCanvas_quest_date = word(372);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 10; ++c) at(rt, sf_app_HvCanvas_score_rec, r, c) = word(373 + 10 * r + c);
  for (int32_t i = 0; i < 12; ++i) at(rt, sf_app_HvCanvas_ev_flg12, i) = (word(393) >> (2 * i)) & 3;
  for (int32_t k = 0; k < 6; ++k) at(rt, sf_app_HvCanvas_sys_blk, 58 + k) = (word(394) >> (4 * k)) & 15;
  for (int32_t s = 0; s < 8; ++s)
    for (int32_t j = 0; j < 3; ++j)
      for (int32_t k = 0; k < 4; ++k)
        at(rt, sf_app_HvCanvas_shop_goods, s, 4 * j + k) = (word(395 + 3 * s + j) >> (8 * k)) & 255;
  for (int32_t f = 0; f < 3; ++f) folder_field(rt, f, Folder_regu_pos) = word(419 + f);
  // A stored 5 sets the field to 1 on folders 0 and 2 and to 0 on folder 1. Folder 3 keeps what it
  // had.
  for (int32_t f = 0; f < 3; ++f) folder_field(rt, f, Folder_regu) = (word(422) >> f) & 1;
  for (int32_t i = 0; i < 2; ++i) at(rt, sf_app_HvCanvas_quest_flg, i) = word(423 + i);
  for (int32_t i = 0; i < 12; ++i) at(rt, sf_app_HvCanvas_vod_slot_c, i) = word(425 + i);
}

}  // namespace qeb::QEB_NS::save_record
