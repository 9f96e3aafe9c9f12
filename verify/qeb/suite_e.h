// The groups of Suite E, run in this order by run_suite_e.
#pragma once
#include "verify/qeb/suite_context.h"

namespace qeb::QEB_NS::verify {

// A time freeze from both views: the dimming curve, the announcement in the
// user's half, the hidden gauge.
void run_suite_e_presentation(const SuiteContext& ctx);
// The substitute trap's HUD mark and smoke, and its dodge of every hit of a
// multi-hit freeze (only with a substitute trap chip).
void run_suite_e_trap(const SuiteContext& ctx);
// Invis against time-freeze chips, and an elemental trap's answer through it.
void run_suite_e_invis(const SuiteContext& ctx);
// Six custom screens deal every folder slot once, the seventh nothing.
void run_suite_e_folder_draws(const SuiteContext& ctx);
// A Buster charge held over a round's end keeps charging without firing.
void run_suite_e_cross_round_charge(const SuiteContext& ctx);
// The bomb seen from the other side flies as one's own, mirrored (only with
// a bomb chip).
void run_suite_e_bomb_flight(const SuiteContext& ctx);

}  // namespace qeb::QEB_NS::verify
