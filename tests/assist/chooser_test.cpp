// The save-slot chooser on a hidden window under SDL's dummy driver: which
// panel starts highlighted, the keys, pad and stick that move and choose,
// the picture, the time left out of the game clock, and the way out when the
// window closes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "assist/common/autosave.h"
#include "host/present/display.h"
#include "host/present/overlay.h"
#include "runtime/io/save_slots.h"
#include "tests/host/menu_fixture.h"

using namespace tovra;
using namespace tovra::testing_menu;

namespace {

SaveSlotSummary slot(bool is_auto, int64_t time) {
  SaveSlotSummary s;
  s.valid = 1;
  s.is_auto = is_auto ? 1 : 0;
  s.save_time = time;
  s.chapter_no = is_auto ? 3 : 2;
  s.scene = is_auto ? 3 : 5;
  s.now_hp = 80;
  s.max_hp = 120;
  s.location_name = is_auto ? "电脑世界 #4" : "现实区域 #0";
  return s;
}

class Chooser : public MenuFixture {
 protected:
  // Runs the chooser; the events are pushed from another thread after the
  // chooser has drawn a few frames.
  int32_t run(const std::vector<SDL_Event>& events, int64_t auto_time = 200, int64_t manual_time = 100) {
    open_window();
    s().config.hd_font_mode = false;
    std::thread feeder([events] {
      platform::sleep_ms(120);
      for (SDL_Event ev : events) SDL_PushEvent(&ev);
    });
    return choose_then_join(feeder, auto_time, manual_time);
  }
  // Runs the chooser over the two slots, then waits for the feeder thread,
  // also when the chooser throws.
  int32_t choose_then_join(std::thread& feeder, int64_t auto_time = 200, int64_t manual_time = 100) {
    return choose_then_join(feeder, slot(true, auto_time), slot(false, manual_time));
  }
  int32_t choose_then_join(std::thread& feeder, const SaveSlotSummary& a, const SaveSlotSummary& m) {
    int32_t r = -1;
    try {
      r = assist::choose_save_slot(*rt_, a, m);
    } catch (...) {
      feeder.join();
      throw;
    }
    feeder.join();
    return r;
  }
  // Runs the chooser with one left click at picture point (x, y), then, if
  // the click chose nothing, Escape: 0 for a click beside the panels.
  int32_t run_click(int32_t x, int32_t y) {
    open_window();
    s().config.hd_font_mode = false;
    std::thread feeder([x, y] {
      platform::sleep_ms(120);
      // The window point of the middle of that picture pixel, as the chooser's
      // frames have scaled the picture by now.
      int wx = 0, wy = 0;
      SDL_RenderLogicalToWindow(host_display().renderer, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                                &wx, &wy);
      SDL_Event click = mouse_event(SDL_MOUSEBUTTONDOWN, wx, wy);
      SDL_PushEvent(&click);
      platform::sleep_ms(150);
      SDL_Event esc = key_event(SDLK_ESCAPE);
      SDL_PushEvent(&esc);
    });
    const int32_t r = choose_then_join(feeder);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return r;
  }
  uint32_t overlay_pixel(int x, int y) { return s().frames.overlay.at(static_cast<size_t>(y) * 240 + x); }
};

TEST_F(Chooser, KeysPadAndStickMoveAndChoose) {
  auto key = [](SDL_Keycode k) { return key_event(k); };
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    int64_t auto_time, manual_time;
    int32_t want;
  };
  const std::vector<Case> cases = {
      {"the newer autosave is highlighted first", {key(SDLK_RETURN)}, 200, 100, 2},
      {"the newer own save is highlighted first", {key(SDLK_RETURN)}, 100, 200, 1},
      {"a tie highlights the autosave", {key(SDLK_SPACE)}, 100, 100, 2},
      {"Down moves to the other panel", {key(SDLK_DOWN), key(SDLK_KP_ENTER)}, 200, 100, 1},
      {"Up and Down toggle", {key(SDLK_UP), key(SDLK_DOWN), key(SDLK_RETURN)}, 200, 100, 2},
      {"a key bound to up toggles", {key(SDLK_w), key(SDLK_RETURN)}, 200, 100, 1},
      {"a key bound to select chooses", {key(SDLK_z)}, 100, 200, 1},
      {"a repeat does not toggle", {key_event(SDLK_DOWN, true, true), key(SDLK_RETURN)}, 200, 100, 2},
      {"Escape cancels", {key(SDLK_ESCAPE)}, 200, 100, 0},
      {"a key bound to cancel cancels", {key(SDLK_x)}, 200, 100, 0},
      {"a later choice in the batch wins", {key(SDLK_RETURN), key(SDLK_ESCAPE)}, 200, 100, 0},
      {"d-pad and A", {button_event(SDL_CONTROLLER_BUTTON_DPAD_DOWN), button_event(SDL_CONTROLLER_BUTTON_A)}, 200,
       100, 1},
      {"B cancels", {button_event(SDL_CONTROLLER_BUTTON_B)}, 200, 100, 0},
      {"Start chooses", {button_event(SDL_CONTROLLER_BUTTON_START)}, 100, 200, 1},
      {"a stick held down toggles once",
       {axis_event(SDL_CONTROLLER_AXIS_LEFTY, 20000), axis_event(SDL_CONTROLLER_AXIS_LEFTY, 30000),
        key(SDLK_RETURN)},
       200,
       100,
       1},
      {"the stick back through the middle toggles again",
       {axis_event(SDL_CONTROLLER_AXIS_LEFTY, 20000), axis_event(SDL_CONTROLLER_AXIS_LEFTY, 0),
        axis_event(SDL_CONTROLLER_AXIS_LEFTY, -20000), key(SDLK_RETURN)},
       200,
       100,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.events, c.auto_time, c.manual_time), c.want);
    EXPECT_EQ(rt_->key_bits, 0);
  }
}

// Each panel answers a click on its outline and nothing beside it.
TEST_F(Chooser, AClickChoosesThePanelUnderIt) {
  struct Case {
    int32_t x, y, want;
  };
  const Case cases[] = {
      {12, 48, 2},  {11, 60, 0},  {227, 111, 2}, {228, 100, 0}, {20, 47, 0},
      {20, 112, 0}, {20, 117, 0}, {20, 118, 1},  {227, 181, 1}, {20, 182, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(run_click(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST_F(Chooser, DrawsBothPanelsOverTheGameAndHidesItsTime) {
  const int64_t before = s().menu.time_ms;
  rt_->key_bits = 1 << 20;  // the key that opened it
  EXPECT_EQ(run({key_event(SDLK_RETURN)}, 300, 100), 2);
  EXPECT_GE(s().menu.time_ms - before, 100) << "the chooser's time is left out of the game clock";
  EXPECT_EQ(rt_->key_bits, 0);
  // The last frame drawn: the box, the highlighted autosave panel, the other
  // panel, over the darkened game picture.
  EXPECT_EQ(overlay_pixel(224, 100), 0xFF163256u) << "highlighted autosave panel";
  EXPECT_EQ(overlay_pixel(12, 60), 0xFF68D8FFu) << "its outline";
  EXPECT_EQ(overlay_pixel(224, 170), 0xFF0D162Au) << "the other panel";
  EXPECT_EQ(overlay_pixel(12, 170), 0xFF344A74u) << "its outline";
  EXPECT_EQ(overlay_pixel(10, 22), 0xFF1A2D54u) << "the title bar";
  // The veil darkens the (even) game picture out to every edge of the
  // screen, as beside the box.
  const uint32_t veiled = overlay_pixel(3, 120);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{239, 0}, std::pair{0, 239}, std::pair{239, 239}})
    EXPECT_EQ(overlay_pixel(x, y), veiled) << "veil at " << x << "," << y;
  EXPECT_EQ(overlay_pixel(8, 30), 0xFF4F78C8u) << "the title bar's left outline";
  EXPECT_EQ(overlay_pixel(7, 30), overlay_pixel(7, 120)) << "the box's fill left of the title bar";
  // The title stands on its line, 31 rows above the autosave panel's label:
  // both are of the same font.
  auto first_row = [&](int top, int bottom, uint32_t colour) {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 240; ++x)
        if (overlay_pixel(x, y) == colour) return y;
    return -1;
  };
  EXPECT_EQ(first_row(20, 40, 0xFFFFFFFFu) + 31, first_row(48, 112, 0xFF74D8FFu));
  // The title bar's outline: its top and bottom rows, the box below it.
  for (int y = 19; y <= 40; ++y) {
    const uint32_t want = y == 19 || y == 40 ? 0xFF0F1930u : y == 20 || y == 39 ? 0xFF4F78C8u : 0xFF1A2D54u;
    EXPECT_EQ(overlay_pixel(220, y), want) << "row " << y;
  }
  // The two lines under the panels: the keys, then the note on the slots.
  for (const auto& [colour, top] : {std::pair{0xFF88EEFFu, 186}, std::pair{0xFF889CC0u, 202}}) {
    int32_t lit = 0;
    for (int y = top; y < top + 14; ++y)
      for (int x = 0; x < 240; ++x) lit += overlay_pixel(x, y) == colour ? 1 : 0;
    EXPECT_GT(lit, 20) << "the line in colour " << std::hex << colour;
  }
}

// The newer slot's panel carries the "newest" mark, on its label's line (the
// autosave wins a tie), and the highlighted panel's outline is two pixels
// thick where the other's is one.
TEST_F(Chooser, TheNewestPanelIsMarkedAndTheHighlightedOneOutlinedTwice) {
  constexpr uint32_t kMark = 0xFF88FFAAu;
  struct Panel {
    int32_t top;
    uint32_t label, line, fill;  // the label's colour; outline and fill when highlighted
  };
  const Panel autosave{48, 0xFF74D8FFu, 0xFF68D8FFu, 0xFF163256u}, manual{118, 0xFFFFD874u, 0xFFFFD866u, 0xFF282B4Eu};
  // The first row of the panel holding a pixel of `colour`, -1 for none.
  auto first_row = [&](const Panel& p, uint32_t colour) {
    for (int y = p.top; y < p.top + 64; ++y)
      for (int x = 0; x < 240; ++x)
        if (overlay_pixel(x, y) == colour) return y;
    return -1;
  };
  struct Case {
    const char* what;
    int64_t auto_time, manual_time;
    bool autosave_newest;
  };
  const Case cases[] = {{"autosave newer", 300, 100, true}, {"own save newer", 100, 300, false}, {"a tie", 200, 200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run({key_event(SDLK_ESCAPE)}, c.auto_time, c.manual_time), 0);
    const Panel& newest = c.autosave_newest ? autosave : manual;
    const Panel& other = c.autosave_newest ? manual : autosave;
    EXPECT_EQ(first_row(newest, kMark), first_row(newest, newest.label));
    EXPECT_EQ(first_row(other, kMark), -1);
    // The newest panel is the one highlighted first.
    EXPECT_EQ(overlay_pixel(12, newest.top + 30), newest.line);
    EXPECT_EQ(overlay_pixel(13, newest.top + 30), newest.line);
    EXPECT_EQ(overlay_pixel(14, newest.top + 30), newest.fill);
    EXPECT_EQ(overlay_pixel(13, other.top + 30), 0xFF0D162Au);
  }
}

// Each panel shows its own slot's chapter and place, then its HP over its
// maximum and its time: every value of the slot where the panel draws it,
// none taken from the other slot or from its neighbour.
TEST_F(Chooser, EachPanelShowsItsOwnSlotsValues) {
  SaveSlotSummary a = slot(true, 1700000300), m = slot(false, 1600000100);
  a.chapter_no = 3;
  a.now_hp = 83;
  a.max_hp = 190;
  a.location_name = "电脑世界 #4";
  m.chapter_no = 2;
  m.now_hp = 61;
  m.max_hp = 230;
  m.location_name = "现实区域 #7";
  open_window();
  s().config.hd_font_mode = false;
  std::thread feeder([] {
    platform::sleep_ms(120);
    SDL_Event esc = key_event(SDLK_ESCAPE);
    SDL_PushEvent(&esc);
  });
  ASSERT_EQ(choose_then_join(feeder, a, m), 0);
  // The two text lines of a panel: inside its outlines, below its label.
  auto lines = [&](int32_t top) {
    std::vector<uint32_t> out;
    for (int y = top + 24; y < top + 62; ++y)
      for (int x = 14; x < 226; ++x) out.push_back(overlay_pixel(x, y));
    return out;
  };
  const std::vector<uint32_t> drawn_auto = lines(48), drawn_manual = lines(118);
  // The same lines drawn from the values, on each panel's fill.
  const std::vector<uint32_t> blank(240 * 240, 0xFF000000u);
  begin_overlay_frame(blank.data(), nullptr, nullptr, 1);
  const struct {
    const SaveSlotSummary& v;
    int32_t top;
    uint32_t fill;
  } panels[] = {{a, 48, 0xFF163256u}, {m, 118, 0xFF0D162Au}};
  for (const auto& p : panels) {
    overlay_fill_rect(12, p.top, 216, 64, p.fill);
    overlay_draw_text("第" + std::to_string(p.v.chapter_no) + "章  " + p.v.location_name, 20, p.top + 37, 0xFFEBF2FFu,
                      true);
    overlay_draw_text("HP " + std::to_string(p.v.now_hp) + "/" + std::to_string(p.v.max_hp) + "   " +
                          format_slot_time(p.v.save_time),
                      20, p.top + 55, 0xFFAEC4E4u, true);
  }
  EXPECT_TRUE(lines(48) == drawn_auto) << "the autosave panel's lines";
  EXPECT_TRUE(lines(118) == drawn_manual) << "the manual panel's lines";
  EXPECT_FALSE(drawn_auto == drawn_manual);
}

TEST_F(Chooser, ClosingTheWindowEndsTheProgramWithSettingsSaved) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  try {
    run({quit});
    FAIL() << "the program should have ended";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_TRUE(cfg_has("show_softkey_bar=1"));
}

// At the title's continue, with both slots holding a save, the chooser's
// answer is the continue's: a choice loads that slot, Escape goes back to
// the title and loads neither.
TEST_F(Chooser, TheContinueAnswersWhatTheChooserAnswers) {
  DojaRuntime& rt = *rt_;
  const std::string autosave = ::testing::TempDir() + "chooser_continue.sav.autosave";
  struct Case {
    SDL_Keycode key;
    int32_t want;
  };
  for (const Case& c : {Case{SDLK_ESCAPE, 0}, Case{SDLK_RETURN, 2}, Case{SDLK_DOWN, 1}}) {
    SCOPED_TRACE(c.want);
    // Both slots hold the same first-game record (its maximum HP > 0).
    rt.second_game = 0;
    rt.save_offset = 0;
    rt.save_length = 1748;
    std::vector<uint8_t> record(rt.save_length, 0);
    record[15] = 100;
    rt.scratchpad = record;
    rt.last_save_time = 100;
    rt.autosave_path = autosave;
    rt.capture_buffer = record;
    ASSERT_TRUE(write_autosave_file(rt, SaveSlotSummary{}));
    rt.auto_armed = 0;
    open_window();
    s().config.hd_font_mode = false;
    std::vector<SDL_Event> events{key_event(c.key)};
    if (c.key == SDLK_DOWN) events.push_back(key_event(SDLK_RETURN));
    std::thread feeder([events] {
      platform::sleep_ms(120);
      for (SDL_Event ev : events) SDL_PushEvent(&ev);
    });
    assist::SaveSlotBinding b;
    int32_t r = -1;
    try {
      r = assist::choose_continue_slot(rt, b);
    } catch (...) {
      feeder.join();
      throw;
    }
    feeder.join();
    EXPECT_EQ(r, c.want);
    EXPECT_EQ(rt.auto_armed, c.want == 2 ? 1 : 0);
  }
  std::remove(autosave.c_str());
}

TEST_F(Chooser, NoWindowAnswersTheGameOwnSave) {
  EXPECT_EQ(assist::choose_save_slot(*rt_, slot(true, 5), slot(false, 1)), 1);
  open_window();
  rt_->headless = 1;
  EXPECT_EQ(assist::choose_save_slot(*rt_, slot(true, 5), slot(false, 1)), 1);
}

bool valid_utf8(const std::string& t) {
  for (size_t i = 0; i < t.size();) {
    const uint8_t c = static_cast<uint8_t>(t[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > t.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<uint8_t>(t[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST_F(Chooser, LongNamesAreCutByWholeCharacters) {
  s().config.hd_font_mode = true;  // widths by the fixed rule: 12 wide, 6 narrow
  struct Case {
    const char* text;
    int32_t max;
    const char* want;
  };
  const Case cases[] = {
      {"ABCD", 24, "ABCD"},
      {"ABCDEFGH", 36, "ABCD.."},
      {"ABCDE", 24, "ABC.."},
      {"第3章  电脑世界", 60, "第3章  .."},
      {"电脑世界电脑世界", 48, "电脑世.."},
      {"电脑世界", 48, "电脑世界"},
      {"电脑世界", 47, "电脑.."},
      {"电", 5, "电.."},  // three bytes or less: marked even when too wide
      {"AB", 1, "AB.."},
      {"电脑", 1, "电.."},
  };
  for (const Case& c : cases) {
    const std::string got = assist::fit_text_to_width(c.text, c.max);
    EXPECT_EQ(got, c.want) << c.text << " in " << c.max;
    EXPECT_TRUE(valid_utf8(got)) << c.text;
  }
}

}  // namespace
