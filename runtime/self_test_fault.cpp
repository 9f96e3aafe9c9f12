#include "runtime/self_test_fault.h"

#include <cstdlib>

#include "runtime/doja_runtime.h"
#include "runtime/seeded_faults.h"

namespace tovra {

bool self_test_fault(const DojaRuntime& rt, const char* name) {
  if (!rt.assist_self_test && !rt.autosave_self_test) return false;
  // The same list the battle suites arm from: read at each check, so the
  // variable as the run has it decides.
  const char* asked = std::getenv("TOVRA_SELF_TEST_FAULT");
  arm_seeded_faults(asked ? asked : "");
  return seeded_fault(name);
}

}  // namespace tovra
