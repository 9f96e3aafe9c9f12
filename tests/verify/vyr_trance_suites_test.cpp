// The second game's battle suites of Trance and Soul (D and O) and of chip
// selection (L), run by its two programs on the generated cartridge with the
// run narrowed to them: each ends with failures=0 and the run passes.
#include <gtest/gtest.h>

#if defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

#include <string>

#include "tests/single/programs/program_run.h"

namespace {

struct Build {
  const char* name;
  const char* program;
};
const Build kBuilds[] = {{"jp", TOVRA_VYR_JP}, {"en", TOVRA_VYR_EN}};

class VyrTranceSuites : public ProgramRun, public ::testing::WithParamInterface<int> {
 protected:
  VyrTranceSuites() : ProgramRun("tovra_vyr_trance") {}
};

TEST_P(VyrTranceSuites, EndWithoutFailures) {
  const Build& b = kBuilds[GetParam()];
  const std::string work = fresh_work("vyr");
  const Outcome r = start(work, b.program, {"--pvp-self-test", "--config", work + "/controls.cfg"},
                          {{"TOVRA_SELF_TEST_SUITES", "SuiteD,SuiteL,SuiteO"}}, 120000);
  std::string out;
  tovra::platform::read_file(work + "/out", out);
  EXPECT_EQ(r.code, 0) << b.name << "\n" << out << r.err;
  EXPECT_EQ(r.err, "") << b.name;
  size_t at = out.find("[PvP SELF-TEST] VyR Suites A-N starting...\n");
  ASSERT_NE(at, std::string::npos) << out;
  // The closing lines in the run's order, then the verdict.
  for (const char* line : {"[PvP SELF-TEST] Suite D complete (failures=0)\n",
                           "[PvP SELF-TEST] Suite L complete (failures=0)\n",
                           "[PvP SELF-TEST] Suite O complete (failures=0)\n",
                           "[PvP SELF-TEST PASS] VyR Suites A-Q passed (0 failures).\n"}) {
    const size_t next = out.find(line, at);
    EXPECT_NE(next, std::string::npos) << b.name << " " << line << out;
    if (next != std::string::npos) at = next;
  }
}
INSTANTIATE_TEST_SUITE_P(Builds, VyrTranceSuites, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kBuilds[info.param].name); });

}  // namespace

#endif
