// Runs the second game's programs on the generated installed cartridge
// through a scripted key sequence: the title, a new game in town 0 with its
// opening event, a talk whose question is answered once each way, the
// jack-in, a walk over net map 0 past an item zone, a conveyor and a warp,
// then up and down net map 1 until the first random encounter opens its
// custom screen. Frames of the town, the question, the net map (in the EN
// build with its animated background) and the custom screen are compared with
// the expected pictures in golden/; so are, with the developer switch, the
// debug menu and its display test.
//
// After a deliberate change of these screens, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='VyrField*'
#include <string>
#include <vector>

#include "tests/single/programs/vyr_program.h"

#if defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

namespace {

// Key codes: 16 LEFT, 18 RIGHT, 20 SELECT. The boot ends near frame 1090.
// SELECT starts a new game; SELECT closes the opening message. RIGHT and
// SELECT open the talk row, RIGHT and SELECT talk to the second person,
// whose question is answered LEFT (the first answer) and SELECT; the same
// again answered RIGHT. Two RIGHTs and SELECT open the jack-in list, SELECT
// asks, SELECT jacks in. RIGHT walks up to the item zone, SELECT takes the
// item and two more close its message; RIGHT walks on over the conveyor onto
// the warp; on the next map RIGHT and LEFT walk until the encounter.
const std::vector<std::string> kKeys = {
    "1100:20",    "1140:20",    "1160:18",    "1180:20",    "1200:18",    "1220:20",    "1240:16",
    "1260:20",    "1280:18",    "1300:20",    "1320:18",    "1340:20",    "1360:18",    "1380:20",
    "1400:18",    "1420:18",    "1440:20",    "1460:20",    "1480:20",    "1529-1560:18", "1570:20",
    "1580:20",    "1590:20",    "1600:20",    "1619-1680:18", "1709-1810:18", "1814-1900:16", "1904-1990:18",
    "1994-2080:16", "2084-2170:18", "2174-2260:16",
};

// With the developer switch: the title's left soft key opens the debug menu;
// DOWN and SELECT start its display test (after the battle set-up it asks
// for), RIGHT shows the sheet's next cell.
const Keys kDebugKeys = {"1100:21", "1140:19", "1160:20", "1180:18"};

class VyrField : public VyrProgram {
 protected:
  VyrField() : VyrProgram("tovra_vyr_field") {}
  // The scripted run up to frame `frames`; with `debug`, the developer switch
  // on and the debug keys pressed instead.
  Outcome run(const Build& b, int frames, bool debug = false) {
    RunOptions o;
    o.debug = debug;
    return run_keys(b, frames, debug ? kDebugKeys : Keys(kKeys), "", o);
  }
};

TEST_F(VyrField, NewGameReachesTheNetMapAndItsFirstEncounter) {
  const std::pair<int, const char*> shots[] = {{1170, "town"}, {1255, "question"}, {1565, "net_map"}};
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    for (const auto& [frame, what] : shots) {
      Outcome r = run(b, frame);
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      expect_golden(std::string("vyr_") + what + "_" + b.name, r.frame);
    }
    // The walk ends in a random battle whose custom screen opens; the
    // walking keys commit no hand, so it stays open (the battle itself is
    // played in vyr_battle_test).
    Outcome r = run(b, 2200);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("is not built"), std::string::npos) << r.err;
    expect_golden(std::string("vyr_battle_custom_") + b.name, r.frame);
  }
}

// The developer switch turns the debug mode on: the title's left soft key
// opens the debug menu with its cheat lines, whose second row opens the
// display test.
TEST_F(VyrField, DeveloperSwitchOpensTheDebugMenu) {
  for (const Build& b : kBuilds) {
    SCOPED_TRACE(b.name);
    Outcome r = run(b, 1130, true);
    ASSERT_EQ(r.code, 0) << r.err;
    expect_golden(std::string("vyr_debug_menu_") + b.name, r.frame);
    Outcome d = run(b, 1200, true);
    ASSERT_EQ(d.code, 0) << d.err;
    expect_golden(std::string("vyr_display_test_") + b.name, d.frame);
  }
}

}  // namespace

#endif
