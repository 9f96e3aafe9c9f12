/*
 * Puts a battle into a known starting state, feeds it a hand and reads its state back. Each match
 * start restores the run's heap and statics, replaces the match record, fills in seeds and builds,
 * and then has the arena set up from them. The game's code works on the statics, while each side's
 * own values sit in its side context, so helpers load a side before acting on it. Failed checks
 * are counted and reported, and the suite goes on.
 */
#include "verify/vyr/fixtures.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "games/vyr/vyr.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/gfx/compositor.h"
#include "runtime/seeded_faults.h"

namespace vyr::VYR_NS::verify {

using namespace vyr::VYR_NS::pvp;
using namespace vyr::pvp_util;

void report_self_test_failure(const Fixtures& f, const std::string& tag, const std::string& message) {
  // With no counter attached the failure is still printed, only not counted.
  if (f.failures) *f.failures += 1;
  std::fprintf(stderr, "[PvP SELF-TEST FAIL] %s: %s\n", tag.c_str(), message.c_str());
  std::fflush(stderr);
}

void expect_self_test(const Fixtures& f, bool ok, const std::string& tag, const std::string& message) {
  if (!ok) report_self_test_failure(f, tag, message);
}

FighterBuild make_test_build(const Fixtures& f, const std::string& name, int32_t hp, uint8_t soul_flag,
                             uint8_t soul_bits, int32_t ext_value) {
  FighterBuild b = f.base_build;
  b.name = name;
  b.hp = std::clamp(hp, 1, 9999);
  b.ext_byte = soul_flag;
  b.ext_flags = soul_bits;
  b.ext_values.fill(ext_value);
  b.has_vyr_v2 = true;
  return sanitize_vyr_build(f.rt, b);
}

// Keeps the low 16 bits of the combat hash: 0x12345678 gives 0x5678.
uint16_t live_state_hash() { return static_cast<uint16_t>(compute_combat_state_hash(pvp_match().combat) & 0xFFFF); }

void replace_vyr_match_record() {
  auto fresh = std::make_unique<PvpMatchState>();
  pvp_match() = std::move(*fresh);
}

// Heap and statics go back together, because statics such as the chip table hold references into
// the heap; restoring one alone could leave them pointing at the wrong objects.
void restore_run_checkpoint(const Fixtures& f) {
  tovra::pvp::restore_runtime_checkpoint(f.rt, f.checkpoint);
  restore_game_statics(f.statics);
}

void start_local_test_match(const Fixtures& f, const FighterBuild& build0, const FighterBuild& build1, uint32_t seed,
                            int local_side) {
  DojaRuntime& rt = f.rt;
  tovra::reset_draw_commands();
  rt.suppress_side_effects = 1;
  restore_run_checkpoint(f);
  replace_vyr_match_record();
  PvpMatchState& m = pvp_match();
  const uint32_t s = seed == 0 ? 0x2468ACE1u : seed;
  m.base_match_seed = s;
  m.match_seed = s;
  m.local_idx = local_side & 1;
  m.builds[1] = build0;
  m.builds[2] = build1;
  // Entries 1 and 2 belong to sides 0 and 1, entry 0 to the local player: with local_side 1 it is
  // a second copy of build1.
  m.builds[0] = m.local_idx == 1 ? build1 : build0;
  init_pvp_battle_arena(rt, f.canvas, nullptr);
  // Set again after the arena set-up, so the side loaded next is the requested one whatever the
  // set-up left here.
  m.local_idx = local_side & 1;
  switch_to_side(rt, m.local_idx);
  m.phase = tovra::pvp::Phase::COMBAT;
  sf_app_HvCanvas_scene = 1;
}

void start_self_match(const Fixtures& f, int32_t hp0, int32_t hp1, uint32_t seed, int local_side) {
  const FighterBuild b0 = make_test_build(f, "SelfP0", hp0, 1, 63, 0);
  const FighterBuild b1 = make_test_build(f, "SelfP1", hp1, 1, 63, 0);
  start_local_test_match(f, b0, b1, seed, local_side);
}

void inject_custom_selection(DojaRuntime& rt, int side, const std::vector<uint16_t>& chips) {
  PvpMatchState& m = pvp_match();
  VyrSideContext& s = m.combat.sides[side & 1];
  const int n = static_cast<int>(std::min<size_t>(chips.size(), 9));
  s.hand_tids.fill(0);
  // The hand is stored back to front, with hand_idx on the first chip: for A, B, C the slots 0..2
  // hold C, B, A and hand_idx is 2. An empty list gives hand_idx -1.
  for (int k = 0; k < n; ++k) s.hand_tids[static_cast<size_t>(n - 1 - k)] = static_cast<int16_t>(chips[static_cast<size_t>(k)]);
  s.hand_idx = n - 1;
  s.hand_step = 1;
  // The hand must be in the side context before this load; TipNext then works on the loaded
  // statics, and the save below carries its result back into the context.
  switch_to_side(rt, side & 1);
  HvCanvas::TipNext(rt, sf_app_HvCanvas_delv);
  save_side_context(rt, side & 1);
}

PanelSnapshot snapshot_panels(DojaRuntime& rt) {
  PanelSnapshot snap{};
  // Flips the live board itself, not a copy, so that a given row and column name the same panel
  // whichever way the board stood.
  if (pvp_match().combat.board_orient != 0) mirror_board(rt);
  const int32_t rows = sf_app_HvCanvas_panel;
  if (length_of(rt, rows) < 3) return snap;
  for (int32_t y = 0; y < 3; ++y) {
    const int32_t row = elem(rt, rows, y);
    if (length_of(rt, row) < 6) continue;
    for (int32_t x = 0; x < 6; ++x) {
      const int32_t p = elem(rt, row, x);
      if (p <= 0) continue;
      snap[static_cast<size_t>(y)][static_cast<size_t>(x)] = {BtPanel_jin(rt, p),      BtPanel_jou(rt, p),
                                                              BtPanel_hole_cnt(rt, p), BtPanel_jou_cnt(rt, p),
                                                              BtPanel_aria_cnt(rt, p), BtPanel_yokoku(rt, p),
                                                              BtPanel_wk10(rt, p)};
    }
  }
  return snap;
}

ProbeChips find_probe_chips(DojaRuntime& rt) {
  ProbeChips p;
  const int32_t tips = sf_app_HvCanvas_tip;
  const int32_t n = length_of(rt, tips);
  p.tip_count = n > 0 ? n : 271;
  const int32_t recs = sf_app_HvCanvas_waza;
  for (int32_t i = 2; i < p.tip_count; ++i) {
    const int32_t t = entry_or_0(rt, tips, i);
    if (t <= 0) continue;
    if (tovra::seeded_fault("probe-throw")) throw tovra::JavaException(t, "seeded", i, 0);
    const int32_t kind = Tip_w2_b3(rt, t), power = Tip_power(rt, t), act = Tip_act(rt, t), mark = Tip_mark(rt, t);
    const int32_t rec = entry_or_0(rt, recs, act);
    // A chip whose attack record is missing counts as having no freeze, so it can still become
    // tid_cannon but neither of the other two.
    const int32_t freeze = rec > 0 ? TblRec_w2_b21(rt, rec) : 0;
    // The tests for a negative id keep the first match. They are independent: a chip of kind 1,
    // power 40 and freeze 5 can fill both tid_probe_b and dim_tid.
    if (p.tid_cannon < 0 && kind == 0 && power >= 20 && freeze == 0 && mark <= 1) p.tid_cannon = i;
    if (p.tid_probe_b < 0 && kind == 1 && power >= 40 && freeze > 0) p.tid_probe_b = i;
    if (p.dim_tid < 0 && freeze > 0 && power >= 30 && kind <= 2) p.dim_tid = i;
  }
  return p;
}

}  // namespace vyr::VYR_NS::verify
