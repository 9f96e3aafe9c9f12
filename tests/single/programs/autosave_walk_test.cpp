// Runs the four single-game programs headless on the generated installed
// cartridges along the field scripts: a new game in town 0, the jack-in,
// the walk over net map 0 onto the warp to the next map. The autosave writes
// the .autosave beside the game's own save at each new place, with the seven
// summary ints of its header in order; it never changes the game's own save
// (the .sav is byte for byte that of the same run with the autosave switched
// off in a scratch controls.cfg); standing still writes nothing.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/single/programs/program_run.h"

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
  };

  Run run(const Game& g, int frames, bool autosave_on) {
    const std::string work = fresh_work(g.game);
    // A scratch settings file in the run's folder, never the user's.
    tovra::platform::write_file_atomic(work + "/controls.cfg",
                                       std::string("auto_save_enabled=") + (autosave_on ? "1" : "0") + "\n", false);
    const std::string sav = work + "/assets/" + g.assets + "/sp/" + g.sav;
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
    return r;
  }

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
    const int32_t want[7] = {be32(record, g.chapter_at), 3,
                             be32(record, 0),           be32(record, g.town_at),
                             be32(record, 12),          be32(record, 16),
                             be32(record, 20)};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(le32(warped.autosave, 36 + 4 * i), want[i]) << "header int " << i;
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

TEST_F(AutosaveWalk, FirstGameSavesEachNewPlaceBesideItsOwnSave) {
  walk(kGames[0]);
  walk(kGames[1]);
}

TEST_F(AutosaveWalk, SecondGameSavesEachNewPlaceBesideItsOwnSave) {
  walk(kGames[2]);
  walk(kGames[3]);
}

// A windowed continue (SDL's dummy video driver) with both slots valid opens
// the chooser, which waits for the player: the game's frames stop there, and
// a termination request ends the program through the common exit path with
// controls.cfg saved. With the game's own save alone it does not ask and
// the run ends at its frame limit by itself.
TEST_F(AutosaveWalk, WindowedContinueAsksOnlyWhenBothSlotsAreValid) {
  const Game& g = kGames[0];
  const Run made = run(g, g.warped_frame, true);
  ASSERT_EQ(made.code, 0) << made.err;
  ASSERT_TRUE(made.has_autosave);
  auto windowed = [&](bool with_autosave, int& code, double& seconds, bool& asked) {
    const std::string work = fresh_work(g.game);
    const std::string sav = work + "/assets/" + g.assets + "/sp/" + g.sav;
    tovra::platform::write_file_atomic(sav, made.sav, false);
    if (with_autosave) tovra::platform::write_file_atomic(sav + ".autosave", made.autosave, false);
    const std::string cfg = work + "/controls.cfg";
    // SELECT on the title's first entry, then a few frames more.
    const std::vector<std::string> args = {"--fast-forward", "--max-frames", "510", "--config", cfg, "--sav", sav,
                                           "--inject-key", "500:20"};
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = tovra::test::spawn_program(g.program, args, {{"TMPDIR", work}, {"SDL_VIDEODRIVER", "dummy"},
                                                                   {"SDL_AUDIODRIVER", "dummy"}},
                                                 work, work + "/out", work + "/err");
    // The run without the chooser ends by itself; the one with it cannot
    // and is asked to end after waiting well past that.
    const double limit = seconds > 0 ? 1.5 * seconds + 5 : 150;
    asked = false;
    int status = 0;
    for (;;) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (done == pid) {
        seconds = t;
        break;
      }
      if (t > limit) {
        asked = true;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
        break;
      }
      ::usleep(20000);
    }
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::string text;
    EXPECT_TRUE(tovra::platform::read_file(cfg, text)) << "controls.cfg saved";
  };
  int code = -1;
  double seconds = 0;
  bool asked = true;
  windowed(false, code, seconds, asked);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(asked) << "one valid slot: no question";
  windowed(true, code, seconds, asked);
  EXPECT_TRUE(asked) << "both slots valid: the chooser waits";
  EXPECT_EQ(code, 0);
}

}  // namespace

#endif
