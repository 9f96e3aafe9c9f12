// The suites' seeded faults act only in an assist or autosave suite run, and
// only the one that the variable names.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/self_test_fault.h"
#include "runtime/self_test_run.h"

namespace tovra {
namespace {

TEST(SelfTestFault, ActsOnlyInASuiteRunAndOnlyForTheFaultNamed) {
  struct Case {
    bool assist, autosave, pvp;
    const char* env;  // null: unset
    bool expected;
  };
  const Case cases[] = {
      {1, 0, 0, "raw-damage", true},
      {0, 1, 0, "raw-damage", true},
      {0, 0, 0, "raw-damage", false},  // a plain run never reads it
      {0, 0, 1, "raw-damage", false},  // nor the online battle suites' run
      {1, 0, 0, "raw-damage-x", false},
      {1, 0, 0, "raw", false},
      {1, 0, 0, "", false},
      {1, 1, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    if (c.env) {
      setenv("TOVRA_SELF_TEST_FAULT", c.env, 1);
    } else {
      unsetenv("TOVRA_SELF_TEST_FAULT");
    }
    set_self_test_switches({.pvp = c.pvp, .assist = c.assist, .autosave = c.autosave});
    EXPECT_EQ(self_test_fault(kFaultRawDamage), c.expected)
        << int(c.assist) << int(c.autosave) << int(c.pvp) << " " << (c.env ? c.env : "(unset)");
  }
  unsetenv("TOVRA_SELF_TEST_FAULT");
  set_self_test_switches({});
}

}  // namespace
}  // namespace tovra
