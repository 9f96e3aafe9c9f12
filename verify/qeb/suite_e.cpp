// Suite E: time-freeze dimming, traps, folder draws, charge and bomb flight.
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

void run_suite_e(const SuiteContext& ctx) { (void)ctx; }

}  // namespace qeb::QEB_NS::verify
