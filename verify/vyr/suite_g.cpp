// Suite G: the best-of-three series. A game decided at Turn 15 by damage is
// booked for the right side, and the next game of the series starts clean:
// no Soul form, no used chips, no changed panels.
#include <string>

#include "games/vyr/classes.h"
#include "games/vyr/statics.h"
#include "games/vyr/vyr.h"
#include "pvp/vyr/driver.h"
#include "pvp/vyr/render.h"
#include "pvp/vyr/combat_util.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

using namespace vyr::VYR_NS::pvp;
using namespace vyr::pvp_util;

namespace {

// Panel [1][2] of the battle grid, 0 when the grid or the panel is absent.
int32_t centre_panel(DojaRuntime& rt) {
  const int32_t rows = sf_app_HvCanvas_panel;
  if (length_of(rt, rows) < 2) return 0;
  const int32_t row = elem(rt, rows, 1);
  return length_of(rt, row) > 2 ? elem(rt, row, 2) : 0;
}

}  // namespace

void vyr_pvp_suite_g(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0x60001, 0);
  PvpMatchState& m = pvp_match();
  // The next game of the series starts from the state of this point.
  m.checkpoint_held = 0;
  tovra::pvp::capture_runtime_checkpoint(rt, m.sp_checkpoint);
  capture_game_statics(m.sp_statics);
  m.checkpoint_held = 1;

  // What a Turn 15 decision by damage leaves: side 0 dealt more.
  m.is_triple_battle = 1;
  VyrCombatState& c = m.combat;
  c.custom_round = 15;
  c.final_turn_ticks_left = 1;
  c.sides[0].hp = c.sides[1].hp = 600;
  c.damage_dealt[0] = 520;
  c.damage_dealt[1] = 400;
  c.ended_by_judge = 1;
  c.winner = 0;
  finish_game_and_jingle(rt, f.canvas);
  expect_self_test(f, m.bo3_wins[0] == 1 && m.bo3_wins[1] == 0, "SuiteG-Bo3WinCount",
                   "bo3_wins=(" + std::to_string(m.bo3_wins[0]) + "," + std::to_string(m.bo3_wins[1]) + ")");

  // Game 1 leaves side 0 in Soul form 1 with every folder chip used and a
  // changed centre panel; the paint cache believes the board is drawn.
  apply_trance_form(rt, 0, 1);
  m.combat.sides[0].soul_extra = 4;
  m.combat.sides[0].fol_used_mask = 0x3FFFFFFFu;
  if (const int32_t p = centre_panel(rt); p > 0) {
    BtPanel_jin(rt, p) = 1;
    BtPanel_hole_cnt(rt, p) = 120;
  }
  m.hud_cache.valid = 1;
  start_next_bo3_game(rt, f.canvas);

  const VyrSideContext& s = m.combat.sides[0];
  bool clean = s.soul_cnt == 0 && s.soul_form == 0 && s.soul_extra == 0 && s.fol_used_mask == 0 && s.soul_ok[0] == 1;
  if (const int32_t p = centre_panel(rt); p > 0) clean = clean && BtPanel_jin(rt, p) == 0 && BtPanel_hole_cnt(rt, p) == 0;
  expect_self_test(f, clean, "SuiteG-Bo3Reset", "start_next_bo3_game left dirty trance/folder/panel state");
}

}  // namespace vyr::VYR_NS::verify
