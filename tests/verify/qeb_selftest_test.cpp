// The first game's programs with --pvp-self-test on a copy of the generated
// cartridge: the run passes and prints every suite's line once; each seeded
// fault makes its own check fail and the run end with 1; a run that ends
// before the suites gave their verdict ends non-zero and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "tests/verify/self_test_runs.h"

namespace {

namespace fs = std::filesystem;

struct Build {
  const char* name;
  const char* program;
};
const Build kBuilds[] = {{"jp", TOVRA_QEB_JP}, {"en", TOVRA_QEB_EN}};

const char kStart[] = "[PvP SELF-TEST] Starting comprehensive QeB PvP verification suite...\n";
const char kPass[] = "[PvP SELF-TEST PASS] ALL SUITES PASSED (0 failures)!\n";
const char kSuiteA[] = "[PvP SELF-TEST] Suite A complete: ";
const char kSuiteB[] = "[PvP SELF-TEST] Suite B complete: ";
const char kSuiteC[] = "[PvP SELF-TEST] Suite C complete: ";
const char kSuiteF1[] = "[PvP SELF-TEST] Suite F1 complete: ";
const char kSuiteF2[] = "[PvP SELF-TEST] Suite F2 complete: ";
const char kSuiteD[] = "[PvP SELF-TEST] Suite D complete: ";
const char kSuiteE[] = "[PvP SELF-TEST] Suite E complete: ";
const char kSuiteF3[] = "[PvP SELF-TEST] Suite F3 complete: ";
const char kSuiteG[] = "[PvP SELF-TEST] Suite G complete: ";
const char kSuiteH[] = "[PvP SELF-TEST] Suite H complete: ";
const char kFailed[] = "[PvP SELF-TEST FAILED] Total failures: ";
const char kNotRun[] = "[SELF-TEST NOT RUN] --pvp-self-test: the suites did not run to their verdict";

using tovra::test::count;
using tovra::test::has;

class QebSelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tovra::platform::make_private_temp_dir("qebselftest");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { tovra::platform::remove_tree(dir_); }

  using Outcome = tovra::test::SelfTestOutcome;

  // A fresh folder holding a copy of the cartridge form `form` (the suites'
  // form unless said).
  std::string work_copy(const char* form = "suites") {
    const std::string work = dir_ + "/run" + std::to_string(runs_++);
    fs::create_directories(work + "/assets");
    fs::create_directories(work + "/tmp");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/" + form + "/assets", work + "/assets",
             fs::copy_options::recursive);
    return work;
  }
  // One run of `b` on a fresh copy of the cartridge.
  Outcome run(const Build& b, std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    return tovra::test::run_pvp_self_test(b.program, work_copy(), std::move(args), std::move(env));
  }

  std::string dir_;
  int runs_ = 0;
};

class QebSelfTestPass : public QebSelfTest, public ::testing::WithParamInterface<int> {};

TEST_P(QebSelfTestPass, EverySuiteOnceThenThePassLine) {
  const Build& b = kBuilds[GetParam()];
  const Outcome r = run(b, {});
  EXPECT_EQ(r.code, 0) << b.name << "\n" << r.err;
  EXPECT_EQ(count(r.out, kStart), 1u) << r.out;
  EXPECT_EQ(r.out.find(kStart), 0u) << r.out;
  EXPECT_TRUE(has(r.out, std::string(kSuiteA) + "213 Tips swept (failures=0)\n")) << r.out;
  EXPECT_EQ(count(r.out, kSuiteA), 1u) << r.out;
  EXPECT_TRUE(has(r.out, std::string(kSuiteB) + "16 dedicated mechanics checks finished (failures=0)\n")) << r.out;
  EXPECT_EQ(count(r.out, kSuiteB), 1u) << r.out;
  EXPECT_TRUE(has(r.out, std::string(kSuiteC) + "50 multi-frame GGPO rollbacks verified (failures=0)\n")) << r.out;
  EXPECT_EQ(count(r.out, std::string(kSuiteF1) + "Immediate Custom Retract, Waiting Banner & 15f Synced BATTLE START "
                                                 "verified (failures=0)\n"),
            1u)
      << r.out;
  EXPECT_EQ(count(r.out, std::string(kSuiteF2) + "Turn Banners, Turn 15 10s Countdown & Hit Damage Judge verified "
                                                 "(failures=0)\n"),
            1u)
      << r.out;
  EXPECT_TRUE(has(r.out, std::string(kSuiteD) +
                            "Buster Charge host/audio isolation & Duved time-sync verified (failures=0)\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, std::string(kSuiteE) +
                            "Native virus-battle Time-Freeze dimming & announcement verified (failures=0)\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, std::string(kSuiteF3) + "Triple Battle (BO3) Reset & Series Outcomes verified (failures=0)\n"))
      << r.out;
  EXPECT_EQ(count(r.out, std::string(kSuiteG) + "Time-Freeze Cut-In Counters & Rollback verified (failures=0)\n"), 1u)
      << r.out;
  EXPECT_TRUE(has(r.out, std::string(kSuiteH) + "PA, Pool Isolation, Traps, Shield/AntiDmg, Mine Judge, Disconnects, "
                                                "Sanitize & Interp verified (failures=0)\n"))
      << r.out;
  // The suites' order, the pass line last.
  EXPECT_LT(r.out.find(kSuiteA), r.out.find(kSuiteB));
  EXPECT_LT(r.out.find(kSuiteB), r.out.find(kSuiteC));
  EXPECT_LT(r.out.find(kSuiteC), r.out.find(kSuiteD));
  EXPECT_LT(r.out.find(kSuiteD), r.out.find(kSuiteE));
  EXPECT_LT(r.out.find(kSuiteE), r.out.find(kSuiteF1));
  EXPECT_LT(r.out.find(kSuiteF1), r.out.find(kSuiteF2));
  EXPECT_LT(r.out.find(kSuiteF2), r.out.find(kSuiteF3));
  EXPECT_LT(r.out.find(kSuiteF3), r.out.find(kSuiteG));
  EXPECT_LT(r.out.find(kSuiteG), r.out.find(kSuiteH));
  EXPECT_EQ(r.out.size() - r.out.rfind(kPass), std::string(kPass).size()) << r.out;
  EXPECT_FALSE(has(r.err, "[PvP SELF-TEST FAIL")) << r.err;
  EXPECT_FALSE(has(r.err, "[SELF-TEST NOT RUN]")) << r.err;
}
INSTANTIATE_TEST_SUITE_P(Builds, QebSelfTestPass, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kBuilds[info.param].name); });

// Each fault is switched on for its run alone, narrowed to the suites that
// catch it (with Suite A where the check needs its witnesses); the failure it
// causes is its own check's, and a failed run ends with 1 whatever the count.
struct FaultCase {
  const char* name;
  const char* fault;
  const char* suites;  // TOVRA_SELF_TEST_SUITES
  int build;
  const char* line;  // a failure line on standard error
};
const FaultCase kFaults[] = {
    {"RollbackLeavesTheHeapOut", "rollback-heap", "SuiteC", 0,
     "[PvP SELF-TEST FAIL] [SuiteC-RollbackHash] Resimulation diverged"},
    {"Game2KeepsTheConsumedMask", "keep-consumed-mask", "SuiteF3", 1,
     "[PvP SELF-TEST FAIL] [F3.1n2] local_permanently_consumed_mask reset to 0\n"},
    {"RollbackTakesTheSlotsFrameClock", "rollback-audio", "SuiteD", 0,
     "[PvP SELF-TEST FAIL] [SuiteD-MillPreserved] Rollback overwrote sf_app_HvCanvas_mill ("},
    {"TimeSyncWaitSignFlipped", "time-sync-sign", "SuiteD", 1,
     "[PvP SELF-TEST FAIL] [SuiteD-DuvedLeadingThrottle] Expected positive throttle (1..38ms) for +4 tick lead, got 0\n"},
    {"FreezeDimsOneStepEarly", "freeze-dim-step", "SuiteA,SuiteE", 0,
     "[PvP SELF-TEST FAIL] [SuiteE-DarkenCurve] Backdrop RGB mismatch at stop_cnt=2\n"},
    // The arena leaves the player's own chip table where each side's should go.
    {"ArenaKeepsThePlayersChipTable", "side-chip-table", "SuiteE", 1,
     "[PvP SELF-TEST FAIL] [SuiteE-FolderDepletion30Chips] Expected all 30 unique folder slots consumed exactly once "
     "(mask="},
    {"SessionTakesAWrongToken", "session-token", "SuiteH", 0,
     "[PvP SELF-TEST FAIL] [SuiteH10-UdpAuthDrop] UDP auth verification failed: drop_ok=0"},
    // Suite A's invariants.
    {"HashReadsTheBoardOrientation", "hash-orient", "SuiteA", 0,
     "[PvP SELF-TEST FAIL] [SuiteA-HashOrient] Tip 0 hash orient mismatch\n"},
    {"RenderWritesAStatic", "render-writes-static", "SuiteA", 1,
     "[PvP SELF-TEST FAIL] [SuiteA-RenderReadonly] Tip 0 (CHIP000) render mutated combat hash\n"},
    // Suite B's checks.
    {"TheOpponentsChipShowsATickShort", "nondim-short", "SuiteB", 1,
     "[PvP SELF-TEST FAIL] [SuiteB-NonDimCannonState] Unexpected Cannon state: id=2 base=40 plus=0 ticks=15\n"},
    // A chip pressed during a step shows when the step ends, not when the
    // chip is used: the slide on ice leaves a tick between the two.
    {"TheBufferedChipShowsWhenTheStepEnds", "nondim-at-step-end", "SuiteB", 0,
     "[PvP SELF-TEST FAIL] [SuiteB-NonDimBufferedEarly] nondim_ticks became >0 before tmp_ata cleared\n"},
    // Suites F1 and F2.
    {"BannerOfFourteenFrames", "banner-14-frames", "SuiteF1", 0,
     "[PvP SELF-TEST FAIL] [SuiteF1-BannerDurationMid] Expected ROUND_BANNER at frame 13 with combat_turn==0\n"},
    {"JudgeIgnoresARunningFreeze", "judge-ignores-freeze", "SuiteA,SuiteF2", 1,
     "[PvP SELF-TEST FAIL] [SuiteF2-Turn15TimeFreezePause] Turn 15 countdown must pause while stop_cnt > 0\n"},
    // Suite H's drawing checks.
    {"CustomBackdropShowsTheHandshake", "custom-backdrop-bleed", "SuiteH", 0,
     "[PvP SELF-TEST FAIL] [SuiteH12-RenderAndTray] bleed="},
    // A press on the very tick of the opponent's request cuts in, one tick
    // before the window opens: the tie goes to both.
    {"CutInWindowOneTickEarly", "cut-in-window-early", "SuiteA,SuiteG", 0,
     "[PvP SELF-TEST FAIL] [SuiteG3-TieParity] Unexpected depth==0 tie winner at combat_turn=0\n"},
    // A render steps the cut-in effect's frame on.
    {"RenderStepsTheCutIn", "render-cut-in", "SuiteA,SuiteG", 1,
     "[PvP SELF-TEST FAIL] [SuiteG6-CutInFxRender] Native cut-in !! VFX check failed: hash_ok=0 "},
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.fault; }

class QebSelfTestFault : public QebSelfTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(QebSelfTestFault, FailsItsOwnCheck) {
  const FaultCase& c = GetParam();
  const Outcome r =
      run(kBuilds[c.build], {}, {{"TOVRA_SELF_TEST_FAULT", c.fault}, {"TOVRA_SELF_TEST_SUITES", c.suites}});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_TRUE(has(r.err, c.line)) << r.err;
  EXPECT_EQ(count(r.err, kFailed), 1u) << r.err;
  EXPECT_EQ(count(r.out, kStart), 1u) << r.out;
  EXPECT_FALSE(has(r.out, kPass));
}
INSTANTIATE_TEST_SUITE_P(Seeded, QebSelfTestFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A throw that leaves Suite C outside its guards is one failure; the run
// still goes through every later suite once and gives its verdict.
TEST_F(QebSelfTest, AThrowOutsideEveryGuardIsOneFailure) {
  const Outcome r = run(kBuilds[1], {},
                        {{"TOVRA_SELF_TEST_FAULT", "suite-throw"}, {"TOVRA_SELF_TEST_SUITES", "SuiteA,SuiteC,SuiteF3,SuiteH"}});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(count(r.out, kStart), 1u) << r.out;
  EXPECT_EQ(count(r.err, "[PvP SELF-TEST FAIL] "), 1u) << r.err;
  EXPECT_TRUE(has(r.err, "[PvP SELF-TEST FAIL] [SuiteC] Uncaught JavaException(ref=1, where=seeded, a=0, b=0)")) << r.err;
  EXPECT_FALSE(has(r.out, kSuiteC)) << r.out;
  EXPECT_EQ(count(r.out, kSuiteF3), 1u) << r.out;
  EXPECT_EQ(count(r.out, kSuiteH), 1u) << r.out;
  EXPECT_TRUE(has(r.err, std::string(kFailed) + "1\n")) << r.err;
}

// A relay that cannot start costs the live suites and one failure; the
// suites after them still run.
TEST_F(QebSelfTest, ARelayThatCannotStartSkipsTheLiveSuites) {
  const Outcome r = run(kBuilds[0], {}, {{"TOVRA_SELF_TEST_FAULT", "relay-start"},
                                         {"TOVRA_SELF_TEST_SUITES", "SuiteF1,SuiteF2,SuiteF3,SuiteH"}});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_TRUE(has(r.err, "[PvP SELF-TEST FAIL] [SuiteF1-LoopbackStart] Failed to start local loopback PvP relay\n"))
      << r.err;
  EXPECT_FALSE(has(r.out, kSuiteF3)) << r.out;
  EXPECT_TRUE(has(r.out, kSuiteH)) << r.out;
  EXPECT_FALSE(has(r.out, kPass));
}

// A settings file that switches the assists on changes none of the three
// runs: each passes as online play would (assists off) and leaves the file
// byte for byte as it was.
struct SwitchCase {
  const char* name;
  const char* form;
  const char* pass;
};
const SwitchCase kSwitches[] = {
    {"pvp", "suites", "[PvP SELF-TEST PASS] ALL SUITES PASSED (0 failures)!\n"},
    {"assist", "installed", "[AssistSelfTest] ALL CHECKS PASSED!\n"},
    {"autosave", "installed", "[AutosaveSelfTest] ALL CHECKS PASSED!\n"},
};
class QebSelfTestAssistsOn : public QebSelfTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(QebSelfTestAssistsOn, PassesAndLeavesTheSettingsFileAsItWas) {
  const Build& b = kBuilds[std::get<0>(GetParam())];
  const SwitchCase& sw = kSwitches[std::get<1>(GetParam())];
  const std::string work = work_copy(sw.form);
  const std::string cfg = work + "/controls.cfg";
  const std::string settings = "assist_master=1\nassist_buster_mult=100\nassist_damage_pct=0\n";
  ASSERT_TRUE(tovra::platform::write_file_atomic(cfg, settings));
  const pid_t pid = tovra::test::spawn_program(
      b.program, {std::string("--") + sw.name + "-self-test", "--config", cfg},
      {{"TMPDIR", work + "/tmp"}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, work, work + "/out",
      work + "/err");
  const int code = tovra::test::wait_exit(pid, 240000);
  std::string out, err, after;
  tovra::platform::read_file(work + "/out", out);
  tovra::platform::read_file(work + "/err", err);
  EXPECT_EQ(code, 0) << b.name << " " << sw.name << "\n" << err;
  EXPECT_TRUE(has(out, sw.pass)) << out;
  ASSERT_TRUE(tovra::platform::read_file(cfg, after));
  EXPECT_EQ(after, settings);
}
INSTANTIATE_TEST_SUITE_P(Switches, QebSelfTestAssistsOn, ::testing::Combine(::testing::Values(0, 1), ::testing::Values(0, 1, 2)),
                         [](const auto& info) {
                           return std::string(kBuilds[std::get<0>(info.param)].name) + "_" +
                                  kSwitches[std::get<1>(info.param)].name;
                         });

// The frame limit reached before the suites start is no verdict.
TEST_F(QebSelfTest, AFrameLimitBeforeTheSuitesIsNoVerdict) {
  for (const Build& b : kBuilds) {
    const Outcome r = run(b, {"--max-frames", "30"});
    EXPECT_NE(r.code, 0) << b.name << "\n" << r.err;
    EXPECT_TRUE(has(r.err, kNotRun)) << b.name << "\n" << r.err;
    EXPECT_FALSE(has(r.out, kStart)) << b.name << "\n" << r.out;
  }
}

}  // namespace
