// The banners over the second game's online battle (the custom screen's
// timer and the opponent's box, the banner that opens each turn) and the
// Trance cut-scene that applies the turn's Soul forms halfway through.
#include <algorithm>
#include <string>

#include "games/common/jdraw.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/common/heap_image.h"
#include "pvp/common/turn_banner.h"
#include "pvp/vyr/render.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/gfx/canvas.h"
#include "runtime/gfx/compositor.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;
using tovra::pvp::draw_text_centred;

namespace {

// The sprite that converges on a fighter taking Soul form 1..6.
constexpr int32_t kConvergenceSprite[7] = {0, 217, 196, 191, 202, 212, 207};

// Last cutscene_t value that is still drawn, for taking a form and for reverting. The scene ends
// when the counter passes it, so counting from 0 gives 55 frames and 120 frames.
constexpr int32_t kActivationEnd = 54;
constexpr int32_t kRevertEnd = 119;

// The outline is drawn after the fill, which would otherwise cover it.
void box(DojaRuntime& rt, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t fill, uint32_t outline) {
  tovra::canvas_fill_rect(rt, x, y, w, h, fill);
  tovra::canvas_draw_rect(rt, x, y, w, h, outline);
}

void text(DojaRuntime& rt, const std::string& t, int32_t x, int32_t y, uint32_t argb) {
  tovra::canvas_draw_text(rt, t, x, y, argb, 1);
}

// The convergence sprites of one frame, drawn between a heap image and the
// sound statics taken before and put back after.
void draw_convergence(DojaRuntime& rt, const PvpMatchState& m, int32_t t) {
  const int L = m.local_idx == 1 ? 1 : 0;
  const uint8_t suppress = rt.suppress_side_effects;
  // Side effects may be suppressed when this is called, so the flag is cleared for the drawing and
  // put back afterwards.
  rt.suppress_side_effects = 0;
  VyrAudioStaticsSnapshot audio;
  capture_audio_statics(rt, audio);
  tovra::pvp::HeapImage heap;
  const uint64_t n = rt.object_count();
  tovra::pvp::capture_heap_image(rt, heap, n < 2 ? 1 : n);
  // Restores on leaving the scope, even when a draw throws: heap first, then sound statics, then
  // the flag. It refers to heap and audio, so it must be declared after them to be destroyed
  // before them.
  struct PutBack {
    DojaRuntime& rt;
    tovra::pvp::HeapImage& heap;
    VyrAudioStaticsSnapshot& audio;
    uint8_t suppress;
    ~PutBack() {
      tovra::pvp::restore_heap_image(rt, heap);
      restore_audio_statics(rt, audio, true);
      rt.suppress_side_effects = suppress;
    }
  } put_back{rt, heap, audio, suppress};
  // Distance of each sprite from the fighter. It stays at 48 pixels up to frame 24, then shrinks
  // by 3 a frame: 30 at t = 30 and 3 at t = 39, the last frame drawn.
  const int32_t e = t < 24 ? 48 : std::max(0, 120 - 3 * t);
  for (int i = 0; i < 2; ++i) {
    const uint8_t code = m.soul_codes[i];
    // Codes 0 (no change) and 7 (back to normal) have no convergence sprite, and the test also
    // keeps the table index in range.
    if (code < 1 || code > 6) continue;
    const VyrSideContext& s = m.combat.sides[i];
    // Each side's position is stored in its own view, so the opponent's column is mirrored. Column
    // 1 becomes 4 and is drawn at x = 160.
    const int32_t x = (i == L ? s.delv_x : 5 - s.delv_x) * 40;
    const int32_t y = s.delv_y * 24 + 105;
    const int32_t facing = i == L ? 1 : 0;
    HvCanvas::AniDraw(rt, kConvergenceSprite[code], 0, x + e, y, facing, 1);
    HvCanvas::AniDraw(rt, kConvergenceSprite[code], 0, x - e, y, facing, 1);
  }
}

void white_flash(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  if (g <= 0) return;
  const uint8_t suppress = rt.suppress_side_effects;
  rt.suppress_side_effects = 0;
  tovra::games::set_color(rt, g, static_cast<int32_t>(0xFFFFFFFFu));
  tovra::games::fill_rect(rt, g, 0, 40, 240, 160);
  rt.suppress_side_effects = suppress;
}

}  // namespace

void draw_custom_timer_banner(DojaRuntime& rt) {
  const PvpMatchState& m = pvp_match();
  const int L = m.local_idx == 1 ? 1 : 0, O = 1 - L;
  // Sixteen ticks make a second, rounded up: 0 ticks show 30, 470 show 1, and 0 appears only from
  // tick 480 on.
  const int32_t s = (std::max(0, 480 - m.custom_ticks) + 15) / 16;
  const std::string secs = std::to_string(s);
  if (m.combat.custom_round < 15) {
    box(rt, 4, 10, 62, 20, 0xCC101830u, 0xFF5898FFu);
    text(rt, "选牌 " + secs + "s", 10, 24, s <= 5 ? 0xFFFF6868u : 0xFFFFE066u);
    if (m.is_triple_battle != 0) {
      const std::string score = "G" + std::to_string(m.bo3_game_index + 1) + " " + std::to_string(m.bo3_wins[L]) + "-" +
                                std::to_string(m.bo3_wins[O]);
      box(rt, 70, 10, 48, 20, 0xCC182444u, 0xFFFFD84Cu);
      draw_text_centred(rt, score, 94, 24, 0xFFFFE866u);
    }
  } else {
    // The outline changes colour every four ticks, which makes the box blink.
    box(rt, 4, 4, 114, 32, 0xEE2C0C18u, (m.custom_ticks / 4) % 2 != 0 ? 0xFFFF4858u : 0xFFFFD84Cu);
    draw_text_centred(rt, "FINAL TURN!", 61, 16, 0xFFFFE866u);
    draw_text_centred(rt, "选牌 " + secs + "s (10s)", 61, 31, s <= 5 ? 0xFFFF6868u : 0xFFFFB8C8u);
  }
  const VyrSideContext& o = m.combat.sides[O];
  box(rt, 122, 4, 114, 32, 0xE0381420u, 0xFFFF5868u);
  text(rt, "VS " + o.name, 126, 16, 0xFFFF98A8u);
  // The shown values are clamped, hp to at least 0 and the maximum to at least 1. The text turns
  // red at a quarter or less, for example 250 of 1000.
  text(rt, "HP " + std::to_string(std::max(0, o.hp)) + "/" + std::to_string(std::max(1, o.max_hp)), 126, 31,
       4 * o.hp <= o.max_hp ? 0xFFFF6868u : 0xFFFFFFFFu);
}

void draw_turn_banner(DojaRuntime& rt, int32_t step, uint16_t custom_round, int32_t image_index) {
  tovra::pvp::draw_turn_banner(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_spr_img, image_index, step, custom_round);
}

// Changes one side's form by loading that side into the shared statics, editing it there and
// saving it back. Code 0 changes nothing, 1 to 6 select form code - 1, and 7 returns to the normal
// form, passed as -1.
void apply_trance_form(DojaRuntime& rt, int side, uint8_t soul_code) {
  if (soul_code == 0) return;
  PvpMatchState& m = pvp_match();
  // The board has to be in this side's view before its context is loaded, the same order
  // switch_to_side keeps.
  if (m.combat.board_orient != side) mirror_board(rt);
  load_side_context(rt, side);
  cancel_charge_shot(rt);
  m.combat.sides[side].charge_shot_flag = 0;
  const int32_t delv = sf_app_HvCanvas_delv;
  if (soul_code == 7) {
    HvCanvas::SoulSet(rt, delv, -1);
  } else if (soul_code <= 6) {
    const int32_t form = soul_code - 1;
    HvCanvas::SoulSet(rt, delv, form);
    // Each form once per game.
    if (form < length_of(rt, sf_app_HvCanvas_soul_tbl)) elem(rt, sf_app_HvCanvas_soul_tbl, form) = 0;
    // The used form is cleared in the side's context as well as in the live table; code 3 clears
    // entry 2 in both.
    m.combat.sides[side].soul_ok[static_cast<size_t>(form)] = 0;
  }
  HvCanvas::TipNext(rt, delv);
  // Without this save the next load_side_context would replace the changes just made in the
  // statics.
  save_side_context(rt, side);
}

// Plays one frame of the scene per call and moves cutscene_t on by one, until it hands over to the
// round banner.
int32_t run_trance_cutscene(DojaRuntime& rt, int32_t canvas) {
  PvpMatchState& m = pvp_match();
  const bool revert = m.trance_revert != 0;
  const int32_t t = m.cutscene_t;
  // Both moments fall inside the white flash (frames 40 to 47, or 106 to 114), which hides the
  // switch. The forms change before this frame is rendered, so it already shows them.
  if ((!revert && t == 44) || (revert && t == 114)) {
    if (!revert && canvas > 0) HvCanvas::bgmPlay(rt, 1, 21);
    apply_trance_form(rt, 0, m.soul_codes[0]);
    apply_trance_form(rt, 1, m.soul_codes[1]);
    // The local side's view again, as after every tick.
    switch_to_side(rt, m.local_idx == 1 ? 1 : 0);
  }
  draw_pvp_backdrop(rt, canvas, false);
  render_pvp_combat_frame(rt, canvas);
  // Frames 21 to 23 all show the sprites, after that only odd ones up to 39, which gives a
  // flicker.
  if (!revert && t >= 21 && t <= 39 && (t <= 23 || t % 2 != 0)) draw_convergence(rt, m, t);
  if ((!revert && t >= 40 && t <= 47) || (revert && t >= 106 && t <= 114)) white_flash(rt);
  m.cutscene_t = t + 1;
  if (m.cutscene_t > (revert ? kRevertEnd : kActivationEnd)) {
    m.phase = Phase::ROUND_BANNER;
    m.banner_ticks = 0;
    // Painted again after the phase change because compute_pvp_dim_colour picks its dimming by
    // phase, and the cut-scene's no longer applies.
    draw_pvp_backdrop(rt, canvas, false);
    tovra::reset_draw_commands();
  }
  return 0;
}

}  // namespace vyr::VYR_NS::pvp
