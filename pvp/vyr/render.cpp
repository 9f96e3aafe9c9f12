// The second game's online battle drawn by the game's own draw methods from
// the local player's view: the local fighter on the left, the opponent
// mirrored into the right half. Every render runs inside a bracket that
// copies what the draw calls can touch (the combat state, the Soul palette
// mark, the statics, the heap and the sound players' statics) and writes it
// back, on an exception too, so that drawing never changes what the
// simulation reads.
#include "games/common/battle_limits.h"
#include "pvp/vyr/render.h"
#include "pvp/vyr/render_bracket.h"

#include <algorithm>
#include <string>

#include "games/common/jdraw.h"
#include "games/vyr/classes.h"
#include "games/vyr/hooks.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/common/battle_overlays.h"
#include "pvp/common/driver_support.h"
#include "pvp/common/turn_banner.h"
#include "pvp/vyr/combat_util.h"

namespace vyr::VYR_NS::pvp {

using tovra::games::kFullCustomGauge;
using namespace vyr::pvp_util;
using tovra::kArgbBlack;
using tovra::kArgbWhite;

namespace {

// Every index but 1 reads as side 0, so the result fits the two-entry side arrays and 1 minus it
// is the opponent.
int local_side(const PvpMatchState& m) { return m.local_idx == 1 ? 1 : 0; }

// The statics and the palette hold one side at a time, so whoever draws the other side's fighter
// or attacks must come through here first.
void load_with_palette(DojaRuntime& rt, int side) {
  load_side_context(rt, side);
  switch_soul_palette(rt, pvp_match().combat.sides[side].soul_form);
}

// One fighter of the row pass; the opponent's mirrored into the right half.
// `steady`: no blinking or flash (the custom screen).
void draw_fighter(DojaRuntime& rt, int side, bool opponent, bool steady) {
  load_with_palette(rt, side);
  // The counters are cleared in the loaded statics alone; the side's record in the combat state
  // keeps its values.
  if (steady) {
    sf_app_Delv_muteki_cnt = 0;
    sf_app_Delv_hide_cnt = 0;
    sf_app_Delv_bind_cnt = 0;
  }
  // The board has columns 0..5, so a fighter in column 1 is drawn in column 4, and an x offset of
  // 6 becomes -6 to keep it moving the mirrored way.
  const int32_t x = sf_app_Delv_delv_x, dx = sf_app_Delv_ofs_x;
  if (opponent) {
    sf_app_Delv_delv_x = 5 - x;
    sf_app_Delv_ofs_x = -dx;
  }
  // The mark holds 0 or 1 just for the length of this draw and goes back to -1 afterwards.
  pvp_draw_side = opponent ? 0 : 1;
  draw_pvp_object(rt, sf_app_HvCanvas_delv);
  pvp_draw_side = -1;
  // The fighter's own column and offset go back at once, so that what is drawn next doesn't start
  // from mirrored values.
  sf_app_Delv_delv_x = x;
  sf_app_Delv_ofs_x = dx;
}

// Covers y 0..39 and 200..239, which leaves the arena visible in 40..199. It has to run after the
// field and the rows, or they would paint over the bars.
void black_bars(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  if (g <= 0) return;
  tovra::games::set_color(rt, g, kArgbBlack);
  tovra::games::fill_rect(rt, g, 0, 0, 240, 40);
  tovra::games::fill_rect(rt, g, 0, 200, 240, 40);
}

// The local side's view of the board, loaded and marked.
void local_view(DojaRuntime& rt, int L) {
  // Mirroring is its own inverse, so the board is turned only when it faces the other side; a
  // second call for the same side must leave it alone.
  if (pvp_match().combat.board_orient != L) mirror_board(rt);
  load_side_context(rt, L);
  apply_side_panel_marks(rt, L);
}

// The field image onto the screen: the EN build keys its flat fill
// transparent over the animated background.
void show_field(DojaRuntime& rt) {
  if (sf_app_HvCanvas_scr_g <= 0 || sf_app_HvCanvas_back_img <= 0) return;
#if VYR_BUILD_EN
  HvCanvas::EnBgDraw(rt, 0);
#else
  tovra::games::draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, 0, 0);
#endif
}

// Draws no marks at all when the grid has fewer than three rows; a longer row is cut to six panels
// and null panels are skipped.
void draw_panel_marks(DojaRuntime& rt) {
  const int32_t rows = sf_app_HvCanvas_panel;
  if (length_of(rt, rows) < 3) return;
  for (int32_t y = 0; y < 3; ++y) {
    const int32_t row = elem(rt, rows, y);
    const int32_t n = std::min(length_of(rt, row), 6);
    for (int32_t x = 0; x < n; ++x) {
      const int32_t p = elem(rt, row, x);
      if (p > 0) HvCanvas::MarkDraw(rt, p);
    }
  }
}

// Rows 0..2 back to front: the fighters, the field objects and the attacks of
// the row; then every upper-layer attack.
void draw_rows(DojaRuntime& rt, int L, int O, bool steady) {
  const VyrCombatState& c = pvp_match().combat;
  for (int32_t r = 0; r < 3; ++r) {
    // Row and hp come from the saved contexts, not the statics, because each draw_fighter changes
    // which side the statics hold. A fighter at 0 hp is left out, and the local one is drawn over
    // the opponent in a shared row.
    if (c.sides[O].hp > 0 && c.sides[O].delv_y == r && sf_app_HvCanvas_delv > 0) draw_fighter(rt, O, true, steady);
    if (c.sides[L].hp > 0 && c.sides[L].delv_y == r && sf_app_HvCanvas_delv > 0) draw_fighter(rt, L, false, steady);
    const int32_t no = std::min(length_of(rt, sf_app_HvCanvas_okimono), 6);
    for (int32_t k = 0; k < no; ++k) {
      const int32_t o = elem(rt, sf_app_HvCanvas_okimono, k);
      if (o > 0 && Okimono_active(rt, o) != 0 && Okimono_y(rt, o) == r) HvCanvas::ObjDraw(rt, o, 0);
    }
    // The attack array read below is that of the loaded side. With the local fighter down, the
    // opponent would still be loaded from its own draw, and its attacks would be taken for local
    // ones.
    load_with_palette(rt, L);
    const int32_t na = std::min(length_of(rt, sf_app_HvCanvas_ata), kAttackSlots);
    for (int32_t i = 0; i < na; ++i) {
      const int32_t a = elem(rt, sf_app_HvCanvas_ata, i);
      if (a > 0 && Ata_layer(rt, a) == 1 && Ata_y(rt, a) == r) draw_pvp_attack(rt, a, 1);
    }
    draw_side_attacks(rt, O, 1, r);
  }
  // Loaded again so that the array is the local side's whatever the opponent's pass left in place.
  load_with_palette(rt, L);
  const int32_t na = std::min(length_of(rt, sf_app_HvCanvas_ata), kAttackSlots);
  for (int32_t i = 0; i < na; ++i) {
    const int32_t a = elem(rt, sf_app_HvCanvas_ata, i);
    // Layer 1 was drawn with its row and 2 and up come here over all rows; a local attack of layer
    // 0 or less is drawn by neither pass.
    if (a > 0 && Ata_layer(rt, a) >= 2) draw_pvp_attack(rt, a, Ata_layer(rt, a));
  }
  draw_side_attacks(rt, O, 2, -1);
}

// The row pass ends on the opponent's attacks, so the local side and its panel marks are loaded
// again before enemy 0 is read.
void draw_opponent_number(DojaRuntime& rt, int L) {
  load_side_context(rt, L);
  apply_side_panel_marks(rt, L);
  const int32_t e = entry_or_0(rt, sf_app_HvCanvas_ene, 0);
  if (e > 0 && Ene_on(rt, e) != 0) HvCanvas::DelvNumDraw(rt, e);
}

// The custom gauge's fill: steady, flashing when full, and the final turn's
// countdown colours.
uint32_t gauge_colour(const VyrCombatState& c) {
  const int32_t f = sf_app_HvCanvas_frame_cnt;
  // Rounds 0..14 show the gauge. When full it changes colour every three frames: frames 0..2
  // green, 3..5 near white.
  if (c.custom_round < 15) {
    if (c.custom_gauge < kFullCustomGauge) return 0xFFC6D2EAu;
    return (f / 3) % 2 != 0 ? 0xFFF8F8F8u : 0xFF00F800u;
  }
  // The final turn starts at 160 ticks: 160..49 are one steady colour, and from 48 down two
  // colours alternate every two frames.
  if (c.final_turn_ticks_left > 48) return 0xFFFFB838u;
  return (f / 2) % 2 != 0 ? 0xFFFFC858u : 0xFFFF4050u;
}

void draw_combat_hud(DojaRuntime& rt, const PvpMatchState& m, int L) {
  const VyrCombatState& c = m.combat;
  const int32_t delv = sf_app_HvCanvas_delv;
  if (delv <= 0) return;
  // The rows may have left the opponent's palette loaded.
  switch_soul_palette(rt, c.sides[L].soul_form);
  HvCanvas::SprDraw(rt, 57, 0, 48, 40, 0);
  const int32_t g = sf_app_HvCanvas_scr_g;
  // The fill is one pixel wide per gauge unit, clamped to the full gauge, and is left out while
  // the stop counter is 2 or more.
  if (sf_app_HvCanvas_stop_cnt < 2 && g > 0) {
    tovra::games::set_color(rt, g, static_cast<int32_t>(gauge_colour(c)));
    tovra::games::fill_rect(rt, g, 56, 48, std::clamp(c.custom_gauge, 0, kFullCustomGauge), 6);
  }
  // The bars go down before the hp and Soul draws, which would otherwise be covered wherever they
  // reach into the bands.
  black_bars(rt);
  HvCanvas::HpDraw(rt, delv, 0, 0);
  HvCanvas::SoulDraw(rt, delv);
  if (c.sides[L].hand_idx >= 0 && m.phase == Phase::COMBAT) HvCanvas::TipNowDraw(rt, delv);
}

// The name of the chip whose freeze runs, over its user's half, and the
// counter cut-in.
void draw_freeze_marks(DojaRuntime& rt, const VyrCombatState& c, int O) {
  if (c.freeze_state >= 1 && c.freeze_state <= 4 && c.freeze_depth >= 1) {
    // The depth counts queued entries, so the running one is at depth - 1. The cap keeps the index
    // inside the queue: a depth of 12 would read entry 9.
    const VyrTimeFreezeEntry& e = c.freeze_queue[std::min<int>(c.freeze_depth, kFreezeQueue) - 1];
    // The name shows for timers 0..14 in state 1 and 14..28 in state 2; states 3 and 4 pass the
    // outer test but show none.
    const bool shows = (c.freeze_state == 1 && e.timer < 15) || (c.freeze_state == 2 && e.timer >= 14 && e.timer <= 28);
    const int32_t tips = sf_app_HvCanvas_tip;
    if (shows && e.tid > 0 && e.tid < length_of(rt, tips)) {
      const int32_t chip = elem(rt, tips, e.tid);
      const int32_t name = chip > 0 ? Tip_name(rt, chip) : 0;
      if (name > 0) {
        if (sf_app_HvCanvas_scr_g > 0) tovra::games::set_color(rt, sf_app_HvCanvas_scr_g, kArgbWhite);
        HvCanvas::StrDraw(rt, name, e.actor == O ? 132 : 37, 76);
      }
    }
  }
  if (c.freeze_state == 2 && c.cutin_frame >= 0)
    HvCanvas::AniDraw(rt, 38, c.cutin_frame, c.freeze_target == O ? 180 : 60, 76, 0, 1);
}

// Writes straight into the canvas pixels, so it comes last to lie over the game's own drawing.
// Names, hp and wins are passed local side first.
void draw_hud_overlay(DojaRuntime& rt, const PvpMatchState& m, int L, int O) {
  tovra::OverlayCanvas oc = tovra::pvp::runtime_overlay(rt);
  oc.pixels = rt.canvas.data();
  const VyrCombatState& c = m.combat;
  tovra::draw_pvp_hud(oc, c.sides[L].name, c.sides[L].hp, c.sides[L].max_hp, c.sides[O].name, c.sides[O].hp,
                      c.sides[O].max_hp, m.is_triple_battle != 0, m.bo3_game_index, m.bo3_wins[L], m.bo3_wins[O],
                      c.custom_round >= 15 && m.phase == Phase::COMBAT, c.final_turn_ticks_left);
}

// Installed as soon as the engine is part of the program.
const bool kHooksInstalled = (install_render_hooks(), true);

}  // namespace

// Stores the same pointer each time, so repeated calls change nothing.
void install_render_hooks() { hooks.pvp_opponent_draw = &draw_pvp_opponent_side; }

void render_pvp_combat_frame(DojaRuntime& rt, int32_t canvas) {
  (void)kHooksInstalled;
  (void)canvas;
  PvpMatchState& m = pvp_match();
  const int L = local_side(m), O = 1 - L;
  // Opened before the board is mirrored or a side loaded, since those already change what the
  // simulation reads. Everything down to finish() is undone.
  RenderBracket bracket(rt, m, BracketKind::CombatFrame);
  const VyrCombatState& c = m.combat;
  sync_time_freeze_statics(c, true);
  if (c.board_orient != L) mirror_board(rt);
  load_side_context(rt, L);
  apply_side_panel_marks(rt, L);
  save_side_context(rt, L);
  // Repeated after the load, so that the draws below see the freeze as the combat state has it,
  // whatever the load wrote to the statics.
  sync_time_freeze_statics(c, true);
  draw_pvp_backdrop(rt, canvas, m.phase == Phase::COMBAT && sf_app_HvCanvas_stop_cnt == 0);
  show_field(rt);
  draw_panel_marks(rt);
  // Must come before the rows and the chip name test, or the replayed chip use would miss this
  // frame.
  replay_turn_log_chip(rt, O);
  draw_rows(rt, L, O, false);
  draw_opponent_number(rt, L);
  draw_combat_hud(rt, m, L);
  draw_trap_marks(rt, c.sides[O], c.sides[L]);
  // During a freeze this name stays away and draw_freeze_marks names the chip instead.
  if (m.phase == Phase::COMBAT && sf_app_HvCanvas_stop_cnt == 0 && c.sides[O].note_timer != 0 && c.sides[O].note_tid > 0)
    draw_opponent_chip_name(rt, c.sides[O]);
  draw_freeze_marks(rt, c, O);
  draw_hud_overlay(rt, m, L, O);
  bracket.finish();
}

void render_pvp_custom_backdrop(DojaRuntime& rt, int32_t canvas) {
  install_render_hooks();
  PvpMatchState& m = pvp_match();
  const int L = local_side(m), O = 1 - L;
  RenderBracket bracket(rt, m, BracketKind::CustomBackdrop);
  const VyrCombatState& c = m.combat;
  if (c.board_orient != L) mirror_board(rt);
  load_side_context(rt, L);
  apply_side_panel_marks(rt, L);
  save_side_context(rt, L);
  draw_pvp_backdrop(rt, canvas, false);
  show_field(rt);
  draw_panel_marks(rt);
  // Steady fighters, and no gauge, hp or freeze marks: the custom screen needs just the arena
  // behind it.
  draw_rows(rt, L, O, true);
  draw_opponent_number(rt, L);
  draw_trap_marks(rt, c.sides[O], c.sides[L]);
  if (m.phase == Phase::COMBAT && sf_app_HvCanvas_stop_cnt == 0 && c.sides[O].note_timer != 0 && c.sides[O].note_tid > 0)
    draw_opponent_chip_name(rt, c.sides[O]);
  black_bars(rt);
  bracket.finish();
}

void draw_custom_wait_frame(DojaRuntime& rt, int32_t canvas) {
  PvpMatchState& m = pvp_match();
  // Runs before the render opens its bracket, so the local view is part of what the bracket copies
  // and is still loaded after the frame.
  local_view(rt, local_side(m));
  render_pvp_combat_frame(rt, canvas);
  const int32_t keys = sf_app_HvCanvas_soft_no;
  // Empties up to two soft key labels, outside the bracket, so the change lasts beyond this frame.
  for (int32_t i = 0; i < std::min(length_of(rt, keys), 2); ++i) elem(rt, keys, i) = 0;
  tovra::OverlayCanvas oc = tovra::pvp::runtime_overlay(rt);
  oc.pixels = rt.canvas.data();
  tovra::draw_commit_wait_overlay(oc, m.combat.custom_round > 14);
}

bool draw_pvp_opponent_side(DojaRuntime& rt, int32_t ene) {
  PvpMatchState& m = pvp_match();
  const int L = local_side(m), O = 1 - L;
  // False hands the draw back to the game, as long as the match is not past the handshake or
  // either side's context lacks its reference.
  if (m.phase <= Phase::HANDSHAKE || m.combat.sides[0].dell_time_ref <= 0 || m.combat.sides[1].dell_time_ref <= 0)
    return false;
  if (sf_app_HvCanvas_ene <= 0 || sf_app_HvCanvas_delv <= 0) return false;
  // Other enemies count as drawn though nothing is painted, which keeps the game from drawing them
  // itself. An opponent at 0 hp ends the same way below.
  if (ene != entry_or_0(rt, sf_app_HvCanvas_ene, 0)) return true;
  if (m.combat.sides[O].hp > 0) {
    // draw_fighter leaves the opponent loaded, and the bracket gives the calling enemy draw its
    // own statics back.
    RenderBracket bracket(rt, m, BracketKind::OpponentHook);
    draw_fighter(rt, O, true, m.phase == Phase::CUSTOM_SCREEN);
    bracket.finish();
  }
  return true;
}

}  // namespace vyr::VYR_NS::pvp
