// Runs the four single-game programs headless on the generated installed
// cartridges along the field scripts: a new game in town 0, the jack-in,
// the walk over net map 0 onto the warp to the next map. The autosave writes
// the .autosave beside the game's own save at each new place, with the seven
// summary ints of its header in order; it never changes the game's own save
// (the .sav is byte for byte that of the same run with the autosave switched
// off in a scratch controls.cfg); standing still writes nothing. Both games
// also travel from town to town, and walk into a battle and back onto the
// map they were on, which writes nothing again.
#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/single/programs/program_run.h"
#if defined(TOVRA_HAVE_XTEST)
#include "tests/single/programs/x_display.h"
#endif

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN) && defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

namespace {

struct Game {
  const char* name;
  const char* program;
  const char* game;    // cartridge folder
  const char* assets;  // the build's asset folder
  const char* sav;     // the save file in its sp folder
  size_t record_offset, record_length;
  size_t town_at, chapter_at;  // record offsets of machi_no and chapter_no
  std::vector<std::string> keys;
  int town_frame;     // standing in town 0 after the opening event
  int jacked_frame;   // on the net map the jack-in leads to
  int jacked_map;
  int warped_frame;   // on the map after the warp
  int warped_map;
};

// The field scripts of the first game (tests/single/programs/qeb_field_test.cpp)
// and the second (vyr_field_test.cpp), up to the warp.
const std::vector<std::string> kQebKeys = {"500:20", "520:20", "530:18", "540:18", "550:20",
                                           "560:20", "570:20", "580:20", "619-720:19"};
const std::vector<std::string> kVyrKeys = {
    "1100:20", "1140:20", "1160:18", "1180:20", "1200:18", "1220:20", "1240:16", "1260:20",
    "1280:18", "1300:20", "1320:18", "1340:20", "1360:18", "1380:20", "1400:18", "1420:18",
    "1440:20", "1460:20", "1480:20", "1529-1560:18", "1570:20", "1580:20", "1590:20", "1600:20", "1619-1680:18"};

const Game kGames[] = {
    {"qeb jp", TOVRA_QEB_JP, "qeb", "QeB_jp", "QeB.sp.sav", 300, 1748, 1416, 1420, kQebKeys, 528, 610, 3, 730, 4},
    {"qeb en", TOVRA_QEB_EN, "qeb", "QeB", "QeB.sp.sav", 300, 1748, 1416, 1420, kQebKeys, 528, 610, 3, 730, 4},
    {"vyr jp", TOVRA_VYR_JP, "vyr", "VyR_jp", "VyR.sp.sav", 400, 2192, 1772, 1776, kVyrKeys, 1500, 1565, 0, 1700, 1},
    {"vyr en", TOVRA_VYR_EN, "vyr", "VyR", "VyR.sp.sav", 400, 2192, 1772, 1776, kVyrKeys, 1500, 1565, 0, 1700, 1},
};

int32_t le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b.at(at + i))) << (8 * i);
  return static_cast<int32_t>(v);
}

// The .autosave without its header's times (its own and the manual slot's),
// which differ between two runs.
std::string timeless(std::string a) {
  a.replace(16, 8, 8, '\0');
  a.replace(28, 8, 8, '\0');
  return a;
}

void put_be32(std::string& b, size_t at, int32_t v) {
  for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<char>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}

int32_t be32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(b.at(at + i));
  return static_cast<int32_t>(v);
}

class AutosaveWalk : public ProgramRun {
 protected:
  AutosaveWalk() : ProgramRun("tovra_autosave_walk") {}

  struct Run {
    int code = -1;
    std::string err, sav, autosave;
    bool has_autosave = false;
    std::string sav_path, kept;  // kept: the .autosave.unreadable the run left
  };

  // The run up to frame `frames`, on the game's save `start_sav` when given.
  // `linked`: the .sav and the .autosave are symbolic links into another
  // folder (an absolute one and a relative one), with no file behind them
  // yet.
  Run run(const Game& g, int frames, bool autosave_on, const std::string& start_sav = "", bool linked = false,
          const std::string& start_autosave = "") {
    namespace fs = std::filesystem;
    const std::string work = fresh_work(g.game);
    // A scratch settings file in the run's folder, never the user's.
    tovra::platform::write_file_atomic(work + "/controls.cfg",
                                       std::string("auto_save_enabled=") + (autosave_on ? "1" : "0") + "\n", false);
    const std::string sav = work + "/assets/" + g.assets + "/sp/" + g.sav;
    if (linked) {
      fs::create_directories(work + "/synced");
      fs::create_symlink(work + "/synced/" + g.sav, sav);
      fs::create_symlink(std::string("../../../synced/") + g.sav + ".autosave", sav + ".autosave");
    }
    if (!start_sav.empty()) {
      EXPECT_TRUE(tovra::platform::write_file_atomic(sav, start_sav, false));
    }
    if (!start_autosave.empty()) {
      EXPECT_TRUE(tovra::platform::write_file_atomic(sav + ".autosave", start_autosave, false));
    }
    std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", std::to_string(frames),
                                     "--config", work + "/controls.cfg", "--sav", sav};
    for (const std::string& k : g.keys) {
      args.push_back("--inject-key");
      args.push_back(k);
    }
    const Outcome o = start(work, g.program, args, {}, 120000);
    Run r;
    r.code = o.code;
    r.err = o.err;
    tovra::platform::read_file(sav, r.sav);
    r.has_autosave = std::filesystem::exists(sav + ".autosave");
    if (r.has_autosave) tovra::platform::read_file(sav + ".autosave", r.autosave);
    r.sav_path = sav;
    tovra::platform::read_file(sav + ".autosave.unreadable", r.kept);
    if (linked) {
      EXPECT_TRUE(fs::is_symlink(sav)) << "the .sav link was replaced";
      EXPECT_TRUE(fs::is_symlink(sav + ".autosave")) << "the .autosave link was replaced";
      for (const auto& e : fs::directory_iterator(work + "/synced"))
        EXPECT_TRUE(e.is_regular_file() && !e.is_symlink()) << e.path();
    }
    return r;
  }

  // The seven summary ints of the .autosave's header are chapter, scene,
  // map, town, HP, max HP and zenny, as its record holds them; returned.
  std::vector<int32_t> expect_header_from_record(const Game& g, const Run& r, int32_t scene) {
    const std::string record = r.autosave.substr(72);
    // The record's words 3 and 4 are the maximum and the present HP.
    const std::vector<int32_t> want = {be32(record, g.chapter_at), scene,
                                       be32(record, 0),           be32(record, g.town_at),
                                       be32(record, 16),          be32(record, 12),
                                       be32(record, 20)};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(le32(r.autosave, 36 + 4 * i), want[i]) << "header int " << i;
    return want;
  }

  void nothing_over_a_battle(const Game& g, const std::vector<std::string>& escape, int back_frame);

  void walk(const Game& g) {
    SCOPED_TRACE(g.name);
    // Standing in the first town after the title and its opening event (in
    // the second game after a talk as well) saves nothing.
    const Run town = run(g, g.town_frame, true);
    ASSERT_EQ(town.code, 0) << town.err;
    EXPECT_FALSE(town.has_autosave);

    // Jacked in: the net map, saved.
    const Run jacked = run(g, g.jacked_frame, true);
    ASSERT_EQ(jacked.code, 0) << jacked.err;
    ASSERT_TRUE(jacked.has_autosave);
    ASSERT_EQ(jacked.autosave.size(), 72 + g.record_length);
    EXPECT_EQ(jacked.autosave.compare(0, 8, "TOVRAS01"), 0);
    EXPECT_EQ(le32(jacked.autosave, 40), 3) << "scene";
    EXPECT_EQ(le32(jacked.autosave, 44), g.jacked_map) << "net map";

    // Over the warp: the next map, saved again; the header's seven ints are
    // chapter, scene, map, town, HP, max HP and zenny, as the record holds
    // them.
    const Run warped = run(g, g.warped_frame, true);
    ASSERT_EQ(warped.code, 0) << warped.err;
    ASSERT_TRUE(warped.has_autosave);
    ASSERT_EQ(warped.autosave.size(), 72 + g.record_length);
    const std::string record = warped.autosave.substr(72);
    const std::vector<int32_t> want = expect_header_from_record(g, warped, 3);
    EXPECT_EQ(want[0], 1) << "chapter";
    EXPECT_EQ(want[2], g.warped_map) << "the map after the warp";
    EXPECT_EQ(want[3], 0) << "town";
    EXPECT_GT(want[4], 0);
    EXPECT_EQ(be32(record, 64), 3) << "the record's field: the net map";

    // The same run with the autosave off leaves the same .sav and no
    // .autosave.
    const Run off = run(g, g.warped_frame, false);
    ASSERT_EQ(off.code, 0) << off.err;
    EXPECT_FALSE(off.has_autosave);
    EXPECT_FALSE(off.sav.empty());
    EXPECT_TRUE(off.sav == warped.sav) << "the game's own save is byte for byte the same";
  }
};

// Saves kept in another folder through symbolic links (a synced folder):
// the game's save and the autosave land in the links' targets, byte for
// byte what the same run writes without links, and the links stay.
TEST_F(AutosaveWalk, LinkedSaveFilesAreWrittenThroughToTheirTargets) {
  for (const Game& g : {kGames[0], kGames[3]}) {
    SCOPED_TRACE(g.name);
    const Run plain = run(g, g.jacked_frame, true);
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_TRUE(plain.has_autosave);
    const Run linked = run(g, g.jacked_frame, true, "", true);
    ASSERT_EQ(linked.code, 0) << linked.err;
    ASSERT_TRUE(linked.has_autosave);
    EXPECT_FALSE(linked.sav.empty());
    EXPECT_TRUE(linked.sav == plain.sav);
    EXPECT_TRUE(timeless(linked.autosave) == timeless(plain.autosave));
  }
}

// An .autosave that is none (random bytes of its size, or another game's)
// is said at the start and left as it is by a run that writes no autosave;
// the next autosave keeps it aside, says so, and writes its own.
TEST_F(AutosaveWalk, AnUnusableAutosaveIsSaidAndKeptAsideAtTheNextAutosave) {
  std::string noise(72 + 1748, '\0');
  uint32_t x = 7;
  for (char& ch : noise) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 24);
  }
  // A header of the second game's (its flag at byte 12) over the first
  // game's record length (1,748 at byte 64).
  std::string other = noise;
  other.replace(0, 16, std::string("TOVRAS01\1\0\0\0\1\0\0\0", 16));
  other.replace(64, 4, std::string("\xD4\x06\0\0", 4));
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"random bytes", noise, "it does not begin with TOVRAS01"},
      {"the other game's", other, "it is the other game's autosave"},
  };
  const Game& g = kGames[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Run idle = run(g, g.town_frame, true, "", false, c.bytes);
    ASSERT_EQ(idle.code, 0) << idle.err;
    const std::string path = idle.sav_path + ".autosave";
    EXPECT_TRUE(idle.err.find("The autosave file " + path + " was not read: " + c.reason +
                              "; the auto slot stays empty, and the file is kept as " + path +
                              ".unreadable before the next autosave\n") != std::string::npos)
        << idle.err;
    EXPECT_TRUE(idle.autosave == c.bytes) << "no autosave taken: the file stays as it was";
    EXPECT_TRUE(idle.kept.empty());

    const Run saved = run(g, g.jacked_frame, true, "", false, c.bytes);
    ASSERT_EQ(saved.code, 0) << saved.err;
    const std::string now = saved.sav_path + ".autosave";
    EXPECT_TRUE(saved.err.find("The unreadable autosave file " + now + " is kept as " + now + ".unreadable\n") !=
                std::string::npos)
        << saved.err;
    EXPECT_TRUE(saved.kept == c.bytes) << "kept aside byte for byte";
    ASSERT_EQ(saved.autosave.size(), 72 + g.record_length);
    EXPECT_EQ(saved.autosave.compare(0, 8, "TOVRAS01"), 0) << "the new autosave in its place";
  }
}

TEST_F(AutosaveWalk, FirstGameSavesEachNewPlaceBesideItsOwnSave) {
  walk(kGames[0]);
  walk(kGames[1]);
}

TEST_F(AutosaveWalk, SecondGameSavesEachNewPlaceBesideItsOwnSave) {
  walk(kGames[2]);
  walk(kGames[3]);
}

// The first game from town 0 over its travel list to town 1 and from there
// onto the net: in town 0 nothing is written, the arrival in town 1 writes
// the .autosave, the jack-in writes it again with the net map and the town
// it was entered from; the game's own save is that of the same run with the
// autosave off.
TEST_F(AutosaveWalk, FirstGameTravelsToTheNextTownAndJacksIn) {
  // SELECT on the title and on the opening message; SELECT opens the travel
  // list, DOWN and SELECT go to town 1; two RIGHTs and SELECT open its
  // jack-in list, whose entry SELECT takes and two more confirm.
  const std::vector<std::string> keys = {"500:20", "520:20", "530:20", "550:19", "560:20", "610:18",
                                         "620:18", "630:20", "640:20", "650:20", "660:20"};
  for (const Game* g : {&kGames[0], &kGames[1]}) {
    SCOPED_TRACE(g->name);
    Game travel = *g;
    travel.keys = keys;
    const Run listed = run(travel, 545, true);
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_FALSE(listed.has_autosave) << "still in town 0";

    const Run arrived = run(travel, 605, true);
    ASSERT_EQ(arrived.code, 0) << arrived.err;
    ASSERT_TRUE(arrived.has_autosave);
    ASSERT_EQ(arrived.autosave.size(), 72 + g->record_length);
    const std::vector<int32_t> town = expect_header_from_record(*g, arrived, 5);
    EXPECT_EQ(town[3], 1) << "town 1";

    const Run jacked = run(travel, 720, true);
    ASSERT_EQ(jacked.code, 0) << jacked.err;
    ASSERT_TRUE(jacked.has_autosave);
    ASSERT_EQ(jacked.autosave.size(), 72 + g->record_length);
    const std::vector<int32_t> net = expect_header_from_record(*g, jacked, 3);
    EXPECT_EQ(net[0], 1) << "chapter";
    EXPECT_EQ(net[2], 4) << "the net map of town 1's jack-in";
    EXPECT_EQ(net[3], 1) << "entered from town 1";
    EXPECT_GT(net[4], 0);
    EXPECT_GE(net[5], net[4]);

    const Run off = run(travel, 720, false);
    ASSERT_EQ(off.code, 0) << off.err;
    EXPECT_FALSE(off.has_autosave);
    EXPECT_FALSE(off.sav.empty());
    EXPECT_TRUE(off.sav == jacked.sav) << "the game's own save is byte for byte the same";
  }
}

// On the map after the warp the walk goes on to the first encounter, which
// is escaped back onto the same map: neither the steps nor the battle and
// the return to the map it was on write the .autosave again. Its record is
// still the one taken on arrival, whose position the walk has left since.
void AutosaveWalk::nothing_over_a_battle(const Game& g, const std::vector<std::string>& escape, int back_frame) {
  SCOPED_TRACE(g.name);
  Game walked = g;
  walked.keys.insert(walked.keys.end(), escape.begin(), escape.end());
  const Run arrived = run(walked, g.warped_frame, true);
  const Run back = run(walked, back_frame, true);
  ASSERT_EQ(arrived.code, 0) << arrived.err;
  ASSERT_EQ(back.code, 0) << back.err;
  ASSERT_TRUE(arrived.has_autosave);
  ASSERT_TRUE(back.has_autosave);
  ASSERT_EQ(back.autosave.size(), arrived.autosave.size());
  EXPECT_TRUE(timeless(back.autosave) == timeless(arrived.autosave)) << "written again on the same map";
  EXPECT_EQ(be32(back.autosave.substr(72), 64), 3) << "taken on the net map";
}

TEST_F(AutosaveWalk, FirstGameWritesNothingOverAWalkAndABattleOnOneMap) {
  std::vector<std::string> escape = {"740-900:18", "920:22", "925:16"};
  for (int f = 930; f <= 990; f += 5) escape.push_back(std::to_string(f) + ":20");
  nothing_over_a_battle(kGames[0], escape, 1100);
  nothing_over_a_battle(kGames[1], escape, 1100);
}

// The second game's walk on net map 1 up to its first encounter
// (vyr_battle_test.cpp); soft key 2 asks to escape, LEFT answers yes, the
// SELECTs step through the messages, and the net map is back near 2070.
TEST_F(AutosaveWalk, SecondGameWritesNothingOverAWalkAndABattleOnOneMap) {
  std::vector<std::string> escape = {"1709-1810:18", "1814-1900:16", "1904-1990:18", "2000:22", "2005:16"};
  for (int f = 2010; f <= 2060; f += 5) escape.push_back(std::to_string(f) + ":20");
  nothing_over_a_battle(kGames[2], escape, 2100);
  nothing_over_a_battle(kGames[3], escape, 2100);
}

// The second game continued from a save made in town 0, over its travel
// list to town 1 and from there to town 2. The save's record has its net map
// and zenny set apart from the other summary values, so that each of the
// header's seven ints is told apart from its neighbours. Standing in town 0
// after the continue writes nothing; each arrival writes the .autosave with
// the town it reached; the game's own save is byte for byte the one the run
// began with, as in the same run with the autosave off.
TEST_F(AutosaveWalk, SecondGameTravelsFromTownToTown) {
  // A new game, the menu (soft key 2), UP to its save entry and three SELECTs.
  const std::vector<std::string> save_keys = {"1100:20", "1140:20", "1170:22", "1190:17",
                                              "1210:20", "1220:20", "1230:20"};
  // SELECT continues; SELECT opens the travel list and SELECT takes its first
  // row, the next town; the same again from town 1 after its arrival.
  const std::vector<std::string> travel = {"1100:20", "1300:20", "1320:20", "1410:20", "1430:20"};
  constexpr int32_t kMap = 6, kZenny = 345;
  for (const Game* g : {&kGames[2], &kGames[3]}) {
    SCOPED_TRACE(g->name);
    Game saving = *g;
    saving.keys = save_keys;
    const Run saved = run(saving, 1250, true);
    ASSERT_EQ(saved.code, 0) << saved.err;
    ASSERT_GE(saved.sav.size(), g->record_offset + g->record_length);
    std::string start = saved.sav;
    put_be32(start, g->record_offset + 0, kMap);
    put_be32(start, g->record_offset + 20, kZenny);

    Game t = *g;
    t.keys = travel;
    const Run still = run(t, 1290, true, start);
    ASSERT_EQ(still.code, 0) << still.err;
    EXPECT_FALSE(still.has_autosave) << "standing in town 0";

    const std::pair<int, int32_t> arrivals[] = {{1370, 1}, {1500, 2}};
    Run last;
    for (const auto& [frame, town] : arrivals) {
      SCOPED_TRACE("town " + std::to_string(town));
      last = run(t, frame, true, start);
      ASSERT_EQ(last.code, 0) << last.err;
      ASSERT_TRUE(last.has_autosave);
      ASSERT_EQ(last.autosave.size(), 72 + g->record_length);
      const std::vector<int32_t> h = expect_header_from_record(*g, last, 5);
      EXPECT_EQ(h, (std::vector<int32_t>{1, 5, kMap, town, h[5], h[5], kZenny})) << "a whole HP after the continue";
      EXPECT_GT(h[5], 0);
      EXPECT_TRUE(last.sav == start) << "the game's own save is byte for byte the same";
    }
    const Run off = run(t, 1500, false, start);
    ASSERT_EQ(off.code, 0) << off.err;
    EXPECT_FALSE(off.has_autosave);
    EXPECT_TRUE(off.sav == last.sav);
  }
}

// A windowed continue (SDL's dummy video driver) with both slots valid opens
// the chooser, which waits for the player. The frames it waits count
// towards the frame limit, which ends the run there through the common exit
// path: exit code 0, and the frame dumped at the limit is the chooser's (the
// autosave the newer, the times fixed and shown in UTC). With the game's own
// save alone it does not ask.
TEST_F(AutosaveWalk, WindowedContinueAsksOnlyWhenBothSlotsAreValidAndItsWaitEndsAtTheLimit) {
  const Game& g = kGames[0];
  const Run made = run(g, g.warped_frame, true);
  ASSERT_EQ(made.code, 0) << made.err;
  ASSERT_TRUE(made.has_autosave);
  auto windowed = [&](bool with_autosave) {
    const std::string work = fresh_work(g.game);
    const std::string sav = work + "/assets/" + g.assets + "/sp/" + g.sav;
    tovra::platform::write_file_atomic(sav, made.sav, false);
    if (with_autosave) {
      std::string a = made.autosave;
      auto put64 = [&a](size_t at, int64_t v) {
        for (size_t i = 0; i < 8; ++i) a[at + i] = static_cast<char>(static_cast<uint64_t>(v) >> (8 * i));
      };
      put64(16, 1700003600);  // the autosave's time
      put64(28, 1700000000);  // the manual slot's
      tovra::platform::write_file_atomic(sav + ".autosave", a, false);
    }
    // SELECT on the title's first entry, then frames for the chooser to wait.
    const std::vector<std::string> args = {"--fast-forward", "--max-frames", "700", "--dump-ppm", work + "/end.ppm",
                                           "--config", work + "/controls.cfg", "--sav", sav,
                                           "--inject-key", "500-504:20"};
    return start(work, g.program, args, {{"TZ", "UTC"}}, 120000);
  };
  const Outcome asked = windowed(true);
  EXPECT_EQ(asked.code, 0) << asked.err;
  expect_golden("qeb_save_chooser_jp", asked.frame);
  const Outcome alone = windowed(false);
  EXPECT_EQ(alone.code, 0) << alone.err;
  const Picture chooser = read_golden("qeb_save_chooser_jp");
  ASSERT_EQ(alone.frame.width, chooser.width);
  ASSERT_EQ(alone.frame.height, chooser.height);
  EXPECT_GT(differing(alone.frame, chooser, nullptr, 3), chooser.rgb.size() / 30) << "one valid slot: no question";
}

#if defined(TOVRA_HAVE_XTEST)
class XvfbChooser : public AutosaveWalk {
 protected:
  // What a run of the two slots left behind: the chooser's picture (where
  // one was shown and answered), the frame dumped at its frame limit, its
  // exit code, whether controls.cfg was saved.
  struct Windowed {
    int code = -1;
    Picture chooser, end;
    bool cfg_saved = false;
  };
  enum class Answer { kNone, kReturn, kEscape, kClose };

  void SetUp() override {
    AutosaveWalk::SetUp();
    const std::string xvfb = find_xvfb();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the chooser's window runs are skipped";
    x_ = std::make_unique<XDisplay>(xvfb);
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start or has no XTEST extension";
    x_->watch_maps();
    made_ = run(game(), game().warped_frame, true);
    ASSERT_EQ(made_.code, 0) << made_.err;
    ASSERT_TRUE(made_.has_autosave);
    // The manual save's place (the room the new game saved in): the frame
    // of a headless run, which continues from the manual save without
    // asking however new the autosave is.
    const Windowed w = continue_run(true, true, Answer::kNone, true);
    ASSERT_EQ(w.code, 0);
    room_ = w.end;
    ASSERT_FALSE(on_net_map(room_));
  }

  static const Game& game() { return kGames[0]; }

  // The chooser's expected picture: the newer slot is selected and marked.
  static std::string chooser_picture(bool auto_newer) {
    return auto_newer ? "qeb_save_chooser_jp" : "qeb_save_chooser_manual_newer_jp";
  }

  // The net map is told by its soft-key bar.
  static bool on_net_map(const Picture& p) { return bar_difference(p, read_golden("qeb_net_map_jp")) < 0.02; }
  bool in_room(const Picture& p) const {
    return p.width == room_.width && p.height == room_.height &&
           differing(p, room_, nullptr, 3) <= kGoldenTolerance * room_.width * room_.height;
  }

  // SELECT on the title's first entry with the walk's save and, when asked,
  // its autosave, the newer of the two as asked; the chooser, when it is
  // expected, answered once it stands in the window.
  Windowed continue_run(bool with_autosave, bool auto_newer, Answer answer, bool headless) {
    const Game& g = game();
    constexpr int64_t kEarlier = 1700000000, kLater = 1700003600;
    const std::string work = fresh_work(g.game);
    const std::string sav = work + "/assets/" + g.assets + "/sp/" + g.sav;
    tovra::platform::write_file_atomic(sav, made_.sav, false);
    if (with_autosave) {
      std::string a = made_.autosave;
      auto put64 = [&a](size_t at, int64_t v) {
        for (size_t i = 0; i < 8; ++i) a[at + i] = static_cast<char>(static_cast<uint64_t>(v) >> (8 * i));
      };
      put64(16, auto_newer ? kLater : kEarlier);  // the autosave's time
      put64(28, auto_newer ? kEarlier : kLater);  // the manual slot's time
      tovra::platform::write_file_atomic(sav + ".autosave", a, false);
    }
    const std::string cfg = work + "/controls.cfg";
    std::vector<std::string> args = {"--fast-forward", "--max-frames", "700", "--dump-ppm", work + "/end.ppm",
                                     "--config", cfg, "--sav", sav, "--inject-key", "500-504:20"};
    if (headless) args.insert(args.begin(), "--headless");
    const int maps_before = x_->maps_seen();
    const pid_t pid = tovra::test::spawn_program(
        g.program, args,
        {{"TMPDIR", work}, {"SDL_VIDEODRIVER", headless ? "dummy" : "x11"}, {"SDL_AUDIODRIVER", "dummy"},
         {"DISPLAY", x_->name()}, {"TZ", "UTC"}},
        work, work + "/out", work + "/err");
    Windowed w;
    if (answer != Answer::kNone) {
      // The chooser stops the game's frames and waits: its picture stands
      // still. Taken when two captures a moment apart agree with the
      // expected one (or, while the expected pictures are written anew,
      // agree with each other for a while).
      const bool update = tovra::platform::env_var("TOVRA_UPDATE_GOLDENS") == "1";
      const Picture want = update ? Picture{} : read_golden(chooser_picture(auto_newer));
      Window win = 0;
      Picture last;
      int same = 0;
      const int64_t give_up = tovra::platform::steady_ms() + kWindowWaitMs;
      while (tovra::platform::steady_ms() < give_up && ::waitpid(pid, nullptr, WNOHANG) == 0) {
        tovra::platform::sleep_ms(250);
        if (!win) win = x_->window_of(pid);
        if (!win) continue;
        Picture now = x_->capture(win);
        same = now.rgb == last.rgb && !now.rgb.empty() ? same + 1 : 0;
        last = std::move(now);
        const bool like = !update && last.width == want.width && last.height == want.height &&
                          differing(last, want, nullptr, 3) <= kGoldenTolerance * want.width * want.height;
        if ((like && same >= 1) || (update && same >= 12)) {
          w.chooser = last;
          break;
        }
      }
      EXPECT_FALSE(w.chooser.rgb.empty()) << "the chooser never stood still in the window";
      EXPECT_EQ(x_->maps_seen() - maps_before, 1) << "the window shows once, not made anew after it showed";
      if (!w.chooser.rgb.empty()) expect_golden(chooser_picture(auto_newer), w.chooser);
      if (win) {
        if (answer == Answer::kReturn) x_->tap(win, XK_Return);
        if (answer == Answer::kEscape) x_->tap(win, XK_Escape);
        if (answer == Answer::kClose) x_->close(win);
      }
    }
    w.code = tovra::test::wait_exit(pid, kWindowWaitMs);
    std::string text;
    w.cfg_saved = tovra::platform::read_file(cfg, text);
    std::string ppm;
    if (tovra::platform::read_file(work + "/end.ppm", ppm)) {
      EXPECT_TRUE(parse_ppm(ppm, w.end));
    }
    return w;
  }

 private:
  std::unique_ptr<XDisplay> x_;
  Run made_;
  Picture room_;
};

// The continue under a real X server (Xvfb), the first game's JP build: with
// both slots valid SELECT on the title's first entry shows the chooser
// (compared with its expected picture), and Return continues from the newer
// slot, whichever it is. The chooser shows the two save times, so both are
// set in the .autosave's header (outside its checked payload) and the
// programs run in UTC. A headless run never asks (the fixture's reference).
TEST_F(XvfbChooser, ReturnContinuesFromTheNewerSlot) {
  {
    SCOPED_TRACE("the autosave newer");
    const Windowed w = continue_run(true, true, Answer::kReturn, false);
    EXPECT_EQ(w.code, 0);
    EXPECT_TRUE(on_net_map(w.end)) << "continued from the autosave, on the net map";
  }
  {
    SCOPED_TRACE("the manual save newer");
    const Windowed w = continue_run(true, false, Answer::kReturn, false);
    EXPECT_EQ(w.code, 0);
    EXPECT_TRUE(in_room(w.end)) << "continued from the manual save";
  }
}

// Escape leaves the title as it was; closing the window ends the program
// with exit code 0 and controls.cfg saved; with one valid slot there is no
// question.
TEST_F(XvfbChooser, EscapeStaysCloseExitsOneSlotDoesNotAsk) {
  {
    SCOPED_TRACE("Escape");
    const Windowed w = continue_run(true, true, Answer::kEscape, false);
    EXPECT_EQ(w.code, 0);
    const Picture title = read_golden("qeb_title_jp");
    constexpr Box kGlow = {64, 32, 166, 128};
    EXPECT_LE(differing(w.end, title, &kGlow, 3), kGoldenTolerance * title.width * title.height)
        << "still the title";
  }
  {
    SCOPED_TRACE("the window closed");
    const Windowed w = continue_run(true, true, Answer::kClose, false);
    EXPECT_EQ(w.code, 0);
    EXPECT_TRUE(w.cfg_saved) << "controls.cfg saved on the way out";
    EXPECT_TRUE(w.end.rgb.empty()) << "ended in the chooser, before the frame limit";
  }
  {
    SCOPED_TRACE("the manual save alone");
    const Windowed w = continue_run(false, false, Answer::kNone, false);
    EXPECT_EQ(w.code, 0);
    EXPECT_TRUE(in_room(w.end));
  }
}
#endif

}  // namespace

#endif
