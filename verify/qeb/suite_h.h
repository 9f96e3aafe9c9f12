// The groups of Suite H, each in its own file, run in order by run_suite_h.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "net/pvp_session.h"
#include "verify/qeb/suite_context.h"

namespace qeb::QEB_NS::verify {

// H1 to H3: program advance, obstacle pools, a freeze against a winding-up
// chip, D-pad and SELECT on one tick, the paralysed side's cut-in.
void run_suite_h_board(const SuiteContext& ctx);
// H4 to H8: stacked traps, Invis across a freeze hit, the barrier wind, a
// breaking chip through a shield, the Mine and the judge.
void run_suite_h_traps(const SuiteContext& ctx);
// H11 and H12: the backdrop cache, in-between frames, a cold start and the
// custom screen after a relay handshake.
void run_suite_h_render(const SuiteContext& ctx);

// A chip commit for round 1: hand index, window size, flag, second chance,
// the program advance chip, the first slots and the value of the others;
// folder mask 0.
tovra::CustomCommit h_commit(int tip_no, int max_sel, int flag, int sec_cha, int pa, std::initializer_list<int> slots,
                             int fill);

// Side fields that the checks read often.
int32_t h_hp(int side);

}  // namespace qeb::QEB_NS::verify
