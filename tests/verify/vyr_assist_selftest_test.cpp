// The second game's assist and autosave suites, run by its two programs on
// the generated cartridge: both pass with the player's own assist settings in
// place, leave the player's save and settings files as they were, each
// seeded fault fails its own check with exit code 1, and a run whose boot
// never reaches the suite ends non-zero with no verdict.
#include <gtest/gtest.h>

#include <algorithm>

#if defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/single/programs/program_run.h"

namespace {

namespace fs = std::filesystem;
using tovra::platform::read_file;

struct Build {
  const char* name;
  const char* program;
};
const Build kBuilds[] = {{"jp", TOVRA_VYR_JP}, {"en", TOVRA_VYR_EN}};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The run's standard output less the game's own log lines of its boot.
std::string suite_lines(const std::string& out) {
  std::string kept;
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find('\n', at);
    end = end == std::string::npos ? out.size() : end + 1;
    if (out.compare(at, 10, "[GameLog] ") != 0) kept += out.substr(at, end - at);
    at = end;
  }
  return kept;
}

constexpr const char* kAssistStart = "[AssistSelfTest] Running comprehensive QoL/Assist verification suite...\n";
constexpr const char* kAssistPass = "[AssistSelfTest] ALL CHECKS PASSED!\n";
constexpr const char* kAutosaveStart =
    "[AutosaveSelfTest] Running dual-slot Auto-Save / Manual-Save verification suite...\n";
constexpr const char* kAutosavePass = "[AutosaveSelfTest] ALL CHECKS PASSED!\n";
constexpr const char* kBossLine = "[AssistSelfTest] Resolved boss name (teki_pt=303): ";

// The player's settings: assists that would break every check were the suite
// to keep them, and the hotkey mode that leaves the options off until a key.
constexpr const char* kSettings =
    "player_name=MINE\nassist_master=0\nassist_hotkey_mode=1\nassist_buster_mult=100\nassist_damage_pct=0\n"
    "auto_save_enabled=0\n";

class VyrSuiteRun : public ProgramRun {
 protected:
  VyrSuiteRun() : ProgramRun("tovra_vyr_suites") {}

  struct Run {
    Outcome r;
    std::string out;
  };
  static std::string sp_file(const std::string& work, const Build& b) {
    return work + "/assets/" + (std::string(b.name) == "jp" ? "VyR_jp" : "VyR") + "/sp/VyR.sp";
  }
  static std::string save_file(const std::string& work, const Build& b) { return sp_file(work, b) + ".sav"; }

  // One suite run in a fresh copy of cartridge `cartridge` whose player
  // already has a save and a settings file there.
  Run suite(const Build& b, const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
            const char* cartridge = "installed") {
    const std::string work = dir_of_run(cartridge);
    std::string sp;
    EXPECT_TRUE(read_file(sp_file(work, b), sp));
    std::ofstream(save_file(work, b), std::ios::binary) << sp.substr(0, sp.size() / 2);
    std::ofstream(work + "/controls.cfg") << kSettings;
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--config", work + "/controls.cfg"});
    Run run;
    run.r = start(work, b.program, all, env, 120000);
    read_file(work + "/out", run.out);
    run.out = suite_lines(run.out);
    return run;
  }
  // The player's files are as the run found them.
  static void expect_files_untouched(const Build& b, const Run& run, const std::string& what) {
    std::string sp, sav, cfg;
    ASSERT_TRUE(read_file(sp_file(run.r.work, b), sp));
    EXPECT_TRUE(read_file(save_file(run.r.work, b), sav) && sav == sp.substr(0, sp.size() / 2)) << what;
    EXPECT_FALSE(fs::exists(save_file(run.r.work, b) + ".autosave")) << what;
    EXPECT_TRUE(read_file(run.r.work + "/controls.cfg", cfg) && cfg == kSettings) << what << "\n" << cfg;
  }

 private:
  std::string dir_of_run(const char* cartridge) {
    if (std::string(cartridge) == "installed") return fresh_work("vyr");
    // Another of the generated cartridges: the installed one's folder
    // layout, with that cartridge's files over it.
    const std::string work = fresh_work("vyr");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/" + cartridge + "/assets", work + "/assets",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return work;
  }
};

class VyrSuitesPass : public VyrSuiteRun, public ::testing::WithParamInterface<int> {};

TEST_P(VyrSuitesPass, BothSuitesPassAndLeaveThePlayersFilesAlone) {
  const Build& b = kBuilds[GetParam()];
  Run a = suite(b, {"--assist-self-test"});
  EXPECT_EQ(a.r.code, 0) << b.name << "\n" << a.out << a.r.err;
  EXPECT_EQ(a.out.rfind(kAssistStart, 0), 0u) << a.out;
  const size_t at = a.out.find(kBossLine);
  ASSERT_NE(at, std::string::npos) << a.out;
  const size_t from = at + std::string(kBossLine).size();
  const std::string name = a.out.substr(from, a.out.find('\n', at) - from);
  EXPECT_FALSE(name.empty() || name == "Boss#0") << name;
  EXPECT_EQ(a.out.size() - a.out.rfind(kAssistPass), std::string(kAssistPass).size()) << a.out;
  EXPECT_EQ(a.r.err, "");
  expect_files_untouched(b, a, std::string(b.name) + " assist");

  Run s = suite(b, {"--autosave-self-test"});
  EXPECT_EQ(s.r.code, 0) << b.name << "\n" << s.out << s.r.err;
  EXPECT_EQ(s.out, std::string(kAutosaveStart) + kAutosavePass);
  // The suite damages its own temporary autosave on purpose; the start after
  // that says so in one line, and nothing else is said.
  EXPECT_EQ(std::count(s.r.err.begin(), s.r.err.end(), '\n'), 1) << s.r.err;
  EXPECT_EQ(s.r.err.rfind("The autosave file ", 0), 0u) << s.r.err;
  EXPECT_NE(s.r.err.find("/tovra_autosave_selftest.sav.autosave was not read: its record does not match its checksum;"),
            std::string::npos)
      << s.r.err;
  expect_files_untouched(b, s, std::string(b.name) + " autosave");
}
INSTANTIATE_TEST_SUITE_P(Builds, VyrSuitesPass, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kBuilds[info.param].name); });

// Each fault on one build, the two builds in turn: both run the same checks.
struct FaultCase {
  const char* name;
  const char* option;
  const char* fault;
  const char* line;
};
const FaultCase kFaults[] = {
    {"RawDamage", "--assist-self-test", "raw-damage", "[AssistSelfTest FAIL] damage_taken_pct=40 scales 100 -> 40\n"},
    {"NoRearm", "--autosave-self-test", "autosave-no-rearm",
     "[AutosaveSelfTest FAIL] initial world settle does not create auto save\n"},
    {"NoChecksum", "--autosave-self-test", "autosave-no-crc",
     "[AutosaveSelfTest FAIL] corrupted .autosave payload fails CRC and is rejected cleanly\n"},
    // An exception that leaves the checks is one failure, not a crash.
    {"AssistThrow", "--assist-self-test", "suite-throw",
     "[AssistSelfTest FAIL] Uncaught JavaException(ref=1, where=iaload, a=30, b=30)\n"},
    {"AutosaveThrow", "--autosave-self-test", "suite-throw",
     "[AutosaveSelfTest FAIL] Uncaught JavaException(ref=1, where=iaload, a=30, b=30)\n"},
};

class VyrSuiteFault : public VyrSuiteRun, public ::testing::WithParamInterface<size_t> {};

TEST_P(VyrSuiteFault, FailsItsOwnCheck) {
  const FaultCase& c = kFaults[GetParam()];
  const Build& b = kBuilds[GetParam() % 2];
  Run run = suite(b, {c.option}, {{"TOVRA_SELF_TEST_FAULT", c.fault}});
  EXPECT_EQ(run.r.code, 1) << b.name << " " << c.fault << "\n" << run.out << run.r.err;
  EXPECT_EQ(run.r.err, c.line) << b.name << " " << c.fault;
  EXPECT_FALSE(has(run.out, "ALL CHECKS PASSED")) << run.out;
  expect_files_untouched(b, run, c.fault);
}
INSTANTIATE_TEST_SUITE_P(Faults, VyrSuiteFault, ::testing::Range<size_t>(0, std::size(kFaults)),
                         [](const auto& info) { return std::string(kFaults[info.param].name); });

// On the cartridge whose data is not installed yet the boot waits for the
// install, so the frame limit comes before the suite's first frame.
TEST_F(VyrSuiteRun, AFrameLimitBeforeTheSuiteIsNoVerdict) {
  const std::pair<const char*, const char*> suites[] = {{"--assist-self-test", kAssistStart},
                                                         {"--autosave-self-test", kAutosaveStart}};
  for (const Build& b : kBuilds) {
    for (const auto& [option, start_line] : suites) {
      Run run = suite(b, {option, "--max-frames", "3"}, {}, "fresh");
      EXPECT_EQ(run.r.code, 1) << b.name << " " << option << "\n" << run.r.err;
      EXPECT_EQ(run.r.err, std::string("[SELF-TEST NOT RUN] ") + option +
                               ": the suites did not run to their verdict (the program ended first)\n")
          << b.name;
      EXPECT_FALSE(has(run.out, start_line)) << b.name << "\n" << run.out;
    }
  }
}

}  // namespace

#endif
