#include "runtime/self_test_fault.h"

#include <cstdlib>

#include "runtime/seeded_faults.h"
#include "runtime/self_test_run.h"

namespace tovra {

bool self_test_fault(const char* name) {
  const SelfTestSwitches& run = self_test_switches();
  if (!run.assist && !run.autosave) return false;
  // The same list the battle suites arm from: read at each check, so the
  // variable as the run has it decides.
  const char* asked = std::getenv("TOVRA_SELF_TEST_FAULT");
  arm_seeded_faults(asked ? asked : "");
  return seeded_fault(name);
}

}  // namespace tovra
