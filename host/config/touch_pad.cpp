// The touch pad's model: its layout in portrait and landscape, hit testing,
// the mapping of a press onto the game picture, the keys it gives the
// settings menu, and the layout editor's pointer handling.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "host/config/host_settings.h"

namespace tovra {

namespace {

int32_t iround(double v) { return static_cast<int32_t>(std::lround(v)); }

// The four arrows share layout_index 0, so they are moved and resized as one d-pad; the other
// buttons each have an index of their own.
struct ButtonSpec {
  const char* label;
  int32_t bit, layout_index, doja_key;
  uint8_t r, g, b;
};

// Indexed by button bit.
constexpr ButtonSpec kSpecs[13] = {
    {"^", 0, 0, 17, 160, 190, 230},   {"v", 1, 0, 19, 160, 190, 230},    {"<", 2, 0, 16, 160, 190, 230},
    {">", 3, 0, 18, 160, 190, 230},   {"A", 4, 1, 20, 64, 180, 255},     {"B", 5, 2, 10, 240, 96, 96},
    {"L/CUS", 6, 4, 21, 72, 168, 255}, {"R/VOD", 7, 5, 22, 72, 168, 255}, {"#", 8, 3, 11, 176, 140, 240},
    {"1", 9, 6, 1, 120, 140, 175},    {"4", 10, 7, 4, 120, 140, 175},    {"FF", 11, 8, -1, 88, 212, 140},
    {"MENU", 12, 9, -1, 240, 176, 64},
};
// These values must match the row order of kSpecs: they index kSpecs and the default rects in
// layout(), and 1 << value is the button's bit in a press mask.
enum : int { kUp = 0, kDown, kLeft, kRight, kA, kB, kL, kR, kPound, k1, k4, kFf, kMenu };

TouchButton make_button(int bit, const TouchRect& rect) {
  const ButtonSpec& sp = kSpecs[bit];
  TouchButton b;
  b.bit = sp.bit;
  b.layout_index = sp.layout_index;
  b.rect = rect;
  b.label = sp.label;
  b.doja_key = sp.doja_key;
  b.r = sp.r;
  b.g = sp.g;
  b.b = sp.b;
  return b;
}

// The pointer leads into t.buttons and dies when layout() rebuilds that list. Null is a normal
// answer, since a hidden pad has no buttons.
const TouchButton* first_with_layout(const TouchOverlay& t, int index) {
  for (const TouchButton& b : t.buttons)
    if (b.layout_index == index) return &b;
  return nullptr;
}

}  // namespace

// The touches and mouse state are emptied before update_key_bits runs, so that call finds no press
// left over.
void TouchOverlay::forget_presses() {
  touches.clear();
  mouse_down = false;
  mouse_mask = 0;
  update_key_bits();
}

// A custom entry stores its centre as a fraction of the window and its size as a factor on the
// default rect. With W = 1000, a default width of 100, size 1.2 and x = 0.5, the width is 120 and
// the left edge 500 - 60 = 440. The result keeps 2 pixels from the window's edges, or starts at 2
// when it is too large to fit.
TouchRect TouchOverlay::place(int entry, const TouchRect& def, int32_t W, int32_t H) const {
  const auto& list = portrait ? portrait_layout : landscape_layout;
  if (entry < 0 || entry >= kTouchEntries || !list[static_cast<size_t>(entry)].custom) return def;
  const TouchLayoutEntry& e = list[static_cast<size_t>(entry)];
  const int32_t w = std::max(24, iround(def.w * static_cast<double>(e.size)));
  const int32_t h = std::max(24, iround(def.h * static_cast<double>(e.size)));
  const int32_t left = iround(W * static_cast<double>(e.x)) - w / 2;
  const int32_t top = iround(H * static_cast<double>(e.y)) - h / 2;
  return {std::min(std::max(left, 2), std::max(W - w - 2, 2)), std::min(std::max(top, 2), std::max(H - h - 2, 2)), w,
          h};
}

void TouchOverlay::layout(int32_t W, int32_t H, int32_t L) {
  if (W < 1 || H < 1) return;
  // Anything that changes the inputs other than these three sizes must set layout_dirty, or the
  // old rects stay in use.
  if (!layout_dirty && W == last_width && H == last_height && L == last_logical_height) return;
  layout_dirty = false;
  last_width = W;
  last_height = H;
  last_logical_height = L;
  buttons.clear();
  const double g = L / 240.0;
  // Set before any place() call, which reads it to choose the layout list. A window 1000 wide
  // counts as portrait only when higher than 1120.
  portrait = static_cast<int32_t>(W * 1.12) < H;

  // Edit toolbar and the EDIT button (both orientations, and while hidden).
  {
    const int32_t tw = std::min(W - 20, 460);
    // The 24 is four gaps of 6: a 380 wide toolbar gets buttons of 71, and 5 * 71 + 4 * 6 = 379
    // fits.
    const int32_t bw5 = (tw - 24) / 5;
    const int32_t ty = std::max(8, H / 36);
    const int32_t th = std::clamp(H / 18, 34, 58);
    for (int i = 0; i < 5; ++i) edit_buttons[static_cast<size_t>(i)] = {(W - tw) / 2 + i * (bw5 + 6), ty, bw5, th};
    const int32_t ew = std::clamp(W / 5, 68, 128), eh = std::clamp(H / 20, 32, 52);
    edit_toggle = {W - ew - 10, ty, ew, eh};
  }

  // A hidden pad still needs view, so that presses on the picture can be mapped. Buttons and d-pad
  // stay empty, which leaves hit_test nothing to find. While editing, the full layout is built
  // even if hidden.
  if (hidden && !editing) {
    int32_t vh = iround(W * g), vw = W;
    if (H < vh) {
      vh = H;
      vw = iround(H / g);
    }
    view = {(W - vw) / 2, (H - vh) / 2, vw, vh};
    dpad = {};
    return;
  }

  // Default rects by button bit; the d-pad's own default.
  TouchRect def[13];
  TouchRect dpad_def;
  std::vector<int> order;
  if (portrait) {
    const int32_t top = std::max(8, H / 28), bottom = std::max(12, H / 32);
    // The picture gives up at least 180 pixels or 38% of the height to the controls below it,
    // unless that would leave it under 120.
    const int32_t avail = std::max(120, H - std::max(180, H * 38 / 100) - top - bottom);
    int32_t vh = iround(W * g), vw = W;
    if (avail < vh) {
      vh = avail;
      vw = iround(avail / g);
    }
    view = {(W - vw) / 2, top, vw, vh};
    const int32_t y0 = top + vh + std::max(6, H / 90);
    const int32_t ch = std::max(120, H - bottom - y0);
    const int32_t m = std::max(10, W / 28);
    const int32_t bh = std::clamp(ch * 15 / 100, 28, 56);
    const int32_t bw = std::clamp(W * 20 / 100, 56, 150);
    def[kL] = {m, y0, bw, bh};
    def[kR] = {W - bw - m, y0, bw, bh};
    const int32_t a = bw + m;
    const int32_t r = W - 2 * m - 2 * bw - 8;
    // Four small buttons share the gap between L and R: 26 is 8 on the left plus three gaps of 6,
    // and r already leaves 8 on the right. For r = 622 each is 596 / 4 = 149 wide; for r up to 68
    // the minimum of 24 applies.
    const int32_t sw = std::max(24, (r - 8 > 60 ? r - 26 : 42) / 4);
    def[k1] = {a + 8, y0, sw, bh};
    def[kMenu] = {a + sw + 14, y0, sw, bh};
    def[kFf] = {a + 2 * sw + 20, y0, sw, bh};
    def[k4] = {a + 3 * sw + 26, y0, sw, bh};
    const int32_t dtop = y0 + bh + std::max(10, ch / 14);
    const int32_t rem = std::max(90, H - dtop - bottom);
    const int32_t ds = std::clamp(std::min(rem * 90 / 100, W * 42 / 100), 96, 260);
    const int32_t dy = dtop + (rem - ds) / 2;
    const int32_t dx = m + std::max(0, (W / 2 - ds - m) / 3);
    dpad_def = {dx, dy, ds, ds};
    const int32_t cx = W - ds / 2 - m, cy = dy + ds / 2;
    const int32_t d = std::clamp(ds * 44 / 100, 44, 108);
    const int32_t s = d * 72 / 100;
    // A and B sit on a diagonal around (cx, cy): for d = 100, A's centre is 58 right and 34 up,
    // B's 58 left and 34 down. The smaller # is centred in B's column, above it.
    def[kA] = {cx - d / 2 + d * 58 / 100, cy - d / 2 - d * 34 / 100, d, d};
    def[kB] = {cx - d / 2 - d * 58 / 100, cy - d / 2 + d * 34 / 100, d, d};
    def[kPound] = {cx - d * 58 / 100 - d * 72 / 200, cy - d * 34 / 100 - d * 72 / 400 - d / 2, s, s};
    order = {kL, kR, k1, kMenu, kFf, k4, kUp, kDown, kLeft, kRight, kA, kB, kPound};
  } else {
    const int32_t mx = std::max(14, W / 42), vm = std::max(8, H / 36);
    const int32_t ah = H - 2 * vm;
    int32_t vw = iround(ah / g), vh = ah;
    // The picture may take at most 72% of the width, leaving side columns for the controls. At 700
    // by 600 with g = 1 it shrinks from 568 to 504, with 98 on each side.
    if (W * 72 / 100 < vw) {
      vw = W * 72 / 100;
      vh = iround(vw * g);
    }
    view = {(W - vw) / 2, (H - vh) / 2, vw, vh};
    const int32_t pw = std::max(84, (W - vw) / 2 - mx - 8);
    const int32_t lh = std::clamp(H * 13 / 100, 32, 60);
    const int32_t lw = std::min(std::clamp(W * 14 / 100, 68, 150), pw);
    def[kL] = {mx, vm + 4, lw, lh};
    const int32_t ds = std::clamp(std::min(H * 48 / 100, pw), 96, 230);
    const int32_t dy = H - std::max(8, H / 24) - vm - ds;
    const int32_t dx = mx + std::max(0, (pw - ds) / 2);
    dpad_def = {dx, dy, ds, ds};
    const int32_t sw = std::max(28, (lw - 6) / 2);
    const int32_t sh = std::clamp(lh * 80 / 100, 26, 44);
    const int32_t sy = lh + 12 + vm;
    def[k1] = {mx, sy, sw, sh};
    def[k4] = {mx + sw + 6, sy, sw, sh};
    const int32_t rx = W - mx - lw;
    def[kR] = {rx, vm + 4, lw, lh};
    def[kMenu] = {rx, sy, sw, sh};
    def[kFf] = {rx + sw + 6, sy, sw, sh};
    const int32_t cx = W - pw / 2 - mx, cy = dy + ds / 2;
    const int32_t d = std::clamp(ds * 44 / 100, 46, 102);
    const int32_t s = d * 70 / 100;
    def[kA] = {cx - d / 2 + d * 54 / 100, cy - d / 2 - d * 34 / 100, d, d};
    def[kB] = {cx - d * 54 / 100 - d / 2, cy - d / 2 + d * 34 / 100, d, d};
    def[kPound] = {cx - d * 54 / 100 - d * 70 / 200, cy - d / 2 - d * 34 / 100 - d * 70 / 400, s, s};
    order = {kL, kUp, kDown, kLeft, kRight, k1, k4, kR, kMenu, kFf, kA, kB, kPound};
  }
  // The d-pad is placed before the arrows because their rects are cut from its final position, as
  // the edge cells of a 3 by 3 grid.
  dpad = place(0, dpad_def, W, H);
  const int32_t k = dpad.w / 3;
  def[kUp] = {dpad.x + k, dpad.y, k, k};
  def[kDown] = {dpad.x + k, dpad.y + 2 * k, k, k};
  def[kLeft] = {dpad.x, dpad.y + k, k, k};
  def[kRight] = {dpad.x + 2 * k, dpad.y + k, k, k};
  for (int bit : order) {
    const int index = kSpecs[bit].layout_index;
    // Arrows skip place(), since entry 0 is already applied to the whole d-pad and would put all
    // four on the same centre.
    buttons.push_back(make_button(bit, index == 0 ? def[bit] : place(index, def[bit], W, H)));
  }
}

// The d-pad is tried first, and a press within its reach never falls through to a button, even in
// the dead zone. Otherwise the first match in buttons wins, so the order set by layout() decides
// overlaps.
int32_t TouchOverlay::hit_test(int32_t x, int32_t y) const {
  const int32_t w = dpad.w, h = dpad.h;
  if (w > 0 && dpad.contains(x, y, std::max(10, w / 10))) {
    const float dx = static_cast<float>(x) - (static_cast<float>(dpad.x) + static_cast<float>(w) / 2.0f);
    const float dy = static_cast<float>(y) - (static_cast<float>(dpad.y) + static_cast<float>(h) / 2.0f);
    const float dead = 0.11f * static_cast<float>(w);
    if (dx * dx + dy * dy < dead * dead) return 0;
    int32_t mask = 0;
    // An axis counts when it is at least 0.45 of the other, so diagonals press two arrows: dx =
    // 100, dy = -50 gives right and up (8 | 1), while dy = -40 gives right alone. Outside the dead
    // zone at least one axis always passes.
    if (std::fabs(dx) >= 0.45f * std::fabs(dy)) mask |= dx < 0 ? 4 : 8;
    if (std::fabs(dy) >= 0.45f * std::fabs(dx)) mask |= dy < 0 ? 1 : 2;
    return mask;
  }
  for (const TouchButton& b : buttons)
    if (b.layout_index != 0 && !b.rect.empty() && b.rect.contains(x, y, 6)) return 1 << b.bit;
  return 0;
}

bool TouchOverlay::map_to_screen(int32_t x, int32_t y, int32_t& tap_x, int32_t& tap_y) const {
  if (view.empty() || x < view.x || x > view.x + view.w || y < view.y || y > view.y + view.h) return false;
  const int32_t gx = static_cast<int32_t>(std::floor(static_cast<double>(x - view.x) / view.w * 240.0));
  const int32_t gy = static_cast<int32_t>(std::floor(static_cast<double>(y - view.y) / view.h * last_logical_height));
  // The far edge passes the first test but maps to 240 and is refused here. tap_x and tap_y are
  // written only on success.
  if (gx < 0 || gx > 239 || gy < 0 || gy > 239) return false;
  tap_x = gx;
  tap_y = gy;
  return true;
}

void TouchOverlay::menu_keys(int32_t previous, bool generate, TouchPointerResult& out) const {
  out.key_bits = key_bits;
  out.ff = (pressed_mask >> kTouchBitFf) & 1;
  // Only buttons that went down since previous count, so a held button does not repeat its key.
  // With generate off, no keys are produced and MENU is reported through menu_pressed instead.
  const int32_t newly = pressed_mask & ~previous;
  if (newly & (1 << kTouchBitMenu)) {
    if (!generate) {
      out.menu_pressed = true;
      return;
    }
    out.keys.push_back(SDLK_ESCAPE);
  }
  if (!generate) return;
  static const int32_t kKeys[8] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_RETURN, SDLK_ESCAPE, SDLK_PAGEUP,
                                   SDLK_PAGEDOWN};
  static const int kBits[8] = {kUp, kDown, kLeft, kRight, kA, kB, kL, kR};
  for (int i = 0; i < 8; ++i)
    if (newly & (1 << kBits[i])) out.keys.push_back(kKeys[i]);
}

void TouchOverlay::reset_layout() {
  entries().fill(TouchLayoutEntry{});
  // Needed because the window size is unchanged, so layout() would otherwise return early and keep
  // the old rects.
  layout_dirty = true;
}

// Edits go into the layout entries, and the rects follow at the next layout(). A press is offered
// to the toolbar, then the d-pad, then the buttons; one that hits nothing keeps the current
// selection. Each path returns true.
bool TouchOverlay::handle_pointer(bool press, bool move, bool release, int32_t x, int32_t y, int32_t W, int32_t H,
                                  TouchPointerResult& out) {
  auto& list = entries();
  auto entry_rect = [&](int index) -> TouchRect {
    if (index == 0) return dpad;
    const TouchButton* b = first_with_layout(*this, index);
    return b ? b->rect : TouchRect{};
  };
  // Seeds an untouched entry from the rect now in use, so a control does not jump on its first
  // edit: x = 100, w = 50 in a window of 1000 gives 0.125. W and H must not be zero.
  auto make_custom = [&](int index) {
    TouchLayoutEntry& e = list[static_cast<size_t>(index)];
    if (e.custom) return;
    const TouchRect r = entry_rect(index);
    e.custom = 1;
    e.size = 1.0f;
    e.x = static_cast<float>((r.x + r.w * 0.5) / W);
    e.y = static_cast<float>((r.y + r.h * 0.5) / H);
  };
  if (press) {
    for (int i = 0; i < 5; ++i) {
      if (!edit_buttons[static_cast<size_t>(i)].contains(x, y, 4)) continue;
      if (i <= 1) {
        if (selected >= 0 && selected < kTouchEntries) {
          make_custom(selected);
          TouchLayoutEntry& e = list[static_cast<size_t>(selected)];
          e.size = std::clamp(e.size + (i == 0 ? -0.12f : 0.12f), 0.6f, 1.6f);
          layout_dirty = true;
        }
      } else if (i == 2) {
        // Steps through 0.35, 0.55, 0.75, 0.90 and back. The limits lie between the steps, so a
        // value off the steps also lands on one.
        opacity = opacity < 0.45f ? 0.55f : opacity < 0.65f ? 0.75f : opacity < 0.82f ? 0.90f : 0.35f;
      } else if (i == 3) {
        reset_layout();
      } else {
        editing = false;
        drag_index = -1;
        dragging = false;
        layout_dirty = true;
        out.layout_saved = true;
      }
      return true;
    }
    if (dpad.w > 0 && dpad.contains(x, y, 8)) {
      selected = drag_index = 0;
      dragging = true;
      // The offset from pointer to centre keeps the grip point during a drag: centre 130 pressed
      // at 120 gives 10, so a move to 200 puts the centre at 210.
      drag_offset_x = dpad.x + dpad.w / 2 - x;
      drag_offset_y = dpad.y + dpad.h / 2 - y;
      return true;
    }
    for (const TouchButton& b : buttons) {
      if (b.layout_index == 0 || !b.rect.contains(x, y, 8)) continue;
      selected = drag_index = b.layout_index;
      dragging = true;
      const TouchButton* first = first_with_layout(*this, b.layout_index);
      drag_offset_x = first->rect.x + first->rect.w / 2 - x;
      drag_offset_y = first->rect.y + first->rect.h / 2 - y;
      return true;
    }
    return true;
  }
  if (move && dragging && drag_index >= 0 && drag_index < kTouchEntries) {
    make_custom(drag_index);
    TouchLayoutEntry& e = list[static_cast<size_t>(drag_index)];
    e.x = std::clamp(static_cast<float>(static_cast<double>(x + drag_offset_x) / W), 0.04f, 0.96f);
    e.y = std::clamp(static_cast<float>(static_cast<double>(y + drag_offset_y) / H), 0.04f, 0.96f);
    layout_dirty = true;
    return true;
  }
  // Only the drag ends; selected stays, so the toolbar's size buttons still act on the control
  // last touched.
  if (release) {
    drag_index = -1;
    dragging = false;
  }
  return true;
}

}  // namespace tovra
