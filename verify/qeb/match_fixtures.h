// The fixtures that build an offline match in the process-wide match record,
// give the sides chips and pick the inputs of scripted checks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "verify/qeb/suite_context.h"

namespace qeb::QEB_NS::verify {

// DoJa key bits of the combat tick's key masks.
inline constexpr uint32_t kKeyLeft = 0x10000, kKeyUp = 0x20000, kKeyRight = 0x40000, kKeyDown = 0x80000;
inline constexpr uint32_t kKeySelect = 0x100000;

// The chips Suite A's sweep finds by what they do, for the later suites;
// -1 until found. Without the sweep every label stays unset. The last three
// have no label of their own: the two time-freeze chips (any kind, and kind
// 1) and an attack of kind 13.
enum class Witness { RockCube, Mine, Guard, AreaGrab, AntiDmg, Wind, Barrier, NrthWind, CrsShld, Satelit1, Fan,
                     BreakingChip, AntiFire, FireChip, AntiNavi, AtkPlus10, Invis, FstGauge, FullCust, TimeFreeze,
                     TimeFreezeKind1, Kind13Attack, Count };
int32_t& witness(Witness w);
// The witness, or chip 2 when it is unset (below 1).
int32_t witness_or_2(Witness w);
// The text a lookup failure names the witness by ("Atk+10", "Invis", ...).
const char* witness_label(Witness w);
// True when the witness was found; else one failure under `tag`
// ("Could not auto-discover Tip for <label>") and false.
bool require_witness_tip(const SuiteContext& ctx, Witness w, const char* tag = "SuiteB-Lookup");

// The single-player state of the suite's start back into the heap and the
// statics, then a fresh match record in place of the process-wide one.
void restore_single_player_checkpoint(const SuiteContext& ctx);
void replace_match_record();

// The default offline match in Phase::COMBAT: both sides built from test
// builds, then their HP set to hp0 and hp1.
void setup_test_match(const SuiteContext& ctx, int32_t hp0, int32_t hp1, int32_t third_level0, int32_t third_level1,
                      int32_t first_level);
// A hand of Tip ids for `side` (at most nine; the first is used first).
void test_give_side_chips(const SuiteContext& ctx, int side, const std::vector<int32_t>& chips);
// Every rollback slot empty.
void clear_rollback_slots();

// An array's length, 0 for null.
int32_t length_or_0(DojaRuntime& rt, int32_t array);
// A plain sleep between polls of the live fixtures.
void sleep_ms(int ms);

// The scripted input of `side` at `turn`.
uint32_t lcg_test_input(uint32_t turn, uint32_t side);
// The key the current game's round is filed under: bo3_game_index × 100 +
// the round.
uint16_t commit_round_key();
// The commit that chooses nothing, for round `round`.
tovra::CustomCommit empty_commit(uint16_t round);

// setup_test_match 500/500 with empty rollback slots and interpolator frames.
void setup_default_combat(const SuiteContext& ctx);
// The rollback history emptied, the rest of the match untouched.
void test_clear_rollback_rings();
// 500/500; side 0 holds `chip`, side 1 Tip 2.
void test_setup_chip_duel(const SuiteContext& ctx, int32_t chip);
// 500/500 in the last round with 8 ticks left; both sides hold Tip 2.
void test_setup_final_turn_duel(const SuiteContext& ctx);
// One tick of the last round's last tick with the given damage and HP; a
// failure under `tag` unless the judge ended the round with `winner`.
void test_judge_exact_tick(const SuiteContext& ctx, int32_t dealt0, int32_t dealt1, int32_t hp0, int32_t hp1,
                           int32_t winner, const char* tag);
// Side 0 one column short of `column` on `row`; returns the key that walks
// it there (RIGHT when column > 0, else LEFT).
uint32_t test_place_fighters(const SuiteContext& ctx, int32_t column, int32_t row);
void place_side_on_row2(const SuiteContext& ctx, int side);
void test_move_both_to_row2(const SuiteContext& ctx);
// Ticks with no input: one, then more while a freeze runs or a side's
// action record is active, at most `limit`; returns the ticks run.
int32_t step_until_idle(const SuiteContext& ctx, int32_t limit);
// Ticks with no input while a freeze runs or `side` is still busy with an
// action, a chip or an attack, at most 60; returns the ticks run.
int32_t step_until_side_idle(const SuiteContext& ctx, int side);
// Ticks with no input while a freeze runs, at most `limit`; 0 when none does.
int32_t step_while_time_frozen(const SuiteContext& ctx, int32_t limit);
// `side` gets a hand of `chip`, presses SELECT for one tick, then
// step_until_idle(80); returns the ticks that step ran.
int32_t test_fire_side_chip(const SuiteContext& ctx, int side, int32_t chip);
// Whether one of the side's attack objects is armed and not yet out.
bool side_has_pending_attack(const SuiteContext& ctx, int side);
// The tick after which side 1's HP first drops when side 0 uses `chip`
// (10 when it never does), and the tick after which side 1's guard first
// rises when it uses `chip` itself (0 when it never does).
int32_t hit_latency_probe(const SuiteContext& ctx, int32_t chip);
int32_t shield_latency_probe(const SuiteContext& ctx, int32_t chip);
// The custom screen's opening run with no key, at most 8 passes.
void pump_custom_screen_idle(const SuiteContext& ctx);
// The combat state, statics and heap that the current turn's start
// captured, with the local view `view`.
void restore_custom_turn_start(const SuiteContext& ctx, int32_t view);
// Back to the current turn's start with `commit0` for side 0 and the empty
// commit for side 1, in Phase::COMBAT.
void test_reset_combat_with_commits(const SuiteContext& ctx, const tovra::CustomCommit& commit0);

// Side 1 plants the chip of `chip` and the field object it leaves is found:
// true with its column and row when it lies on side 0's half (column <= 2,
// row < 3). `tip_field` gets the chip record's int field 3.
bool plant_and_locate_mine(const SuiteContext& ctx, int32_t chip, int32_t& column, int32_t& row, int32_t& tip_field);

// The chip's name, "?" when there is none.
std::string tip_display_name(const SuiteContext& ctx, int32_t tip);
// FNV-1a 64 over rows 110..123, columns 40·col+6 .. 40·col+33 of a frame.
uint64_t column_strip_hash(const std::vector<uint32_t>& frame, int32_t col);

void push_scripted_key(DojaRuntime& rt, int32_t frame, int32_t key);
void push_scripted_key_range(DojaRuntime& rt, int32_t first, int32_t last, int32_t key);

// One custom-screen frame with `keys` held through the runtime's key override
// and `game_keys` in the game's key static, then the hand sanitised.
void press_custom_screen_key(const SuiteContext& ctx, uint32_t keys, uint32_t game_keys);

}  // namespace qeb::QEB_NS::verify

namespace qeb::QEB_NS::verify {

// The combat state hash taken in view 0 and in view 1 (the board mirrored
// and back); when they differ `ok` is cleared and one failure under
// "SuiteH1-ProgramAdvanceCommit" names `label` and both values.
void orient_hash_probe(const SuiteContext& ctx, bool& ok, const std::string& label);

}  // namespace qeb::QEB_NS::verify

namespace qeb::QEB_NS::verify {

// ---- the custom screen from one client's view ----
// One pass of the game's custom screen with `keys` as that pass's key state
// (the game's key static and the runtime's key override); the override is
// off and zeroed afterwards, also when the pass throws.
void custom_screen_frame(const SuiteContext& ctx, uint32_t keys);
// One mid-battle custom screen run from `view` (0 or 1) with `passes` passes
// of the screen (SELECT on the second), then the turn-start state with the
// same commit for both sides and 20 ticks; the combat state hash. Side 0
// fights with `chip0`, side 1 with `chip1` (2 when 0 or less).
uint16_t replay_custom_screen_as_client(const SuiteContext& ctx, int32_t view, int32_t passes, int32_t chip0,
                                        int32_t chip1);

}  // namespace qeb::QEB_NS::verify
