// The first game's online battle from the match start on: the fighter
// builds the two sides trade, the arena both sides are built into, the
// bot that plays a side in unattended runs, and the per-frame driver.
#pragma once
#include <cstdint>

#include "pvp/common/driver_support.h"
#include "pvp/qeb/install.h"
#include "pvp/qeb/engine.h"

namespace qeb::QEB_NS::pvp {

// ---- fighter build ----

// The local navi as the single-player game holds it.
FighterBuild extract_local_qeb_build(DojaRuntime& rt, int32_t canvas);
// A copy with every field held to what the game can take; a peer's build
// is outside input.
FighterBuild sanitize_qeb_build(DojaRuntime& rt, const FighterBuild& build);

// ---- arena ----

// The battle of the match's two builds (builds[1] side 0, builds[2] side 1)
// with empty rings and slots; begin_custom_turn follows.
void init_pvp_battle_arena(DojaRuntime& rt, int32_t canvas);
void apply_fighter_build_to_side(DojaRuntime& rt, int32_t canvas, int side, const FighterBuild& build);

// ---- bot ----

// The local side's keys for the present turn in an unattended run.
uint32_t generate_bot_input(DojaRuntime& rt);
// The bot's rule on one state: the turn and round of `c`, the two sides'
// positions and hands, the custom gauge and the freeze counter.
uint32_t bot_input_for(const CombatState& c, int local_idx, int32_t cus_gage, int32_t stop_cnt);
// The keys assumed for `side` before its first input of a round arrives.
uint32_t compute_round_initial_remote_buster_pred(int side);

// ---- driver ----

// One frame of the match's phase machine; true when it owned the frame.
bool pvp_frame(DojaRuntime& rt, int32_t canvas);
// `frame` as the main loop runs the driver: game code that throws ends the
// match, and single play gets its state back.
bool guarded_frame(DojaRuntime& rt, int32_t canvas, bool (*frame)(DojaRuntime& rt, int32_t canvas));
// The battle suites of this build, installed by a program that links them.
extern tovra::pvp::SuitesFn pvp_self_test_suites;

// What the unattended run prints besides its result line: a digest of the
// confirmed state every 60 turns and how many of them the sides compared.
using BotDigestLog = tovra::pvp::BotDigestLog;
BotDigestLog& bot_digest_log();

}  // namespace qeb::QEB_NS::pvp
