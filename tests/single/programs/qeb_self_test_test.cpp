// The first game's assist and autosave suites, run by its two programs on
// the generated cartridge: both pass, leave the player's save and settings
// files as they were, and each seeded fault fails its own check.
#include "tests/single/programs/qeb_program.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using tovra::platform::read_file;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Compared byte for byte, newline included, so a change to the programs' wording has to be made
// here too.
constexpr const char* kAssistStart = "[AssistSelfTest] Running comprehensive QoL/Assist verification suite...\n";
constexpr const char* kAssistPass = "[AssistSelfTest] ALL CHECKS PASSED!\n";
constexpr const char* kAutosaveStart =
    "[AutosaveSelfTest] Running dual-slot Auto-Save / Manual-Save verification suite...\n";
constexpr const char* kAutosavePass = "[AutosaveSelfTest] ALL CHECKS PASSED!\n";

// Each test calls suite() to plant the player's files and run one program, then checks the exit
// code and the output, and last calls expect_files_untouched() on the same Run, which finds the
// folder through r.work.
class QebSelfTest : public ProgramRun {
 protected:
  QebSelfTest() : ProgramRun("tovra_qeb_selftest") {}

  struct Run {
    Outcome r;
    std::string out;
  };
  // One suite run in a fresh cartridge folder whose player already has a
  // save and a settings file there.
  Run suite(const Build& b, const char* option, const std::map<std::string, std::string>& env = {}) {
    const std::string work = fresh_work("qeb");
    std::string sp;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
    // function that returns a Run.
    EXPECT_TRUE(read_file(sp_file(work, b), sp));
    // The save is the first half of the ScratchPad, so expect_files_untouched can work it out
    // again without a stored copy; both places must cut it alike. The temporary stream closes at
    // the end of the statement, so the bytes are written before the program starts.
    std::ofstream(save_file(work, b), std::ios::binary) << sp.substr(0, sp.size() / 2);
    std::ofstream(work + "/controls.cfg") << kSettings;
    Run run;
    run.r = start(work, b.program, {option, "--config", work + "/controls.cfg"}, env, 60000);
    read_file(work + "/out", run.out);
    return run;
  }
  static std::string sp_file(const std::string& work, const Build& b) {
    return work + "/assets/" + (std::string(b.name) == "jp" ? "QeB_jp" : "QeB") + "/sp/QeB.sp";
  }
  // The player's files are as the run found them.
  void expect_files_untouched(const Build& b, const Run& run, const std::string& what) {
    // ASSERT in this void helper leaves only the helper; the calling test goes on.
    std::string sp, sav, cfg;
    ASSERT_TRUE(read_file(sp_file(run.r.work, b), sp));
    EXPECT_TRUE(read_file(save_file(run.r.work, b), sav) && sav == sp.substr(0, sp.size() / 2)) << what;
    EXPECT_FALSE(fs::exists(save_file(run.r.work, b) + ".autosave")) << what;
    EXPECT_TRUE(read_file(run.r.work + "/controls.cfg", cfg) && cfg == kSettings) << what << "\n" << cfg;
  }

  // Compared as a whole text, so a run that rewrites the file with even one key added, dropped or
  // reordered fails.
  static constexpr const char* kSettings =
      "player_name=MINE\nassist_buster_mult=7\nassist_damage_pct=50\nauto_save_enabled=0\n";
};

TEST_F(QebSelfTest, BothSuitesPassOnBothBuildsAndLeaveThePlayersFilesAlone) {
  for (const Build& b : kBuilds) {
    Run a = suite(b, "--assist-self-test");
    EXPECT_EQ(a.r.code, 0) << b.name << "\n" << a.out << a.r.err;
    // rfind with position 0 can match only at the start, so this tests that the output begins with
    // the line.
    EXPECT_EQ(a.out.rfind(kAssistStart, 0), 0u) << a.out;
    const std::string boss = "[AssistSelfTest] Resolved boss name (teki_pt=303): ";
    // Fatal, because the substr below needs a real position.
    const size_t at = a.out.find(boss);
    ASSERT_NE(at, std::string::npos) << a.out;
    // The name runs from the end of the label to the newline. The label has 51 characters: found
    // at 100 with the newline at 157, it gives 157 - 100 - 51 = 6 characters from 151 on.
    const std::string name = a.out.substr(at + boss.size(), a.out.find('\n', at) - at - boss.size());
    EXPECT_FALSE(name.empty() || name == "Boss#0") << name;
    EXPECT_TRUE(has(a.out, kAssistPass)) << a.out;
    EXPECT_FALSE(has(a.r.err, "FAIL")) << a.r.err;
    expect_files_untouched(b, a, std::string(b.name) + " assist");

    Run s = suite(b, "--autosave-self-test");
    EXPECT_EQ(s.r.code, 0) << b.name << "\n" << s.out << s.r.err;
    // The whole output must be these two lines, while the assist suite may print others between
    // its own.
    EXPECT_EQ(s.out, std::string(kAutosaveStart) + kAutosavePass);
    EXPECT_FALSE(has(s.r.err, "FAIL")) << s.r.err;
    expect_files_untouched(b, s, std::string(b.name) + " autosave");
  }
}

TEST_F(QebSelfTest, EachSeededFaultFailsItsOwnCheck) {
  struct Case {
    const char* option;
    const char* fault;
    const char* line;
  };
  const Case cases[] = {
      {"--assist-self-test", "raw-damage", "[AssistSelfTest FAIL] damage_taken_pct=40 scales 100 -> 40\n"},
      {"--assist-self-test", "taint-not-kept",
       "[AssistSelfTest FAIL] ranking taint stays latched and RankUp() returns -999\n"},
      {"--autosave-self-test", "autosave-no-rearm",
       "[AutosaveSelfTest FAIL] initial world settle does not create auto save\n"},
      {"--autosave-self-test", "autosave-no-crc",
       "[AutosaveSelfTest FAIL] corrupted .autosave payload fails CRC and is rejected cleanly\n"},
      // An exception that leaves the checks is one failure, not a crash.
      {"--assist-self-test", "suite-throw",
       "[AssistSelfTest FAIL] Uncaught JavaException(ref=1, where=iaload, a=30, b=30)\n"},
      {"--autosave-self-test", "suite-throw",
       "[AutosaveSelfTest FAIL] Uncaught JavaException(ref=1, where=iaload, a=30, b=30)\n"},
  };
  // Each fault on one build, the two builds in turn: both run the same checks.
  size_t n = 0;
  for (const Case& c : cases) {
    // Even cases run on jp and odd ones on en, so inserting or moving a case changes the build of
    // those after it.
    const Build& b = kBuilds[n++ % 2];
    Run run = suite(b, c.option, {{"TOVRA_SELF_TEST_FAULT", c.fault}});
    EXPECT_EQ(run.r.code, 1) << b.name << " " << c.fault << "\n" << run.out << run.r.err;
    // Equality with the whole error output also proves that no second check failed with it.
    EXPECT_EQ(run.r.err, c.line) << b.name << " " << c.fault;
    EXPECT_FALSE(has(run.out, "ALL CHECKS PASSED")) << run.out;
    expect_files_untouched(b, run, c.fault);
  }
}

}  // namespace

#endif
