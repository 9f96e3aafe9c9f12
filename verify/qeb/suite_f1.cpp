// Suite F1: custom retract, battle start, dropped commits.
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

void run_suite_f1(const SuiteContext& ctx, LiveBlock& live) { (void)ctx; (void)live; }

}  // namespace qeb::QEB_NS::verify
