// Suite G's groups and what they share: the match set-up, the cut-in loop
// and the readers of the time-freeze state.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "pvp/qeb/combat.h"
#include "verify/qeb/suite_context.h"

namespace qeb::QEB_NS::verify {

inline constexpr int32_t kVenaChip = 137, kCannonChip = 2;
inline constexpr uint32_t kKeyBuster = 0x800;
inline constexpr uint16_t kTfFlagElementTrap = 2, kTfFlagStolenAntiNavi = 4, kTfFlagCutIn = 8;

// setup_test_match with HP hp0 and hp1, third levels 0 and first level 1.
void setup_g_match(const SuiteContext& ctx, int32_t hp0, int32_t hp1);
// The side's maximum HP and HP, through its side context.
void set_side_hp(const SuiteContext& ctx, int side, int32_t max_hp, int32_t hp);

// At most `ticks` combat ticks, P0 pressing SELECT on tick `p0_tick` and P1
// on tick `p1_tick`, nobody anything else; from tick 11 on the loop ends
// after the first tick that leaves the freeze count at 0. `after` (may be
// empty) sees each tick's index once it has run.
void cut_in_loop(const SuiteContext& ctx, int32_t ticks, const std::function<void(int32_t)>& after = {},
                 int32_t p0_tick = 0, int32_t p1_tick = 3);

// The readers the checks print.
inline pvp::CombatState& combat() { return pvp::pvp_match().combat; }
inline int32_t hp(int side) { return combat().sides[side].hp; }
inline int32_t tf_state(int side) { return combat().tf[side].tf_state; }
inline int32_t stack_top() { return combat().tf_run_side; }
inline int32_t stack_root() { return combat().tf_prev_side; }
inline std::string num(int64_t v) { return std::to_string(v); }

// G1 to G3: order of cut-ins, defensive cut-ins, ties, held keys,
// interrupted actions and trap locks.
void run_suite_g_cut_ins(const SuiteContext& ctx);
// G4 to G8: drawing of cut-ins, rollback across them, the Buster pose.
void run_suite_g_drawing(const SuiteContext& ctx);

}  // namespace qeb::QEB_NS::verify
