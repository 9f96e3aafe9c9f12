// Suite E: time-freeze dimming, traps, folder draws, charge and bomb flight.
#include <cstdio>

#include "verify/qeb/suite_e.h"
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

void run_suite_e(const SuiteContext& ctx) {
  run_suite_e_presentation(ctx);
  run_suite_e_trap(ctx);
  run_suite_e_invis(ctx);
  run_suite_e_folder_draws(ctx);
  run_suite_e_cross_round_charge(ctx);
  run_suite_e_bomb_flight(ctx);
  std::printf(
      "[PvP SELF-TEST] Suite E complete: Native virus-battle Time-Freeze dimming & announcement verified "
      "(failures=%d)\n",
      *ctx.reporter.failures);
}

}  // namespace qeb::QEB_NS::verify
