#include "runtime/self_test_fault.h"

#include <cstdlib>
#include <cstring>

#include "runtime/doja_runtime.h"

namespace tovra {

bool self_test_fault(const DojaRuntime& rt, const char* name) {
  if (!rt.assist_self_test && !rt.autosave_self_test) return false;
  const char* asked = std::getenv("TOVRA_SELF_TEST_FAULT");
  return asked != nullptr && std::strcmp(asked, name) == 0;
}

}  // namespace tovra
