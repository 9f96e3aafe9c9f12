// The second game's online battle from the match start on: the fighter
// build taken from the single-player game, the round commits made, checked
// and applied, the seams between the phases (turns, games, the series and
// the teardown), the bot of unattended runs and the per-frame driver.
#pragma once
#include <cstdint>

#include "pvp/common/driver_support.h"
#include "pvp/vyr/install.h"
#include "pvp/vyr/engine.h"

namespace vyr::VYR_NS::pvp {

// The folder that folder_no selects, 0 when out of range or absent.
int32_t current_folder(DojaRuntime& rt);
// Entries of the chip table, 271 while it is missing.
int32_t chip_table_length(DojaRuntime& rt);

// ---- fighter build and custom commit ----

// The local fighter as the single-player game holds it; `canvas` is the
// game object the main loop passes.
tovra::FighterBuild extract_local_vyr_build(DojaRuntime& rt, int32_t canvas);
// tip_no 255, cus_size 5, pa -1, everything else 0.
tovra::CustomCommit default_vyr_commit();
// The local side's commit from the custom screen's statics; `forced` drops
// the hand chips. Also fills local_hand_folder_idx.
tovra::CustomCommit build_custom_commit(DojaRuntime& rt, bool forced);
// Every value of a commit (the peer's is outside input) held to what side
// `side` can take.
void sanitize_vyr_commit(DojaRuntime& rt, const VyrSideContext& side, tovra::CustomCommit& commit);
// A sanitised copy of the commit into side `side`'s context; the Soul code
// is left to the cut-scene.
void apply_custom_commit(DojaRuntime& rt, int side, const tovra::CustomCommit& commit);
// The commit's Soul code: 0 none, 1..6 activate, 7 revert.
inline uint8_t soul_code(const tovra::CustomCommit& c) { return c.has_ext ? c.ext_byte : 0; }

// ---- turns, games and teardown ----

void begin_custom_turn(DojaRuntime& rt, int32_t canvas);
void commit_turn_and_begin_round(DojaRuntime& rt, int32_t canvas);
bool finish_game(PvpMatchState& m, tovra::PvpSession& s);
void award_local_win(PvpMatchState& m, tovra::PvpSession& s, tovra::pvp::MatchEnd reason);
void award_local_win_and_jingle(DojaRuntime& rt, tovra::pvp::MatchEnd reason);
void finish_game_and_jingle(DojaRuntime& rt, int32_t canvas);
void advance_bo3_game(DojaRuntime& rt, PvpMatchState& m);
void start_next_bo3_game(DojaRuntime& rt, int32_t canvas);
void end_pvp_session(DojaRuntime& rt, PvpMatchState& m, bool leave);
void cleanup_and_restore_singleplayer(DojaRuntime& rt, bool leave);
// The live battle put back to a saved state, statics and heap image; the
// frame clock and the queued sound effects stay the present's.
void restore_battle_keeping_audio(DojaRuntime& rt, const VyrCombatState& combat, const tovra::StaticsSnapshot& statics,
                                  const tovra::pvp::HeapImage& heap);

// ---- bot ----

// The local side's keys for the present tick in an unattended run.
// The bot's moves, Buster and chip use on tick n of the round, for either
// side (the custom screen's soft key aside).
uint32_t bot_fight_input(const VyrCombatState& c, int side, uint32_t n);
uint32_t generate_bot_input(DojaRuntime& rt);

// ---- driver ----

// One frame of the match's phase machine; true when it owned the frame.
bool pvp_frame(DojaRuntime& rt, int32_t canvas);
// `frame` as the main loop runs the driver: game code that throws ends the
// match, and single play gets its state back.
bool guarded_frame(DojaRuntime& rt, int32_t canvas, bool (*frame)(DojaRuntime& rt, int32_t canvas));
tovra::pvp::BotDigestLog& bot_digest_log();
// This build's battle suites; null in a program without them.
extern tovra::pvp::SuitesFn pvp_self_test_suites;
// How the battle suites leave the game: no queued draws, side effects
// muted, the heap and the statics of the run's start back, and a fresh
// match record.
void restore_state_after_vyr_self_tests(DojaRuntime& rt, const tovra::pvp::RuntimeCheckpoint& checkpoint,
                                        const tovra::StaticsSnapshot& statics);

}  // namespace vyr::VYR_NS::pvp
