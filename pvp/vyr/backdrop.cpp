// The battle field under both fighters: the field image filled with the
// area's battle colour and the 3x6 panels drawn on it by the game's own
// panel draw, repainted only when its colour or a panel changed. The colour
// darkens during time freezes and the Trance cut-scene and comes back step
// by step after them.
#include <algorithm>

#include "games/common/jdraw.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/render.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/seeded_faults.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;

namespace {

struct Rgb {
  int32_t r, g, b;
};

constexpr Rgb kDefaultColour{155, 255, 210};

// The two triples the game uses as transparent keys.
bool reserved(const Rgb& c) { return (c.r == 0 && c.g == 255 && c.b == 0) || (c.r == 186 && c.g == 0 && c.b == 255); }

Rgb darken(Rgb c, int32_t times) {
  for (int32_t i = 0; i < times; ++i) c = {c.r * 4 / 5, c.g * 4 / 5, c.b * 4 / 5};
  return c;
}

// Brightening never goes past the colour before the darkening.
Rgb brighten(Rgb c, const Rgb& full, int32_t times) {
  for (int32_t i = 0; i < times; ++i)
    c = {std::min(c.r * 45 / 40, full.r), std::min(c.g * 45 / 40, full.g), std::min(c.b * 45 / 40, full.b)};
  return c;
}

Rgb cutscene_colour(const PvpMatchState& m, const Rgb& c) {
  if (m.trance_revert != 0) return c;
  const int32_t t = m.cutscene_t;
  if (t < 10 || t > 54) return c;
  const int32_t h = t <= 39 ? std::min(t - 9, 4) : t <= 47 ? 4 : std::clamp(54 - t, 0, 4);
  if (h >= 4) return {0, 0, 0};
  auto step = [h](int32_t v) { return std::max(0, v - h * (v / 4)); };
  return {step(c.r), step(c.g), step(c.b)};
}

Rgb freeze_colour(const VyrCombatState& c, const Rgb& base) {
  const int depth = std::min<int>(c.freeze_depth, kFreezeQueue);
  if (c.freeze_state == 0 || depth == 0) return base;
  if (depth > 1) return darken(base, 3);
  const VyrTimeFreezeEntry& top = c.freeze_queue[depth - 1];
  const int32_t e = top.timer, n = top.duration;
  switch (c.freeze_state) {
    case 1:
      if (e < n + 11) return darken(base, std::min(e + 1, 3));
      if (e <= n + 14) return brighten(darken(base, 3), base, e - n - 10);
      return base;
    case 2:
    case 3:
      return darken(base, 3);
    case 4:
      if (e < n - 4) return darken(base, 3);
      if (e <= n - 1) return brighten(darken(base, 3), base, e - n + 5);
      return base;
    default:
      return base;
  }
}

int32_t clamp_channel(int32_t v) { return std::clamp(v, 0, 255); }

#if !VYR_BUILD_EN
// The field colour of this frame from an undimmed triple: reserved triples
// and the Real World's colour become the default first.
Rgb battle_colour(Rgb c) {
  if (sf_app_HvCanvas_scene == 5 || (c.r <= 0 && c.g <= 0 && c.b <= 0) || reserved(c)) c = kDefaultColour;
  Rgb out;
  compute_pvp_dim_colour(clamp_channel(c.r), clamp_channel(c.g), clamp_channel(c.b), out.r, out.g, out.b);
  return out;
}
#endif

bool same_paint(const VyrPaintCache& a, const VyrPaintCache& b) {
  if (!std::equal(std::begin(a.keys), std::end(a.keys), std::begin(b.keys))) return false;
  for (int i = 0; i < 18; ++i)
    if (!std::equal(std::begin(a.entries[i]), std::end(a.entries[i]), std::begin(b.entries[i]))) return false;
  return true;
}

}  // namespace

void compute_pvp_dim_colour(int32_t r, int32_t g, int32_t b, int32_t& out_r, int32_t& out_g, int32_t& out_b) {
  const PvpMatchState& m = pvp_match();
  const Rgb in{r, g, b};
  Rgb c = m.phase == Phase::TRANCE_CUTSCENE ? cutscene_colour(m, in) : freeze_colour(m.combat, in);
  // A dimmed colour must not turn into a transparent key.
  if (reserved(c)) c.g = 254;
  out_r = clamp_channel(c.r);
  out_g = clamp_channel(c.g);
  out_b = clamp_channel(c.b);
}

void draw_pvp_backdrop(DojaRuntime& rt, int32_t canvas, bool blink) {
  (void)canvas;
  PvpMatchState& m = pvp_match();
#if VYR_BUILD_EN
  // The EN build shows its animated background through the field image's
  // keyed fill; the four triples of its background draw are dimmed here.
  const int32_t from = sf_app_HvCanvas_bg_col_save, to = sf_app_HvCanvas_bg_col;
  if (length_of(rt, from) >= 12 && length_of(rt, to) >= 12) {
    for (int32_t k = 0; k < 4; ++k) {
      Rgb c{elem(rt, from, 3 * k), elem(rt, from, 3 * k + 1), elem(rt, from, 3 * k + 2)};
      if (reserved(c)) HvCanvas::resolve_battle_bg_colour(rt, c.r, c.g, c.b);
      compute_pvp_dim_colour(c.r, c.g, c.b, elem(rt, to, 3 * k), elem(rt, to, 3 * k + 1), elem(rt, to, 3 * k + 2));
    }
  }
  const Rgb colour{0, 255, 0};
  const int32_t keys[3] = {0, 255, 0};
#else
  const Rgb colour = battle_colour({sf_app_HvCanvas_net_col_r, sf_app_HvCanvas_net_col_g, sf_app_HvCanvas_net_col_b});
  sf_app_HvCanvas_fld_r = colour.r;
  sf_app_HvCanvas_fld_g = colour.g;
  sf_app_HvCanvas_fld_b = colour.b;
  const int32_t keys[3] = {colour.r, colour.g, colour.b};
#endif
  const int32_t gfx = sf_app_HvCanvas_back_g, rows = sf_app_HvCanvas_panel;
  VyrPaintCache next;
  next.keys[0] = gfx;
  next.keys[1] = sf_app_HvCanvas_back_img;
  next.keys[2] = rows;
  std::copy(std::begin(keys), std::end(keys), next.keys + 3);
  bool complete = gfx > 0 && rows > 0 && length_of(rt, rows) >= 3;
  for (int32_t i = 0; i < 3 && length_of(rt, rows) >= 3; ++i) {
    const int32_t row = elem(rt, rows, i);
    if (length_of(rt, row) < 6) {
      complete = false;
      continue;
    }
    for (int32_t j = 0; j < 6; ++j) {
      const int32_t p = elem(rt, row, j);
      if (p <= 0) {
        complete = false;
        continue;
      }
      int32_t owner = BtPanel_jin(rt, p);
      const int32_t steal = BtPanel_aria_cnt(rt, p);
      // The recovery blink: a stolen panel back with its own side shows the
      // thief's colour on every other pair of frames.
      if (blink && steal >= 1 && steal <= 45 && (steal / 2) % 2 == 0 && owner == BtPanel_x(rt, p) / 3) owner ^= 1;
      int32_t* e = next.entries[i * 6 + j];
      e[0] = p;
      e[1] = BtPanel_x(rt, p);
      e[2] = BtPanel_y(rt, p);
      e[3] = owner;
      e[4] = BtPanel_jou(rt, p);
      e[5] = BtPanel_hole_cnt(rt, p);
    }
  }
  next.valid = complete && !tovra::seeded_fault("paint-cache-never-valid") ? 1 : 0;
  if (next.valid != 0 && m.hud_cache.valid != 0 && same_paint(next, m.hud_cache)) return;
  if (gfx > 0) {
    tovra::games::set_color(rt, gfx, static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(colour.r) << 16 |
                                                          static_cast<uint32_t>(colour.g) << 8 |
                                                          static_cast<uint32_t>(colour.b)));
    tovra::games::fill_rect(rt, gfx, 0, 0, 240, 240);
  }
  if (length_of(rt, rows) >= 3) {
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t row = elem(rt, rows, i);
      if (length_of(rt, row) < 6) continue;
      for (int32_t j = 0; j < 6; ++j) {
        const int32_t p = elem(rt, row, j);
        if (p <= 0) continue;
        const int32_t jin = BtPanel_jin(rt, p);
        const int32_t drawn = next.entries[i * 6 + j][3];
        if (drawn != jin) BtPanel_jin(rt, p) = drawn;
        HvCanvas::PanelDraw(rt, p, -1, 1);
        BtPanel_jin(rt, p) = jin;
      }
    }
  }
  m.hud_cache = next;
}

}  // namespace vyr::VYR_NS::pvp
