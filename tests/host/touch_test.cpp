// The touch pad: layouts for real window sizes, hit testing, fingers and the
// mouse through the event pump, taps, hiding, and the layout editor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "menu_fixture.h"

using namespace tovra;
using namespace tovra::testing_menu;

namespace {

// Expected rectangle as four window pixels in the order x, y, w, h, so a case can be written as a
// bare brace list.
struct R {
  int x, y, w, h;
};

// Checks the four sides separately with EXPECT, so one run shows each side that is off; `what`
// tells which rectangle of the test it was.
void expect_rect(const TouchRect& got, R want, const char* what) {
  EXPECT_EQ(got.x, want.x) << what;
  EXPECT_EQ(got.y, want.y) << what;
  EXPECT_EQ(got.w, want.w) << what;
  EXPECT_EQ(got.h, want.h) << what;
}

// Returns a reference into t.buttons, which a later layout() may rebuild, so callers copy the rect
// out before they go on. An unknown label throws, which ends the test as a failure instead of
// handing back a wrong button.
const TouchButton& find(const TouchOverlay& t, const char* label) {
  for (const TouchButton& b : t.buttons)
    if (std::strcmp(b.label, label) == 0) return b;
  throw std::runtime_error(label);
}

int centre_x(const TouchRect& r) { return r.x + r.w / 2; }
int centre_y(const TouchRect& r) { return r.y + r.h / 2; }

// The picture keeps the ratio of 240 columns to the logical height: in landscape 680 rows give 680
// * 240 / 260 = 628 columns, centred at (1280 - 628) / 2 = 326. Portrait is taken only when the
// height is at least about 1.12 times the width, so 1080 x 1920 is portrait (1209.6 against 1920).
// The button order differs between the two, which is why the indexes are checked as well as the
// labels.
TEST(TouchLayoutTest, PortraitAndLandscapeNumbers) {
  TouchOverlay p;
  p.enabled = true;
  p.layout(1080, 1920, 260);
  EXPECT_TRUE(p.portrait);
  expect_rect(p.view, {49, 68, 981, 1063}, "picture");
  expect_rect(find(p, "L/CUS").rect, {38, 1152, 150, 56}, "L/CUS");
  expect_rect(p.dpad, {118, 1429, 260, 260}, "d-pad");
  expect_rect(find(p, "A").rect, {920, 1469, 108, 108}, "A");
  expect_rect(find(p, "#").rect, {812, 1450, 77, 77}, "#");
  expect_rect(p.edit_toggle, {942, 53, 128, 52}, "EDIT");
  ASSERT_EQ(p.buttons.size(), 13u);
  EXPECT_STREQ(p.buttons[3].label, "MENU") << "portrait order";

  TouchOverlay l;
  l.layout(1280, 720, 260);
  EXPECT_FALSE(l.portrait);
  expect_rect(l.view, {326, 20, 628, 680}, "picture");
  expect_rect(find(l, "L/CUS").rect, {30, 24, 150, 60}, "L/CUS");
  expect_rect(l.dpad, {59, 440, 230, 230}, "d-pad");
  expect_rect(find(l, "MENU").rect, {1100, 92, 72, 44}, "MENU");
  expect_rect(find(l, "A").rect, {1110, 471, 101, 101}, "A");
  EXPECT_STREQ(l.buttons[1].label, "^") << "landscape order";

  TouchOverlay w;
  w.layout(720, 780, 260);
  EXPECT_FALSE(w.portrait) << "720 x 1.12 is above 780";
  expect_rect(w.view, {101, 109, 518, 561}, "picture");
  expect_rect(w.dpad, {17, 631, 96, 96}, "d-pad");
  // Each arrow is a ninth of the d-pad: 96 / 3 = 32, with up in the middle column of the top row.
  expect_rect(find(w, "^").rect, {17 + 32, 631, 32, 32}, "up arrow");
}

TEST(TouchLayoutTest, LayoutRunsOnlyWhenSomethingChanged) {
  TouchOverlay t;
  t.layout(720, 780, 260);
  // Emptying the list by hand is the probe: it stays empty if layout() returns early for unchanged
  // arguments, and fills again if the work was done.
  t.buttons.clear();
  t.layout(720, 780, 260);
  EXPECT_TRUE(t.buttons.empty());
  t.layout(720, 780, 240);
  EXPECT_FALSE(t.buttons.empty()) << "a new logical height lays out again";
  // A width of 0 must not be taken over, so the last usable size stays on record.
  t.layout(0, 780, 240);
  EXPECT_EQ(t.last_width, 720);
}

// With no pad to leave room for, the picture takes the full height: 240 logical rows make it
// square, 720 x 720, centred at (1280 - 720) / 2 = 280.
TEST(TouchLayoutTest, HiddenShowsThePictureOnly) {
  TouchOverlay t;
  t.hidden = true;
  t.layout(1280, 720, 240);
  EXPECT_TRUE(t.buttons.empty());
  EXPECT_TRUE(t.dpad.empty());
  expect_rect(t.view, {280, 0, 720, 720}, "picture");
}

TEST(TouchLayoutTest, CustomPlacementsAreClampedIntoTheWindow) {
  TouchOverlay t;
  // An entry holds the custom flag, the centre as fractions of the window, and a scale; index 0 is
  // the d-pad, 1 is A. The centre 0.96 * 1280 = 1228.8 plus half of 162 would pass the right edge,
  // and 0.04 * 720 = 28.8 less that half would pass the top, so both are pulled in to a margin of
  // 2 pixels.
  t.landscape_layout[1] = {1, 0.96f, 0.04f, 1.6f};
  t.layout(1280, 720, 260);
  const TouchRect a = find(t, "A").rect;
  EXPECT_EQ(a.w, 162);  // round(101 * 1.6)
  EXPECT_EQ(a.x, 1280 - 162 - 2);
  EXPECT_EQ(a.y, 2);
  t.landscape_layout[0] = {1, 0.5f, 0.5f, 0.6f};
  // Window size and logical height are the same as before, so without this flag layout() would
  // skip the changed entry.
  t.layout_dirty = true;
  t.layout(1280, 720, 260);
  expect_rect(t.dpad, {640 - 69, 360 - 69, 138, 138}, "placed d-pad");
  expect_rect(find(t, "v").rect, {640 - 69 + 46, 360 - 69 + 92, 46, 46}, "arrow cut from the placed d-pad");
}

// hit_test gives a bit mask: 1 is up, 4 left, 8 right, and the buttons follow from bit 4 on, A
// being the first. These are not the key_bits of the runtime, where A is bit 20. On the d-pad the
// angle decides: 20 down against 90 left is about 13 degrees, too little to add a second
// direction.
TEST(TouchLayoutTest, HitTestsAndTaps) {
  TouchOverlay t;
  t.layout(1280, 720, 260);
  const int cx = centre_x(t.dpad), cy = centre_y(t.dpad);
  EXPECT_EQ(t.hit_test(cx, cy), 0) << "dead centre";
  EXPECT_EQ(t.hit_test(cx + 80, cy), 8);
  EXPECT_EQ(t.hit_test(cx, cy - 80), 1);
  // 30 degrees above the right axis: both right and up.
  EXPECT_EQ(t.hit_test(cx + static_cast<int>(80 * std::cos(M_PI / 6)), cy - 40), 8 | 1);
  EXPECT_EQ(t.hit_test(cx - 90, cy + 20), 4) << "mostly left";
  const TouchRect a = find(t, "A").rect;
  EXPECT_EQ(t.hit_test(a.x - 5, a.y), 1 << 4) << "buttons are grown by 6";
  EXPECT_EQ(t.hit_test(a.x - 8, a.y - 8), 0);

  int tx = -1, ty = -1;
  ASSERT_TRUE(t.map_to_screen(t.view.x, t.view.y, tx, ty));
  EXPECT_EQ(tx, 0);
  EXPECT_EQ(ty, 0);
  // The view covers 260 logical rows; its last rows belong to the soft keys, so a point 5 pixels
  // above the lower edge gives no game position.
  EXPECT_FALSE(t.map_to_screen(t.view.x + 10, t.view.y + t.view.h - 5, tx, ty)) << "the soft-key strip is no tap";
  EXPECT_FALSE(t.map_to_screen(t.view.x - 1, t.view.y, tx, ty));
}

class TouchInputTest : public MenuFixture {
 protected:
  // The window must be open before the pad is laid out. Laying out here lets a test look up button
  // rectangles before any frame has been drawn.
  void SetUp() override {
    MenuFixture::SetUp();
    open_window(1280, 720);
    set_touch_enabled(true);
    s().config.hd_font_mode = false;
    touch().layout(1280, 720, 260);
  }
  TouchOverlay& touch() { return s().touch; }
  // SDL gives finger positions as fractions of the window, hence the division by the window size.
  // The pump runs at once, so a test can check the state after each call.
  void finger(Uint32 type, SDL_FingerID id, int x, int y) {
    push(finger_event(type, id, static_cast<float>(x) / 1280.0f, static_cast<float>(y) / 720.0f));
    rt_->pump_events();
  }
};

TEST_F(TouchInputTest, FingersPressKeysTogetherAndApart) {
  const TouchRect a = find(touch(), "A").rect;
  const TouchRect up = find(touch(), "^").rect;
  finger(SDL_FINGERDOWN, 1, centre_x(a), centre_y(a));
  finger(SDL_FINGERDOWN, 2, centre_x(up), up.y + 2);
  EXPECT_EQ(rt_->key_bits, (1 << 20) | (1 << 17));
  finger(SDL_FINGERUP, 2, centre_x(up), up.y + 2);
  EXPECT_EQ(rt_->key_bits, 1 << 20);
  // Each pair is the event type and the key: 0 for a press, 1 for a release. Lifting the second
  // finger releases up alone and sends nothing for A.
  EXPECT_EQ(g_game_keys, (std::vector<KeyCall>{{0, 20}, {0, 17}, {1, 17}}));

  // Sliding from A onto the picture releases A without a tap.
  finger(SDL_FINGERMOTION, 1, centre_x(touch().view), centre_y(touch().view));
  EXPECT_EQ(rt_->key_bits, 0);
  EXPECT_EQ(rt_->tap_frames, 0);
  EXPECT_EQ(touch().touches.count(1), 1u) << "still tracked with an empty mask";
}

TEST_F(TouchInputTest, TapOnThePictureKeepsOtherButtonsHeld) {
  const TouchRect a = find(touch(), "A").rect;
  finger(SDL_FINGERDOWN, 1, centre_x(a), centre_y(a));
  const TouchRect v = touch().view;
  // A quarter of the view's height lies well above the soft-key strip, and the middle column maps
  // to 240 / 2 = 120.
  finger(SDL_FINGERDOWN, 2, v.x + v.w / 2, v.y + v.h / 4);
  EXPECT_EQ(rt_->tap_frames, 2);
  EXPECT_EQ(rt_->tap_x, 120);
  EXPECT_EQ(rt_->tap_y, 65);  // a quarter of 260 rows
  EXPECT_EQ(rt_->key_bits, 1 << 20);
}

// FF has no game key: it switches the turbo action while held, so key_bits stays 0.
TEST_F(TouchInputTest, FastForwardDrivesTurboAndMenuOpensTheSettings) {
  const TouchRect ff = find(touch(), "FF").rect;
  finger(SDL_FINGERDOWN, 3, centre_x(ff), centre_y(ff));
  EXPECT_TRUE(s().config.actions[kActionTurbo].active);
  EXPECT_EQ(rt_->key_bits, 0);
  finger(SDL_FINGERUP, 3, centre_x(ff), centre_y(ff));
  EXPECT_FALSE(s().config.actions[kActionTurbo].active);

  // MENU: the modal menu runs; an Escape already queued closes it.
  const TouchRect m = find(touch(), "MENU").rect;
  push(finger_event(SDL_FINGERDOWN, 4, static_cast<float>(centre_x(m)) / 1280.0f,
                    static_cast<float>(centre_y(m)) / 720.0f));
  // Both events must be queued before the pump, because the menu runs its own loop inside
  // pump_events() and would otherwise wait for input that never comes.
  push(key_event(SDLK_ESCAPE));
  rt_->pump_events();
  EXPECT_FALSE(s().menu.open);
  EXPECT_GT(s().menu.time_ms, -1);
}

TEST_F(TouchInputTest, MouseHoldsOneButtonAtATime) {
  const TouchRect b = find(touch(), "B").rect;
  push(mouse_event(SDL_MOUSEMOTION, centre_x(b), centre_y(b)));
  rt_->pump_events();
  EXPECT_EQ(rt_->key_bits, 0) << "motion without a press is not ours";
  push(mouse_event(SDL_MOUSEBUTTONDOWN, centre_x(b), centre_y(b)));
  rt_->pump_events();
  EXPECT_EQ(rt_->key_bits, 1 << 10);
  const TouchRect pound = find(touch(), "#").rect;
  push(mouse_event(SDL_MOUSEMOTION, centre_x(pound), centre_y(pound)));
  rt_->pump_events();
  EXPECT_EQ(rt_->key_bits, 1 << 11);
  // The release is sent far from the button: letting go anywhere must free the key that the mouse
  // holds.
  push(mouse_event(SDL_MOUSEBUTTONUP, 0, 0));
  rt_->pump_events();
  EXPECT_EQ(rt_->key_bits, 0);
}

TEST_F(TouchInputTest, ControllerHidesThePadAndAClickBesideThePictureBringsItBack) {
  push(button_event(SDL_CONTROLLER_BUTTON_X));
  rt_->pump_events();
  EXPECT_TRUE(touch().hidden);
  // The same size is laid out again, so the change to hidden has to be enough to get past the
  // unchanged-arguments check. The picture is then 720 * 240 / 260 = 665 wide and starts at 307,
  // which puts the click at 5, 5 on the backdrop.
  touch().layout(1280, 720, 260);
  EXPECT_TRUE(touch().buttons.empty());
  expect_rect(touch().view, {307, 0, 665, 720}, "picture fills the height");
  push(mouse_event(SDL_MOUSEBUTTONDOWN, 5, 5));
  rt_->pump_events();
  EXPECT_FALSE(touch().hidden);
  EXPECT_TRUE(touch().layout_dirty);
}

TEST_F(TouchInputTest, EditModeMovesResizesAndSavesButtons) {
  s().menu.open = true;
  const TouchRect edit = touch().edit_toggle;
  menu(mouse_event(SDL_MOUSEBUTTONDOWN, centre_x(edit), centre_y(edit)));
  ASSERT_TRUE(touch().editing);
  menu(mouse_event(SDL_MOUSEBUTTONUP, centre_x(edit), centre_y(edit)));

  // "-" with the d-pad selected shrinks it by 0.12, never below 0.6.
  const TouchRect minus = touch().edit_buttons[0];
  // From 1.00 the presses give 0.88, 0.76 and 0.64; the fourth would give 0.52 and is held at
  // 0.60, as is the fifth.
  for (int i = 0; i < 5; ++i) {
    menu(mouse_event(SDL_MOUSEBUTTONDOWN, centre_x(minus), centre_y(minus)));
    menu(mouse_event(SDL_MOUSEBUTTONUP, centre_x(minus), centre_y(minus)));
  }
  const TouchLayoutEntry& d = touch().landscape_layout[0];
  EXPECT_TRUE(d.custom);
  EXPECT_FLOAT_EQ(d.size, 0.6f);
  // Resizing keeps the centre: the default d-pad starts at 59 and is 230 wide, so the stored
  // fraction is 174 / 1280 = 0.1359, the number the saved line shows below.
  EXPECT_NEAR(d.x, (59 + 115) / 1280.0, 1e-6);

  // Drag A far off the window: its centre stays in 0.04..0.96.
  touch().layout(1280, 720, 260);
  const TouchRect a = find(touch(), "A").rect;
  menu(mouse_event(SDL_MOUSEBUTTONDOWN, centre_x(a), centre_y(a)));
  EXPECT_EQ(touch().selected, 1);
  menu(mouse_event(SDL_MOUSEMOTION, 5000, -300));
  menu(mouse_event(SDL_MOUSEBUTTONUP, 5000, -300));
  const TouchLayoutEntry& e = touch().landscape_layout[1];
  EXPECT_FLOAT_EQ(e.x, 0.96f);
  EXPECT_FLOAT_EQ(e.y, 0.04f);
  EXPECT_FALSE(touch().dragging);

  // "OP" cycles the opacity; "OK" leaves edit mode and saves the layout.
  const TouchRect op = touch().edit_buttons[2];
  // The four presses end on 0.90, which is saved as 90 percent.
  const float want[4] = {0.35f, 0.55f, 0.75f, 0.90f};
  for (float w : want) {
    menu(mouse_event(SDL_MOUSEBUTTONDOWN, centre_x(op), centre_y(op)));
    menu(mouse_event(SDL_MOUSEBUTTONUP, centre_x(op), centre_y(op)));
    EXPECT_FLOAT_EQ(touch().opacity, w);
  }
  const TouchRect ok = touch().edit_buttons[4];
  menu(mouse_event(SDL_MOUSEBUTTONDOWN, centre_x(ok), centre_y(ok)));
  EXPECT_FALSE(touch().editing);
  EXPECT_EQ(s().overlay.notice_text, "触控布局已保存");
  EXPECT_TRUE(cfg_has("touch_l_dpad=0.1359,0.7708,0.60")) << cfg();
  EXPECT_TRUE(cfg_has("touch_l_a=0.9600,0.0400,1.00"));
  EXPECT_TRUE(cfg_has("touch_opacity=90"));

  // "RST" puts the orientation's entries back to their defaults.
  touch().editing = true;
  // OK has left edit mode, so it is set again by hand; the size has not changed, and the flag
  // makes layout() place the edit buttons anew.
  touch().layout_dirty = true;
  touch().layout(1280, 720, 260);
  const TouchRect rst = touch().edit_buttons[3];
  menu(mouse_event(SDL_MOUSEBUTTONDOWN, centre_x(rst), centre_y(rst)));
  EXPECT_FALSE(touch().landscape_layout[0].custom);
  EXPECT_FALSE(touch().landscape_layout[1].custom);
}

// While the menu is open the pad's presses go to the menu: down moves from row 0 to row 1.
TEST_F(TouchInputTest, PadKeysNavigateTheOpenMenu) {
  s().menu.open = true;
  const TouchRect down = find(touch(), "v").rect;
  menu(finger_event(SDL_FINGERDOWN, 1, static_cast<float>(centre_x(down)) / 1280.0f,
                    static_cast<float>(centre_y(down)) / 720.0f));
  EXPECT_EQ(s().menu.row, 1);
  EXPECT_EQ(rt_->key_bits, 0) << "the game gets nothing while the menu is open";
  menu(finger_event(SDL_FINGERUP, 1, 0, 0));
  const TouchRect b = find(touch(), "B").rect;
  menu(finger_event(SDL_FINGERDOWN, 2, static_cast<float>(centre_x(b)) / 1280.0f,
                    static_cast<float>(centre_y(b)) / 720.0f));
  EXPECT_FALSE(s().menu.open) << "B is Escape";
}

}  // namespace

namespace {

TEST_F(TouchInputTest, PresentPlacesThePictureAndDrawsThePad) {
  s().config.show_softkey_bar = true;
  // Opaque green all over the 240 x 240 game area, so a single sample inside the picture is enough
  // to tell it from the backdrop.
  rt_->canvas.assign(240 * 240, 0xFF00FF00u);
  rt_->end_frame();
  const TouchRect v = touch().view;
  std::vector<uint32_t> px(1280 * 720);
  ASSERT_EQ(SDL_RenderReadPixels(host_display().renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 1280 * 4), 0)
      << SDL_GetError();
  // Drops the alpha byte, so only the colour is compared.
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y * 1280 + x)] & 0xFFFFFFu; };
  EXPECT_EQ(at(v.x + v.w / 2, v.y + v.h / 4), 0x00FF00u) << "the game inside the view rectangle";
  EXPECT_EQ(at(v.x - 20, 5), 0x080C18u) << "the backdrop";
  // Only a difference from the backdrop is asked for, not an exact colour.
  const TouchRect a = find(touch(), "A").rect;
  EXPECT_NE(at(a.x + 3, a.y + a.h / 2), 0x080C18u) << "the A button is drawn";
  int lw = -1, lh = -1;
  SDL_RenderGetLogicalSize(host_display().renderer, &lw, &lh);
  // The pad is laid out in window pixels; a logical size would make SDL scale and shift what is
  // drawn, away from the rectangles used for hit testing.
  EXPECT_EQ(lw, 0) << "no logical size with the pad";
}

}  // namespace
