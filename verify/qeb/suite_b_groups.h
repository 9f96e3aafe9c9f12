// Suite B's groups, one file per topic, and the small tick drivers they
// share. Every group starts its own matches and reports its own failures.
#pragma once
#include <cstdint>
#include <string>

#include "pvp/qeb/combat.h"
#include "verify/qeb/match_fixtures.h"

namespace qeb::QEB_NS::verify::suite_b {

using namespace qeb::QEB_NS::pvp;

inline constexpr uint32_t kBuster = 0x800;
inline constexpr int32_t kCannon = 2, kMuramasa = 131, kNaviChip = 137;

inline std::string num(int64_t v) { return std::to_string(v); }
inline SideContext& side_of(int s) { return pvp_match().combat.sides[s]; }

// One tick with `keys` for side `s` and none for the other.
inline void tick_side(const SuiteContext& ctx, int s, uint32_t keys) {
  step_combat_tick(ctx.rt, ctx.canvas, s == 0 ? keys : 0, s == 1 ? keys : 0);
}
inline void idle_ticks(const SuiteContext& ctx, int32_t n) {
  for (int32_t t = 0; t < n; ++t) step_combat_tick(ctx.rt, ctx.canvas, 0, 0);
}
// `n` ticks in which side `s` presses `keys` on the first only.
inline void press_then_idle(const SuiteContext& ctx, int32_t n, int s, uint32_t keys) {
  for (int32_t t = 0; t < n; ++t) tick_side(ctx, s, t == 0 ? keys : 0);
}
// The fresh 500/500 match most checks start from.
inline void fresh_match(const SuiteContext& ctx) { setup_test_match(ctx, 500, 500, 0, 0, 1); }

// Buster, chip use and the custom gauge (groups 1 to 4).
void buster_and_atk_isolation(const SuiteContext& ctx);
void down_buster_mash(const SuiteContext& ctx);
void muramasa(const SuiteContext& ctx);
void gauge_chips(const SuiteContext& ctx);
// Barriers, shields and traps (groups 5 to 10).
void barrier_and_nrthwind(const SuiteContext& ctx);
void guard_reflect_and_break(const SuiteContext& ctx);
void cross_shield(const SuiteContext& ctx);
void anti_damage(const SuiteContext& ctx);
void anti_fire(const SuiteContext& ctx);
void anti_navi(const SuiteContext& ctx);
// Field objects (groups 11 to 13).
void rock_cube_and_mine(const SuiteContext& ctx);
void wind_and_fan(const SuiteContext& ctx);
void satellite(const SuiteContext& ctx);
// The stolen column's revert and recovery blink (group 14).
void area_grab(const SuiteContext& ctx);
// The opponent's chip shown without dimming (group 15).
void non_dimming_hud(const SuiteContext& ctx);
// The custom screen between rounds (group 16).
void custom_screen(const SuiteContext& ctx);

}  // namespace qeb::QEB_NS::verify::suite_b
