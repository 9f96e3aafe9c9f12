// The assist options from the command line, on the generated cartridges,
// both builds of both games: encounters switched off walk the whole scripted
// road without a battle; at 10000 % the first step on the net map starts one;
// with the damage cut to 0 % the second game's losing battle is not lost.
// Which screen a frame shows is read from its soft-key bar, whose labels the
// net map ("P-OUT", "VOD") and the battle ("キャンセル", "逃げる") set; the
// bars of the expected pictures in golden/ are the references.
#include <string>
#include <vector>

#include "tests/single/programs/pictures.h"
#include "tests/single/programs/program_run.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN) && defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

namespace {

struct Program {
  const char* game;   // "qeb" or "vyr"
  const char* build;  // "jp" or "en"
  const char* path;
};
const Program kPrograms[] = {{"qeb", "jp", TOVRA_QEB_JP},
                             {"qeb", "en", TOVRA_QEB_EN},
                             {"vyr", "jp", TOVRA_VYR_JP},
                             {"vyr", "en", TOVRA_VYR_EN}};

using Keys = std::vector<std::string>;

// The first game's road (tests/single/programs/qeb_field_test.cpp): the new
// game, the jack-in near frame 600, DOWN held from 619 over the lane and the
// warp, RIGHT held 739..900 up to the first encounter's custom screen.
const Keys kQebJackIn = {"500:20", "520:20", "530:18", "540:18", "550:20", "560:20", "570:20", "580:20"};
const Keys kQebWalk = {"619-720:19", "739-900:18"};
// The second game's road (tests/single/programs/vyr_field_test.cpp): the new
// game, the talk, the jack-in near 1480, then the walk over net maps 0 and 1
// to the first encounter's custom screen near 1950.
const Keys kVyrJackIn = {"1100:20", "1140:20", "1160:18", "1180:20", "1200:18", "1220:20", "1240:16",
                         "1260:20", "1280:18", "1300:20", "1320:18", "1340:20", "1360:18", "1380:20",
                         "1400:18", "1420:18", "1440:20", "1460:20", "1480:20"};
const Keys kVyrWalk = {"1529-1560:18", "1570:20",      "1580:20",      "1590:20",
                       "1600:20",      "1619-1680:18", "1709-1810:18", "1814-1900:16",
                       "1904-1990:18"};

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class AssistRun : public ProgramRun {
 protected:
  AssistRun() : ProgramRun("tovra_assist_run") {}

  Outcome run(const Program& p, int frames, const Keys& keys, const std::vector<std::string>& options) {
    const std::string work = fresh_work(p.game);
    std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", std::to_string(frames),
                                     "--dump-ppm", work + "/end.ppm", "--config", work + "/controls.cfg"};
    args.insert(args.end(), options.begin(), options.end());
    for (const std::string& k : keys) {
      args.push_back("--inject-key");
      args.push_back(k);
    }
    return start(work, p.path, args, {}, 120000);
  }

  // Whether the frame shows the battle's soft-key bar rather than the net map's.
  void expect_screen(const Program& p, const Outcome& r, bool battle, const char* what) {
    ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
    const std::string g = p.game;
    const Picture net = read_golden(g + "_net_map_" + p.build);
    const Picture fight = read_golden(g + "_battle_custom_" + p.build);
    const double to_net = bar_difference(r.frame, net), to_fight = bar_difference(r.frame, fight);
    if (battle) {
      EXPECT_LT(to_fight, 0.02) << what << ": the battle's bar";
      EXPECT_GT(to_net, 0.02) << what;
    } else {
      EXPECT_LT(to_net, 0.02) << what << ": the net map's bar";
      EXPECT_GT(to_fight, 0.02) << what;
    }
  }
};

TEST_F(AssistRun, NoEncounterAtZeroPercent) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(std::string(p.game) + " " + p.build);
    const bool qeb = std::string(p.game) == "qeb";
    const Keys road = qeb ? kQebJackIn + kQebWalk : kVyrJackIn + kVyrWalk;
    const int end = qeb ? 1200 : 2200;
    expect_screen(p, run(p, end, road, {}), true, "the road's encounter");
    expect_screen(p, run(p, end, road, {"--encounter-pct", "0"}), false, "no encounter at 0 %");
  }
}

TEST_F(AssistRun, EncounterAtTheFirstStepAtTenThousandPercent) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(std::string(p.game) + " " + p.build);
    const bool qeb = std::string(p.game) == "qeb";
    // The jack-in and the first walking key, held a few frames only.
    const Keys steps = qeb ? kQebJackIn + Keys{"620-624:19"} : kVyrJackIn + Keys{"1530-1534:18"};
    const int end = qeb ? 700 : 1620;
    expect_screen(p, run(p, end, steps, {}), false, "a few steps without the assist");
    expect_screen(p, run(p, end, steps, {"--encounter-pct", "10000"}), true, "an encounter at the first step");
  }
}

// The first game's first encounter (tests/single/programs/qeb_field_test.cpp),
// its custom screen left without a chip, one Buster shot only, then the keys
// that page through the results and save from the VOD menu (UP onto its save
// entry: the list wraps). The game's shot leaves the enemy standing (it takes
// six), so nothing is saved; at 100 times the power the one shot deletes it,
// and the saved game holds its reward.
TEST_F(AssistRun, BusterShotHundredTimesAsStrong) {
  const Keys one_shot = {"920:16", "925:20", "950:7", "1010:20", "1020:20", "1030:20",
                         "1050:22", "1060:17", "1072:20", "1080:20", "1088:20"};
  for (const Program& p : kPrograms) {
    if (std::string(p.game) != "qeb") continue;
    SCOPED_TRACE(p.build);
    auto saved_zenny = [&](const std::vector<std::string>& options) {
      const Outcome r = run(p, 1100, kQebJackIn + kQebWalk + one_shot, options);
      EXPECT_EQ(r.code, 0) << r.err;
      std::string sav;
      const std::string folder = std::string(p.build) == "jp" ? "QeB_jp" : "QeB";
      if (!tovra::platform::read_file(r.work + "/assets/" + folder + "/sp/QeB.sp.sav", sav) || sav.size() < 324)
        return -1;
      uint32_t v = 0;
      for (size_t i = 320; i < 324; ++i) v = v << 8 | static_cast<uint8_t>(sav[i]);
      return static_cast<int>(v);
    };
    EXPECT_LE(saved_zenny({}), 0) << "the game's shot: the battle goes on, no save with the reward";
    EXPECT_EQ(saved_zenny({"--buster-mult", "100"}), 100) << "won with one shot and saved with the reward";
  }
}

// The second game's debug battle that the player, entering with 0 HP, loses
// to the first hit (tests/single/programs/vyr_battle_test.cpp): with the
// damage at 0 % no hit lands and the defeat never comes.
TEST_F(AssistRun, NoDamageTakenAtZeroPercent) {
  const Keys lost = {"1100:21", "1120:18", "1124:18", "1250:20", "1300:20", "1310:16", "1320:20"};
  for (const Program& p : kPrograms) {
    if (std::string(p.game) != "vyr") continue;
    SCOPED_TRACE(p.build);
    const Picture defeat = read_golden(std::string("vyr_battle_defeat_") + p.build);
    auto run_debug = [&](const std::vector<std::string>& options) {
      const std::string work = fresh_work(p.game);
      std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", "1650",
                                       "--dump-ppm", work + "/end.ppm", "--config", work + "/controls.cfg"};
      args.insert(args.end(), options.begin(), options.end());
      for (const std::string& k : lost) {
        args.push_back("--inject-key");
        args.push_back(k);
      }
      return start(work, p.path, args, {{"TOVRA_VYR_DEBUG", "1"}}, 120000);
    };
    const Outcome hit = run_debug({});
    ASSERT_EQ(hit.code, 0) << hit.err;
    const Outcome spared = run_debug({"--damage-pct", "0"});
    ASSERT_EQ(spared.code, 0) << spared.err;
    const size_t area = static_cast<size_t>(defeat.width) * defeat.height;
    EXPECT_LT(differing(hit.frame, defeat, nullptr, 3), area / 50) << "the defeat without the assist";
    EXPECT_GT(differing(spared.frame, defeat, nullptr, 3), area / 20) << "no defeat at 0 %";
  }
}

}  // namespace

#endif
