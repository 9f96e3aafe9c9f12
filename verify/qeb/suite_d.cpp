// Suite D: audio isolation and time sync.
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

void run_suite_d(const SuiteContext& ctx) { (void)ctx; }

}  // namespace qeb::QEB_NS::verify
