// The groups of Suite H, each in its own file, run in order by run_suite_h.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "net/pvp_session.h"
#include "verify/qeb/suite_context.h"

namespace qeb::QEB_NS::verify {

// H1, program advance; H2, obstacle pools; H3, a freeze against a winding-up
// chip, then (with Invis) D-pad and SELECT on one tick and the paralysed
// side's cut-in.
void run_suite_h1(const SuiteContext& ctx);
void run_suite_h2(const SuiteContext& ctx);
void run_suite_h3_windup(const SuiteContext& ctx);
void run_suite_h3_invis(const SuiteContext& ctx);
// H4 to H8: stacked traps, Invis across a freeze hit, the barrier wind, a
// breaking chip through a shield, the Mine and the judge.
void run_suite_h4(const SuiteContext& ctx);
void run_suite_h5(const SuiteContext& ctx);
void run_suite_h6(const SuiteContext& ctx);
void run_suite_h7(const SuiteContext& ctx);
void run_suite_h8(const SuiteContext& ctx);
// H11, the backdrop cache and in-between frames; H12, a cold start and the
// custom screen after a relay handshake.
void run_suite_h11(const SuiteContext& ctx);
void run_suite_h12(const SuiteContext& ctx);

// A chip commit for round 1: hand index, window size, flag, second chance,
// the program advance chip, the first slots and the value of the others;
// folder mask 0.
tovra::CustomCommit h_commit(int tip_no, int max_sel, int flag, int sec_cha, int pa, std::initializer_list<int> slots,
                             int fill);

}  // namespace qeb::QEB_NS::verify
