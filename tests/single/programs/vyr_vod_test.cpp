// Runs the second game's programs through every page of the VOD menu: the
// folder view, the folder editor (sort, swap, take out, replace from the pack
// and put back), the library, the navi page, the program customizer and the
// record list, each page's frame compared with the expected pictures in
// golden/, and the record the menu saves read back. Also: SELECT on an empty
// pack changes nothing, and a save whose file cannot be written says so and
// leaves the record on disk as it was.
//
// A new game's folders cannot be edited on the generated cartridge (its chip
// entry 0, the empty slot, names chip 1, so the folder check refuses the
// default list), and the record list needs times that only the strongest navi
// fights give. The runs therefore continue a game: a new game saved from the
// menu, whose record then gets four full folders of entries 1..30 and nine
// record times.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='VyrVod*'
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/single/programs/vyr_program.h"

#if defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

namespace {

// Key codes: 11 #, 16 LEFT, 17 UP, 18 RIGHT, 19 DOWN, 20 SELECT, 21 SOFT1,
// 22 SOFT2. A tap of UP or DOWN moves a list cursor one row; the top page's
// five entries wrap.

// A new game (SELECT on the title, SELECT on the opening message), the menu
// (SOFT2 in the town), UP to the save entry and its three questions: the
// record is written in frame 1231.
const Keys kNewGameSave = {"1100:20", "1140:20", "1170:22", "1190:17", "1210:20", "1220:20", "1230:20"};
constexpr int kNewGameSaved = 1250;

// On the continued game: the menu, the folder view, its popup's first choice
// into the editor. SOFT2 opens the sort box, two DOWNs to key 2 (the code),
// SELECT sorts, SOFT1 closes. Two DOWNs to slot 2, SELECT, two DOWNs to slot
// 4, SELECT swaps them; SELECT twice takes slot 4 out. RIGHT to the pack,
// SELECT holds its only row, LEFT, two DOWNs to slot 6, SELECT replaces slot
// 6 with it. RIGHT, SELECT twice puts the chip of slot 6 into the first free
// slot (4). SOFT1 leaves the full folder, SOFT1 the folder view. DOWN (1)
// and SELECT open the library, RIGHT its second class, SOFT1 back; two DOWNs
// (3) and SELECT the navi page, SOFT1 back; DOWN (4) and three SELECTs save.
const Keys kFolderScript = {
    "1100:20", "1130:22", "1150:20", "1170:20", "1180:20", "1200:22", "1210:19", "1215:19", "1220:20", "1240:21",
    "1250:19", "1255:19", "1260:20", "1270:19", "1275:19", "1280:20", "1290:20", "1300:20", "1310:18", "1330:20",
    "1340:16", "1350:19", "1355:19", "1360:20", "1370:18", "1380:20", "1390:20", "1400:21", "1420:21", "1430:19",
    "1460:20", "1480:18", "1500:21", "1510:19", "1515:19", "1520:20", "1540:21", "1550:19", "1570:20", "1580:20",
    "1590:20"};
constexpr int kFolderSaved = 1610;

// With the developer switch: the continued game's town, SOFT1 to the debug
// menu, # for its full inventory (which also opens the navi page's choices),
// three DOWNs and SELECT back to the town, SOFT2 the menu, two UPs (4, 3)
// and SELECT the navi page. SELECT enters the customizer, SELECT installs
// the first item, SOFT1 back; two DOWNs and SELECT open the record list,
// SOFT1 and SOFT1 back to the top page; DOWN (4) and three SELECTs save.
const Keys kNaviScript = {"1100:20", "1130:21", "1140:11", "1150:19", "1160:19", "1170:19", "1180:20", "1200:22",
                          "1220:17", "1225:17", "1230:20", "1250:20", "1270:20", "1290:21", "1300:19", "1305:19",
                          "1310:20", "1330:21", "1340:21", "1350:19", "1370:20", "1380:20", "1390:20"};
constexpr int kNaviSaved = 1410;

// The menu, the folder view, into the editor, RIGHT to the empty pack and
// SELECT there; LEFT and SELECT on slot 0 (a pack position held by mistake
// would now replace it), SOFT1 drops the held slot, SOFT1 leaves the folder,
// SOFT1 the view, UP and three SELECTs save.
const Keys kEmptyPackScript = {"1100:20", "1130:22", "1150:20", "1170:20", "1180:20", "1200:18",
                               "1210:20", "1220:16", "1230:20", "1240:21", "1250:21", "1260:21",
                               "1270:17", "1290:20", "1300:20", "1310:20"};
constexpr int kEmptyPackSaved = 1330;

// The menu, UP to the save entry and its three questions.
const Keys kSaveScript = {"1100:20", "1130:22", "1150:17", "1170:20", "1180:20", "1190:20"};
constexpr int kSaveTried = 1205;

// Words of the record: the zenny, the pack length, folder 0's slots (two to a word), the
// owned counts (a byte per entry), the first item count, program cells and
// list, their counts, the first program's use, the record times.
constexpr int kZenny = 5, kPackCount = 11, kFolders = 30, kOwned = 90, kOwnedEnd = 236, kItems = 237, kCells = 268,
              kPrograms = 280, kProgramCount = 298, kSlotsUsed = 299, kProgramUsed = 517, kTimes = 538;
// Record times in hundredths, 0 where there is none, and the list's switch.
const int32_t kTimesSet[10] = {6123, 0, 4210, 9876, 0, 3333, 15000, 0, 2500, 1};

void put_word(std::string& sav, int word, int32_t v) {
  for (size_t k = 0; k < 4; ++k)
    sav[kRecordAt + 4 * static_cast<size_t>(word) + k] = static_cast<char>(static_cast<uint32_t>(v) >> (24 - 8 * k));
}

std::vector<int32_t> folder_slots(const std::vector<int32_t>& r) {
  std::vector<int32_t> s;
  for (int i = 0; i < 15; ++i) {
    s.push_back(r[kFolders + i] & 0xFFFF);
    s.push_back(static_cast<int32_t>(static_cast<uint32_t>(r[kFolders + i]) >> 16));
  }
  return s;
}

std::vector<int32_t> entries_1_to_30() {
  std::vector<int32_t> s;
  for (int32_t e = 1; e <= 30; ++e) s.push_back(e);
  return s;
}

// Every entry's owned count is 0: no chip is left in the pack.
bool pack_empty(const std::vector<int32_t>& r) {
  for (int w = kOwned; w <= kOwnedEnd; ++w)
    if (r[w] != 0) return false;
  return r[kPackCount] == 0;
}

class VyrVod : public VyrProgram {
 protected:
  VyrVod() : VyrProgram("tovra_vyr_vod") {}
  Outcome run(const Build& b, int frames, const Keys& keys, const std::string& sav = "",
              const RunOptions& o = RunOptions()) {
    return run_keys(b, frames, keys, sav, o);
  }

  // The save file of a new game saved from the menu, with four full folders
  // of entries 1..30 (each its own standard chip) and the record times.
  std::string continued_game(const Build& b) {
    Outcome r = run(b, kNewGameSaved, kNewGameSave);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_GE(r.sav.size(), kRecordAt + 4 * kRecordInts) << "the new game was saved";
    if (r.sav.size() < kRecordAt + 4 * kRecordInts) return {};
    // The opening's take of 100 zenny found the new game's purse empty and
    // took nothing.
    EXPECT_EQ(record_of(r.sav)[kZenny], 0) << "the balance never goes below 0";
    for (int w = 0; w < 60; ++w) put_word(r.sav, kFolders + w, (2 * (w % 15) + 1) | (2 * (w % 15) + 2) << 16);
    for (int i = 0; i < 10; ++i) put_word(r.sav, kTimes + i, kTimesSet[i]);
    return r.sav;
  }

  void expect_shots(const Build& b, const std::vector<std::pair<int, const char*>>& shots, const Keys& keys,
                    const std::string& sav, const RunOptions& o = RunOptions()) {
    for (const auto& [frame, what] : shots) {
      Outcome r = run(b, frame, keys, sav, o);
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      EXPECT_EQ(r.err.find("is not built"), std::string::npos) << what << "\n" << r.err;
      expect_golden(std::string("vyr_vod_") + what + "_" + b.name, r.frame);
    }
  }

};

TEST_F(VyrVod, FolderEditorLibraryAndNaviPageThenTheSave) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    const std::string sav = continued_game(b);
    ASSERT_FALSE(sav.empty());
    expect_shots(b,
                 {{1145, "top"},
                  {1165, "folder_view"},
                  {1195, "folder_editor"},
                  {1230, "sort_box"},
                  {1325, "pack"},
                  {1365, "replaced"},
                  {1415, "folder_edited"},
                  {1475, "library"},
                  {1495, "library_class1"},
                  {1535, "navi"}},
                 kFolderScript, sav);
    Outcome end = run(b, kFolderSaved, kFolderScript, sav);
    ASSERT_EQ(end.code, 0) << end.err;
    expect_golden(std::string("vyr_vod_saved_") + b.name, end.frame);
    const std::vector<int32_t> r = record_of(end.sav);
    ASSERT_EQ(r.size(), static_cast<size_t>(kRecordInts));
    // Sorted by code (entry e has code e % 27 + 1, entry 26 code 100), slots
    // 2 and 4 swapped, then 4 and 6 exchanged through the pack.
    std::vector<int32_t> want = {27, 1, 29, 2, 30, 3, 28, 4};
    for (int32_t e = 5; e <= 26; ++e) want.push_back(e);
    EXPECT_EQ(folder_slots(r), want);
    EXPECT_TRUE(pack_empty(r)) << "every chip went back into the folder";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r[kTimes + i], kTimesSet[i]) << "record " << i;
  }
}

TEST_F(VyrVod, NaviPageCustomizerAndRecordListThenTheSave) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    const std::string sav = continued_game(b);
    ASSERT_FALSE(sav.empty());
    RunOptions debug;
    debug.debug = true;
    expect_shots(b, {{1245, "navi_choices"}, {1265, "customizer"}, {1285, "installed"}, {1295, "navi_program"},
                     {1325, "records"}},
                 kNaviScript, sav, debug);
    Outcome end = run(b, kNaviSaved, kNaviScript, sav, debug);
    ASSERT_EQ(end.code, 0) << end.err;
    const std::vector<int32_t> r = record_of(end.sav);
    ASSERT_EQ(r.size(), static_cast<size_t>(kRecordInts));
    // Item 0 (one cell) installed as the first program: one of its three
    // copies used, grid cell 0 holding it with installation number 1.
    EXPECT_EQ(r[kItems], 2);
    EXPECT_EQ(r[kCells], 0 | 1 << 8);
    EXPECT_EQ(r[kCells + 1], 0);
    EXPECT_EQ(r[kPrograms], 0);
    EXPECT_EQ(r[kProgramCount], 1);
    EXPECT_EQ(r[kSlotsUsed], 1);
    EXPECT_EQ(r[kProgramUsed], 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r[kTimes + i], kTimesSet[i]) << "record " << i;
    EXPECT_EQ(folder_slots(r), entries_1_to_30());
  }
}

// SELECT on the empty pack holds nothing: the SELECT on slot 0 that follows
// holds that slot instead of replacing it, and the record keeps the folder.
TEST_F(VyrVod, SelectOnAnEmptyPackChangesNothing) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    const std::string sav = continued_game(b);
    ASSERT_FALSE(sav.empty());
    expect_shots(b, {{1215, "empty_pack"}, {1235, "slot_held"}}, kEmptyPackScript, sav);
    Outcome end = run(b, kEmptyPackSaved, kEmptyPackScript, sav);
    ASSERT_EQ(end.code, 0) << end.err;
    const std::vector<int32_t> r = record_of(end.sav);
    ASSERT_EQ(r.size(), static_cast<size_t>(kRecordInts));
    expect_golden(std::string("vyr_vod_empty_pack_saved_") + b.name, end.frame);
    EXPECT_EQ(folder_slots(r), entries_1_to_30());
    EXPECT_TRUE(pack_empty(r));
  }
}

// A save file that cannot be written: the menu says so and stays open, and
// the record on disk is the one the run started from.
TEST_F(VyrVod, AnUnwritableSaveFileShowsTheFailureAndKeepsTheRecord) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    const std::string sav = continued_game(b);
    ASSERT_FALSE(sav.empty());
    RunOptions blocked;
    blocked.block_save = true;
    Outcome r = run(b, kSaveTried, kSaveScript, sav, blocked);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Cannot write the save file"), std::string::npos) << r.err;
    EXPECT_EQ(r.sav, sav) << "the record on disk is unchanged";
    expect_golden(std::string("vyr_vod_save_failed_") + b.name, r.frame);
    // The same run with a writable file saves.
    Outcome ok = run(b, kSaveTried, kSaveScript, sav);
    ASSERT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(ok.err.find("Cannot write the save file"), std::string::npos) << ok.err;
    expect_golden(std::string("vyr_vod_save_done_") + b.name, ok.frame);
  }
}

}  // namespace

#endif
