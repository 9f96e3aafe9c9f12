// The save record's fields as one table: every value the record holds, each
// array element included, with the words that hold it and the range it may
// take; the statics are found by their registry names and their sizes read
// from their declared shapes. Included after tests/qeb/save_harness.inc by
// the tests that walk the whole record.
#pragma once
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace {

// Where an element lives: a static of the canvas (by registry name), or a
// field of the four folder objects.
enum class Home { Static, FolderEntry, FolderRegu, FolderReguPos };

// One field of the record: `count` elements of `name` from flat element
// `first` on (row-major over the static's shape), `per_word` of them to a
// word from record word `word` on. Values run from `lo` over `span` values:
// the width of the field's place in its word, narrowed where the game itself
// reads the value while it saves or loads (the navi status looks up the
// installed skills, the folder check the chips of the folders in use, and
// the current HP survives the load only inside the Viruruduri and below the
// maximum). A field that can take one value only names `other`, the value the
// statics hold before the load.
struct Field {
  const char* name;
  Home home;
  int32_t first;
  int32_t count;
  int32_t per_word;
  int32_t word;
  int64_t lo;
  int64_t span;
  int32_t other = 0;
  int32_t shift = 0;  // the value sits at this bit of its element (the owned counts at 16)
};

constexpr int64_t kInt = int64_t{1} << 32;
constexpr int64_t kIntLo = std::numeric_limits<int32_t>::min();

inline Field scalar(const char* name, int32_t word, int64_t lo = kIntLo, int64_t span = kInt, int32_t other = 0) {
  return {name, Home::Static, 0, 1, 1, word, lo, span, other};
}
inline Field plain(const char* name, int32_t word, int32_t first, int32_t count, int64_t lo = kIntLo, int64_t span = kInt) {
  return {name, Home::Static, first, count, 1, word, lo, span};
}
inline Field packed(const char* name, int32_t word, int32_t first, int32_t count, int32_t per_word, int32_t bits) {
  return {name, Home::Static, first, count, per_word, word, 0, int64_t{1} << bits};
}
// The owned counts in bits 16..23 of the chip and skill tables.
inline Field counts(const char* name, int32_t word, int32_t count) {
  return {name, Home::Static, 0, count, 4, word, 0, 256, 0, 16};
}

inline std::vector<Field> record_fields() {
  return {
      scalar("map_no", 0),
      scalar("map_x", 1),
      scalar("map_y", 2),
      scalar("max_hp", 3, int64_t{1} << 29, int64_t{1} << 28),
      scalar("now_hp", 4, 0, int64_t{1} << 28),
      scalar("zenny", 5),
      scalar("money2", 6),
      scalar("get4_cnt", 7),
      scalar("now_fol", 8),
      scalar("fol_num", 9, 1, 2),  // folders 0 and 1 in use
      scalar("get5_val", 10),
      scalar("tip_num", 11),
      plain("lib_cnt", 12, 0, 2),
      packed("lib_cnt", 14, 2, 2, 2, 8),
      scalar("ev_val_a", 15),
      scalar("back_menu", 16, 3, 1, 5),  // the Viruruduri keeps the current HP
      scalar("vod_val", 17),
      scalar("now_bgm", 18),
      scalar("item_val", 19),
      scalar("dl_time", 20),
      packed("lib_flg", 21, 0, 224, 32, 1),
      // The folders in use hold chip entries the folder check looks up; the
      // others take any slot value a high half keeps (it is read back by an
      // arithmetic shift, so below 32768).
      {"folder entries 0-1", Home::FolderEntry, 0, 60, 2, 28, 0, 512},
      {"folder entries 2-3", Home::FolderEntry, 60, 60, 2, 58, 0, 32768},
      counts("tip_tbl", 88, 512),
      counts("item_tbl", 216, 148),
      plain("vod_slot_a", 253, 0, 12),
      plain("vod_slot_b", 265, 0, 12, 0, 148),  // installed skills: entries of item_tbl
      plain("vod_slot_d", 277, 0, 5),
      scalar("vod_slot_col", 282, 0, 5),
      scalar("vod_slot_cnt", 283, 0, 13),
      scalar("vod_slot_use", 284),
      scalar("vod_slot_max", 285),
      packed("machi_ev", 286, 0, 84, 4, 8),
      packed("machi_flg_a", 307, 0, 20, 4, 8),
      packed("machi_flg_b", 312, 0, 20, 4, 8),
      packed("ev_tbl_a", 317, 0, 288, 32, 1),
      packed("ev_tbl_b", 326, 0, 144, 16, 2),
      packed("ev_tbl_c", 335, 0, 288, 16, 2),
      scalar("quest_clr", 353),
      scalar("machi_no", 354),
      scalar("chap_no", 355),
      scalar("chap_st", 356),
      scalar("ev_val_b", 357),
      scalar("ev_cnt_a", 358),
      scalar("ev_cnt_b", 359),
      scalar("quest_act", 360),
      scalar("quest_cnt", 361),
      plain("quest_no", 362, 0, 10),
      scalar("quest_date", 372),
      plain("score_rec", 373, 0, 10),
      plain("score_rec", 383, 11, 10),
      packed("ev_flg12", 393, 0, 12, 12, 2),
      packed("sys_blk", 394, 58, 6, 6, 4),
      packed("shop_goods", 395, 0, 96, 4, 8),
      {"folder regular slot", Home::FolderReguPos, 0, 3, 1, 419, kIntLo, kInt},
      {"folder regular flag", Home::FolderRegu, 0, 3, 3, 422, 0, 2},
      plain("quest_flg", 423, 0, 2),
      plain("vod_slot_c", 425, 0, 12),
  };
}

// Elements of the statics above that the record does not hold.
struct Outside {
  const char* name;
  std::set<int32_t> elements;  // empty: all but those the fields name
};
const Outside kOutside[] = {
    {"score_rec", {10, 21}},  // entry 10 of each row ends a battle series
    {"sys_blk", {}},          // the system block: only the medals are in the record
};

inline const tovra::games::StaticInfo* find_static(const char* name) {
  for (const tovra::games::StaticInfo& s : kStaticInfo)
    if (std::strcmp(s.cls, "HvCanvas") == 0 && std::strcmp(s.name, name) == 0) return &s;
  return nullptr;
}

// The array dimensions of a declared shape ("int[72][4]" gives 72, 4).
inline std::vector<int32_t> dimensions(const char* shape) {
  std::vector<int32_t> dims;
  for (const char* p = std::strchr(shape, '['); p; p = std::strchr(p + 1, '[')) dims.push_back(std::atoi(p + 1));
  return dims;
}

inline int32_t element_count(const char* name) {
  int32_t n = 1;
  for (int32_t d : dimensions(find_static(name)->shape)) n *= d;
  return n;
}

inline int32_t& element(SaveGame& g, const Field& f, int32_t k) {
  const int32_t e = f.first + k;
  switch (f.home) {
    case Home::FolderEntry: return g.folder_entry(e / 30, e % 30);
    case Home::FolderRegu: return g.folder_field(e, qeb::kField_Folder_regu);
    case Home::FolderReguPos: return g.folder_field(e, qeb::kField_Folder_regu_pos);
    case Home::Static: break;
  }
  const tovra::games::StaticInfo* s = find_static(f.name);
  const std::vector<int32_t> dims = dimensions(s->shape);
  if (dims.empty()) return *s->i32;
  if (dims.size() == 1) return g.at(*s->i32, e);
  return g.at2(*s->i32, e / dims[1], e % dims[1]);
}

inline int32_t get(SaveGame& g, const Field& f, int32_t k) {
  const int32_t v = element(g, f, k);
  return f.shift ? (v >> f.shift) & static_cast<int32_t>(f.span - 1) : v;
}
// A value at a shift keeps the bits below it and clears those above.
inline void put(SaveGame& g, const Field& f, int32_t k, int32_t v) {
  int32_t& e = element(g, f, k);
  e = f.shift ? (e & ((1 << f.shift) - 1)) + (v << f.shift) : v;
}

inline std::string element_name(const Field& f, int32_t k) {
  const int32_t e = f.first + k;
  std::ostringstream out;
  switch (f.home) {
    case Home::FolderEntry: out << "folder " << e / 30 << " slot " << e % 30; return out.str();
    case Home::FolderRegu: out << "folder " << e << " regular flag"; return out.str();
    case Home::FolderReguPos: out << "folder " << e << " regular slot"; return out.str();
    case Home::Static: break;
  }
  const std::vector<int32_t> dims = dimensions(find_static(f.name)->shape);
  out << f.name;
  if (dims.size() == 1) out << "[" << e << "]";
  if (dims.size() == 2) out << "[" << e / dims[1] << "][" << e % dims[1] << "]";
  return out.str();
}

inline int32_t words_of(const Field& f) { return (f.count + f.per_word - 1) / f.per_word; }

// Each element gets a code of its own (1, 2, ... over the whole record), and
// each round of the round trip a value from it: a field of 4,096 values or
// more takes a value unique in its field in every round, spread over all its
// bits; a narrower field takes one digit of the code per round (its value in
// base span), so that over the rounds no two elements show the same values.
// Neighbours differ already in the first round, their codes in the last digit.
constexpr int kRounds = 12;  // 2^12 codes for the one-bit flags

inline int64_t digit(int64_t code, int64_t span, int round) {
  for (int r = 0; r < round; ++r) code /= span;
  return code % span;
}

inline int32_t value_of(const Field& f, int32_t code, int round) {
  if (f.span == 1) return static_cast<int32_t>(f.lo);
  if (f.span >= 4096)  // a power of two: an odd factor makes the codes a bijection
    return static_cast<int32_t>(f.lo + ((uint64_t(code) * 0x9E3779B1u + uint64_t(round) * 0x6C8E9CF5u) & uint64_t(f.span - 1)));
  return static_cast<int32_t>(f.lo + digit(code, f.span, round));
}

// What the statics hold before the load: another value of the same range.
inline int32_t other_of(const Field& f, int32_t code, int round) {
  if (f.span == 1) return f.other;
  const int64_t v = value_of(f, code, round) - f.lo;
  return static_cast<int32_t>(f.lo + (f.span >= 4096 ? (v ^ 1) : (v + 1) % f.span));
}

// The live bits of the skill and chip tables that the record leaves alone:
// harmless part kinds (0 and 1), and chip ids below the limited classes.
inline void set_table_bits(SaveGame& g) {
  for (int32_t i = 0; i < 148; ++i) g.at(sf_app_HvCanvas_item_tbl, i) = ((i % 7) << 8) + i % 2;
  for (int32_t i = 0; i < 512; ++i) g.at(sf_app_HvCanvas_tip_tbl, i) = ((i % 120) << 8) + i % 256;
}

inline std::vector<int32_t> saved_words(SaveGame& g) {
  std::vector<int32_t> words(save_record::kWords);
  for (int32_t w = 0; w < save_record::kWords; ++w) {
    const uint8_t* b = g.rt.scratchpad.data() + 300 + 4 * w;
    words[static_cast<size_t>(w)] = static_cast<int32_t>(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
  }
  return words;
}

}  // namespace
