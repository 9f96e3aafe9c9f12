// The chapter list: which chapters are on offer (HvCanvas.QuestTblParse's
// availability table), their records from "quest.dat" (QuestTblRead), the
// list and its text block (QuestSet), and the row of the chapter in
// progress (QuestMesIdx).
#include "games/common/quest_bits.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/data/layout.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

// First episode, prerequisite chapter (0 none), chapter id; in id order.
struct Offer {
  int8_t episode, after, id;
};
// Table order is the order on offer, as QuestTblParse copies ids from top to bottom. Each
// prerequisite has a lower id than the chapter that needs it.
constexpr Offer kOffers[64] = {
    {2, 0, 1},   {2, 0, 2},   {2, 0, 3},   {2, 0, 4},   {2, 0, 5},   {2, 0, 6},   {2, 0, 7},   {2, 0, 8},
    {3, 0, 9},   {3, 0, 10},  {3, 0, 11},  {3, 0, 12},  {3, 4, 13},  {3, 6, 14},  {3, 7, 15},  {3, 8, 16},
    {4, 0, 17},  {4, 0, 18},  {4, 0, 19},  {4, 0, 20},  {4, 5, 21},  {4, 14, 22}, {4, 15, 23}, {4, 16, 24},
    {5, 0, 25},  {5, 0, 26},  {5, 0, 27},  {5, 13, 28}, {5, 21, 29}, {5, 22, 30}, {5, 23, 31}, {5, 24, 32},
    {6, 0, 33},  {6, 0, 34},  {6, 0, 35},  {6, 0, 36},  {6, 12, 37}, {6, 30, 38}, {6, 31, 39}, {6, 32, 40},
    {7, 0, 41},  {7, 0, 42},  {7, 0, 43},  {7, 28, 44}, {7, 29, 45}, {7, 38, 46}, {7, 39, 47}, {7, 40, 48},
    {8, 0, 49},  {8, 0, 50},  {8, 0, 51},  {8, 37, 52}, {8, 45, 53}, {8, 46, 54}, {8, 47, 55}, {8, 48, 56},
    {9, 0, 57},  {9, 0, 58},  {9, 0, 59},  {9, 0, 60},  {9, 44, 61}, {9, 54, 62}, {9, 55, 63}, {9, 56, 64},
};

// Ids start at byte 0; QuestSet stores bytes 10..2109 as the text block.
constexpr int32_t kListBytes = 3010;

}  // namespace

// A chapter is offered when it is not done, its episode is reached and its prerequisite, if any,
// is done. In episode 3 with only chapter 4 done, 13 is offered but 14 still waits for 6. Unused
// entries stay 0.
int32_t QuestTblParse(DojaRuntime& rt, int32_t episode, int32_t done) {
  const int32_t list = tovra::new_byte_array(rt, kListBytes);
  int32_t n = 0;
  for (const Offer& o : kOffers) {
    if (HvCanvas_BitGet(rt, o.id, done) == 1 || episode < o.episode) continue;
    if (o.after > 0 && HvCanvas_BitGet(rt, o.after, done) != 1) continue;
    tovra::bastore(rt, list, n++, o.id);
  }
  return list;
}

int32_t QuestTblRead(DojaRuntime& rt, int32_t episode, int32_t done) {
  const int32_t list = QuestTblParse(rt, episode, done);
  quest_records_read(rt, list, sf_app_HvCanvas_mes_ins);
  return list;
}

// A finished chapter is booked before the list is built, so it drops out and its successors appear
// in the same call.
void QuestSet(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_quest_st == 1) {
    const int32_t k = sf_app_HvCanvas_quest_no - 1;
    at(rt, sf_app_HvCanvas_quest_a, tovra::java::div_i32(k, 32)) |= tovra::java::ishl(1, 31 - tovra::java::rem_i32(k, 32));
    // Both words at -1 mean that all 64 chapters are done.
    if (at(rt, sf_app_HvCanvas_quest_a, 0) == -1 && at(rt, sf_app_HvCanvas_quest_a, 1) == -1) {
      sys(rt, 63) = 1;
      SysSave(rt);
    }
    // Cleared ahead of Save, which then runs with no chapter in progress.
    sf_app_HvCanvas_quest_st = 0;
    sf_app_HvCanvas_quest_no = 0;
    ScenarioFlagClear(rt);
    Save(rt, canvas, 0);
  }
  sf_app_HvCanvas_quest_cnt = 0;
  sf_app_HvCanvas_net_st = 254;
  java_gc(rt);
  const int32_t done = tovra::new_byte_array(rt, 8);
  for (int32_t w = 0; w < 2; ++w) {
    const int32_t v = at(rt, sf_app_HvCanvas_quest_a, w);
    // Highest byte first, so chapter 1 is the top bit of byte 0. Chapter 5 alone gives 0x08000000,
    // stored as 8, 0, 0, 0.
    for (int32_t b = 0; b < 4; ++b) tovra::bastore(rt, done, 4 * w + b, tovra::java::ishr(v, 24 - 8 * b));
  }
  // A nonzero sys 58 counts as one episode further.
  const int32_t episode = sf_app_HvCanvas_episode_no + (sys(rt, 58) != 0 ? 1 : 0);
  sf_app_HvCanvas_net_st = 0;
  const int32_t rows = QuestTblRead(rt, episode, done);
  // Only the first seven offers become rows; an id of 0 marks an empty row and is not counted.
  for (int32_t i = 0; i < 7; ++i) {
    const int32_t id = tovra::baload(rt, rows, i);
    at(rt, sf_app_HvCanvas_quest_b, i) = id;
    if (id > 0) sf_app_HvCanvas_quest_cnt += 1;
  }
  try {
    const int32_t out = open_output(rt, scratchpad_url(sys(rt, 48) + layout::kTextBlock));
    write_range(rt, out, rows, 10, 2100);
    flush_output(rt, out);
    close_output(rt, out);
    java_gc(rt);
  } catch (const JavaException&) {
    // The rows and their count stay filled in; only net_st tells of the failed write.
    sf_app_HvCanvas_net_st = 250;
  }
}

// Three entries belong to each row, so the third row gives 6. A chapter not in the list gives 0,
// the same as the first row.
int32_t QuestMesIdx(DojaRuntime& rt) {
  for (int32_t i = 0; i < 7; ++i)
    if (at(rt, sf_app_HvCanvas_quest_b, i) == sf_app_HvCanvas_quest_no) return 3 * i;
  return 0;
}

}  // namespace vyr::VYR_NS::HvCanvas
