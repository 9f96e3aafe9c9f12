// Suite F2: turn banners and the judge.
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

void run_suite_f2(const SuiteContext& ctx, LiveBlock& live) { (void)ctx; (void)live; }

}  // namespace qeb::QEB_NS::verify
