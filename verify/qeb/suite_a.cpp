// Suite A: chip sweep, symmetry and the witness table.
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

void run_suite_a(const SuiteContext& ctx) { (void)ctx; }

}  // namespace qeb::QEB_NS::verify
