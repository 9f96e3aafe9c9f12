// The rules every self-test run keeps, whichever switch started it: one
// entry per process, and an end without the suite's verdict made non-zero
// with a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/self_test_run.h"
#include "runtime/seeded_faults.h"

namespace {

TEST(SelfTestRun, TheEntryRunsOncePerProcess) {
  // The entry mark outlives a single test, so it is cleared here and again at the end; a mark left
  // by another test would make the first entry below fail.
  tovra::reset_self_test_run_for_tests();
  tovra::set_self_test_switches({.assist = true});
  EXPECT_TRUE(tovra::enter_self_test());
  EXPECT_FALSE(tovra::enter_self_test());
  EXPECT_FALSE(tovra::enter_self_test());
  tovra::reset_self_test_run_for_tests();
}

TEST(SelfTestRun, AnEndWithoutTheVerdictIsNonZeroAndSaysSo) {
  struct Case {
    bool pvp, assist, autosave;
    bool entered;
    int status;
    int expected;
    const char* line;  // "" when nothing is printed
  };
  const std::string tail = ": the suites did not run to their verdict (the program ended first)\n";
  // No row reports a verdict. With a switch set or the run entered, status 0 becomes 1 and a line
  // is printed, while a status already non-zero, such as 3, is kept. With neither, 0 and 2 pass
  // through silently.
  const std::vector<Case> cases = {
      {0, 0, 0, false, 0, 0, ""},
      {0, 0, 0, false, 2, 2, ""},
      {1, 0, 0, false, 0, 1, "--pvp-self-test"},
      {0, 1, 0, false, 0, 1, "--assist-self-test"},
      {0, 0, 1, false, 0, 1, "--autosave-self-test"},
      {0, 0, 1, false, 3, 3, "--autosave-self-test"},
      {1, 0, 0, true, 0, 1, "--pvp-self-test"},
      // Entered without a switch (a suite called directly).
      {0, 0, 0, true, 0, 1, "--autosave-self-test"},
  };
  for (const Case& c : cases) {
    // Without this reset the last row would fail: the row before it also enters, and a second
    // entry is refused.
    tovra::reset_self_test_run_for_tests();
    tovra::set_self_test_switches({.pvp = c.pvp, .assist = c.assist, .autosave = c.autosave});
    if (c.entered) {
      ASSERT_TRUE(tovra::enter_self_test());
    }
    testing::internal::CaptureStderr();
    const int status = tovra::self_test_exit_status(c.status);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.expected) << c.line << " " << c.status;
    // An empty line field means stderr must hold nothing at all, not even the tail.
    EXPECT_EQ(err, *c.line ? "[SELF-TEST NOT RUN] " + std::string(c.line) + tail : "") << c.line;
  }
  tovra::reset_self_test_run_for_tests();
}

TEST(SeededFaults, OnlyTheArmedNamesAreOn) {
  tovra::arm_seeded_faults("");
  EXPECT_FALSE(tovra::seeded_fault("rollback-heap"));
  // The empty item between the commas arms nothing, and names match whole: "session" stays off
  // although "session-token" is armed.
  tovra::arm_seeded_faults("rollback-heap,,session-token");
  EXPECT_TRUE(tovra::seeded_fault("rollback-heap"));
  EXPECT_TRUE(tovra::seeded_fault("session-token"));
  EXPECT_FALSE(tovra::seeded_fault("session"));
  EXPECT_FALSE(tovra::seeded_fault(""));
  // Arming replaces the earlier list instead of adding to it, so "rollback-heap" goes off.
  tovra::arm_seeded_faults("relay-start");
  EXPECT_FALSE(tovra::seeded_fault("rollback-heap"));
  EXPECT_TRUE(tovra::seeded_fault("relay-start"));
  tovra::arm_seeded_faults("");
}

TEST(SeededFaults, ANarrowedRunSelectsOnlyItsSuites) {
  // An empty list selects every suite, the reverse of the fault list, where empty arms none.
  tovra::select_self_test_suites("");
  EXPECT_TRUE(tovra::self_test_suite_selected("SuiteA"));
  tovra::select_self_test_suites("SuiteA,SuiteE");
  EXPECT_TRUE(tovra::self_test_suite_selected("SuiteA"));
  EXPECT_TRUE(tovra::self_test_suite_selected("SuiteE"));
  EXPECT_FALSE(tovra::self_test_suite_selected("SuiteF1"));
  EXPECT_FALSE(tovra::self_test_suite_selected("Suite"));
  // Lifts the narrowing, which would otherwise persist past this test.
  tovra::select_self_test_suites("");
  EXPECT_TRUE(tovra::self_test_suite_selected("SuiteF1"));
}

}  // namespace
