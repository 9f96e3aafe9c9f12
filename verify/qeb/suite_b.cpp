// Suite B: single mechanics, one match each.
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

void run_suite_b(const SuiteContext& ctx) { (void)ctx; }

}  // namespace qeb::QEB_NS::verify
