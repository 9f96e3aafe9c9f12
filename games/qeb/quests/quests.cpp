// The side quests: which quests are on offer (the availability table and the
// list texts of "quest.dat"), their activation in the scenario area, and
// their removal.
#include <vector>

#include "games/common/jlib.h"
#include "games/common/quest_bits.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
using tovra::JavaException;
using tovra::baload;
using tovra::bastore;
using tovra::iaload;
using namespace tovra::games;
namespace java = tovra::java;

namespace {

// Required chapter level, prerequisite quest (0 none), quest number; in
// ascending quest number.
struct Offer {
  int8_t level, after, quest;
};
constexpr Offer kOffers[63] = {
    {1, 0, 1},   {1, 0, 2},   {1, 0, 3},   {1, 0, 4},   {1, 0, 5},   {1, 0, 6},   {1, 0, 7},   {2, 0, 8},
    {2, 0, 9},   {2, 0, 10},  {2, 0, 11},  {2, 0, 12},  {2, 0, 13},  {2, 0, 14},  {3, 0, 15},  {3, 0, 16},
    {3, 0, 17},  {3, 0, 18},  {3, 12, 19}, {3, 7, 20},  {3, 14, 21}, {4, 0, 22},  {4, 0, 23},  {4, 0, 24},
    {4, 0, 25},  {4, 19, 26}, {4, 13, 27}, {4, 21, 28}, {5, 0, 29},  {5, 0, 30},  {5, 0, 31},  {5, 18, 32},
    {5, 26, 33}, {5, 20, 34}, {5, 28, 35}, {6, 0, 36},  {6, 0, 37},  {6, 0, 38},  {6, 0, 39},  {6, 17, 40},
    {6, 31, 41}, {6, 35, 42}, {7, 27, 43}, {7, 0, 44},  {7, 0, 45},  {7, 32, 46}, {7, 34, 47}, {7, 0, 48},
    {7, 42, 49}, {8, 9, 50},  {8, 0, 51},  {8, 0, 52},  {8, 38, 53}, {8, 0, 54},  {8, 33, 55}, {8, 49, 56},
    {9, 0, 57},  {9, 0, 58},  {9, 46, 59}, {9, 43, 60}, {9, 47, 61}, {9, 56, 62}, {9, 62, 63},
};

constexpr int32_t kListBytes = 3010;
constexpr int32_t kTextPos = 34120;   // the list texts, from the scenario area's base
constexpr int32_t kBlock3 = 836;      // net map records of 48 bytes
constexpr int32_t kMapRecords = 69;
constexpr int32_t kBlock5 = 4424;     // the quest's e.jar
constexpr int32_t kBlock5Size = 1024;
constexpr int32_t kBlock6 = 5448;     // the quest's s.jar
constexpr int32_t kBlock6Size = 3072;
constexpr int32_t kTowns = 20;

void write_at(DojaRuntime& rt, int32_t pos, int32_t array, int32_t off, int32_t len) {
  write_scratchpad(rt, pos, array, off, len);
}

int32_t quest_file(DojaRuntime& rt, int32_t q, const char* name) {
  return JavaStringBuffer(rt).lit("resource:///data/quest/").num(q).lit(name).to_string();
}

int32_t signed_byte(DojaRuntime& rt, int32_t a, int32_t i) { return baload(rt, a, i); }

}  // namespace

namespace HvCanvas {

int32_t BitGet(DojaRuntime& rt, int32_t n, int32_t bits) { return HvCanvas_BitGet(rt, n, bits); }

int32_t QuestTblParse(DojaRuntime& rt, int32_t level, int32_t bits) {
  const int32_t list = tovra::new_byte_array(rt, kListBytes);
  int32_t at = 0;
  for (const Offer& o : kOffers) {
    if (BitGet(rt, o.quest, bits) == 1) continue;
    if (level < o.level) continue;
    if (o.after != 0 && BitGet(rt, o.after, bits) != 1) continue;
    bastore(rt, list, at++, o.quest);
  }
  return list;
}

int32_t QuestTblRead(DojaRuntime& rt, int32_t level, int32_t bits) {
  const int32_t list = QuestTblParse(rt, level, bits);
  quest_records_read(rt, list, sf_app_HvCanvas_ins_str);
  return list;
}

void QuestSet(DojaRuntime& rt, int32_t canvas) {
  bool save_failed = false;
  if (sf_app_HvCanvas_quest_clr == 1) {
    const int32_t n = sf_app_HvCanvas_quest_act - 1;
    int32_t& word = *iaload(rt, sf_app_HvCanvas_quest_flg, java::div_i32(n, 32));
    word |= java::ishl(1, 31 - java::rem_i32(n, 32));
    if (*iaload(rt, sf_app_HvCanvas_quest_flg, 0) == -1 && *iaload(rt, sf_app_HvCanvas_quest_flg, 1) == -2) {
      sys(rt, 63) = 1;
      SysSave(rt);
    }
    sf_app_HvCanvas_quest_clr = 0;
    sf_app_HvCanvas_quest_act = 0;
    QuestReset(rt, canvas);
    Save(rt, canvas, 0);
    // The board must be able to tell a completed request that was not saved.
    save_failed = sf_app_HvCanvas_io_st == 255;
  }
  sf_app_HvCanvas_quest_cnt = 0;
  sf_app_HvCanvas_io_st = 1;
  java_gc(rt);
  const int32_t bits = tovra::new_byte_array(rt, 8);
  for (int32_t w = 0; w < 2; ++w) {
    const int32_t v = *iaload(rt, sf_app_HvCanvas_quest_flg, w);
    for (int32_t b = 0; b < 4; ++b) bastore(rt, bits, 4 * w + b, java::ishr(v, 24 - 8 * b));
  }
  const int32_t level = sf_app_HvCanvas_chap_no + (sys(rt, 58) != 0 ? 1 : 0);
  sf_app_HvCanvas_io_st = 0;
  const int32_t list = QuestTblRead(rt, level, bits);
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t q = baload(rt, list, i);
    *iaload(rt, sf_app_HvCanvas_quest_no, i) = q;
    if (q > 0) ++sf_app_HvCanvas_quest_cnt;
  }
  try {
    write_at(rt, sys(rt, 48) + kTextPos, list, 10, 3000);
  } catch (const JavaException&) {
    sf_app_HvCanvas_io_st = 1;
  }
  if (save_failed) sf_app_HvCanvas_io_st = 255;
}

// The install is read and checked whole before anything is written, so that
// a quest whose files are missing, short or do not fit the scenario area
// leaves the area and the statics as they were (io_st 1).
void QuestInstall(DojaRuntime& rt, int32_t, int32_t, int32_t q) {
  if (q < 1) return;
  sf_app_HvCanvas_io_st = 0;
  try {
    const int32_t m = tovra::new_byte_array(rt, kBlock6Size);
    const int32_t e = tovra::new_byte_array(rt, kBlock6Size);
    const int32_t s = tovra::new_byte_array(rt, kBlock6Size);
    const int32_t mn = ResRead(rt, quest_file(rt, q, "/m.dat"), m);
    const int32_t en = ResRead(rt, quest_file(rt, q, "/e.jar"), e);
    const int32_t sn = ResRead(rt, quest_file(rt, q, "/s.jar"), s);
    // A count of 0 is a read that failed; block 5 holds 1,024 bytes, and a
    // longer e.jar would run into block 6.
    if (mn < 112 || en <= 0 || sn <= 0 || en > kBlock5Size || sn > kBlock6Size) {
      sf_app_HvCanvas_io_st = 1;
      return;
    }
    struct MapSet {
      int32_t k, event, entry;
    };
    std::vector<MapSet> maps;
    struct TownSet {
      int32_t t, event, entry;
    };
    std::vector<TownSet> towns;
    for (int32_t i = 0; i < 8; ++i) {
      const int32_t k = signed_byte(rt, m, 8 * i + 3);
      if (k >= 100) continue;
      // Maps 69..71 have no record in block 3: the value would land in block 4.
      if (k < 0 || k >= kMapRecords) {
        sf_app_HvCanvas_io_st = 1;
        return;
      }
      maps.push_back({k, signed_byte(rt, m, 8 * i + 2), 8 * i});
    }
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t t = signed_byte(rt, m, 64 + 12 * i + 3);
      if (t >= 100) continue;
      if (t < 0 || t >= kTowns) {
        sf_app_HvCanvas_io_st = 1;
        return;
      }
      towns.push_back({t, signed_byte(rt, m, 64 + 12 * i + 2), 64 + 12 * i});
    }

    // The area from block 0 to the end of block 6 as it is to be, written in
    // one stream.
    const int32_t base = sys(rt, 48);
    const int32_t length = kBlock6 + kBlock6Size;
    const int32_t image = tovra::new_byte_array(rt, length);
    {
      const int32_t in = open_input(rt, scratchpad_url(base, length));
      const int32_t got = read_range(rt, in, image, 0, length);
      close_input(rt, in);
      if (got != length) {
        sf_app_HvCanvas_io_st = 1;
        return;
      }
    }
    // Towns the quest does not place keep their stored patch bytes: memory
    // holds them only after a chapter install has read them, so a quest
    // taken in chapter 1 would otherwise write zeros (a portrait number no
    // sheet has) over every town's slot 2.
    const int32_t patch = tovra::new_byte_array(rt, 8 * kTowns);
    for (int32_t t = 0; t < kTowns; ++t) {
      for (int32_t b = 0; b < 4; ++b) {
        bastore(rt, patch, 8 * t + b, baload(rt, image, 12 + 36 * t + b));
        bastore(rt, patch, 8 * t + 4 + b, baload(rt, image, 28 + 36 * t + b));
      }
    }
    for (const MapSet& c : maps)
      for (int32_t b = 0; b < 4; ++b) bastore(rt, image, kBlock3 + 48 * c.k + 44 + b, baload(rt, m, c.entry + 4 + b));
    for (const TownSet& t : towns)
      for (int32_t b = 0; b < 8; ++b) bastore(rt, patch, 8 * t.t + b, baload(rt, m, t.entry + 4 + b));
    for (int32_t t = 0; t < kTowns; ++t) {
      for (int32_t b = 0; b < 4; ++b) {
        bastore(rt, image, 12 + 36 * t + b, baload(rt, patch, 8 * t + b));
        bastore(rt, image, 28 + 36 * t + b, baload(rt, patch, 8 * t + 4 + b));
      }
    }
    for (int32_t b = 0; b < en; ++b) bastore(rt, image, kBlock5 + b, baload(rt, e, b));
    for (int32_t b = 0; b < sn; ++b) bastore(rt, image, kBlock6 + b, baload(rt, s, b));

    write_at(rt, base, image, 0, length);
    for (const MapSet& c : maps) *iaload(rt, *iaload(rt, sf_app_HvCanvas_ev_tbl_c, c.k), 3) = c.event;
    for (const TownSet& c : towns) *iaload(rt, *iaload(rt, sf_app_HvCanvas_machi_ev, c.t), 2) = c.event;
    for (int32_t i = 0; i < 8 * kTowns; ++i) bastore(rt, sf_app_HvCanvas_quest_buf, i, baload(rt, patch, i));
    sys(rt, 40) = en;
    sys(rt, 41) = sn;
    *iaload(rt, sf_app_HvCanvas_ev_src, 1) = 0;
    sf_app_HvCanvas_ev_cnt_b = 0;
    SysSave(rt);
  } catch (const JavaException&) {
    sf_app_HvCanvas_io_st = 1;
    java_gc(rt);
  }
}

void QuestReset(DojaRuntime& rt, int32_t canvas) {
  for (int32_t k = 0; k < kMapRecords; ++k) *iaload(rt, *iaload(rt, sf_app_HvCanvas_ev_tbl_c, k), 3) = 0;
  try {
    const int32_t block = tovra::new_byte_array(rt, 48 * kMapRecords);
    const int32_t in = SpBlockOpen(rt, 3);
    read_array(rt, in, block);
    for (int32_t k = 0; k < kMapRecords; ++k)
      for (int32_t b = 0; b < 4; ++b) bastore(rt, block, 48 * k + 44 + b, 0);
    close_input(rt, in);
    java_gc(rt);
    write_at(rt, sys(rt, 48) + kBlock3, block, 0, 48 * kMapRecords);
  } catch (const JavaException&) {
  }
  for (int32_t t = 0; t < kTowns; ++t) {
    *iaload(rt, *iaload(rt, sf_app_HvCanvas_machi_ev, t), 2) = 0;
    for (int32_t b = 0; b < 8; ++b) bastore(rt, sf_app_HvCanvas_quest_buf, 8 * t + b, b < 4 ? 0 : 31);
  }
  *iaload(rt, sf_app_HvCanvas_ev_src, 1) = 0;
  sf_app_HvCanvas_ev_cnt_b = 0;
  QuestPatch(rt, canvas, 1);
}

int32_t QuestMesNo(DojaRuntime& rt, int32_t) {
  for (int32_t i = 0; i < 10; ++i)
    if (*iaload(rt, sf_app_HvCanvas_quest_no, i) == sf_app_HvCanvas_quest_act) return 3 * i;
  return 0;
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
