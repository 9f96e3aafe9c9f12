// The assist options from the command line, on the generated cartridges,
// both builds of both games: encounters switched off walk the whole scripted
// road without a battle; at 10000 % the first step on the net map starts one;
// with the damage cut to 0 % the second game's losing battle is not lost;
// with the Buster 100 times as strong one shot wins the first encounter.
// Which screen a frame shows is read from its soft-key bar, whose labels the
// net map ("P-OUT", "VOD") and the battle ("キャンセル", "逃げる") set; the
// bars of the expected pictures in golden/ are the references.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/single/programs/pictures.h"
#include "tests/single/programs/program_run.h"
#include "tools/fixtures/vyr_cartridge.h"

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

// One Buster shot at the first encounter of each game's road, its results
// paged through and the game saved from the VOD menu (UP onto its save
// entry: the list wraps). The first game's encounter (qeb_field_test.cpp):
// its custom screen left without a chip, the shot leaves the enemy standing
// (it takes six). The second game's (vyr_battle_test.cpp): the custom screen
// left without a chip, UP to the virus's row and one tap of '#'; the plain
// shot (chip 0) strikes for 1 at Buster level 1 and the virus has 60 HP.
// Only a won battle leads back to the net map, where the save holds the
// reward; without it the keys save nothing there.
TEST_F(AssistRun, BusterShotHundredTimesAsStrong) {
  const Keys qeb_shot = kQebJackIn + kQebWalk +
                        Keys{"920:16", "925:20", "950:7", "1010:20", "1020:20", "1030:20", "1050:22", "1060:17",
                             "1072:20", "1080:20", "1088:20"};
  const Keys vyr_shot = kVyrJackIn + kVyrWalk +
                        Keys{"2000:16", "2010:20", "2030:17", "2035:11", "2071:20", "2077:20", "2083:20", "2110:22",
                             "2130:17", "2150:20", "2160:20", "2170:20"};
  namespace vyr = tovra::fixtures::vyr_cartridge;
  int32_t w1, w2, w3;
  vyr::chip_words(0, w1, w2, w3);
  const int32_t vyr_shot_power = (w2 >> 14) & 1023;
  const int32_t vyr_hp = (vyr::enemy_stats_word(4 * 3 + 0, 0) & 511) * 10;
  const int32_t vyr_reward = (vyr::enemy_stats_word(4 * 3 + 0, 0) >> 21) * 10;
  ASSERT_EQ(vyr_shot_power, 1);
  ASSERT_EQ(vyr_hp, 60);
  struct Case {
    const char* game;
    int mult;
    bool won;
  };
  // Just short of the virus's HP the shot still leaves it standing.
  const Case cases[] = {{"qeb", 1, false}, {"qeb", 100, true},           {"vyr", 1, false},
                        {"vyr", vyr_hp / vyr_shot_power - 1, false}, {"vyr", 100, true}};
  for (const Program& p : kPrograms) {
    const std::string game = p.game;
    const bool qeb = game == "qeb";
    for (const Case& c : cases) {
      if (game != c.game) continue;
      SCOPED_TRACE(game + " " + p.build + " x" + std::to_string(c.mult));
      std::vector<std::string> options;
      if (c.mult != 1) options = {"--buster-mult", std::to_string(c.mult)};
      const Outcome r = qeb ? run(p, 1100, qeb_shot, options) : run(p, 2190, vyr_shot, options);
      EXPECT_EQ(r.code, 0) << r.err;
      // The saved record's map and zenny (words 0 and 5), -1 with no record.
      std::string sav;
      const std::string folder = qeb ? (std::string(p.build) == "jp" ? "QeB_jp" : "QeB")
                                     : (std::string(p.build) == "jp" ? "VyR_jp" : "VyR");
      const size_t at = qeb ? 300 : 400;
      int32_t map = -1, zenny = -1;
      if (tovra::platform::read_file(r.work + "/assets/" + folder + "/sp/" + (qeb ? "QeB" : "VyR") + ".sp.sav", sav) &&
          sav.size() >= at + 24) {
        auto word = [&](size_t w) {
          uint32_t v = 0;
          for (size_t i = at + 4 * w; i < at + 4 * w + 4; ++i) v = v << 8 | static_cast<uint8_t>(sav[i]);
          return static_cast<int32_t>(v);
        };
        map = word(0);
        zenny = word(5);
      }
      if (qeb) {
        if (c.won) {
          EXPECT_EQ(zenny, 100) << "won with one shot and saved with the reward";
        } else {
          EXPECT_LE(zenny, 0) << "the battle goes on: no save with the reward";
        }
      } else if (c.won) {
        EXPECT_EQ(map, 1) << "won with one shot and saved on net map 1";
        EXPECT_GE(zenny, vyr_reward) << "with the reward";
      } else {
        EXPECT_NE(map, 1) << "the battle goes on: no save on the net map";
        EXPECT_LT(zenny, vyr_reward);
      }
    }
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
