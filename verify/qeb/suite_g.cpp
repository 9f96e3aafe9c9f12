// Suite G: time-freeze cut-ins.
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

void run_suite_g(const SuiteContext& ctx) { (void)ctx; }

}  // namespace qeb::QEB_NS::verify
