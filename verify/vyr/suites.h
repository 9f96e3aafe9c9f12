// The second game's online battle suites, Suite A to Suite Q, and their
// runner, one copy per build. Each suite reports its failed checks through
// report_self_test_failure and prints nothing of its own when it passes; the
// runner prints every suite's closing line. A suite takes part in the run
// once its entry in the runner's table (runner.cpp) names its function.
#pragma once
#include <cstdint>

#include "verify/vyr/install.h"
#include "verify/vyr/fixtures.h"

namespace vyr::VYR_NS::verify {

// A: board mirroring. B: chip, charge shot and PA mirroring. C: rollback.
// D and O: Trance and Soul. E and F: traps, dimming and field objects.
// G: best-of-three series. H: build sanitising, relay, lobby, disconnects.
// I: backdrop cache. J: cold start, relay and custom-screen flow.
// K: summons, counters and grabs. L: chip selection. M and N: charging
// while moving, full custom gauge. P: attack warnings. Q: invisibility.
void vyr_pvp_suite_a(const Fixtures& f);
void vyr_pvp_suite_b(const Fixtures& f);
void vyr_pvp_suite_c(const Fixtures& f);
void vyr_pvp_suite_d(const Fixtures& f);
void vyr_pvp_suite_e(const Fixtures& f);
void vyr_pvp_suite_f(const Fixtures& f);
void vyr_pvp_suite_g(const Fixtures& f);
void vyr_pvp_suite_h(const Fixtures& f);
void vyr_pvp_suite_i(const Fixtures& f);
void vyr_pvp_suite_j(const Fixtures& f);
void vyr_pvp_suite_k(const Fixtures& f);
void vyr_pvp_suite_l(const Fixtures& f);
void vyr_pvp_suite_m(const Fixtures& f);
void vyr_pvp_suite_n(const Fixtures& f);
void vyr_pvp_suite_o(const Fixtures& f);
void vyr_pvp_suite_p(const Fixtures& f);
void vyr_pvp_suite_q(const Fixtures& f);

// Suite P's sweep over the chips on its own: the first chip that raises an
// attack warning must leave none behind. The combat ticks it ran.
int64_t vyr_pvp_suite_p_sweep(const Fixtures& f);

using SuiteFn = void (*)(const Fixtures& f);

// Runs one suite under the guard every suite runs under: an exception that
// leaves it costs one failure under the suite's name ("SuiteA" ...), and
// the run goes on.
void run_vyr_pvp_suite(const Fixtures& f, const char* name, SuiteFn suite);

// The whole run: the start-of-run state taken, every built suite in the
// order A to Q with its closing line, the verdict, the start state put
// back. 0 when no failure was counted, else 1.
int run_vyr_pvp_self_tests(DojaRuntime& rt, int32_t canvas);


}  // namespace vyr::VYR_NS::verify
