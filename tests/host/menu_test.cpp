// The settings overlay driven with synthetic keys and pad buttons: pages,
// navigation, row values, settings written to controls.cfg, notices, key
// capture, and the hotkey actions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/present/overlay.h"
#include "host/menus/menu_actions.h"
#include "host/menus/menu_rows.h"
#include "host/menus/settings_menu.h"
#include "menu_fixture.h"
#include "runtime/gfx/font_manager.h"

using namespace tovra;
using namespace tovra::testing_menu;

namespace {

class MenuTest : public MenuFixture {
 protected:
  // Each test begins with the menu open on the main page at row 0, which is why tests can press
  // keys straight away.
  void SetUp() override {
    MenuFixture::SetUp();
    reset_menu_state(s(), false);
  }
  // Moves only downwards and relies on the wrap at the end: from row 9 to row 1 it passes row 27
  // and row 0. The row must exist on the open page, and the menu must be open and not capturing a
  // key, or the selection never gets there.
  void go_to(int row) {
    while (s().menu.row != row) press(SDLK_DOWN);
  }
  // Reads from the page that is open now, so a test has to change the page before it asks for a
  // row of another one.
  std::string value(int row) { return menu_row_view(s(), s().menu.page, row).value; }
  void expect_notice(const std::string& text, int frames) {
    EXPECT_EQ(s().overlay.notice_text, text);
    EXPECT_EQ(s().overlay.notice_frames, frames);
  }
};

// Nine rows fit on the screen, and the scroll moves just far enough to keep the selected one in
// view. Row 27 at the bottom therefore gives a scroll of 27 - 8 = 19, and wrapping to row 0 brings
// it back to 0.
TEST_F(MenuTest, NavigationWrapsAndScrolls) {
  press(SDLK_UP);
  EXPECT_EQ(s().menu.row, 27);
  EXPECT_EQ(s().menu.scroll, 19);
  press(SDLK_DOWN);
  EXPECT_EQ(s().menu.row, 0);
  EXPECT_EQ(s().menu.scroll, 0);
  press(SDLK_s);  // the `down` action's key
  menu(key_event(SDLK_DOWN, true, true));  // auto-repeat moves nothing
  EXPECT_EQ(s().menu.row, 1);
  press(SDLK_w);
  EXPECT_EQ(s().menu.row, 0);
  menu(button_event(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
  EXPECT_EQ(s().menu.row, 1);
  // Nine steps from row 1 reach row 10, two rows past the ninth visible one, so the scroll is 10 -
  // 8 = 2.
  for (int i = 0; i < 9; ++i) press(SDLK_DOWN);
  EXPECT_EQ(s().menu.row, 10);
  EXPECT_EQ(s().menu.scroll, 2);
  press(SDLK_F1);
  EXPECT_FALSE(s().menu.open);
}

// Row 11 opens page 1 and row 12 opens page 2. A sub-page starts at its own row 0, and going back
// restores the main row together with a scroll that shows it: 11 - 8 = 3.
TEST_F(MenuTest, SubPagesRememberTheMainRow) {
  go_to(11);
  press(SDLK_RETURN);
  EXPECT_EQ(s().menu.page, 1);
  EXPECT_EQ(s().menu.row, 0);
  press(SDLK_UP);
  EXPECT_EQ(s().menu.row, 16);
  EXPECT_EQ(s().menu.scroll, 8);
  press(SDLK_BACKSPACE);
  EXPECT_EQ(s().menu.page, 0);
  EXPECT_EQ(s().menu.row, 11);
  EXPECT_EQ(s().menu.scroll, 3);
  press(SDLK_DOWN);
  press(SDLK_RIGHT);  // row 12: Left/Right toggles auto save
  expect_notice("自动存档: 关闭", 90);
  EXPECT_TRUE(cfg_has("auto_save_enabled=0"));
  // Enter on row 12 opens the save page, while Left and Right on the same row only flip the
  // switch. The two must stay separate here, although on plain switch rows they do the same.
  press(SDLK_RETURN);
  EXPECT_EQ(s().menu.page, 2);
  press(SDLK_x);  // the `cancel` key goes back
  EXPECT_EQ(s().menu.page, 0);
  press(SDLK_ESCAPE);
  EXPECT_FALSE(s().menu.open);
}

TEST_F(MenuTest, MainRowValues) {
  EXPECT_EQ(value(0), "< 创建对战房间 >");
  EXPECT_EQ(value(1), "< 一回战 (Single) >");
  EXPECT_EQ(value(2), "[127.0.0.1:8765]");
  // A long address is cut for display to its first 20 characters plus "..", here ending at
  // "host-nam". The stored address stays whole.
  s().config.server_address = "a-very-long-host-name.example:8765";
  EXPECT_EQ(value(2), "[a-very-long-host-nam..]");
  EXPECT_EQ(value(3), "[DELVARO]");
  EXPECT_EQ(value(4), "< 本地离线模拟 >");
  EXPECT_EQ(value(5), "< 100% >");
  EXPECT_EQ(value(7), "< 高清平滑 (HD) >");
  EXPECT_EQ(value(10), "< 简体中文 (未放字表) >");
  s().config.is_en_build = true;
  EXPECT_EQ(menu_row_view(s(), 0, 10).label, "当前语言");
  EXPECT_EQ(value(11), "[ 进入减负与作弊设置 > ]");
  // The count in row 11 is of options moved off their defaults: the multiplier at 5 and the wild
  // boss switch make 2. With none moved, the row shows its plain text instead.
  s().assists.options.buster_mult = 5;
  s().assists.options.wild_boss_only = true;
  EXPECT_EQ(value(11), "[ 进入设置 (已开2项) > ]");
  EXPECT_EQ(menu_row_view(s(), 0, 13).label, "上移");
  EXPECT_TRUE(menu_row_view(s(), 0, 13).binding);
  const MenuRowView resume = menu_row_view(s(), 0, 26);
  EXPECT_TRUE(resume.centred);
  // Centring is worked out from the middle of a 240-pixel width: a text 60 pixels wide would start
  // at 120 - 30 = 90.
  EXPECT_EQ(resume.value_x, 120 - text_width(resume.value) / 2);
  // The selected row's label colour wins over the row's own, so rows 11 and 4 are read while row 0
  // is still selected.
  EXPECT_EQ(menu_row_view(s(), 0, 0).label_colour, 0xFFFFFFFFu) << "selected";
  EXPECT_EQ(menu_row_view(s(), 0, 11).label_colour, 0xFFFFE484u);
  EXPECT_EQ(menu_row_view(s(), 0, 4).label_colour, 0xFFD0DCF0u);
}

// With no room listed there are two choices, 0 for creating and 1 for quick join, so Left from 0
// wraps to 1 and Right from 1 wraps to 0.
TEST_F(MenuTest, RoomChoiceCyclesThroughCreateAndQuickJoin) {
  press(SDLK_LEFT);
  EXPECT_EQ(s().lobby.room_choice, 1);
  EXPECT_EQ(value(0), "< 快速加入配对 >");
  press(SDLK_RIGHT);
  EXPECT_EQ(s().lobby.room_choice, 0);
  // An index past the end of the list must still give a row that can be shown, and it reads as
  // quick join.
  s().lobby.room_choice = 5;  // a list that shrank
  EXPECT_EQ(value(0), "< 快速加入配对 >");
}

TEST_F(MenuTest, SettingRowsSaveAtOnce) {
  go_to(5);
  // The volume is already at 100, so this step changes nothing in memory, yet the line is written
  // to the file.
  press(SDLK_RIGHT);
  EXPECT_TRUE(cfg_has("master_volume=100"));
  press(SDLK_LEFT);
  // Each step is 5, so two of them take 100 to 90.
  press(SDLK_LEFT);
  EXPECT_TRUE(cfg_has("master_volume=90"));
  // Enter mutes without losing the level: the row shows the mute together with the 90% that will
  // come back.
  press(SDLK_RETURN);
  EXPECT_TRUE(cfg_has("muted=1"));
  EXPECT_EQ(value(5), "< 静音 (90%) >");
  press(SDLK_RIGHT);
  EXPECT_TRUE(cfg_has("muted=0")) << "a step unmutes";

  press(SDLK_DOWN);  // 6
  press(SDLK_RETURN);
  expect_notice("帧率模式: 15 FPS (原版帧率)", 90);
  EXPECT_TRUE(cfg_has("high_fps_mode=0"));
  press(SDLK_DOWN);  // 7
  press(SDLK_LEFT);
  expect_notice("字体模式: 原版像素 (12px)", 90);
  EXPECT_TRUE(cfg_has("hd_font_mode=0"));
  go_to(9);
  // Earlier rows left a notice counting at 90. It is zeroed here so that a zero after the key
  // press proves that no new notice was posted.
  s().overlay.notice_frames = 0;
  press(SDLK_RETURN);
  EXPECT_FALSE(s().config.show_softkey_bar);
  EXPECT_TRUE(cfg_has("show_softkey_bar=0"));
  EXPECT_EQ(s().overlay.notice_frames, 0) << "no notice for the soft-key bar";

  // Row 1 lies above row 9, so this walk goes down through the end of the page and wraps.
  go_to(1);
  press(SDLK_RIGHT);
  expect_notice("对战赛制: 三回战 (BO3·三局两胜)", 90);
  EXPECT_TRUE(cfg_has("pvp_bo3_mode=1"));
  go_to(4);
  press(SDLK_RETURN);
  EXPECT_TRUE(s().config.online_mode);
  EXPECT_TRUE(cfg_has("online_mode=1"));
  press(SDLK_RETURN);
  expect_notice("通信模式: 本地离线模拟", 90);
  EXPECT_TRUE(cfg_has("online_mode=0"));

  go_to(2);
  press(SDLK_RIGHT);
  EXPECT_EQ(s().config.server_address, "localhost:8765");
  EXPECT_TRUE(cfg_has("server_url=localhost:8765"));
  s().config.server_address = "10.0.0.9:1";
  press(SDLK_LEFT);
  EXPECT_EQ(s().config.server_address, "127.0.0.1:8765") << "an address off the presets goes to the first";

  go_to(25);
  // Moves the first key of action 0 off Up, so that the restored SDLK_UP below can only come from
  // the defaults row.
  bind_action_key(s(), 0, 0, SDLK_y);
  press(SDLK_RETURN);
  EXPECT_EQ(s().config.actions[0].key1, SDLK_UP);
  expect_notice("已恢复默认按键配置", 90);
}

// Both rows close the menu, and they differ in what the event handler reports: resume leaves the
// quit flag false, and quit sets it once the save hook has returned 0.
TEST_F(MenuTest, ResumeAndQuitRows) {
  go_to(26);
  EXPECT_FALSE(press(SDLK_RETURN));
  EXPECT_FALSE(s().menu.open);
  // Choosing resume closed the menu, so it is opened anew before the walk to the quit row.
  reset_menu_state(s(), false);
  s().menu.save_progress_hook = [](DojaRuntime&) { return int32_t{0}; };
  go_to(27);
  EXPECT_TRUE(press(SDLK_SPACE)) << "the quit row asks the caller to quit";
  EXPECT_FALSE(s().menu.open);
}

// "Save progress and quit" where the save is written quits at once; where
// none can be made (no game frame has offered one yet, as on the title; not
// a safe point; the write failed) it says so and quits on the second choice,
// and a menu opened anew asks again.
TEST_F(MenuTest, SaveAndQuitWhereNoSaveCanBeMade) {
  struct Case {
    const char* what;
    // The hook's result picks the notice: 1 means the moment does not allow a save and 2 that
    // writing failed. A null hook counts as no save on offer, and 0, used in ResumeAndQuitRows,
    // lets the quit go ahead at once.
    int32_t (*hook)(DojaRuntime&);
    const char* notice;
  } const cases[] = {
      {"no save offered yet", nullptr, "此处无法存档: 再选一次不存档退出"},
      {"not a safe point", [](DojaRuntime&) { return int32_t{1}; }, "此处无法存档 (事件/过场中): 再选一次不存档退出"},
      {"the write failed", [](DojaRuntime&) { return int32_t{2}; }, "自动存档失败: 再选一次不存档退出"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_menu_state(s(), false);
    // Cleared so that the notice left by the previous case cannot satisfy the check in this one.
    s().overlay.notice_text.clear();
    s().menu.save_progress_hook = c.hook;
    go_to(27);
    EXPECT_FALSE(press(SDLK_RETURN)) << "the first choice only tells";
    EXPECT_TRUE(s().menu.open);
    expect_notice(c.notice, 180);
    // The same key on the same row, with nothing pressed in between, is taken as the confirmation.
    EXPECT_TRUE(press(SDLK_RETURN)) << "the second choice quits";
    EXPECT_FALSE(s().menu.open);
    // Opening the menu anew must forget the first choice. If that memory survived, the next Enter
    // would quit without the warning.
    reset_menu_state(s(), false);
    go_to(27);
    EXPECT_FALSE(press(SDLK_RETURN)) << "a menu opened anew asks again";
  }
  s().menu.save_progress_hook = nullptr;
}

TEST_F(MenuTest, KeyCaptureBindsKeysAndButtons) {
  // The binding rows begin at row 13 with action 0, so row 18 edits actions[5] and row 17 edits
  // actions[4].
  go_to(18);  // cancel
  press(SDLK_RETURN);
  ASSERT_TRUE(s().menu.key_capture_active);
  press(SDLK_z);
  EXPECT_FALSE(s().menu.key_capture_active);
  // A key serves one action at a time. Binding Z to cancel empties the slot in select that held
  // it, and both lines are written, the empty slot as None.
  EXPECT_EQ(s().config.actions[5].key1, SDLK_z);
  EXPECT_EQ(s().config.actions[4].key1, 0) << "Z left select";
  EXPECT_TRUE(cfg_has("cancel_key1=Z"));
  EXPECT_TRUE(cfg_has("select_key1=None"));

  // The pad cell with a keyboard key binds key 1.
  press(SDLK_RIGHT);
  press(SDLK_RIGHT);
  // Columns 0 and 1 hold the two keyboard keys and column 2 holds the pad button.
  ASSERT_EQ(s().menu.column, 2);
  press(SDLK_RETURN);
  press(SDLK_F2);
  EXPECT_EQ(s().config.actions[5].key1, SDLK_F2);

  // A pad button, and a trigger pulled far enough.
  press(SDLK_RETURN);
  menu(button_event(SDL_CONTROLLER_BUTTON_Y));
  // Pad buttons follow the same rule as keys: Y moves to action 5, and action 11, which had it, is
  // left with -1, the empty value for a pad cell. Zero is not used for that, since it is a real
  // SDL button.
  EXPECT_EQ(s().config.actions[5].pad, SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(s().config.actions[11].pad, -1) << "taken from turbo";
  EXPECT_EQ(s().menu.column, 2);
  press(SDLK_RETURN);
  // The trigger must pass 20000, not just reach it. At exactly 20000 the capture keeps waiting,
  // and at 20001 it binds the trigger and takes it from action 10.
  menu(axis_event(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000));
  EXPECT_TRUE(s().menu.key_capture_active);
  menu(axis_event(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20001));
  EXPECT_EQ(s().config.actions[5].pad, kPadRightTrigger);
  EXPECT_EQ(s().config.actions[10].pad, -1);

  // Escape while capturing changes nothing and keeps the menu open; the next one closes it.
  press(SDLK_LEFT);
  press(SDLK_RETURN);
  press(SDLK_ESCAPE);
  EXPECT_FALSE(s().menu.key_capture_active);
  EXPECT_TRUE(s().menu.open);
  // The cell selected is column 1, and its default K is still there after the cancelled capture.
  EXPECT_EQ(s().config.actions[5].key2, SDLK_k);

  // Backspace clears a cell, in capture or not.
  press(SDLK_BACKSPACE);
  // On a binding row Backspace empties the selected cell. It does not go back as it does on a
  // sub-page, and the menu stays open.
  EXPECT_EQ(s().config.actions[5].key2, 0);
  EXPECT_TRUE(cfg_has("cancel_key2=None"));
  press(SDLK_RIGHT);
  press(SDLK_RETURN);
  // Inside a capture Delete is not bound as a key: it empties the pad cell to -1 and ends the
  // capture.
  press(SDLK_DELETE);
  EXPECT_EQ(s().config.actions[5].pad, -1);
  EXPECT_FALSE(s().menu.key_capture_active);

  // On a binding row the cancel and select keys do not act as navigation.
  press(SDLK_x);
  EXPECT_TRUE(s().menu.open);
  press(SDLK_ESCAPE);
  EXPECT_FALSE(s().menu.open);
}

TEST_F(MenuTest, AssistPresetsStepAndWrap) {
  struct Case {
    int row;
    // A pointer to member lets one loop set and read whichever option the case is about.
    int32_t AssistSettings::*field;
    int32_t start;
    int d;
    int32_t want;
  };
  // A start off the list moves to a listed value in the key's direction: 7 goes to 10 on Right and
  // to 5 on Left. Right from 200, above the whole list, wraps to 1. The damage list runs downwards
  // from 100 to 0, so 55 gives 100 on Right and 0 on Left, while 100 steps on to 80.
  const Case cases[] = {
      {2, &AssistSettings::buster_mult, 7, +1, 10},
      {2, &AssistSettings::buster_mult, 7, -1, 5},
      {2, &AssistSettings::buster_mult, 200, +1, 1},
      {2, &AssistSettings::buster_mult, 100, +1, 1},
      {3, &AssistSettings::damage_taken_pct, 55, +1, 100},
      {3, &AssistSettings::damage_taken_pct, 55, -1, 0},
      {3, &AssistSettings::damage_taken_pct, 100, +1, 80},
      {3, &AssistSettings::damage_taken_pct, 0, +1, 100},
      {4, &AssistSettings::encounter_rate_pct, 20000, +1, 0},
      {4, &AssistSettings::encounter_rate_pct, 20000, -1, 10000},
      {7, &AssistSettings::ex_boss_tier, 3, +1, -1},
      {7, &AssistSettings::ex_boss_tier, -1, -1, 3},
      {9, &AssistSettings::run_speed_pct, 400, +1, 100},
      {9, &AssistSettings::run_speed_pct, 400, -1, 300},
      {12, &AssistSettings::custom_gauge_pct, 100, -1, 1000},
  };
  open_menu_page(s(), 1);
  for (const Case& c : cases) {
    // Defaults go in first, so no option changed by an earlier case carries over into this one.
    s().assists.options = AssistSettings();
    s().assists.options.*c.field = c.start;
    s().menu.row = c.row;
    press(c.d > 0 ? SDLK_RIGHT : SDLK_LEFT);
    EXPECT_EQ(s().assists.options.*c.field, c.want) << "row " << c.row << " from " << c.start;
  }
  // The last case steps Left from 100, the first entry, and wraps to 1000, which is the value the
  // file is left with.
  EXPECT_TRUE(cfg_has("assist_custom_gauge_pct=1000"));
}

TEST_F(MenuTest, AssistTogglesAndReset) {
  open_menu_page(s(), 1);
  press(SDLK_RETURN);  // row 0: as Right
  EXPECT_FALSE(s().assists.options.master);
  EXPECT_EQ(value(0), "< 关闭 >");
  press(SDLK_DOWN);
  press(SDLK_RIGHT);
  EXPECT_EQ(s().assists.options.hotkey_mode, 1);
  // Row 0 shows the master switch and the hotkey mode together: with hold mode chosen in row 1, it
  // reads as waiting for F6 to be held.
  EXPECT_EQ(value(0), "< 待命(按住F6) >");
  s().menu.row = 6;
  press(SDLK_LEFT);
  // This option has the states 0, 1 and 2, so Left from the default 0 wraps to 2.
  EXPECT_EQ(s().assists.options.show_ex_boss, 2);
  s().menu.row = 14;
  press(SDLK_RETURN);
  EXPECT_FALSE(s().assists.show_hud);
  EXPECT_TRUE(cfg_has("assist_show_hud=0"));

  // Two options are moved off their defaults so that the reset has something to undo.
  s().assists.options.buster_mult = 50;
  s().assists.options.damage_taken_pct = 0;
  s().menu.row = 15;
  press(SDLK_RETURN);
  // The reset turns the master switch back on and returns the option values to their defaults, but
  // it leaves hotkey_mode and show_hud as the player set them.
  EXPECT_TRUE(s().assists.options.master);
  EXPECT_EQ(s().assists.options.hotkey_mode, 1) << "hold mode stays";
  EXPECT_EQ(s().assists.options.buster_mult, 1);
  EXPECT_EQ(s().assists.options.damage_taken_pct, 100);
  EXPECT_EQ(s().assists.options.show_ex_boss, 0);
  EXPECT_FALSE(s().assists.show_hud) << "the HUD switch is not reset";
  expect_notice("已将全部减负辅助恢复原版默认", 90);
  s().menu.row = 16;
  press(SDLK_RETURN);
  EXPECT_EQ(s().menu.page, 0);
}

// Each assist row by name: the value it shows, what one step or Enter makes
// of it (wrapping at both ends of its list), the value then shown and the
// line written to controls.cfg.
TEST_F(MenuTest, AssistRowsShowStepAndWrap) {
  // In the cases below, grey goes with a value that leaves the game as it was or a switch that is
  // off, and the other colours with a changed value.
  constexpr uint32_t kGreen = 0xFF88FFAAu, kGold = 0xFFFFD874u, kBlue = 0xFF74D8FFu, kGrey = 0xFF98A8C0u;
  struct Case {
    const char* row;
    // Runs on fresh defaults, so an empty function means that the case starts from the default
    // value. These lambdas capture nothing and so convert to plain function pointers.
    void (*start)(AssistSettings&);
    SDL_Keycode key;
    const char* before;
    const char* after;
    uint32_t colour;  // the value's colour after the step
    const char* saved;
  };
  // Lists that wrap are tried from both ends: zenny_rate goes from 1000 to 100 on Right and from
  // 100 to 1000 on Left. For ex_boss_tier the automatic setting is -1, so Left from it gives 3 and
  // Right gives 0.
  const Case cases[] = {
      {"hotkey_mode", [](AssistSettings& a) { a.hotkey_mode = 1; }, SDLK_LEFT, "< 按住生效(Hold) >",
       "< 点按切换(Trigger) >", kGreen, "assist_hotkey_mode=0"},
      {"buster_mult", [](AssistSettings& a) { a.buster_mult = 100; }, SDLK_RIGHT, "< ×100 (百倍炮) >", "< ×1 (原版) >",
       kGrey, "assist_buster_mult=1"},
      {"damage_taken", [](AssistSettings& a) { a.damage_taken_pct = 0; }, SDLK_RIGHT, "< 0% (无伤) >",
       "< 100% (原版) >", kGrey, "assist_damage_pct=100"},
      {"damage_taken", [](AssistSettings&) {}, SDLK_RIGHT, "< 100% (原版) >", "< 80% >", kGreen, "assist_damage_pct=80"},
      {"encounter_rate", [](AssistSettings& a) { a.encounter_rate_pct = 10000; }, SDLK_RIGHT, "< 10000% (步步遇) >",
       "< 0% (不遇敌) >", kBlue, "assist_encounter_pct=0"},
      {"wild_boss_only", [](AssistSettings&) {}, SDLK_RIGHT, "< 关闭 >", "< 开启 (潜行锁定) >", kGreen,
       "assist_wild_boss_only=1"},
      {"show_ex_boss", [](AssistSettings& a) { a.show_ex_boss = 2; }, SDLK_RIGHT, "< 雷达+无视剧情解锁 >", "< 关闭 >",
       kGrey, "assist_show_ex_boss=0"},
      {"ex_boss_tier", [](AssistSettings&) {}, SDLK_LEFT, "< 自动 (按存档) >", "< SP (最强) >", kGold,
       "assist_ex_boss_tier=3"},
      {"ex_boss_tier", [](AssistSettings&) {}, SDLK_RIGHT, "< 自动 (按存档) >", "< V1 (初遇) >", kGold,
       "assist_ex_boss_tier=0"},
      {"zenny_rate", [](AssistSettings& a) { a.zenny_rate_pct = 1000; }, SDLK_RIGHT, "< 1000% >", "< 100% (原版) >",
       kGrey, "assist_zenny_pct=100"},
      {"zenny_rate", [](AssistSettings&) {}, SDLK_LEFT, "< 100% (原版) >", "< 1000% >", kGold, "assist_zenny_pct=1000"},
      {"zenny_rate", [](AssistSettings& a) { a.zenny_rate_pct = 200; }, SDLK_RIGHT, "< 200% >", "< 300% >", kGold,
       "assist_zenny_pct=300"},
      {"run_speed", [](AssistSettings& a) { a.run_speed_pct = 300; }, SDLK_LEFT, "< 300% >", "< 250% >", kGreen,
       "assist_run_speed_pct=250"},
      {"auto_full_hp", [](AssistSettings&) {}, SDLK_RETURN, "< 关闭 >", "< 开启 >", kGreen, "assist_auto_full_hp=1"},
      {"always_escape", [](AssistSettings& a) { a.always_escape = true; }, SDLK_LEFT, "< 开启 >", "< 关闭 >", kGrey,
       "assist_always_escape=0"},
      {"custom_gauge", [](AssistSettings& a) { a.custom_gauge_pct = 500; }, SDLK_RIGHT, "< 500% >", "< 1000% >", kBlue,
       "assist_custom_gauge_pct=1000"},
      {"drop_rank", [](AssistSettings&) {}, SDLK_LEFT, "< 原版 >", "< 强制S级+必掉 >", kGold,
       "assist_drop_rank_mode=2"},
      {"drop_rank", [](AssistSettings& a) { a.drop_rank_mode = 2; }, SDLK_RETURN, "< 强制S级+必掉 >", "< 原版 >", kGrey,
       "assist_drop_rank_mode=0"},
  };
  open_menu_page(s(), kAssistPage);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " from " + c.before);
    s().assists.options = AssistSettings();
    c.start(s().assists.options);
    // Looked up by name, so the case survives a reordering of rows. An unknown name gives -1,
    // which the next line catches before the index is used.
    s().menu.row = menu_row_index(kAssistPage, c.row);
    ASSERT_GE(s().menu.row, 0);
    EXPECT_EQ(value(s().menu.row), c.before);
    press(c.key);
    const MenuRowView v = menu_row_view(s(), kAssistPage, s().menu.row);
    EXPECT_EQ(v.value, c.after);
    EXPECT_EQ(v.value_colour, c.colour);
    EXPECT_TRUE(cfg_has(c.saved));
    // Neither stepping a value nor pressing Enter on a switch may open the text editor, which
    // would swallow the keys that follow.
    EXPECT_EQ(s().menu.text_edit_mode, 0);
  }
}

// The main page's switches: the value and its colour each way.
TEST_F(MenuTest, MainSwitchRowsShowBothWays) {
  constexpr uint32_t kGreen = 0xFF88FFAAu, kGold = 0xFFFFD874u, kBlue = 0xFF74D8FFu, kGrey = 0xFF98A8C0u;
  struct Case {
    const char* row;
    bool HostConfig::*flag;
    const char* on;
    uint32_t on_colour;
    const char* off;
    uint32_t off_colour;
  };
  const Case cases[] = {
      {"online_mode", &HostConfig::online_mode, "< 在线服务器 >", kBlue, "< 本地离线模拟 >", kGrey},
      {"frame_rate", &HostConfig::high_fps_mode, "< 60 FPS 丝滑插值 >", kGreen, "< 15 FPS 原版帧率 >", kGold},
      {"font_mode", &HostConfig::hd_font_mode, "< 高清平滑 (HD) >", kBlue, "< 原版像素 (12px) >", kGold},
      {"softkey_bar", &HostConfig::show_softkey_bar, "< 开启 >", kGreen, "< 关闭 >", kGrey},
      {"save_slots", &HostConfig::auto_save_enabled, "[ 自动存档:开 / 读档 > ]", kBlue, "[ 自动存档:关 / 读档 > ]", kGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const int row = menu_row_index(kMainPage, c.row);
    ASSERT_GE(row, 0);
    for (const bool on : {true, false}) {
      // The flag is set directly and no key is pressed, so this checks only what the row shows.
      // How the keys change and save these settings is covered by SettingRowsSaveAtOnce.
      s().config.*c.flag = on;
      const MenuRowView v = menu_row_view(s(), kMainPage, row);
      EXPECT_EQ(v.value, on ? c.on : c.off);
      EXPECT_EQ(v.value_colour, on ? c.on_colour : c.off_colour);
    }
  }
}

// The hint line under the rows names what the selected row does.
TEST_F(MenuTest, HintLineFollowsTheSelectedRow) {
  struct Case {
    int page;
    const char* row;
    const char* hint;
    int32_t x;
  };
  const Case cases[] = {
      {kMainPage, "online_battle", "←→:建房/快速配对/选房  Enter:出发!", 12},
      {kMainPage, "match_format", "←→/Enter:切换 一回战 / 三回战(BO3)", 12},
      {kMainPage, "server_address", "Enter:手动输入/粘贴地址  ←→:预设切换", 6},
      {kMainPage, "player_name", "Enter:输入/粘贴昵称 (自动保存)", 14},
      {kMainPage, "online_mode", "↑↓:选择  ←→:切换  Enter:确认/改键", 9},
      {kMainPage, "font", "←→/Enter:切换当前模式字体 (即时生效)", 8},
      {kMainPage, "assists", "Enter:进入百倍炮/减伤/Boss潜行等设置", 8},
      {kMainPage, "save_slots", "←→:开关自动存档  Enter:进入读档管理", 10},
      {kMainPage, "key_binding", "↑↓:选择  ←→:切换  Enter:确认/改键", 9},
      {kMainPage, "quit", "↑↓:选择  ←→:切换  Enter:确认/改键", 9},
      {kAssistPage, "assist_master", "Enter/←→:切换开关  Esc/取消:返回主菜单", 8},
      {kAssistPage, "buster_mult", "Enter:手输数值  ←→:预设  (影响排行记录)", 6},
      {kAssistPage, "damage_taken", "Enter:手输数值  ←→:预设  (影响排行记录)", 6},
      {kAssistPage, "encounter_rate", "Enter:手动输入数值  ←→:预设档位切换", 10},
      {kAssistPage, "custom_gauge", "Enter:手动输入数值  ←→:预设档位切换", 10},
      {kAssistPage, "drop_rank", "Enter/←→:切换开关  Esc/取消:返回主菜单", 8},
      {kAssistPage, "back", "Enter/←→:切换开关  Esc/取消:返回主菜单", 8},
      {kSavePage, "auto_save", "Enter/←→:开关自动存档  Esc:返回主菜单", 8},
      {kSavePage, "auto_slot", "Enter:立即读取所选存档  Esc:返回主菜单", 8},
      {kSavePage, "manual_slot", "Enter:立即读取所选存档  Esc:返回主菜单", 8},
      {kSavePage, "back", "Enter:返回主设置菜单  Esc/取消:返回", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The hint depends on the page and row held in the settings, so setting both directly is
    // enough and no walk through the menu is needed.
    s().menu.page = c.page;
    s().menu.row = menu_row_index(c.page, c.row);
    ASSERT_GE(s().menu.row, 0);
    const MenuHint h = menu_row_hint(s());
    EXPECT_STREQ(h.text, c.hint);
    EXPECT_EQ(h.x, c.x);
  }
  // Ties the named row to the constant for the first binding row, so the two cannot drift apart
  // unnoticed.
  EXPECT_EQ(menu_row_index(kMainPage, "key_binding"), kFirstBindingRow);
  // Names are looked up within one page: "assists" belongs to the main page, so the save page
  // answers -1.
  EXPECT_EQ(menu_row_index(kSavePage, "assists"), -1);
}

TEST_F(MenuTest, SaveSlotPageRefusesEmptySlots) {
  open_menu_page(s(), 2);
  EXPECT_EQ(value(1), "(暂无自动存档)");
  EXPECT_EQ(value(2), "(暂无手动存档)");
  press(SDLK_DOWN);
  press(SDLK_RETURN);
  expect_notice("暂无可读取的自动存档", 90);
  press(SDLK_DOWN);
  press(SDLK_RETURN);
  expect_notice("暂无可读取的手动存档", 90);
  EXPECT_TRUE(s().menu.open);
  // A refused slot must leave no load request behind, or the runtime would be asked to load a save
  // that does not exist.
  EXPECT_EQ(rt_->load_request, 0);
  // On this page Enter on row 0 flips auto save, whereas Enter on the main page's save row opens
  // this page.
  s().menu.row = 0;
  press(SDLK_RETURN);
  expect_notice("自动存档: 关闭", 90);
}

TEST_F(MenuTest, TheGameSeesNoKeysWhileTheMenuIsOpen) {
  open_window();
  s().menu.row = 5;  // Z and pad A flip the mute there
  // Z and pad A each flip the mute, so it goes from off to on and back to off. The muted=0 line
  // can only be in the file if the menu acted on these events.
  push(key_event(SDLK_z));
  push(key_event(SDLK_1));
  push(button_event(SDL_CONTROLLER_BUTTON_A));
  rt_->pump_events();
  // The game could learn of a key in three ways, and each must stay silent: the key bits, the key
  // callback logged in g_game_keys, and the polled keypad state.
  EXPECT_EQ(rt_->key_bits, 0);
  EXPECT_TRUE(g_game_keys.empty());
  EXPECT_EQ(rt_->get_keypad_state(), 0);
  EXPECT_TRUE(s().menu.open);
  EXPECT_TRUE(cfg_has("muted=0")) << "muted twice: the menu had both";
}

TEST_F(MenuTest, OverlayHotkeys) {
  press(SDLK_F3);
  expect_notice("帧率模式: 15 FPS (原版帧率)", 90);
  // No multiplier has been chosen yet, so the boost takes the remembered value's default, 100.
  press(SDLK_F7);
  expect_notice("德尔炮强化: ×100", 90);
  press(SDLK_F8);
  expect_notice("遇敌模式: 0% 不遇敌", 90);
  press(SDLK_F6);
  expect_notice("减负辅助总开关: 关闭", 90);
  // No window was opened in this test. The notice from F6 must still be standing afterwards, which
  // shows that F11 posted none of its own.
  press(SDLK_F11);  // fullscreen without a window does nothing
  expect_notice("减负辅助总开关: 关闭", 90);
  EXPECT_TRUE(cfg_has("assist_master=0"));
  EXPECT_TRUE(s().menu.open);
}

// A setting chosen again at the value this program holds is still written:
// another program may have changed it in the file since this one read it,
// and the choice made last is the one the file keeps.
TEST_F(MenuTest, ASettingChosenAgainIsWrittenOverAnotherProgramsChange) {
  struct Case {
    const char* name;
    std::string read;   // the file this program read
    std::string other;  // the file as another program has written it since
    // These lambdas capture the fixture to reach its helpers, so they need std::function; a plain
    // function pointer, as used in the other tables, cannot hold them.
    std::function<void()> choose;
    std::vector<std::string> lines;  // the file then has
  };
  const std::vector<Case> cases = {
      {"a key bound to the slot that holds it",
       "select_key1=Z\n",
       "select_key1=None\ncancel_key1=Z\n",
       [this] {
         // Row 17 is select, and Z is already its first key in memory. The other program has
         // meanwhile given Z to cancel, so the save has to write both lines: Z back to select and
         // None to cancel.
         go_to(17);
         press(SDLK_RETURN);
         press(SDLK_z);
       },
       {"select_key1=Z", "cancel_key1=None"}},
      {"an empty cell cleared",
       "cancel_key2=None\n",
       "cancel_key2=M\n",
       [this] {
         // Right moves to the second key's cell, which is already empty in memory, and Backspace
         // clears it again. The M in the file must give way to None.
         go_to(18);
         press(SDLK_RIGHT);
         press(SDLK_BACKSPACE);
       },
       {"cancel_key2=None"}},
      {"the name entered as it is",
       "player_name=P\n",
       "player_name=OTHER\n",
       [this] {
         // Space opens the name for editing and Enter accepts it untouched, so the name read
         // earlier is written over OTHER.
         s().menu.row = 3;
         press(SDLK_SPACE);
         press(SDLK_RETURN);
       },
       {"player_name=P"}},
      {"an assist number entered as it is",
       "assist_damage_pct=50\n",
       "assist_damage_pct=80\n",
       [this] {
         open_menu_page(s(), 1);
         s().menu.row = 3;
         press(SDLK_RETURN);
         press(SDLK_DELETE);
         // A synthetic key press brings no text event of its own, so the flag is lowered by hand
         // before the digits are sent.
         s().menu.skip_next_text_input = false;
         menu(text_event("50"));
         press(SDLK_KP_ENTER);
       },
       {"assist_damage_pct=50"}},
      {"the default bindings put back where they stand",
       "player_name=P\n",
       "player_name=P\nup_key1=None\n",
       [this] {
         // The bindings in memory are already the defaults. Restoring them must still write
         // up_key1=Up over the None in the file.
         go_to(25);
         press(SDLK_RETURN);
       },
       {"up_key1=Up"}},
      {"the assists reset where they are the defaults",
       "player_name=P\n",
       "player_name=P\nassist_damage_pct=0\n",
       [this] {
         open_menu_page(s(), 1);
         s().menu.row = 15;
         press(SDLK_RETURN);
       },
       {"assist_damage_pct=100"}},
      {"the volume stepped up at its top",
       "master_volume=100\n",
       "master_volume=40\n",
       [this] {
         // The volume cannot go above 100, so the step has no effect in memory but still replaces
         // the 40 in the file.
         go_to(5);
         press(SDLK_RIGHT);
       },
       {"master_volume=100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_settings() = HostSettings();
    s().config.config_path = dir_ + "/controls.cfg";
    // The mixer keeps its volume outside HostSettings, so assigning fresh settings does not reset
    // it and each case sets it here.
    AudioMixer::instance().set_master_volume(100);
    ASSERT_TRUE(platform::write_file_atomic(s().config.config_path, c.read, false));
    s().load();
    // The second write comes after load() and is not loaded again. Memory therefore holds the
    // first file's values while the disk holds the other program's, which is the state each case
    // needs.
    ASSERT_TRUE(platform::write_file_atomic(s().config.config_path, c.other, false));
    reset_menu_state(s(), false);
    c.choose();
    for (const std::string& line : c.lines) EXPECT_TRUE(cfg_has(line)) << line << " in:\n" << cfg();
  }
}

// Calls the actions directly, with no menu or window. They work on the process-wide settings, and
// since the directory in the path does not exist, saving leaves no file behind.
TEST(MenuActionTest, BusterBoostAssistAndEncounterCycles) {
  HostSettings& s = host_settings();
  s = HostSettings();
  s.config.config_path = "/nonexistent-dir/controls.cfg";
  s.assists.options.last_buster_mult = 1;
  s.assists.options.master = false;
  toggle_buster_boost(s);
  EXPECT_EQ(s.assists.options.buster_mult, 2) << "the last value is raised to 2";
  EXPECT_TRUE(s.assists.options.master);
  EXPECT_EQ(s.overlay.notice_text, "德尔炮强化: ×2");
  // Switching off from 100 returns the multiplier to 1 and remembers 100 in last_buster_mult,
  // which the next switch-on would use.
  s.assists.options.buster_mult = 100;
  toggle_buster_boost(s);
  EXPECT_EQ(s.assists.options.buster_mult, 1);
  EXPECT_EQ(s.assists.options.last_buster_mult, 100);
  EXPECT_EQ(s.overlay.notice_text, "德尔炮强化: ×1 (原版)");

  // In hold mode the toggle first returns to the press-to-switch mode, 0, and it also ends with
  // the master switch on.
  s.assists.options.hotkey_mode = 1;
  s.assists.options.master = false;
  toggle_assist(s);
  EXPECT_EQ(s.assists.options.hotkey_mode, 0);
  EXPECT_TRUE(s.assists.options.master);
  EXPECT_EQ(s.overlay.notice_text, "减负辅助总开关: 开启");

  // Four presses make a full round: no encounters, wild bosses only, 500%, then back to 100% with
  // the boss filter off, as the checks after the loop confirm.
  const char* cycle[] = {"遇敌模式: 0% 不遇敌", "遇敌模式: 仅遇野生Boss (潜行)", "遇敌模式: 500% 高遇敌",
                         "遇敌模式: 100% 原版"};
  s.assists.options = AssistSettings();
  for (const char* want : cycle) {
    cycle_encounter_mode(s);
    EXPECT_EQ(s.overlay.notice_text, want);
    EXPECT_EQ(s.overlay.notice_frames, 90);
  }
  EXPECT_EQ(s.assists.options.encounter_rate_pct, 100);
  EXPECT_FALSE(s.assists.options.wild_boss_only);
  // Values outside the round still have a next step: 150 goes to 0, just as 100 does, while 10000
  // below goes back to 100.
  s.assists.options.encounter_rate_pct = 150;
  cycle_encounter_mode(s);
  EXPECT_EQ(s.assists.options.encounter_rate_pct, 0);
  s.assists.options.encounter_rate_pct = 10000;
  s.assists.options.master = false;
  cycle_encounter_mode(s);
  EXPECT_EQ(s.assists.options.encounter_rate_pct, 100);
  EXPECT_FALSE(s.assists.options.master) << "100% leaves the master switch alone";

  // A second notice replaces the first and restarts the count.
  s.overlay.notice_frames = 3;
  toggle_font_mode(s);
  EXPECT_EQ(s.overlay.notice_frames, 90);
  // The settings outlive this test, so they are put back to defaults for whichever test runs next
  // in the process.
  s = HostSettings();
}

TEST(MenuActionTest, FontCycleWithOneFontOnlyTells) {
  HostSettings& s = host_settings();
  s = HostSettings();
  s.config.config_path = "/nonexistent-dir/controls.cfg";
  // The font manager is shared by the process, so another test may have loaded fonts. With two or
  // more the cycle has a font to move to, and the notice checked below would not apply.
  if (font_manager().font_count(FontManager::kHd) >= 2) GTEST_SKIP() << "fonts are loaded in this process";
  cycle_font(s, 1);
  EXPECT_EQ(s.overlay.notice_text, "当前模式仅检测到 1 款字体 (可放 .ttf/.otf 到 fonts/)");
  EXPECT_EQ(s.overlay.notice_frames, 120);
  // With nothing to switch to, the chosen font's name must stay empty: the key only posts the
  // notice.
  EXPECT_TRUE(s.config.hd_font.empty());
  s = HostSettings();
}

}  // namespace
