// The online arena's floor: one colour fill and the 18 panels in the back
// buffer, darkened while a time freeze or its cut-in runs and brightened
// back after it, repainted only when something it shows changed (an
// unchanged back buffer lets the presentation keep its in-between frames).
// And the banner that opens each round.
#include <algorithm>
#include <string>

#include "games/common/jdraw.h"
#include "games/qeb/methods.h"
#include "pvp/qeb/combat_util.h"
#include "pvp/common/turn_banner.h"
#include "pvp/qeb/render.h"
#include "runtime/gfx/canvas.h"
#include "runtime/seeded_faults.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::at;

namespace {

// Each pass keeps four fifths, rounded down: 155 becomes 124, 99, then 79.
Rgb dimmed(Rgb c, int32_t times) {
  for (int32_t i = 0; i < times; ++i) c = {c.r * 4 / 5, c.g * 4 / 5, c.b * 4 / 5};
  return c;
}
// Each pass adds an eighth, rounded down and capped at 255. From 79 it goes 88, 99, 111, 124, so
// four passes don't get back to 155; the callers switch to the base colour after that.
Rgb brightened(Rgb c, int32_t times) {
  for (int32_t i = 0; i < times; ++i)
    c = {std::min(c.r * 45 / 40, 255), std::min(c.g * 45 / 40, 255), std::min(c.b * 45 / 40, 255)};
  return c;
}

// Compares everything the floor shows but not `valid`, which the caller has to check on both sides
// first.
bool same_image(const BackdropCache& a, const BackdropCache& b) {
  if (a.back_buffer != b.back_buffer || a.background != b.background || a.panels != b.panels || a.red != b.red ||
      a.green != b.green || a.blue != b.blue)
    return false;
  for (int i = 0; i < 18; ++i)
    if (!std::equal(std::begin(a.entries[i].v), std::end(a.entries[i].v), std::begin(b.entries[i].v))) return false;
  return true;
}

}  // namespace

// One positive channel is enough for the game's own colour to count; otherwise the arena's default
// is used.
Rgb backdrop_base_colour() {
  if (sf_app_HvCanvas_bg_r > 0 || sf_app_HvCanvas_bg_g > 0 || sf_app_HvCanvas_bg_b > 0)
    return {sf_app_HvCanvas_bg_r, sf_app_HvCanvas_bg_g, sf_app_HvCanvas_bg_b};
  return {155, 255, 210};
}

// `a` is the running count and `b` the length. With `b` at 10, counts 2, 3 and 4 dim by one, two
// and three passes, which holds up to 9. Counts 10 to 13 brighten by one to four passes, and from
// 14 the base colour is back.
Rgb compute_stop_dim_colour(int32_t a, int32_t b) {
  const Rgb base = backdrop_base_colour();
  if (a < 2 || b <= 0) return base;
  const Rgb d = dimmed(base, std::min(a - 1, 3));
  if (a < b) return d;
  if (a - b >= 4) return base;
  return brightened(d, a - b + 1);
}

// A running time freeze comes first, then its unwinding, which brightens from the full three
// passes of dimming. The plain stop counters matter only when neither is active.
Rgb compute_pvp_dim_colour(const CombatState& c, int32_t a, int32_t b) {
  if (c.tf_ticks != 0 && c.tf_run_side >= 0 && c.tf_unwind == 0) {
    const int32_t steps = c.tf_ticks + (tovra::seeded_fault("freeze-dim-step") ? 1 : 0);
    return dimmed(backdrop_base_colour(), std::min<int32_t>(steps, 3));
  }
  if (c.tf_unwind != 0) {
    const int32_t k = c.tf_unwind_ticks;
    if (k >= 4) return backdrop_base_colour();
    return brightened(dimmed(backdrop_base_colour(), 3), k + 1);
  }
  return compute_stop_dim_colour(a, b);
}

// Builds a description of the floor as it should look now, compares it with the one last painted
// and repaints only on a difference. The colour statics are set before that test, so they're
// current even on a frame that paints nothing.
void draw_pvp_backdrop(DojaRuntime& rt, int32_t stop_cnt, int32_t stop_time, bool blink) {
  PvpMatchState& m = pvp_match();
  const Rgb colour = compute_pvp_dim_colour(m.combat, stop_cnt, stop_time);
  sf_app_HvCanvas_col_r = colour.r;
  sf_app_HvCanvas_col_g = colour.g;
  sf_app_HvCanvas_col_b = colour.b;
  const int32_t back = sf_app_HvCanvas_buf_g, panels = sf_app_HvCanvas_panel;
  BackdropCache next;
  next.valid = back > 0 && panels > 0 ? 1 : 0;
  next.back_buffer = back;
  next.background = sf_app_HvCanvas_buf_img;
  next.panels = panels;
  next.red = colour.r;
  next.green = colour.g;
  next.blue = colour.b;
  if (panels > 0) {
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t row = entry_or_0(rt, panels, i);
      for (int32_t j = 0; j < 6; ++j) {
        const int32_t p = row > 0 ? entry_or_0(rt, row, j) : 0;
        if (p <= 0) {
          // A missing panel makes the description invalid, which forces a repaint on this frame
          // and the next.
          next.valid = 0;
          continue;
        }
        int32_t owner = BtPanel_jin(rt, p);
        // x / 3 is the panel's home side: 0 for columns 0 to 2, 1 for 3 to 5. At counts 4 and 5
        // the other side's colour shows, at 6 and 7 its own.
        const int32_t aria = BtPanel_aria_cnt(rt, p);
        // The recovery blink: a stolen panel back with its own side shows
        // the thief's colour on every other pair of frames.
        if (blink && aria >= 1 && aria <= 45 && owner == BtPanel_x(rt, p) / 3 && (aria / 2) % 2 == 0) owner = 1 - owner;
        next.entries[i * 6 + j].v[0] = p;
        next.entries[i * 6 + j].v[1] = BtPanel_x(rt, p);
        next.entries[i * 6 + j].v[2] = BtPanel_y(rt, p);
        next.entries[i * 6 + j].v[3] = owner;
        next.entries[i * 6 + j].v[4] = BtPanel_jou(rt, p);
      }
    }
  }
  if (next.valid != 0 && m.hud_cache.valid != 0 && same_image(next, m.hud_cache)) return;
  if (back > 0) {
    tovra::games::set_color(rt, back, static_cast<int32_t>(0xFF000000u | colour.r << 16 | colour.g << 8 | colour.b));
    tovra::games::fill_rect(rt, back, 0, 0, 240, 240);
  }
  if (panels > 0) {
    for (const BackdropPanelEntry& e : next.entries) {
      const int32_t p = e.v[0];
      if (p <= 0) continue;
      const int32_t jin = BtPanel_jin(rt, p);
      // `PanelDraw` gets only the panel, so the blink's owner is written into it for the one call.
      // The real owner goes straight back, since the battle itself reads this field.
      if (e.v[3] != jin) BtPanel_jin(rt, p) = e.v[3];
      HvCanvas::PanelDraw(rt, p, -1, 1);
      BtPanel_jin(rt, p) = jin;
    }
  }
  m.hud_cache = next;
}

// Draws on `scr_g`, not on the `buf_g` that holds the floor, so a banner doesn't make the floor
// repaint.
void draw_turn_banner(DojaRuntime& rt, int32_t step, uint16_t custom_round, int32_t image_index) {
  tovra::pvp::draw_turn_banner(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_spr_img, image_index, step, custom_round);
}

}  // namespace qeb::QEB_NS::pvp
