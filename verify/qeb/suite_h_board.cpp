// Suite H, the board checks: a program advance hits as hard as its chip and
// the judge counts it, from either side and in either view; each side's
// obstacles stay in its own pool; a freeze stops a winding-up chip; a D-pad
// key pressed with SELECT does not move the fighter; a paralysed side cannot
// cut in.
#include <string>

#include "games/common/jio.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/suite_h.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;
using tovra::games::at;

namespace {

// Each check builds a fresh match, puts commits or chips into a side, steps it with
// step_combat_tick and then reads the per-side records of pvp_match() through side_of and tf_of.
// The sf_app_Delv_* statics are loaded for one side at a time, so a direct read follows
// load_side_context and a direct write is closed by save_side_context. Board reads that depend on
// the view come after ensure_board_orient. The records are references that change with the ticks,
// so values compared later are copied into locals first.
const SideContext& side_of(int side) { return pvp_match().combat.sides[side]; }
const TfRecord& tf_of(int side) { return pvp_match().combat.tf[side]; }
std::string num(int64_t v) { return std::to_string(v); }

// `ticks` ticks, the given side pressing SELECT on the first; `after` runs
// after each with the tick's index.
template <class F>
void run_ticks_select_first(const SuiteContext& ctx, int side, int ticks, F&& after) {
  for (int t = 0; t < ticks; ++t) {
    const uint32_t k = t == 0 ? kKeySelect : 0;
    step_combat_tick(ctx.rt, ctx.canvas, side == 0 ? k : 0, side == 1 ? k : 0);
    after(t);
  }
}

// ---- H1 ----

constexpr const char* kH1 = "SuiteH1-ProgramAdvanceCommit";

// The chip goes in twice, as the program advance and as slot 0, the slot that hand index 0 points
// at.
tovra::CustomCommit pa_commit(int32_t chip) { return h_commit(0, 5, 0, 0, chip, {chip}, 0); }

// The first result chip of the program-advance table that takes HP off side 1.
int32_t discover_damaging_pa(const SuiteContext& ctx, int32_t& power) {
  DojaRuntime& rt = ctx.rt;
  const int32_t entries = length_of(rt, sf_app_HvCanvas_pa_tbl);
  for (int32_t i = 0; i < entries; ++i) {
    // A new match for each row keeps the damage of an earlier candidate out of the HP test below.
    setup_test_match(ctx, 1000, 1000, 0, 0, 1);
    const int32_t e = entry_or_0(rt, sf_app_HvCanvas_pa_tbl, i);
    // The result chip is element 8, so a row needs at least nine elements before it can be read.
    if (e <= 0 || length_of(rt, e) <= 8) continue;
    const int32_t c = at(rt, e, 8);
    if (c < 1 || c >= tip_count(rt)) continue;
    const int32_t rec = entry_or_0(rt, sf_app_HvCanvas_tip, c);
    if (rec <= 0 || Tip_power(rt, rec) <= 0) continue;
    const int32_t pow = Tip_power(rt, rec);
    apply_custom_commit(rt, 0, pa_commit(c));
    run_ticks_select_first(ctx, 0, 80, [](int) {});
    // Power in the record is not enough: the chip must also hurt from the starting positions
    // within 80 ticks. `power` is written only here, so it keeps its old value when -1 is
    // returned.
    if (side_of(1).hp < 1000) {
      power = pow;
      return c;
    }
  }
  return -1;
}

// The damage may exceed the chip's power, but the judge has to count exactly the HP lost. If side
// 1 falls from 1000 to 700, damage_dealt[0] must be 300 and the power at most 300.
void run_h1(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  int32_t pow = 0;
  const int32_t c = discover_damaging_pa(ctx, pow);
  if (c < 0) {
    report_pvp_test_failure(ctx, kH1, "Could not discover a damaging Program Advance in pa_data");
    return;
  }
  setup_test_match(ctx, 1000, 1000, 0, 0, 1);
  apply_custom_commit(rt, 0, pa_commit(c));
  // Side 1 commits no hand chip and a program advance 100 past the end of the chip table;
  // apply_custom_commit has to turn that number into pa_no -1.
  apply_custom_commit(rt, 1, h_commit(-1, 5, 0, 0, tip_count(rt) + 100, {}, 0));
  if (side_of(0).pa_no != c || side_of(0).tip_no != 0 || side_of(1).pa_no != -1)
    report_pvp_test_failure(ctx, kH1, "Unexpected pa_no/tip_no state: P0 pa=" + num(side_of(0).pa_no) +
                                          " tip_no=" + num(side_of(0).tip_no) + " P1 pa=" + num(side_of(1).pa_no));
  bool ok = true;
  orient_hash_probe(ctx, ok, "commit");
  run_ticks_select_first(ctx, 0, 80, [&](int t) {
    if (t == 3 || t == 20 || t == 79) orient_hash_probe(ctx, ok, "t" + num(t));
  });
  const int32_t p1_hp = side_of(1).hp;
  const int32_t dmg = 1000 - p1_hp;
  const int32_t d0 = pvp_match().combat.damage_dealt[0];
  if (!(dmg >= pow && d0 == dmg))
    report_pvp_test_failure(ctx, kH1, "PA damage/judge mismatch for tip " + num(c) + " (" + tip_display_name(ctx, c) +
                                          "): dmg=" + num(dmg) + " pow=" + num(pow) + " d0=" + num(d0));

  setup_test_match(ctx, 1000, 1000, 0, 0, 1);
  // Side 1's commit is applied in view 1 and the board is turned back before the ticks, so this
  // run differs from the first in side and in view.
  ensure_board_orient(rt, 1);
  apply_custom_commit(rt, 1, pa_commit(c));
  ensure_board_orient(rt, 0);
  run_ticks_select_first(ctx, 1, 80, [](int) {});
  const int32_t p0_hp = side_of(0).hp;
  // The same chip must cost side 0 exactly what it cost side 1. The comparison is left out once
  // `ok` has been cleared.
  if (ok && !(p0_hp == p1_hp && pvp_match().combat.damage_dealt[1] == dmg))
    report_pvp_test_failure(ctx, kH1, "Mirrored P1 PA damage mismatch: p0_dmg=" + num(1000 - p0_hp) +
                                          " p1_dmg=" + num(dmg));
}

// ---- H2 ----

// The side walks to `row`: a key on every other tick while it stands, at
// most 30 ticks.
void walk_to_row(const SuiteContext& ctx, int side, int32_t row) {
  // The side is loaded again on each pass, in case the tick left the other one in the statics.
  // Running out of ticks is not signalled; the caller sees it only through where the cube lands.
  for (int n = 0; n < 30; ++n) {
    load_side_context(ctx.rt, side);
    const int32_t y = sf_app_Delv_pos_y;
    const bool moving = sf_app_Delv_move_flg != 0;
    if (y == row && !moving) return;
    uint32_t k = 0;
    // Rows are numbered downwards, so going from row 2 to row 0 takes Up. Odd passes send no key,
    // which keeps two presses from falling on adjacent ticks.
    if (n % 2 == 0 && !moving) k = y > row ? kKeyUp : y < row ? kKeyDown : 0;
    step_combat_tick(ctx.rt, ctx.canvas, side == 0 ? k : 0, side == 1 ? k : 0);
  }
}

// A missing object reads as 0 in each field, so a comparison with 0 alone cannot tell it from a
// real one; run_h2 also wants field 1 to be non-zero after the placing.
int32_t oki_field(DojaRuntime& rt, int32_t i, int32_t f) {
  const int32_t o = entry_or_0(rt, sf_app_HvCanvas_okimono, i);
  return o > 0 ? *tovra::field_i32(rt, o, f) : 0;
}

void run_h2(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  ensure_board_orient(rt, 0);
  bool f20 = oki_field(rt, 0, 20) == 0 && oki_field(rt, 1, 20) == 0 && oki_field(rt, 2, 20) == 2 &&
             oki_field(rt, 3, 20) == 2;
  const int32_t cube = witness(Witness::RockCube);
  // Side 1 places three cubes but owns two slots, 2 and 3. The expected mask 6 is (1 << 1) | (1 <<
  // 2): its oldest cube, in row 0, has given way, while side 0's two cubes are untouched.
  const struct { int side; int32_t row; } placements[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}};
  for (const auto& p : placements) {
    walk_to_row(ctx, p.side, p.row);
    test_fire_side_chip(ctx, p.side, cube);
  }
  ensure_board_orient(rt, 0);
  bool p0 = true;
  int32_t mask = 0;
  for (int32_t i = 0; i < 4; ++i) {
    // i & 2 is 0 for slots 0 and 1 and 2 for slots 2 and 3, so bit 1 of field 20 has to name the
    // pool the slot belongs to.
    if ((oki_field(rt, i, 20) & 2) != (i & 2) || oki_field(rt, i, 1) == 0) f20 = false;
    const int32_t x = oki_field(rt, i, 9), y = oki_field(rt, i, 10);
    if (i < 2) {
      if (x != 2 || y != i) p0 = false;
    } else if (x == 3 && y >= 0 && y <= 2) {
      mask |= 1 << y;
    }
  }
  // The state hash must not depend on the view, so it is taken in both, and the board ends in view
  // 0 again.
  const uint16_t h0 = compute_combat_state_hash(rt);
  ensure_board_orient(rt, 1);
  const uint16_t h1 = compute_combat_state_hash(rt);
  ensure_board_orient(rt, 0);
  if (!(f20 && p0 && mask == 6 && h0 == h1))
    report_pvp_test_failure(ctx, "SuiteH2-P1ObstaclePoolIsolation",
                            "Pool isolation/orient check failed: f20=" + num(f20) + " p0=" + num(p0) +
                                " p1_ymask=" + num(mask) + " h0=" + num(h0) + " h1=" + num(h1));
}

// ---- H3 ----

bool freeze_over() { return sf_app_HvCanvas_stop_cnt == 0 && pvp_match().combat.tf_side < 0; }

// The search wants a chip that is still winding up after its SELECT tick, with side 1 unhurt. The
// replay lets side 1 fire chip 137 one tick later, inside that wind-up, which must be saved,
// broken by the hit and never land.
void run_h3_windup(const SuiteContext& ctx) {
  constexpr const char* kTag = "SuiteH3-TfFlinchWindup";
  int32_t w = -1;
  for (const int32_t cand : {2, witness(Witness::Kind13Attack), witness(Witness::BreakingChip)}) {
    if (cand < 2) continue;
    setup_test_match(ctx, 500, 500, 0, 0, 1);
    test_give_side_chips(ctx, 0, {cand});
    step_combat_tick(ctx.rt, ctx.canvas, kKeySelect, 0);
    if (side_of(0).waza_flg >= 0 && side_of(1).hp == 500) {
      w = cand;
      break;
    }
  }
  if (w < 0) {
    report_pvp_test_failure(ctx, kTag, "Could not find chip with windup waza_flg >= 0 on tick 0");
    return;
  }
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  test_give_side_chips(ctx, 0, {w});
  test_give_side_chips(ctx, 1, {137});
  step_combat_tick(ctx.rt, ctx.canvas, kKeySelect, 0);
  const int32_t pre = side_of(0).waza_flg;
  step_combat_tick(ctx.rt, ctx.canvas, 0, kKeySelect);
  // `entry` is a reference, so the loop sees its hitstun change; `saved` is copied now because it
  // describes the tick after side 1's SELECT.
  const TfSavedAction& entry = pvp_match().combat.tf_saved[0];
  const bool saved = entry.saved != 0 && entry.waza_flg >= 0;
  bool flinch = false;
  for (int t = 0; t < 120; ++t) {
    // The flinch can show in the saved action or in the side's own counter, and may be over by the
    // end, so both are sampled before each tick.
    if (entry.hitstun != 0 || side_of(0).flinch_cnt > 0) flinch = true;
    if (t >= 6 && freeze_over()) break;
    step_combat_tick(ctx.rt, ctx.canvas, 0, 0);
  }
  // Read as the freeze ends. The 25 ticks after it give a wind-up that wrongly resumed time to do
  // damage, which d0 would then show.
  const int32_t post = side_of(0).waza_flg;
  for (int t = 0; t < 25; ++t) step_combat_tick(ctx.rt, ctx.canvas, 0, 0);
  const int32_t hp0 = side_of(0).hp, d0 = pvp_match().combat.damage_dealt[0];
  if (!(pre >= 0 && saved && flinch && post == -1 && hp0 < 500 && d0 == 0))
    report_pvp_test_failure(ctx, kTag, "Flinched TF windup failed: pre=" + num(pre) + " saved=" + num(saved) +
                                           " flinch=" + num(flinch) + " post_waza=" + num(post) +
                                           " p0_hp=" + num(hp0) + " d0=" + num(d0));
}

// The freeze has to open on the tick of the press itself, with the fighter still in column 1 and
// not moving. A muteki of 60 or more afterwards shows that the chip really took effect.
void run_h3_same_tick(const SuiteContext& ctx) {
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  test_give_side_chips(ctx, 0, {witness(Witness::Invis)});
  step_combat_tick(ctx.rt, ctx.canvas, kKeyRight | kKeySelect, 0);
  const bool entered = tf_of(0).tf_state == 1 && sf_app_HvCanvas_stop_cnt == 1 && side_of(0).move_flg == 0 &&
                       side_of(0).pos_x == 1;
  const int32_t move_flg = side_of(0).move_flg;
  step_until_idle(ctx, 80);
  const int32_t muteki = side_of(0).muteki;
  if (!(entered && muteki >= 60))
    report_pvp_test_failure(ctx, "SuiteH3-SameTickSelect", "Same-tick D-pad+Select failed: entered=" + num(entered) +
                                                                " move_flg=" + num(move_flg) +
                                                                " muteki=" + num(muteki));
}

void run_h3_paralysed(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  const int32_t invis = witness(Witness::Invis);
  test_give_side_chips(ctx, 0, {invis});
  test_give_side_chips(ctx, 1, {invis});
  step_combat_tick(rt, ctx.canvas, kKeySelect, 0);
  step_combat_tick(rt, ctx.canvas, 0, 0);
  load_side_context(rt, 1);
  // The stun is written straight into side 1's statics; without the save below, the next load of
  // that side would discard it.
  sf_app_Delv_stun_cnt = 20;
  sf_app_Delv_ata_no = 0;
  save_side_context(rt, 1);
  for (int t = 0; t < 20; ++t) {
    // SELECT is sent on each tick that side 0 spends in tf_state 2, the state in which an answer
    // is accepted, so the refusal does not hang on one lucky tick.
    const uint32_t k1 = tf_of(0).tf_state == 2 ? kKeySelect : 0;
    step_combat_tick(rt, ctx.canvas, 0, k1);
    // Either sign is enough: side 1 has left tf_state 0, or side 0 has gone to 3, the state of a
    // chip that another was stacked on.
    if (tf_of(1).tf_state != 0 || tf_of(0).tf_state == 3) {
      report_pvp_test_failure(ctx, "SuiteH3-ParalyzedCutInReject", "Paralyzed fighter was allowed to cut in");
      return;
    }
    if (sf_app_HvCanvas_stop_cnt == 0) return;
  }
}

}  // namespace

// The first four arguments are cut to a byte, so -1 is stored as 255. `fill` goes into each value
// before the slots overwrite from index 0: {7} with fill 0 gives 7, 0, 0 and so on. `slots` must
// not be longer than c.values.
tovra::CustomCommit h_commit(int tip_no, int max_sel, int flag, int sec_cha, int pa, std::initializer_list<int> slots,
                             int fill) {
  tovra::CustomCommit c;
  c.round = 1;
  c.bytes[0] = static_cast<uint8_t>(tip_no);
  c.bytes[1] = static_cast<uint8_t>(max_sel);
  c.bytes[2] = static_cast<uint8_t>(flag);
  c.bytes[3] = static_cast<uint8_t>(sec_cha);
  c.single = static_cast<int16_t>(pa);
  for (int16_t& v : c.values) v = static_cast<int16_t>(fill);
  int i = 0;
  for (int v : slots) c.values[i++] = static_cast<int16_t>(v);
  c.word = 0;
  return c;
}

void run_suite_h1(const SuiteContext& ctx) { run_h1(ctx); }

void run_suite_h2(const SuiteContext& ctx) {
  if (require_witness_tip(ctx, Witness::RockCube)) run_named_pvp_test(ctx, "SuiteH2", [&] { run_h2(ctx); });
}

// No witness gate is needed here, since run_h3_windup searches among several candidates and
// reports when none of them fits.
void run_suite_h3_windup(const SuiteContext& ctx) { run_h3_windup(ctx); }

void run_suite_h3_invis(const SuiteContext& ctx) {
  if (!require_witness_tip(ctx, Witness::Invis)) return;
  run_h3_same_tick(ctx);
  run_h3_paralysed(ctx);
}

}  // namespace qeb::QEB_NS::verify
