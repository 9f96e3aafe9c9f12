/*
 * Puts the battle engine into known states and steps it with chosen keys, so that the battle
 * suites can compare ticks, hit points and hashes. A setup starts from the single-player
 * checkpoint, replaces the match record and builds the arena; chips then enter as custom commits,
 * and step_combat_tick moves the fight on. The helpers share the record behind pvp_match() and the
 * game's statics, so a new setup discards what the last one left. Fighter statics are edited
 * between load_side_context and save_side_context. Code that turns the board for side 1 turns it
 * back to orientation 0 before it returns.
 */
#include "verify/qeb/match_fixtures.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <chrono>
#include <memory>
#include <thread>

#include "games/common/jio.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/driver.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;

// The table is built on the first call and filled with -1, meaning not found yet, since 0 passes
// as found in require_witness_tip. The reference lets a caller record an id in place.
int32_t& witness(Witness w) {
  static std::array<int32_t, static_cast<size_t>(Witness::Count)> table = [] {
    std::array<int32_t, static_cast<size_t>(Witness::Count)> t{};
    t.fill(-1);
    return t;
  }();
  return table[static_cast<size_t>(w)];
}

// Both -1 and 0 fall back to chip 2, so the caller gets a positive id even when nothing was found.
int32_t witness_or_2(Witness w) {
  const int32_t id = witness(w);
  return id < 1 ? 2 : id;
}

const char* witness_label(Witness w) {
  static constexpr const char* kLabels[] = {"RockCube",  "Mine",      "Guard",    "AreaGrab",    "AntiDmg",
                                            "Wind",      "Barrier",   "NrthWind", "CrsShld",     "Satelit1",
                                            "Fan",       "BreakingChip", "AntiFire", "FireChip", "AntiNavi",
                                            "Atk+10",    "Invis",     "FstGauge", "FullCust",    "TimeFreeze",
                                            "TimeFreezeNavi", "Kind13Attack"};
  // This compares counts only. The labels are picked by position, so a new witness needs its label
  // at the same place as in the enum.
  static_assert(std::size(kLabels) == static_cast<size_t>(Witness::Count));
  return kLabels[static_cast<int>(w)];
}

bool require_witness_tip(const SuiteContext& ctx, Witness w, const char* tag) {
  if (witness(w) >= 0) return true;
  report_pvp_test_failure(ctx, tag, std::string("Could not auto-discover Tip for ") + witness_label(w));
  return false;
}

// Heap and statics go back as a pair, because statics such as sf_app_HvCanvas_tip hold references
// into the runtime's heap.
void restore_single_player_checkpoint(const SuiteContext& ctx) {
  tovra::pvp::restore_runtime_checkpoint(ctx.rt, ctx.checkpoint);
  restore_game_statics(ctx.statics);
}

void replace_match_record() {
  // The record holds 128 slots of snapshots: too large for the stack.
  auto fresh = std::make_unique<PvpMatchState>();
  // Assigned into the existing record, so a reference taken from pvp_match() earlier now sees the
  // fresh values.
  pvp_match() = std::move(*fresh);
}

// Marking the turn empty is enough to retire a slot; the snapshot data in it stays as it was.
void clear_rollback_slots() {
  for (RollbackSlot& s : pvp_match().rollback_slots) s.turn = tovra::pvp::kEmptyTurn;
}

// Leaves a match in the combat phase, seen from side 0, with the board at orientation 0. The order
// matters: the restore and the new record wipe earlier state, and the hit points, gauge and stop
// counters are written after the arena is built so that the arguments win over its start values.
void setup_test_match(const SuiteContext& ctx, int32_t hp0, int32_t hp1, int32_t third_level0, int32_t third_level1,
                      int32_t first_level) {
  DojaRuntime& rt = ctx.rt;
  restore_single_player_checkpoint(ctx);
  replace_match_record();
  PvpMatchState& m = pvp_match();
  m.local_idx = 0;
  m.match_seed = tovra::pvp::kDefaultMatchSeed;
  m.phase = Phase::COMBAT;
  for (int i = 0; i < 2; ++i) {
    FighterBuild b;
    b.name = i == 0 ? "TEST_P0" : "TEST_P1";
    b.hp = 500;
    // Kept within 1 to 5: a first_level of 0 becomes 1, and 9 becomes 5.
    b.level[0] = std::clamp(first_level, 1, 5);
    b.level[1] = 5;
    // Only the low byte is kept, so 256 becomes 0 and -1 becomes 255.
    b.level[2] = (i == 0 ? third_level0 : third_level1) & 0xFF;
    b.navi_chip_flag = 0;
    b.navi_chip = 0;
    b.parts.fill(0);
    b.folder.fill(512);
    // Side i uses build 1 + i; entry 0 keeps its default.
    m.builds[1 + i] = b;
  }
  init_pvp_battle_arena(rt, ctx.canvas);
  // Each side is loaded, changed and saved in turn, as both share the same statics. The build says
  // 500 hit points, yet a call with 400 starts the side at 400.
  for (int i = 0; i < 2; ++i) {
    load_side_context(rt, i);
    sf_app_Delv_hp = i == 0 ? hp0 : hp1;
    sf_app_HvCanvas_now_hp = i == 0 ? hp0 : hp1;
    save_side_context(rt, i);
  }
  if (m.combat.board_orient != 0) {
    mirror_board(rt);
    m.combat.board_orient = 0;
  }
  sf_app_HvCanvas_cus_gage = 0;
  sf_app_HvCanvas_scene = 1;
  sf_app_HvCanvas_stop_cnt = 0;
  sf_app_HvCanvas_stop_len = 0;
}

// Gives a side up to nine chips by way of a commit, dropping any beyond that. The first byte holds
// the count minus one, so an empty list wraps to 255, the same value empty_commit uses.
void test_give_side_chips(const SuiteContext& ctx, int side, const std::vector<int32_t>& chips) {
  const int n = static_cast<int>(std::min<size_t>(chips.size(), 9));
  tovra::CustomCommit c;
  c.round = 1;
  c.bytes[0] = static_cast<uint8_t>(n - 1);
  c.bytes[1] = 5;
  c.bytes[2] = 0;
  c.bytes[3] = 0;
  c.single = -1;
  for (int i = 0; i < 9; ++i) c.values[i] = -1;
  // Stored in reverse: for {7, 2}, values[1] is 7 and values[0] is 2, while the other seven stay
  // -1.
  for (int i = 0; i < n; ++i) c.values[n - 1 - i] = static_cast<int16_t>(chips[i]);
  c.word = 0;
  PvpMatchState& m = pvp_match();
  // The commit is applied with the board turned to the receiving side; afterwards it goes back to
  // 0, whichever way it stood before.
  if (m.combat.board_orient != side) {
    mirror_board(ctx.rt);
    m.combat.board_orient = side;
  }
  apply_custom_commit(ctx.rt, side, c);
  if (m.combat.board_orient != 0) {
    mirror_board(ctx.rt);
    m.combat.board_orient = 0;
  }
}

int32_t length_or_0(DojaRuntime& rt, int32_t array) {
  return array > 0 ? static_cast<int32_t>(tovra::array_length(rt, array)) : 0;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Keys depend on turn and side alone, so a replay of the same turn gets the same input. Bit 11 is
// set for three of the four values of x's bits 24 and 25, and bit 20 only when bits 20 to 22 are
// clear. Turn 0, side 0 gives x = 0x9E3779B9 and so just bit 11.
uint32_t lcg_test_input(uint32_t turn, uint32_t side) {
  const uint32_t x = turn * 1103515245u + side * 0x3039u + 0x9E3779B9u;
  uint32_t keys = 0;
  // Bit 18 is also the top bit of the three-bit pick, so requiring it clear limits the pick to 0
  // to 3, that is, key bits 16 to 19.
  if ((x & (1u << 18)) == 0 && turn % 5 == 0) keys |= 1u << (16 + ((x >> 16) & 7));
  if ((x & 0x700000u) == 0) keys |= 1u << 20;
  if ((x & 0x3000000u) != 0) keys |= 1u << 11;
  return keys;
}

uint16_t commit_round_key() {
  return round_key(pvp_match());
}

// A commit without chips: the count byte is 255, and 0xFFFF read as a signed 16-bit value is -1,
// the mark for an unused entry.
tovra::CustomCommit empty_commit(uint16_t round) {
  tovra::CustomCommit c;
  c.round = round;
  c.bytes[0] = 255;
  c.bytes[1] = 5;
  c.bytes[2] = 0;
  c.bytes[3] = 0;
  c.single = static_cast<int16_t>(0xFFFF);
  for (int16_t& v : c.values) v = static_cast<int16_t>(0xFFFF);
  c.word = 0;
  return c;
}

void setup_default_combat(const SuiteContext& ctx) {
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  PvpMatchState& m = pvp_match();
  clear_rollback_slots();
  init_shot_poses(m.shot_poses, kShotPoseCount);
  m.local_idx = 0;
  m.phase = Phase::COMBAT;
  sf_app_HvCanvas_stop_cnt = 0;
}

// Empties the rollback, sound and shot-pose records but leaves the fight itself untouched, so it
// can be used in the middle of a match.
void test_clear_rollback_rings() {
  PvpMatchState& m = pvp_match();
  clear_rollback_slots();
  init_sound_dedup_slots(m.sound_dedup, tovra::pvp::kRollbackSlotCount);
  init_shot_poses(m.shot_poses, kShotPoseCount);
}

void test_setup_chip_duel(const SuiteContext& ctx, int32_t chip) {
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  test_give_side_chips(ctx, 0, {chip});
  test_give_side_chips(ctx, 1, {2});
  clear_rollback_slots();
}

// Round 15 with 8 ticks left puts the end of the final turn within a few steps.
void test_setup_final_turn_duel(const SuiteContext& ctx) {
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  PvpMatchState& m = pvp_match();
  m.combat.custom_round = 15;
  m.combat.final_turn_ticks_left = 8;
  sf_app_HvCanvas_cus_gage = 6;
  test_give_side_chips(ctx, 0, {2});
  test_give_side_chips(ctx, 1, {2});
  clear_rollback_slots();
}

// With one tick left, the single keyless step below is the one on which the judge must decide. Hit
// points and damage totals are set directly, so no real hit is needed to produce a case.
void test_judge_exact_tick(const SuiteContext& ctx, int32_t dealt0, int32_t dealt1, int32_t hp0, int32_t hp1,
                           int32_t winner, const char* tag) {
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  PvpMatchState& m = pvp_match();
  for (int i = 0; i < 2; ++i) {
    load_side_context(ctx.rt, i);
    sf_app_Delv_hp = i == 0 ? hp0 : hp1;
    save_side_context(ctx.rt, i);
  }
  m.combat.custom_round = 15;
  m.combat.final_turn_ticks_left = 1;
  m.combat.damage_dealt[0] = dealt0;
  m.combat.damage_dealt[1] = dealt1;
  step_combat_tick(ctx.rt, ctx.canvas, 0, 0);
  if (!m.combat.ended_by_judge || m.combat.winner != winner)
    report_pvp_test_failure(ctx, tag, "Expected ended_by_judge=true, winner=" + std::to_string(winner) + ", got " +
                                          std::to_string(m.combat.winner));
}

// Places side 0 one step away from the wanted column and returns the key that leads there. Column
// 3 starts at 2 and returns right; column 0 starts at 1 and returns left. Stun, bind and muteki
// are cleared so that leftovers do not affect the step.
uint32_t test_place_fighters(const SuiteContext& ctx, int32_t column, int32_t row) {
  DojaRuntime& rt = ctx.rt;
  load_side_context(rt, 0);
  const int32_t x = column <= 0 ? 1 : column - 1;
  sf_app_Delv_pos_x = sf_app_Delv_old_x = x;
  sf_app_Delv_pos_y = sf_app_Delv_old_y = row;
  sf_app_Delv_hp = 500;
  sf_app_HvCanvas_now_hp = 500;
  sf_app_Delv_stun_cnt = sf_app_Delv_bind = sf_app_Delv_muteki = 0;
  save_side_context(rt, 0);
  return column > 0 ? kKeyRight : kKeyLeft;
}

void place_side_on_row2(const SuiteContext& ctx, int side) {
  load_side_context(ctx.rt, side);
  // The old row is set along with the new one, so the two agree as they would for a fighter
  // standing still.
  sf_app_Delv_pos_y = sf_app_Delv_old_y = 2;
  save_side_context(ctx.rt, side);
}

void test_move_both_to_row2(const SuiteContext& ctx) {
  place_side_on_row2(ctx, 0);
  place_side_on_row2(ctx, 1);
}

// Steps at least once, even with a limit of 0, then goes on while time is stopped or either side
// has a time-freeze state. A result equal to the limit may mean that the fight is still busy.
int32_t step_until_idle(const SuiteContext& ctx, int32_t limit) {
  const PvpMatchState& m = pvp_match();
  const auto busy = [&] {
    return sf_app_HvCanvas_stop_cnt != 0 || m.combat.tf_side >= 0 || m.combat.tf[0].tf_state != 0 ||
           m.combat.tf[1].tf_state != 0;
  };
  int32_t ticks = 0;
  do {
    step_combat_tick(ctx.rt, ctx.canvas, 0, 0);
    ++ticks;
  } while (ticks < limit && busy());
  return ticks;
}

// Unlike step_until_idle this tests first, so an idle side costs no tick and returns 0. It also
// waits for the side's own move and attack fields, and gives up after 60 ticks.
int32_t step_until_side_idle(const SuiteContext& ctx, int side) {
  const PvpMatchState& m = pvp_match();
  const auto busy = [&] {
    const auto& s = m.combat.sides[side];
    return sf_app_HvCanvas_stop_cnt > 0 || m.combat.tf_side >= 0 || m.combat.tf[side].tf_state != 0 ||
           s.move_flg != 0 || s.waza_flg >= 0 || s.tmp_ata >= 0;
  };
  int32_t ticks = 0;
  while (ticks < 60 && busy()) {
    step_combat_tick(ctx.rt, ctx.canvas, 0, 0);
    ++ticks;
  }
  return ticks;
}

namespace {

bool time_frozen(const PvpMatchState& m) {
  return sf_app_HvCanvas_stop_cnt > 0 || m.combat.tf_side >= 0;
}

// The key is down for tick 0 alone, which makes it one press instead of a held key.
uint32_t select_on_first(int side, int32_t tick, int want) {
  return side == want && tick == 0 ? kKeySelect : 0;
}

}  // namespace

int32_t step_while_time_frozen(const SuiteContext& ctx, int32_t limit) {
  int32_t ticks = 0;
  while (ticks < limit && time_frozen(pvp_match())) {
    step_combat_tick(ctx.rt, ctx.canvas, 0, 0);
    ++ticks;
  }
  return ticks;
}

// The tick that presses the key is not in the returned count, which covers the 1 to 80 ticks after
// it.
int32_t test_fire_side_chip(const SuiteContext& ctx, int side, int32_t chip) {
  test_give_side_chips(ctx, side, {chip});
  step_combat_tick(ctx.rt, ctx.canvas, side == 0 ? kKeySelect : 0, side == 1 ? kKeySelect : 0);
  return step_until_idle(ctx, 80);
}

// Looks through at most 30 entries, skipping empty references. An entry counts when field 38 is
// set while fields 1 and 39 are both zero.
bool side_has_pending_attack(const SuiteContext& ctx, int side) {
  DojaRuntime& rt = ctx.rt;
  const int32_t ata = pvp_match().combat.sides[side].ata;
  if (ata <= 0) return false;
  const int32_t n = std::min<int32_t>(30, static_cast<int32_t>(tovra::array_length(rt, ata)));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = tovra::games::at(rt, ata, i);
    if (a <= 0) continue;
    if (*tovra::field_i32(rt, a, 38) != 0 && *tovra::field_i32(rt, a, 1) == 0 && *tovra::field_i32(rt, a, 39) == 0)
      return true;
  }
  return false;
}

// Counts from the tick of the press, so a hit on that same tick returns 0. If side 1 loses nothing
// in 60 ticks, the result is 10.
int32_t hit_latency_probe(const SuiteContext& ctx, int32_t chip) {
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  test_give_side_chips(ctx, 0, {chip});
  for (int32_t t = 0; t < 60; ++t) {
    step_combat_tick(ctx.rt, ctx.canvas, select_on_first(0, t, 0), 0);
    if (pvp_match().combat.sides[1].hp < 500) return t;
  }
  return 10;
}

// Here side 1 plays the chip and the first tick with its han above 0 is returned; 0 is also the
// result when that does not happen within 40 ticks.
int32_t shield_latency_probe(const SuiteContext& ctx, int32_t chip) {
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  test_give_side_chips(ctx, 1, {chip});
  for (int32_t t = 0; t < 40; ++t) {
    step_combat_tick(ctx.rt, ctx.canvas, 0, select_on_first(1, t, 1));
    if (pvp_match().combat.sides[1].han > 0) return t;
  }
  return 0;
}

void pump_custom_screen_idle(const SuiteContext& ctx) {
  // Runs keyless frames until cas_cnt is no longer negative; the limit of 8 keeps a screen that
  // stays negative from looping forever.
  for (int pass = 0; pass < 8 && sf_app_HvCanvas_cas_cnt < 0; ++pass) press_custom_screen_key(ctx, 0, 0);
}

// Combat record, statics and heap image belong to one moment and are put back together. The phase
// is not changed, so the callers set it to combat themselves.
void restore_custom_turn_start(const SuiteContext& ctx, int32_t view) {
  DojaRuntime& rt = ctx.rt;
  PvpMatchState& m = pvp_match();
  m.combat = m.custom_combat;
  restore_game_statics(m.custom_statics);
  tovra::pvp::restore_heap_image(rt, m.custom_heap);
  m.local_idx = view;
}

void test_reset_combat_with_commits(const SuiteContext& ctx, const tovra::CustomCommit& commit0) {
  DojaRuntime& rt = ctx.rt;
  PvpMatchState& m = pvp_match();
  restore_custom_turn_start(ctx, 0);
  if (m.combat.board_orient != 0) {
    mirror_board(rt);
    m.combat.board_orient = 0;
  }
  apply_custom_commit(rt, 0, commit0);
  tovra::CustomCommit empty = empty_commit(m.combat.custom_round);
  empty.single = static_cast<int16_t>(0xFFFF);
  apply_custom_commit(rt, 1, empty);
  m.phase = Phase::COMBAT;
}

// Side 1 plays the chip, and after 96 ticks the first live object is located. The tip_field is
// filled in even when the result is false; column and row are written only once an object is
// found.
bool plant_and_locate_mine(const SuiteContext& ctx, int32_t chip, int32_t& column, int32_t& row, int32_t& tip_field) {
  DojaRuntime& rt = ctx.rt;
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  // A chip record too short for field 3 throws, as the game's read would.
  tip_field = *tovra::field_i32(rt, tovra::games::at(rt, sf_app_HvCanvas_tip, chip), 3);
  test_give_side_chips(ctx, 1, {chip});
  for (int32_t t = 0; t < 96; ++t) step_combat_tick(rt, ctx.canvas, 0, t == 0 ? kKeySelect : 0);
  PvpMatchState& m = pvp_match();
  // Columns are read at orientation 0, so the board has to be turned back before the search.
  if (m.combat.board_orient != 0) {
    mirror_board(rt);
    m.combat.board_orient = 0;
  }
  const int32_t oki = sf_app_HvCanvas_okimono;
  const int32_t n = oki > 0 ? std::min<int32_t>(6, static_cast<int32_t>(tovra::array_length(rt, oki))) : 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t o = tovra::games::at(rt, oki, k);
    if (o <= 0) continue;
    if (*tovra::field_i32(rt, o, 1) == 0 || *tovra::field_i32(rt, o, 2) != 0) continue;
    column = *tovra::field_i32(rt, o, 9);
    row = *tovra::field_i32(rt, o, 10);
    // The first matching object settles the answer: one at column 4 returns false without a look
    // at the rest.
    return column <= 2 && row < 3;
  }
  return false;
}

std::string tip_display_name(const SuiteContext& ctx, int32_t tip) {
  DojaRuntime& rt = ctx.rt;
  const int32_t table = sf_app_HvCanvas_tip;
  if (table <= 0 || tip < 0 || tip >= tovra::array_length(rt, table)) return "?";
  const int32_t entry = tovra::games::at(rt, table, tip);
  if (entry <= 0) return "?";
  const int32_t name = *tovra::field_i32(rt, entry, 9);
  return name > 0 ? rt.get(name).text : "?";
}

uint64_t column_strip_hash(const std::vector<uint32_t>& frame, int32_t col) {
  uint64_t h = 0xcbf29ce484222325ull;
  // The strip is 28 pixels wide and 14 high in a frame 240 wide: column 0 covers x 6 to 33, column
  // 2 covers 86 to 113. Pixels past the end of a short frame count as 0.
  for (int32_t y = 110; y <= 123; ++y)
    for (int32_t x = 40 * col + 6; x <= 40 * col + 33; ++x) {
      const size_t i = static_cast<size_t>(y) * 240 + static_cast<size_t>(x);
      h ^= i < frame.size() ? frame[i] : 0u;
      h *= 0x100000001b3ull;
    }
  return h;
}

void push_scripted_key(DojaRuntime& rt, int32_t frame, int32_t key) { rt.scripted_keys.push_back({frame, frame, key}); }

void push_scripted_key_range(DojaRuntime& rt, int32_t first, int32_t last, int32_t key) {
  // A last frame before the first is raised to it, so 10 to 4 becomes the single frame 10.
  rt.scripted_keys.push_back({first, std::max(first, last), key});
}

// Runs one custom-screen frame in which the override bits and the game's own key_push can differ.
// The override is switched off on the exception path too, or later frames would go on reading
// these keys. The hand is sanitized only after a frame that finished.
void press_custom_screen_key(const SuiteContext& ctx, uint32_t keys, uint32_t game_keys) {
  DojaRuntime& rt = ctx.rt;
  sf_app_HvCanvas_key_push = static_cast<int32_t>(game_keys);
  rt.key_override = 1;
  rt.key_override_bits = static_cast<int32_t>(keys);
  try {
    HvCanvas::CustomMain(rt, ctx.canvas);
  } catch (...) {
    rt.key_override = 0;
    throw;
  }
  rt.key_override = 0;
  sanitize_custom_hand(rt, pvp_match().local_permanently_consumed_mask);
}

}  // namespace qeb::QEB_NS::verify

namespace qeb::QEB_NS::verify {

// The state hash must not depend on which way the board is turned. A mismatch sets ok to false and
// a match leaves it alone, so several probes can share one flag.
void orient_hash_probe(const SuiteContext& ctx, bool& ok, const std::string& label) {
  DojaRuntime& rt = ctx.rt;
  pvp::ensure_board_orient(rt, 0);
  const uint16_t h0 = pvp::compute_combat_state_hash(rt);
  pvp::ensure_board_orient(rt, 1);
  const uint16_t h1 = pvp::compute_combat_state_hash(rt);
  pvp::ensure_board_orient(rt, 0);
  if (h0 == h1) return;
  ok = false;
  report_pvp_test_failure(ctx, "SuiteH1-ProgramAdvanceCommit", "Orient hash mismatch at " + label +
                                                                   ": h0=" + std::to_string(h0) +
                                                                   " h1=" + std::to_string(h1));
}

}  // namespace qeb::QEB_NS::verify

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;

void custom_screen_frame(const SuiteContext& ctx, uint32_t keys) {
  DojaRuntime& rt = ctx.rt;
  // The destructor ends the override on a normal return and on an exception alike.
  struct OverrideOff {
    DojaRuntime& rt;
    ~OverrideOff() {
      rt.key_override = 0;
      rt.key_override_bits = 0;
    }
  } off{rt};
  sf_app_HvCanvas_key_push = static_cast<int32_t>(keys);
  rt.key_override = 1;
  rt.key_override_bits = static_cast<int32_t>(keys);
  HvCanvas::CustomMain(rt, ctx.canvas);
}

// Plays a round as the client with the given view and returns its final state hash. View, and the
// passes spent on the custom screen, should leave no trace in it, so runs that differ only in
// these can be compared.
uint16_t replay_custom_screen_as_client(const SuiteContext& ctx, int32_t view, int32_t passes, int32_t chip0,
                                        int32_t chip1) {
  DojaRuntime& rt = ctx.rt;
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  PvpMatchState& m = pvp_match();
  m.local_idx = view;
  test_give_side_chips(ctx, 0, {chip0 > 0 ? chip0 : 2, 2});
  test_give_side_chips(ctx, 1, {chip1 > 0 ? chip1 : 2, 2});
  constexpr uint32_t kBusterKey = 1u << 11;
  for (int32_t t = 0; t < 75; ++t)
    step_combat_tick(rt, ctx.canvas, t == 0 || t == 70 ? kKeySelect : kBusterKey, t == 68 ? kKeySelect : kBusterKey);
  begin_custom_turn(rt, ctx.canvas);
  // Select is pressed on the second pass, so a run with fewer than two passes has no key press on
  // this screen.
  for (int32_t pass = 0; pass < passes; ++pass) custom_screen_frame(ctx, pass == 1 ? kKeySelect : 0);

  // Both clients start the round from the same turn-start state, whatever
  // each did on its own screen.
  restore_custom_turn_start(ctx, view);
  // Draws made on the custom screen may have moved the generator on, so it is seeded again from
  // turn and match seed, cut to 48 bits. On turn 0 the seed is simply match_seed.
  if (sf_app_HvCanvas_rnd > 0)
    rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(
        (uint64_t{m.combat.combat_turn} * 0x79B97F4A7C15ull + uint64_t{m.match_seed}) & 0xFFFFFFFFFFFFull);
  ensure_board_orient(rt, 0);
  // Both sides take one Cannon.
  tovra::CustomCommit c = empty_commit(m.combat.custom_round);
  // The count byte is the number of chips minus one, so 0 stands for one chip.
  c.bytes[0] = 0;
  c.values[0] = 2;
  apply_custom_commit(rt, 0, c);
  apply_custom_commit(rt, 1, c);
  m.phase = Phase::COMBAT;
  for (int32_t t = 0; t < 20; ++t)
    step_combat_tick(rt, ctx.canvas, t == 2 ? kKeySelect : 0, t == 4 ? kKeySelect : 0);
  return compute_combat_state_hash(rt);
}

}  // namespace qeb::QEB_NS::verify
