// The arena of the first game's online battle, drawn by the game's own draw
// methods from the local side's point of view: the local navi on the left,
// the opponent mirrored into the right half. Both renders run inside a
// bracket that copies everything the draw calls can touch (the combat
// block, the statics, the heap above the battle's start and the audio
// statics) and writes it back, on an exception too, so that a render never
// changes what the simulation reads.
#include "games/common/battle_limits.h"
#include "pvp/qeb/render.h"
#include "pvp/qeb/render_bracket.h"

#include <algorithm>
#include <string>

#include "games/common/jdraw.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "pvp/common/battle_overlays.h"
#include "pvp/common/driver_support.h"
#include "pvp/common/turn_banner.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"
#include "runtime/gfx/canvas.h"
#include "runtime/seeded_faults.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::kAttackSlots;
using tovra::games::kFullCustomGauge;
using tovra::kArgbBlack;
using tovra::kArgbWhite;
using tovra::games::at;
using tovra::games::draw_image;
using tovra::games::fill_rect;
using tovra::games::set_color;
using tovra::games::string_width;

namespace {

// Runs `f` when the scope is left by an exception (a second exception from
// `f` is dropped: the first one is the one to report).
template <class F>
class OnUnwind {
 public:
  // Keeps a reference to the callable, not a copy, so the callable has to be declared before the
  // guard and outlive it.
  explicit OnUnwind(F& f) : f_(f) {}
  OnUnwind(const OnUnwind&) = delete;
  OnUnwind& operator=(const OnUnwind&) = delete;
  ~OnUnwind() {
    if (!armed_) return;
    try {
      f_();
    } catch (...) {
    }
  }
  // Called on the normal path just before the caller runs the same function itself, so that it
  // runs once and an exception from it can still reach the caller.
  void disarm() { armed_ = false; }

 private:
  F& f_;
  bool armed_ = true;
};

// The heap entries that load_side_context writes: the two trap powers and
// the first folder reference.
struct SideEntries {
  int32_t wana[2] = {0, 0};
  int32_t folder = 0;
  int32_t wana_n = 0;
  bool has_folder = false;
  // Reads no more entries than the arrays have, and remembers how many were read, so that put_back
  // writes no value that was never taken.
  static SideEntries of(DojaRuntime& rt) {
    SideEntries e;
    e.wana_n = std::min(length_of(rt, sf_app_HvCanvas_wana_pow), 2);
    for (int32_t i = 0; i < e.wana_n; ++i) e.wana[i] = at(rt, sf_app_HvCanvas_wana_pow, i);
    e.has_folder = length_of(rt, sf_app_HvCanvas_folder) >= 1;
    if (e.has_folder) e.folder = at(rt, sf_app_HvCanvas_folder, 0);
    return e;
  }
  // Finds the arrays through the statics as they are now and measures them again. The statics must
  // therefore be restored first, or the values could go into the other side's arrays.
  void put_back(DojaRuntime& rt) const {
    const int32_t n = std::min({wana_n, length_of(rt, sf_app_HvCanvas_wana_pow), 2});
    for (int32_t i = 0; i < n; ++i) at(rt, sf_app_HvCanvas_wana_pow, i) = wana[i];
    if (has_folder && length_of(rt, sf_app_HvCanvas_folder) >= 1) at(rt, sf_app_HvCanvas_folder, 0) = folder;
  }
};

// The loaded side's palette, from its charge kind.
void side_palette(DojaRuntime& rt) { apply_fighter_palette(rt, sf_app_Delv_charge_kind_now); }

// The load has to come first: side_palette reads the charge kind from the statics that belong to
// the loaded side.
void load_with_palette(DojaRuntime& rt, int side) {
  load_side_context(rt, side);
  side_palette(rt);
}

// Without a font or a text nothing can be measured, so the caller's fallback stands in: 0 for chip
// names, 24 for the masked name.
int32_t text_width_or(DojaRuntime& rt, int32_t text, int32_t fallback) {
  return sf_app_HvCanvas_font > 0 && text > 0 ? string_width(rt, sf_app_HvCanvas_font, text) : fallback;
}

// Blackens rows 0 to 39 and 200 to 239 of the 240-wide screen, which leaves 160 rows for the
// arena.
void black_bands(DojaRuntime& rt) {
  set_color(rt, sf_app_HvCanvas_scr_g, kArgbBlack);
  fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 0, 240, 40);
  fill_rect(rt, sf_app_HvCanvas_scr_g, 0, 200, 240, 40);
}

// One navi of the row pass: the opponent's mirrored into the right half.
void draw_navi(DojaRuntime& rt, int side, bool opponent, bool steady) {
  load_with_palette(rt, side);
  // Has to follow the load, which would otherwise set these statics again from the side's record.
  if (steady) {
    sf_app_Delv_muteki = 0;
    sf_app_Delv_hide = 0;
    sf_app_Delv_bind = 0;
  }
  // Columns run from 0 to 5, so 5 - x mirrors one: column 1 is drawn at column 4. The static is
  // put back after the draw.
  const int32_t x = sf_app_Delv_pos_x;
  if (opponent) sf_app_Delv_pos_x = 5 - x;
  // Tells the hooked draw code which half is being drawn, 0 for the opponent and 1 for the local
  // side; -1 means no such draw is running.
  pvp_draw_side = opponent ? 0 : 1;
  draw_pvp_object(rt, sf_app_HvCanvas_delv);
  pvp_draw_side = -1;
  if (opponent) sf_app_Delv_pos_x = x;
}

// Rows 0..2 back to front: navis, field objects, then the attacks of that
// row; then the second layer of every attack. `limits` is the custom
// backdrop's variant (a navi only with a navi object, short arrays).
void draw_rows_and_layers(DojaRuntime& rt, int L, int R, bool limits) {
  const CombatState& c = pvp_match().combat;
  const int32_t oki_n = limits ? std::min(length_of(rt, sf_app_HvCanvas_okimono), 6) : 6;
  // A function and not a constant, so that the length is read from the attack array in place after
  // each load of a side.
  auto attacks = [&] { return limits ? std::min(length_of(rt, sf_app_HvCanvas_ata), 30) : 30; };
  for (int32_t row = 0; row < 3; ++row) {
    // Within a row the opponent is drawn before the local navi, so the local one ends up on top. A
    // side without HP is left out.
    if (c.sides[R].hp > 0 && c.sides[R].pos_y == row && (!limits || sf_app_HvCanvas_delv > 0)) draw_navi(rt, R, true, limits);
    if (c.sides[L].hp > 0 && c.sides[L].pos_y == row && (!limits || sf_app_HvCanvas_delv > 0)) draw_navi(rt, L, false, limits);
    for (int32_t k = 0; k < oki_n; ++k) {
      const int32_t ob = limits ? entry_or_0(rt, sf_app_HvCanvas_okimono, k) : at(rt, sf_app_HvCanvas_okimono, k);
      if (ob > 0 && Okimono_on(rt, ob) != 0 && Okimono_y(rt, ob) == row) HvCanvas::ObjDraw(rt, ob);
    }
    // Either navi may have been drawn last, or none, so the local side is loaded again before its
    // attacks are read.
    load_with_palette(rt, L);
    for (int32_t i = 0, n = attacks(); i < n; ++i) {
      const int32_t a = limits ? attack_at(rt, i) : at(rt, sf_app_HvCanvas_ata, i);
      if (a > 0 && Ata_layer(rt, a) != 0 && Ata_y(rt, a) == row) draw_pvp_attack(rt, a, 1);
    }
    // This leaves the opponent loaded, which is why each later use of local data starts with
    // another load.
    draw_opponent_attacks(rt, R, 1, row);
  }
  load_with_palette(rt, L);
  for (int32_t i = 0, n = attacks(); i < n; ++i) {
    const int32_t a = limits ? attack_at(rt, i) : at(rt, sf_app_HvCanvas_ata, i);
    // No row test here: the second layer is drawn once all three rows are done, so it lies over
    // every navi and first layer.
    if (a > 0 && Ata_layer(rt, a) != 0) draw_pvp_attack(rt, a, 2);
  }
  draw_opponent_attacks(rt, R, 2, -1);
}

void draw_opponent_hp(DojaRuntime& rt) {
  const int32_t e = entry_or_0(rt, sf_app_HvCanvas_ene, 0);
  if (e > 0 && Ene_live(rt, e) != 0) HvCanvas::EneNumDraw(rt, e);
}

// The custom gauge's fill colour: steady, flashing when full, and the final
// round's countdown colours.
int32_t gauge_colour(const CombatState& c) {
  // The frame counter drives the flashing. Before round 15 a full gauge changes colour every three
  // frames: counts 0 to 2 give the green, 3 to 5 the near-white.
  const int32_t f = sf_app_HvCanvas_frame_cnt;
  uint32_t argb;
  if (c.custom_round < 15) {
    argb = sf_app_HvCanvas_cus_gage < kFullCustomGauge ? 0xFFC6D2EAu : ((f / 3) % 2 == 1 ? 0xFFF8F8F8u : 0xFF00F800u);
  } else if (c.final_turn_ticks_left > 48) {
    // From round 15 on the colour follows the ticks left and no longer the gauge: steady above 48,
    // then changing every two frames.
    argb = 0xFFFFB838u;
  } else {
    argb = (f / 2) % 2 != 0 ? 0xFFFFC858u : 0xFFFF4050u;
  }
  return static_cast<int32_t>(argb);
}

// The name of the chip whose freeze runs, centred in its owner's half, and
// the cut-in mark in the other half.
void draw_freeze_announcement(DojaRuntime& rt, const CombatState& c, int R) {
  // The side is tested before it indexes the two freeze records; any other value means there is
  // nothing to announce.
  if ((c.tf_run_side != 0 && c.tf_run_side != 1) || c.tf_unwind != 0) return;
  const TfRecord& r = c.tf[c.tf_run_side];
  // The name shows for stop counts 2 to 14. From 15 on draw_pvp_attack lets the freeze's own
  // objects appear, so the two do not overlap.
  if (r.tf_state != 2 || sf_app_HvCanvas_stop_cnt < 2 || sf_app_HvCanvas_stop_cnt > 14) return;
  const bool opp = r.tf_owner == R;
  int32_t text = 0;
  // The masking flag counts for the opponent's chip alone; the local player still reads the real
  // name of their own.
  if (opp && (r.tf_flags & 1) != 0) {
    text = get_masked_name_string(rt);
  } else {
    const int32_t chip = entry_or_0(rt, sf_app_HvCanvas_tip, r.tf_tip_id);
    if (chip > 0) text = Tip_name(rt, chip);
    if (text <= 0) text = sf_app_HvCanvas_stop_name;
  }
  if (text > 0) {
    set_color(rt, sf_app_HvCanvas_scr_g, kArgbWhite);
    const int32_t w = text_width_or(rt, text, 0);
    // A 40-wide name starts at 40 on the left or 160 on the right. The clamp keeps long names on
    // screen: one of 130 in the right half would start at 115 and is moved to 110.
    const int32_t x = std::clamp((120 - w) / 2 + (opp ? 120 : 0), 0, std::max(240 - w, 0));
    HvCanvas::StrDraw(rt, text, x, 80);
  }
  // The counter starts at 1 and the effect's frames at 0, hence the subtraction. An opponent's
  // freeze puts the mark in the left half, opposite the name.
  if ((r.tf_flags & 8) != 0 && r.tf_cnt >= 1) draw_cut_in_effect(rt, opp ? 0 : 1, r.tf_cnt - 1);
}

// The online HUD (names, HP, series marks) over the screen.
void draw_hud(DojaRuntime& rt, const PvpMatchState& m, int L, int R) {
  tovra::OverlayCanvas oc = tovra::pvp::runtime_overlay(rt);
  oc.pixels = rt.canvas.data();
  const CombatState& c = m.combat;
  // The two sides' builds sit at indices 1 and 2 of the three, so the side index is shifted by
  // one. The final countdown is hidden while a freeze is at stop count 2 or more.
  tovra::draw_pvp_hud(oc, m.builds[1 + L].name, c.sides[L].hp, c.sides[L].max_hp, m.builds[1 + R].name, c.sides[R].hp,
                      c.sides[R].max_hp, m.is_triple_battle != 0, m.bo3_game_index, m.bo3_wins[L], m.bo3_wins[R],
                      c.custom_round >= 15 && sf_app_HvCanvas_stop_cnt < 2, c.final_turn_ticks_left);
}

// Installed as soon as the engine is part of the program.
const bool kHooksInstalled = (install_render_hooks(), true);

}  // namespace

// A plain assignment, so calling it again on every render does no harm.
void install_render_hooks() { hooks.pvp_opponent_draw = &draw_pvp_opponent_side; }

void render_pvp_combat_frame(DojaRuntime& rt, int32_t) {
  (void)kHooksInstalled;
  install_render_hooks();
  PvpMatchState& m = pvp_match();
  // Any index other than 1 counts as side 0, so L and R are always valid and different.
  const int L = m.local_idx == 1 ? 1 : 0, R = 1 - L;
  // Must exist before the first call that loads a side or writes a static, since it can only give
  // back what it copied before the change.
  RenderBracket bracket(rt, m, m.heap_watermark);
  // The flag will be 0 after this render whatever it was before; the custom backdrop gives back
  // the value it found.
  bracket.leave_suppress_cleared();
  // Runs inside the bracket, so a pose placed in the combat block for drawing is undone. The
  // records in shot_poses are not among the bracket's copies, so marks made there outlast the
  // render.
  replay_opponent_shot_pose(rt, R);
  rt.suppress_side_effects = 0;
  ensure_board_orient(rt, L);
  load_side_context(rt, L);
  // Comes after the local load, so that the enemy entries are set up against the local side's
  // view.
  sync_opponent_as_enemy(rt, L);
  const CombatState& c = m.combat;
  const int32_t stop = sf_app_HvCanvas_stop_cnt;
  draw_pvp_backdrop(rt, stop, sf_app_HvCanvas_stop_len, m.phase == Phase::COMBAT && stop == 0);
  if (sf_app_HvCanvas_scr_g > 0 && sf_app_HvCanvas_buf_img > 0) draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 0);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 6; ++x) HvCanvas::MarkDraw(rt, at(rt, sf_app_HvCanvas_panel, y, x));
  draw_rows_and_layers(rt, L, R, false);
  draw_opponent_hp(rt);
  // The row pass ended with the opponent loaded. The gauge, HP bar and current chip below read the
  // loaded side's statics, so the local side has to return first.
  load_with_palette(rt, L);
  HvCanvas::SprDraw(rt, 43, 0, 48, 40, 0);
  if (sf_app_HvCanvas_stop_cnt < 2) {
    set_color(rt, sf_app_HvCanvas_scr_g, gauge_colour(c));
    fill_rect(rt, sf_app_HvCanvas_scr_g, 56, 50, clamp_i(sf_app_HvCanvas_cus_gage, 0, kFullCustomGauge), 6);
  }
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  // Drawn after the arena to cover what reached into the bands, and before the chip text and HUD,
  // which must stay visible.
  black_bands(rt);
  HvCanvas::TipNowDraw(rt, sf_app_HvCanvas_delv);
  draw_freeze_announcement(rt, c, R);
  const SideContext& opp = c.sides[R];
  if (m.phase == Phase::COMBAT && sf_app_HvCanvas_stop_cnt == 0 && opp.nondim_ticks > 0 && opp.nondim_tip >= 0)
    draw_opponent_nondim_chip(rt, opp);
  draw_pvp_trap_marks(rt, c.sides[L].wana != 0, c.sides[R].wana != 0);
  draw_hud(rt, m, L, R);
  // Everything after this line works on the simulation's own state again, so drawing that needs a
  // loaded side belongs above it.
  bracket.put_back(false);
  // Placed after put_back so that, when armed, the changed gauge stays and is not restored.
  if (tovra::seeded_fault("render-writes-static")) sf_app_HvCanvas_cus_gage += 1;
  // Armed only by the suites: the cut-in effect's frame steps on as it is drawn.
  if (tovra::seeded_fault("render-cut-in"))
    for (TfRecord& r : m.combat.tf)
      if ((r.tf_flags & 8) != 0 && r.tf_state == 2) r.tf_cnt = static_cast<uint8_t>(r.tf_cnt + 1);
}

void render_pvp_custom_backdrop(DojaRuntime& rt, int32_t) {
  install_render_hooks();
  PvpMatchState& m = pvp_match();
  const int L = m.local_idx == 1 ? 1 : 0, R = 1 - L;
  // Starts at 1 and not at the battle's watermark, so the copies also cover heap records older
  // than the battle.
  RenderBracket bracket(rt, m, 1);
  rt.suppress_side_effects = 0;
  ensure_board_orient(rt, L);
  load_side_context(rt, L);
  sync_opponent_as_enemy(rt, L);
  draw_pvp_backdrop(rt, 0, 0, false);
  if (sf_app_HvCanvas_scr_g > 0 && sf_app_HvCanvas_buf_img > 0 && !tovra::seeded_fault("custom-backdrop-bleed"))
    draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 0);
  // Unlike the combat frame, this render checks each array and entry, and skips a missing row or
  // panel instead of indexing into it.
  if (length_of(rt, sf_app_HvCanvas_panel) >= 3) {
    for (int32_t y = 0; y < 3; ++y) {
      const int32_t row = at(rt, sf_app_HvCanvas_panel, y);
      if (row <= 0 || length_of(rt, row) < 6) continue;
      for (int32_t x = 0; x < 6; ++x) {
        const int32_t p = at(rt, row, x);
        if (p > 0) HvCanvas::MarkDraw(rt, p);
      }
    }
  }
  draw_rows_and_layers(rt, L, R, true);
  // The row pass left the opponent loaded, so the local view is set up again before the enemy's HP
  // is drawn.
  load_side_context(rt, L);
  sync_opponent_as_enemy(rt, L);
  draw_opponent_hp(rt);
  if (sf_app_HvCanvas_scr_g > 0) black_bands(rt);
  // The row pass applied the opponent's palette last; true brings back the restored navi's palette
  // before the game draws its own screen on top.
  bracket.put_back(true);
}

bool draw_pvp_opponent_side(DojaRuntime& rt, int32_t ene) {
  PvpMatchState& m = pvp_match();
  const int R = 1 - (m.local_idx == 1 ? 1 : 0);
  // False hands the draw back to the game: no battle is running yet, or the opponent has no navi
  // object to show.
  if (m.phase <= Phase::HANDSHAKE || sf_app_HvCanvas_ene <= 0 || m.combat.sides[R].delv <= 0) return false;
  // The opponent takes the place of entry 0. For any other enemy, true without a draw keeps the
  // game from showing it.
  if (ene != entry_or_0(rt, sf_app_HvCanvas_ene, 0)) return true;
  // A copy and not a reference, because the load below may write to the live block; it serves both
  // the later reads and the restore.
  const CombatState combat = m.combat;
  tovra::StaticsSnapshot statics;
  capture_game_statics(statics);
  const int32_t navi = combat.sides[R].delv;
  const std::vector<int32_t> fields = rt.get(navi).ints;
  // Loading the opponent's statics also writes its entries into the trap
  // power and folder arrays on the heap, which this hook does not image: the
  // local custom screen would deal from the opponent's folder. They are put
  // back with the rest.
  const SideEntries entries = SideEntries::of(rt);
  // The order matters at the end: the heap entries are found through the statics, so those are
  // restored first.
  auto put_back = [&] {
    pvp_draw_side = -1;
    rt.get(navi).ints = fields;
    m.combat = combat;
    restore_game_statics(statics);
    entries.put_back(rt);
  };
  // Armed once all copies are complete, so an exception during the copying cannot write back
  // half-filled ones.
  OnUnwind guard(put_back);
  // A defeated opponent is not drawn, yet the function still returns true, so the game's enemy
  // does not appear instead.
  if (combat.sides[R].hp > 0) {
    load_with_palette(rt, R);
    sf_app_Delv_pos_x = 5 - sf_app_Delv_pos_x;
    // The pixel offset within the column is mirrored as well; otherwise a step forward would be
    // shown as a step back.
    sf_app_Delv_ofs_x = -sf_app_Delv_ofs_x;
    if (m.phase == Phase::CUSTOM_SCREEN) {
      sf_app_Delv_muteki = 0;
      sf_app_Delv_hide = 0;
      sf_app_Delv_bind = 0;
    }
    pvp_draw_side = 0;
    draw_pvp_object(rt, sf_app_HvCanvas_delv);
    pvp_draw_side = -1;
  }
  guard.disarm();
  put_back();
  // put_back does not set the sprite image's palette, so it is applied again here from the
  // restored charge kind.
  side_palette(rt);
  return true;
}

void draw_pvp_object(DojaRuntime& rt, int32_t n) {
  if (n <= 0) return;
  // The draw may step the animation, so three statics and the navi's four saved animation fields
  // are kept and written back.
  const int32_t joutai = sf_app_Delv_pose, anim = sf_app_Delv_frm, charge = sf_app_Delv_charge_copy;
  const int32_t f1 = Delv_save_frm(rt, n), f2 = Delv_save_delay(rt, n), f3 = Delv_save_loop(rt, n),
                f4 = Delv_save_hold(rt, n);
  // Outside a freeze a running animation is drawn at its saved frame: with a live frame of 3 and a
  // saved one of 2, frame 2 is drawn and 3 is put back. Frame 0 is left alone.
  if (sf_app_HvCanvas_stop_cnt <= 1 && sf_app_Delv_frm > 0) sf_app_Delv_frm = f1;
  HvCanvas::DelvDraw(rt, n, 0);
  sf_app_Delv_pose = joutai;
  sf_app_Delv_frm = anim;
  sf_app_Delv_charge_copy = charge;
  Delv_save_frm(rt, n) = f1;
  Delv_save_delay(rt, n) = f2;
  Delv_save_loop(rt, n) = f3;
  Delv_save_hold(rt, n) = f4;
}

void draw_pvp_attack(DojaRuntime& rt, int32_t a, int32_t layer) {
  const int32_t d = Ata_stop_flg(rt, a);
  // An object of a freeze shows only from stop count 15 on.
  if (d != 0 && sf_app_HvCanvas_stop_cnt < 15) return;
  const int32_t frame = Ata_frm(rt, a);
  // Freeze objects, and every object while no freeze runs, are drawn at the kept older frame. An
  // ordinary object during a freeze keeps its current one.
  if (d != 0 || sf_app_HvCanvas_stop_cnt == 0) Ata_frm(rt, a) = Ata_frm_old(rt, a);
  Ata_stop_flg(rt, a) = 0;
  HvCanvas::AtaDraw(rt, a, layer, 0);
  Ata_stop_flg(rt, a) = d;
  Ata_frm(rt, a) = frame;
}

void draw_opponent_attacks(DojaRuntime& rt, int side, int32_t layer, int32_t row) {
  load_with_palette(rt, side);
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = attack_at(rt, i);
    if (a <= 0 || Ata_layer(rt, a) == 0 || (row >= 0 && Ata_y(rt, a) != row)) continue;
    const int32_t x = Ata_x(rt, a), muki = Ata_muki(rt, a);
    // Column and facing are mirrored in the object itself, for example column 1 facing 0 becomes
    // column 4 facing 1, and both are put back right after the draw.
    Ata_x(rt, a) = 5 - x;
    Ata_muki(rt, a) = 1 - muki;
    draw_pvp_attack(rt, a, layer);
    Ata_x(rt, a) = x;
    Ata_muki(rt, a) = muki;
  }
}

void draw_pvp_trap_marks(DojaRuntime& rt, bool left, bool right) {
  if (!left && !right) return;
  const int32_t text = get_masked_name_string(rt);
  set_color(rt, sf_app_HvCanvas_scr_g, kArgbWhite);
  if (left) HvCanvas::StrDraw(rt, text, 5, 75);
  // Right-aligned to x 235: a width of 24 starts at 211.
  if (right) HvCanvas::StrDraw(rt, text, std::max(235 - text_width_or(rt, text, 24), 0), 75);
}

void draw_opponent_nondim_chip(DojaRuntime& rt, const SideContext& o) {
  const int32_t chip = o.nondim_tip >= 0 ? entry_or_0(rt, sf_app_HvCanvas_tip, o.nondim_tip) : 0;
  if (chip <= 0) return;
  const int32_t name = Tip_name(rt, chip);
  if (name <= 0) return;
  const int32_t w1 = text_width_or(rt, name, 0);
  int32_t power = 0, w2 = 0;
  if (o.nondim_power >= 0) {
    // The leading space separates the number from the name. Power 50 with bonus 10 gives " 50+10";
    // a negative power leaves the name alone.
    std::string t = " " + std::to_string(o.nondim_power);
    if (o.nondim_bonus > 0) t += "+" + std::to_string(o.nondim_bonus);
    power = tovra::new_string_literal(rt, t);
    w2 = text_width_or(rt, power, 0);
  }
  const int32_t total = w1 + w2;
  // Centred in the right half and kept left of 238: a total of 60 starts at 150, while one of 130
  // would start at 115 and is moved to 108.
  const int32_t x0 = (120 - total) / 2 + 120;
  const int32_t hi = std::max(238 - total, 0), lo = std::min(hi, 120);
  const int32_t x = x0 > hi ? hi : x0 < lo ? lo : x0;
  int32_t y = 80;
  if (o.wana != 0) {
    const int32_t mark_x = std::max(235 - text_width_or(rt, get_masked_name_string(rt), 24), 0);
    // Moves the text below the trap mark when they would meet. With the mark at 211, a text from
    // 150 to 210 passes 209 and drops to y 89.
    if (mark_x - 2 < x + total) y = 89;
  }
  set_color(rt, sf_app_HvCanvas_scr_g, kArgbWhite);
  HvCanvas::StrDraw(rt, name, x, y);
  if (power > 0) {
    set_color(rt, sf_app_HvCanvas_scr_g, static_cast<int32_t>(0xFFFFFF00u));
    HvCanvas::StrDraw(rt, power, x + w1, y);
  }
}

// Keeps no state between frames: it replays the animation's timing from the start up to `frame`,
// so the same arguments give the same picture. Any missing table or index out of range ends it
// without drawing.
void draw_cut_in_effect(DojaRuntime& rt, int32_t half, int32_t frame) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  if (half > 1 || frame < 0 || g <= 0) return;
  const int32_t set_tbl = sf_app_HvCanvas_ata_anm, timing = sf_app_HvCanvas_pose_tbl;
  const int32_t tables[] = {sf_app_HvCanvas_spr_img, sf_app_HvCanvas_anm_cell, sf_app_HvCanvas_anm_x, sf_app_HvCanvas_anm_y,
                            sf_app_HvCanvas_spr_sx,  sf_app_HvCanvas_spr_sy,   sf_app_HvCanvas_spr_w, sf_app_HvCanvas_spr_h};
  for (int32_t t : tables)
    if (t <= 0) return;
  if (set_tbl <= 0 || timing <= 0 || length_of(rt, set_tbl) < 120) return;
  const int32_t e = at(rt, set_tbl, 117), anim = at(rt, set_tbl, 118), l = at(rt, set_tbl, 119);
  // Each timing record has five entries, so record 2 takes 10 to 14, and its last one must exist
  // before any is read.
  if (e < 0 || l < 0 || anim < 0 || 5 * l + 4 >= length_of(rt, timing)) return;
  int32_t per_set[8];
  for (int i = 0; i < 8; ++i) {
    per_set[i] = entry_or_0(rt, tables[i], e);
    if (per_set[i] <= 0) return;
  }
  const int32_t image = per_set[0];
  const int32_t frames = entry_or_0(rt, per_set[1], anim), xs = entry_or_0(rt, per_set[2], anim),
                ys = entry_or_0(rt, per_set[3], anim);
  if (frames <= 0 || xs <= 0 || ys <= 0) return;
  const int32_t count = length_of(rt, frames);
  // One position indexes the cells and both offset lists, so the offsets must be at least as long
  // as the cells.
  if (length_of(rt, xs) < count || length_of(rt, ys) < count) return;
  int32_t wait = at(rt, timing, 5 * l), hold = at(rt, timing, 5 * l + 1), loops = at(rt, timing, 5 * l + 2);
  // One is added so the loop's last entry is still shown: with start 1 and stored end 3, position
  // 4 jumps back to 1 before it is read.
  const int32_t loop_start = at(rt, timing, 5 * l + 3), loop_end = at(rt, timing, 5 * l + 4) + 1;
  int32_t p = 0, cell = 0;
  // One pass for each frame shown. An initial wait of 2 keeps the first cell for frames 0 to 2,
  // and frame 3 shows the second.
  for (int32_t i = 1; i <= frame + 1; ++i) {
    bool adv = false;
    wait -= 1;
    if (wait < 0) {
      wait = 0;
      if (loops != 0) {
        adv = true;
        if (p == loop_end) {
          loops -= 1;
          p = loop_start;
        }
      } else if (p + 1 >= count || at(rt, frames, p + 1) != -2) {
        adv = true;
      } else if (hold >= 0) {
        // Reached when the next entry is the -2 end mark. The hold counts down on the last cell,
        // then the position moves onto the mark and the negative cell ends the drawing. A hold
        // that starts negative keeps the last cell.
        hold -= 1;
        if (hold < 0) {
          hold = 0;
          adv = true;
        }
      }
    }
    if (p < 0 || p >= count) return;
    cell = at(rt, frames, p);
    if (cell < 0) return;
    // The final pass must not advance, because the position is used again below for the offsets of
    // the cell just chosen.
    if (i != frame + 1 && adv) p += 1;
  }
  for (int i = 4; i < 8; ++i)
    if (cell >= length_of(rt, per_set[i])) return;
  const int32_t w = at(rt, per_set[6], cell), h = at(rt, per_set[7], cell);
  // Centres the cell on x 60 or 180: a 32-wide cell without offset starts at 44 on the left and at
  // 164 on the right.
  const int32_t dx = half * 120 + at(rt, xs, p) - w / 2 + 60;
  const int32_t dy = at(rt, ys, p) - h / 2 + 76;
  const int32_t mode = rt.get(g).flip_mode;
  // The mark is drawn unflipped in both halves, and the graphics object gets its former mode back
  // for the draws that follow.
  if (mode != 0) tovra::games::set_flip_mode(rt, g, 0);
  tovra::games::draw_region(rt, g, image, dx, dy, at(rt, per_set[4], cell), at(rt, per_set[5], cell), w, h);
  if (mode != 0) tovra::games::set_flip_mode(rt, g, mode);
}

void apply_fighter_palette(DojaRuntime& rt, int32_t colour) {
  // Clamped, so a charge kind outside 0 to 4 still picks one of the five palettes.
  const int32_t i = clamp_i(colour, 0, 4);
  const int32_t image = entry_or_0(rt, sf_app_HvCanvas_spr_img, 0);
  const int32_t palette = entry_or_0(rt, sf_app_HvCanvas_pal, i);
  if (image > 0 && palette > 0) {
    tovra::games::set_palette(rt, image, palette);
  } else {
    // When the image or the palette object is not there yet, the game's own loader is used
    // instead.
    HvCanvas::PalLoad(rt, 0, i);
  }
}

int32_t get_masked_name_string(DojaRuntime& rt) {
  // Prefers the string the match keeps; without one, each call creates a new string object.
  const int32_t kept = pvp_match().placeholder_text;
  return kept > 0 ? kept : tovra::new_string_literal(rt, "????");
}

}  // namespace qeb::QEB_NS::pvp
