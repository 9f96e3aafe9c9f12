// The second game's programs with --pvp-self-test on a copy of the generated
// cartridge (the suites' form): the run passes and prints every built suite's
// closing line once; each seeded fault makes its own check fail and the run
// end with 1; a throw in the probe search and a run that ends before the
// suites gave their verdict end non-zero; the user's assist settings neither
// change the verdict nor get written, in any of the program's three
// verification runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/verify/self_test_runs.h"

namespace {

namespace fs = std::filesystem;

struct Build {
  const char* name;
  const char* program;
};
const Build kBuilds[] = {{"jp", TOVRA_VYR_JP}, {"en", TOVRA_VYR_EN}};

const char kStart[] = "[PvP SELF-TEST] VyR Suites A-N starting...\n";
const char kPass[] = "[PvP SELF-TEST PASS] VyR Suites A-Q passed (0 failures).\n";
const char kFailed[] = "[PvP SELF-TEST FAIL] VyR Suites A-Q failed (failures=";
const char kNotRun[] = "[SELF-TEST NOT RUN] --pvp-self-test: the suites did not run to their verdict";
// The suites built so far, in the run's order.
const char* const kSuites[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q"};

std::string closing_line(const std::string& letter, int failures) {
  return "[PvP SELF-TEST] Suite " + letter + " complete (failures=" + std::to_string(failures) + ")\n";
}

using tovra::test::count;
using tovra::test::has;

class VyrSelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tovra::platform::make_private_temp_dir("vyrselftest");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { tovra::platform::remove_tree(dir_); }

  using Outcome = tovra::test::SelfTestOutcome;

  // A fresh copy of a cartridge form to run in.
  std::string fresh_work(const std::string& form = "suites") {
    const std::string work = dir_ + "/run" + std::to_string(runs_++);
    fs::create_directories(work + "/tmp");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/" + form + "/assets", work + "/assets",
             fs::copy_options::recursive);
    return work;
  }

  // One run of `b` in `work` with its settings file there.
  Outcome run_in(const std::string& work, const Build& b, std::vector<std::string> args,
                 std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), {"--config", work + "/controls.cfg"});
    return tovra::test::run_pvp_self_test(b.program, work, std::move(args), std::move(env));
  }
  Outcome run(const Build& b, std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    return run_in(fresh_work(), b, std::move(args), std::move(env));
  }

  std::string dir_;
  int runs_ = 0;
};

class VyrSelfTestPass : public VyrSelfTest, public ::testing::WithParamInterface<int> {};

TEST_P(VyrSelfTestPass, EveryBuiltSuiteOnceThenThePassLine) {
  const Build& b = kBuilds[GetParam()];
  const Outcome r = run(b, {});
  EXPECT_EQ(r.code, 0) << b.name << "\n" << r.err;
  EXPECT_EQ(count(r.out, kStart), 1u) << r.out;
  size_t last = r.out.find(kStart);
  EXPECT_NE(last, std::string::npos) << r.out;
  for (const char* s : kSuites) {
    EXPECT_EQ(count(r.out, closing_line(s, 0)), 1u) << s << "\n" << r.out;
    const size_t at = r.out.find(closing_line(s, 0));
    EXPECT_GT(at, last) << "Suite " << s << " out of order\n" << r.out;
    last = at;
  }
  EXPECT_EQ(count(r.out, "[PvP SELF-TEST] Suite "), std::size(kSuites)) << r.out;
  EXPECT_EQ(r.out.size() - r.out.rfind(kPass), std::string(kPass).size()) << r.out;
  EXPECT_FALSE(has(r.err, "[PvP SELF-TEST FAIL")) << r.err;
  EXPECT_FALSE(has(r.err, "[SELF-TEST NOT RUN]")) << r.err;
}
INSTANTIATE_TEST_SUITE_P(Builds, VyrSelfTestPass, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kBuilds[info.param].name); });

// Each suite passes when it runs alone: none leans on what the suite run
// before it left behind (the builds take turns).
class VyrSelfTestAlone : public VyrSelfTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(VyrSelfTestAlone, PassesWithoutTheSuitesBeforeIt) {
  const std::string letter = kSuites[GetParam()];
  const Build& b = kBuilds[GetParam() % 2];
  const Outcome r = run(b, {}, {{"TOVRA_SELF_TEST_SUITES", "Suite" + letter}});
  EXPECT_EQ(r.code, 0) << b.name << "\n" << r.err;
  EXPECT_EQ(count(r.out, "[PvP SELF-TEST] Suite "), 1u) << r.out;
  EXPECT_TRUE(has(r.out, closing_line(letter, 0))) << r.out;
  EXPECT_TRUE(has(r.out, kPass)) << r.out;
}
INSTANTIATE_TEST_SUITE_P(Suites, VyrSelfTestAlone, ::testing::Range<size_t>(0, std::size(kSuites)),
                         [](const auto& info) { return std::string("Suite") + kSuites[info.param]; });

// Each fault is switched on for its run alone, narrowed to the suite that
// catches it; the failure it causes is its own check's, and a failed run
// ends with 1 whatever the count.
struct FaultCase {
  const char* name;
  const char* fault;
  const char* suites;  // TOVRA_SELF_TEST_SUITES
  int build;
  const char* line;  // a failure line on standard error
};
const FaultCase kFaults[] = {
    {"MirrorKeepsThePanelOwner", "mirror-keep-jin", "SuiteA", 0,
     "[PvP SELF-TEST FAIL] SuiteA-BoardOrient: ensure_board_orient did not mirror stolen tile jin cleanly\n"},
    {"ChargeShotNotMirrored", "charge-shot-one-sided", "SuiteB", 1,
     "[PvP SELF-TEST FAIL] SuiteB-ChargeShot: z=0 tid=1 A=(1000,990) B=(999,1000)\n"},
    {"RestoreReadsTheWrongSlot", "rollback-wrong-slot", "SuiteC", 0,
     "[PvP SELF-TEST FAIL] SuiteC-RestoreSlot: restore_rollback_slot failed at turn 2\n"},
    {"SideOnesFieldObjectsGoUnowned", "oki-owners-skip-side1", "SuiteF", 0,
     "[PvP SELF-TEST FAIL] SuiteF-OkiOwnership: tid=185 p0_slots=1 p1_slots=0\n"},
    {"NextGameKeepsSoulAndUsedChips", "bo3-keep-soul", "SuiteG", 1,
     "[PvP SELF-TEST FAIL] SuiteG-Bo3Reset: start_next_bo3_game left dirty trance/folder/panel state\n"},
    {"CommitKeepsAnIllegalSoul", "commit-keep-soul", "SuiteH", 0,
     "[PvP SELF-TEST FAIL] SuiteH-SanitizeCommit: tip_no=-1 rt0=0 ta=4 arm=0\n"},
    {"SessionTakesAStrangersDatagram", "session-token", "SuiteH", 1,
     "[PvP SELF-TEST FAIL] SuiteH-UdpAuth: drops_ok=0 acc_ok=1\n"},
    {"PaintCacheNeverHolds", "paint-cache-never-valid", "SuiteI", 1,
     "[PvP SELF-TEST FAIL] SuiteI-BackdropCacheGen: imgMap gen changed without panel/RGB mutation\n"},
    {"FreezeBoundAttacksOutliveASummon", "summon-keeps-bound-attacks", "SuiteK", 1,
     "[PvP SELF-TEST FAIL] SuiteK-SummonStandaloneRestore: tid=231 returned=1 ani_id=0 joutai=0 active_ata=1\n"},
    {"AStepDropsTheCharge", "charge-lost-on-step", "SuiteM", 1,
     "[PvP SELF-TEST FAIL] SuiteM1-MoveWhileCharging: actor=0 ata_id=1 bas=0 follow=0 peak=1 dmg=1 cleared=1 "
     "diff=(0,0)\n"},
    {"GaugeDropsThroughThePickUp", "gauge-pick-up-drops", "SuiteN", 0,
     "[PvP SELF-TEST FAIL] SuiteN1-FullCustFill: actor=0 tid=253 state=0 tf=(1,1) cus=(10,10,10,10) left=0 green=0 "
     "open=0\n"},
    {"InvisibilityLetsTheAttackThrough", "invis-lets-hits-through", "SuiteQ", 0,
     "[PvP SELF-TEST FAIL] SuiteQ-InvisImmunity: actor=0 tf_done=1 peak_mut=90 tmp_mut=0 hp=100\n"},
    // The counter's invisibility too: the darkening chip hurts as much with
    // it as without it.
    {"InvisibilityCounterLetsTheDimAttackThrough", "invis-lets-hits-through", "SuiteQ", 1,
     "[PvP SELF-TEST FAIL] SuiteQ-CounterInvisBlocksDimAttack: att=0 def=1 dim_tid=60 def_hp=380 "
     "def_hp_without_invis=380\n"},
    {"WarningMarkStays", "warning-mark-stays", "SuiteP", 1,
     "[PvP SELF-TEST FAIL] SuiteP-NextTickClear: BtPanel.yokoku remained non-zero after next combat tick\n"},
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.fault; }

class VyrSelfTestFault : public VyrSelfTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(VyrSelfTestFault, FailsItsOwnCheck) {
  const FaultCase& c = GetParam();
  const Outcome r =
      run(kBuilds[c.build], {}, {{"TOVRA_SELF_TEST_FAULT", c.fault}, {"TOVRA_SELF_TEST_SUITES", c.suites}});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_TRUE(has(r.err, c.line)) << r.err;
  EXPECT_EQ(count(r.err, kFailed), 1u) << r.err;
  EXPECT_EQ(count(r.out, kStart), 1u) << r.out;
  EXPECT_FALSE(has(r.out, kPass)) << r.out;
}
INSTANTIATE_TEST_SUITE_P(Seeded, VyrSelfTestFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A throw out of the probe search is one failure: no suite runs, the run
// ends with the failure line and 1.
TEST_F(VyrSelfTest, AThrowInTheProbeSearchIsOneFailure) {
  const Outcome r = run(kBuilds[0], {}, {{"TOVRA_SELF_TEST_FAULT", "probe-throw"}});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(count(r.out, kStart), 1u) << r.out;
  EXPECT_EQ(count(r.err, "[PvP SELF-TEST FAIL] Init-FindProbeChips: JavaException ref="), 1u) << r.err;
  EXPECT_TRUE(has(r.err, " where=seeded a=2\n")) << r.err;
  EXPECT_TRUE(has(r.err, std::string(kFailed) + "1).\n")) << r.err;
  EXPECT_FALSE(has(r.out, "[PvP SELF-TEST] Suite ")) << r.out;
  EXPECT_FALSE(has(r.out, kPass)) << r.out;
}

// A local build without the second game's extension is the run's own
// failure: no suite runs and no verdict line follows, the run ends with 1.
TEST_F(VyrSelfTest, ABuildWithoutTheExtensionRunsNoSuite) {
  const Outcome r = run(kBuilds[0], {}, {{"TOVRA_SELF_TEST_FAULT", "extract-no-v2"}});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.out.substr(r.out.find(kStart)), kStart) << "nothing after the start line\n" << r.out;
  EXPECT_EQ(r.err, "[PvP SELF-TEST FAIL] Init-ExtractBuild: extract_local_vyr_build did not set has_vyr_v2\n");
}

// An exception out of a suite is one failure under the suite's name; the
// run goes on with the next suite and ends with 1.
TEST_F(VyrSelfTest, AnExceptionOutOfASuiteIsOneFailureAndTheRunGoesOn) {
  const std::pair<const char*, const char*> cases[] = {
      {"suite-throw", "JavaException ref=1 where=seeded a=7\n"},
      {"suite-throw-std", "std::exception: seeded\n"},
  };
  for (const auto& [fault, message] : cases) {
    const Outcome r = run(kBuilds[1], {}, {{"TOVRA_SELF_TEST_FAULT", fault}, {"TOVRA_SELF_TEST_SUITES", "SuiteC,SuiteG"}});
    EXPECT_EQ(r.code, 1) << fault << "\n" << r.err;
    EXPECT_TRUE(has(r.err, std::string("[PvP SELF-TEST FAIL] SuiteC: ") + message)) << r.err;
    EXPECT_TRUE(has(r.err, std::string("[PvP SELF-TEST FAIL] SuiteG: ") + message)) << r.err;
    EXPECT_TRUE(has(r.out, closing_line("C", 1))) << r.out;
    EXPECT_TRUE(has(r.out, closing_line("G", 2))) << r.out;
    EXPECT_FALSE(has(r.out, "Suite H complete")) << "narrowed away\n" << r.out;
    EXPECT_TRUE(has(r.err, std::string(kFailed) + "2).\n")) << r.err;
    EXPECT_FALSE(has(r.out, kPass)) << r.out;
  }
}

// The user's Buster multiplier and damage percentage do not reach the
// suites, and their settings file is left as it was.
TEST_F(VyrSelfTest, TheUsersAssistsNeitherActNorGetWritten) {
  const std::string work = fresh_work();
  const std::string cfg = "assist_buster_mult=100\nassist_damage_pct=0\n";
  std::ofstream(work + "/controls.cfg", std::ios::binary) << cfg;
  const Outcome r = run_in(work, kBuilds[1], {}, {{"TOVRA_SELF_TEST_SUITES", "SuiteC"}});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(has(r.out, kPass)) << r.out;
  std::string after;
  ASSERT_TRUE(tovra::platform::read_file(work + "/controls.cfg", after));
  EXPECT_EQ(after, cfg);
}

// Assists switched on in the user's settings file, with a Buster that would
// deal a hundredfold and attacks that would deal nothing: every verification
// run of the program passes as CI runs it (the battle suites on their form,
// the assist and autosave suites on the installed one) and leaves the file
// byte for byte as it was, odd lines and all.
class VyrSelfTestSettings : public VyrSelfTest, public ::testing::WithParamInterface<int> {};

TEST_P(VyrSelfTestSettings, EveryRunPassesWithAssistsOnAndLeavesTheFileAlone) {
  const Build& b = kBuilds[GetParam()];
  const std::string cfg =
      "assist_master=1\r\nassist_buster_mult=100\nassist_damage_pct=0\n# the player's own note\n"
      "assist_hotkey_mode=0\nno_such_key=7";
  struct Switch {
    const char* option;
    const char* form;
    const char* pass;
  };
  const Switch runs[] = {{"--pvp-self-test", "suites", kPass},
                         {"--assist-self-test", "installed", "[AssistSelfTest] ALL CHECKS PASSED!\n"},
                         {"--autosave-self-test", "installed", "[AutosaveSelfTest] ALL CHECKS PASSED!\n"}};
  for (const Switch& s : runs) {
    const std::string work = fresh_work(s.form);
    std::ofstream(work + "/controls.cfg", std::ios::binary) << cfg;
    const pid_t pid = tovra::test::spawn_program(
        b.program, {s.option, "--config", work + "/controls.cfg"},
        {{"TMPDIR", work + "/tmp"}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, work, work + "/out",
        work + "/err");
    Outcome r;
    r.code = tovra::test::wait_exit(pid, 240000);
    tovra::platform::read_file(work + "/out", r.out);
    tovra::platform::read_file(work + "/err", r.err);
    EXPECT_EQ(r.code, 0) << b.name << " " << s.option << "\n" << r.err;
    EXPECT_TRUE(has(r.out, s.pass)) << b.name << " " << s.option << "\n" << r.out;
    std::string after;
    ASSERT_TRUE(tovra::platform::read_file(work + "/controls.cfg", after)) << s.option;
    EXPECT_EQ(after, cfg) << b.name << " " << s.option;
  }
}
INSTANTIATE_TEST_SUITE_P(Builds, VyrSelfTestSettings, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kBuilds[info.param].name); });

// The frame limit reached before the suites start is no verdict.
TEST_F(VyrSelfTest, AFrameLimitBeforeTheSuitesIsNoVerdict) {
  for (const Build& b : kBuilds) {
    const Outcome r = run(b, {"--max-frames", "2"});
    EXPECT_NE(r.code, 0) << b.name << "\n" << r.err;
    EXPECT_TRUE(has(r.err, kNotRun)) << b.name << "\n" << r.err;
    EXPECT_FALSE(has(r.out, kStart)) << b.name << "\n" << r.out;
  }
}

}  // namespace
