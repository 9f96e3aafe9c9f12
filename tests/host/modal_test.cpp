// The text-entry box and the modal settings loop: typed and pasted text,
// commits with their notices, the frozen game clock, paused audio, and the
// way back into the game.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "host/menus/menu_rows.h"
#include "host/menus/settings_menu.h"
#include "host/shell/modal_menu.h"
#include "host/shell/process_exit.h"
#include "menu_fixture.h"
#include "runtime/online_battle.h"

using namespace tovra;
using namespace tovra::testing_menu;

namespace {

class TextEntryTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    reset_menu_state(s(), false);
  }
  void type(const char* text) { menu(text_event(text)); }
};

TEST_F(TextEntryTest, PlayerNameBox) {
  s().menu.row = 3;
  press(SDLK_SPACE);
  ASSERT_EQ(s().menu.text_edit_mode, 2);
  EXPECT_EQ(s().menu.text_edit_buffer, "DELVARO");
  type(" ");  // the Space that opened the box arrives as text: dropped
  EXPECT_EQ(s().menu.text_edit_buffer, "DELVARO");
  press(SDLK_BACKSPACE, KMOD_LCTRL);
  EXPECT_TRUE(s().menu.text_edit_buffer.empty());
  type("名前");
  press(SDLK_BACKSPACE);
  EXPECT_EQ(s().menu.text_edit_buffer, "名") << "Backspace removes a whole character";
  type("a\tb c\x7F");
  EXPECT_EQ(s().menu.text_edit_buffer, "名ab c");
  press(SDLK_DELETE);
  type("0123456789ABCDEFGHIJ");
  EXPECT_EQ(s().menu.text_edit_buffer, "0123456789ABCDEFGH") << "18 bytes at most";
  press(SDLK_DELETE);
  type("0123456789ABCDE名前");
  EXPECT_EQ(s().menu.text_edit_buffer, "0123456789ABCDE名") << "a character that would cross the limit is left out whole";
  press(SDLK_DELETE);
  type("AB\xE5\x90");
  EXPECT_EQ(s().menu.text_edit_buffer, "AB") << "a cut-off character is no text";
  press(SDLK_DELETE);
  type("0123456789ABCDEFGHIJ");
  press(SDLK_RETURN);
  EXPECT_EQ(s().menu.text_edit_mode, 0);
  EXPECT_EQ(s().config.player_name, "0123456789ABCDEFGH");
  EXPECT_EQ(s().overlay.notice_text, "玩家昵称已更新: 0123456789ABCDEFGH");
  EXPECT_EQ(s().overlay.notice_frames, 90);
  EXPECT_TRUE(cfg_has("player_name=0123456789ABCDEFGH"));
  EXPECT_TRUE(s().menu.open);

  press(SDLK_RETURN);
  press(SDLK_ESCAPE);
  EXPECT_EQ(s().menu.text_edit_mode, 0);
  EXPECT_TRUE(s().menu.open) << "Escape leaves the box, not the menu";
  press(SDLK_RETURN);
  press(SDLK_DELETE);
  type("   ");
  press(SDLK_RETURN);
  EXPECT_EQ(s().config.player_name, "0123456789ABCDEFGH") << "an empty name changes nothing";
}

TEST_F(TextEntryTest, ServerAddressGetsItsPortAndGoesOnline) {
  s().menu.row = 2;
  press(SDLK_RETURN);
  ASSERT_EQ(s().menu.text_edit_mode, 1);
  type("x");  // the first text event after opening is dropped
  EXPECT_EQ(s().menu.text_edit_buffer, "127.0.0.1:8765");
  press(SDLK_DELETE);
  type("  10.1.2.3 ");
  EXPECT_EQ(s().menu.text_edit_buffer, "10.1.2.3") << "no spaces in an address";
  press(SDLK_RETURN);
  EXPECT_EQ(s().config.server_address, "10.1.2.3:8765");
  EXPECT_TRUE(s().config.online_mode);
  EXPECT_TRUE(cfg_has("server_url=10.1.2.3:8765"));
  EXPECT_TRUE(cfg_has("online_mode=1"));
  EXPECT_EQ(s().overlay.notice_text, "正在连接 10.1.2.3:8765...");
}

TEST_F(TextEntryTest, NumberBoxes) {
  struct Case {
    int row;
    const char* typed;
    int32_t AssistSettings::*field;
    int32_t want;
    const char* notice;
  };
  const Case cases[] = {
      {2, "0", &AssistSettings::buster_mult, 1, "德尔炮倍率: ×1"},  // clamped by normalising
      {2, "12a3", &AssistSettings::buster_mult, 123, "德尔炮倍率: ×123"},
      {3, "999999999", &AssistSettings::damage_taken_pct, 500, "受伤倍率: 500%"},
      {4, "-5", &AssistSettings::encounter_rate_pct, 5, "遇敌率: 5%"},
      {7, "-1", &AssistSettings::ex_boss_tier, -1, "EX Boss形态: 自动"},
      {7, "2-", &AssistSettings::ex_boss_tier, 2, "EX Boss形态: V3"},
      {8, "300", &AssistSettings::zenny_rate_pct, 300, "金钱倍率: 300%"},
      {9, "10", &AssistSettings::run_speed_pct, 50, "跑步速度: 50%"},
      {12, "777", &AssistSettings::custom_gauge_pct, 777, "自定义槽速度: 777%"},
  };
  open_menu_page(s(), 1);
  for (const Case& c : cases) {
    s().menu.row = c.row;
    s().assists.options.master = false;
    press(SDLK_RETURN);
    ASSERT_GE(s().menu.text_edit_mode, 10);
    press(SDLK_DELETE);
    s().menu.skip_next_text_input = false;
    type(c.typed);
    press(SDLK_KP_ENTER);
    EXPECT_EQ(s().assists.options.*c.field, c.want) << c.typed;
    EXPECT_EQ(s().overlay.notice_text, c.notice);
    EXPECT_FALSE(s().assists.options.master) << "a number leaves the master switch alone";
  }
  EXPECT_TRUE(cfg_has("assist_custom_gauge_pct=777"));

  // A lone minus cancels; the box shows the current value with its sign.
  s().menu.row = 7;
  press(SDLK_RETURN);
  EXPECT_EQ(s().menu.text_edit_buffer, "2");
  press(SDLK_DELETE);
  s().menu.skip_next_text_input = false;
  type("-");
  s().overlay.notice_text.clear();
  press(SDLK_RETURN);
  EXPECT_EQ(s().assists.options.ex_boss_tier, 2);
  EXPECT_TRUE(s().overlay.notice_text.empty());
}

TEST_F(TextEntryTest, PasteKeepsOnlyWhatTheBoxAccepts) {
  open_menu_page(s(), 1);
  s().menu.row = 8;
  press(SDLK_RETURN);
  press(SDLK_DELETE);
  ASSERT_EQ(SDL_SetClipboardText("ab12cd34-56789"), 0);
  press(SDLK_v, KMOD_RCTRL);
  EXPECT_EQ(s().menu.text_edit_buffer, "123456");
  press(SDLK_v);  // without Ctrl a V is just a key; text comes as text events
  EXPECT_EQ(s().menu.text_edit_buffer, "123456");
}

class ModalLoopTest : public MenuFixture {
 protected:
  // The menu's quit row, where no game has offered a save: the program ends
  // with 0.
  void quit_without_a_save() {
    push(key_event(SDLK_UP));      // row 27
    push(key_event(SDLK_RETURN));  // no game has offered a save: it only says so
    push(key_event(SDLK_RETURN));  // quit without one
    try {
      open_settings_menu(*rt_);
      ADD_FAILURE() << "the program should have ended";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 0);
    }
  }
};

TEST_F(ModalLoopTest, FreezesTheGameAndComesBack) {
  open_window();
  s().config.hd_font_mode = false;
  rt_->key_bits = 1 << 20;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_TRUE(AudioMixer::instance().open_device());
  const SDL_AudioDeviceID dev = AudioMixer::instance().device();
  s().overlay.set_notice("start", 90);

  std::atomic<int> status_inside{-1};
  const int64_t before = rt_->current_time_millis();
  const double wall0 = platform::steady_ms_precise();
  std::thread closer([&] {
    platform::sleep_ms(200);
    status_inside = SDL_GetAudioDeviceStatus(dev);
    SDL_Event esc = key_event(SDLK_ESCAPE);
    SDL_PushEvent(&esc);
  });
  push(key_event(SDLK_DOWN));
  EXPECT_TRUE(open_settings_menu(*rt_));
  closer.join();
  const double wall = platform::steady_ms_precise() - wall0;
  const int64_t after = rt_->current_time_millis();

  EXPECT_FALSE(s().menu.open);
  EXPECT_FALSE(modal_menu_running);
  EXPECT_EQ(rt_->key_bits, 0) << "keys held before the menu are let go";
  EXPECT_EQ(s().menu.row, 1) << "the queued Down reached the menu";
  EXPECT_EQ(status_inside.load(), SDL_AUDIO_PAUSED);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(dev), SDL_AUDIO_PLAYING);
  EXPECT_GE(wall, 200.0);
  EXPECT_GE(s().menu.time_ms, 190);
  EXPECT_LT(static_cast<double>(after - before), wall - 150.0) << "the menu's time is hidden from the game clock";
  // One composed and presented frame per 16 ms pass, each counting the notice down.
  const int passes = 90 - s().overlay.notice_frames;
  EXPECT_GE(passes, 2);
  EXPECT_LE(passes, static_cast<int>(wall / 16.0) + 1);
  EXPECT_TRUE(g_game_keys.empty() || g_game_keys.back().type == 1);

  AudioMixer::instance().close();
}

TEST_F(ModalLoopTest, QuitRowLeavesThroughTheExitPathWithSettingsSaved) {
  open_window();
  quit_without_a_save();
  EXPECT_TRUE(cfg_has("show_softkey_bar=1"));
}

// A menu that nobody closes in a frame-limited run: the frames it shows
// count towards the limit, which ends the run there as at the limit in the
// game (its status, which a quit never has here; no settings saved; the
// menu's picture dumped). The game's own frame count stays where the menu
// found it, even when the menu opened on the last frame.
TEST_F(ModalLoopTest, TheFrameLimitEndsAMenuNobodyCloses) {
  struct Case {
    int32_t limit, frame;
    int shown;
  };
  const Case cases[] = {{10, 4, 6}, {5, 4, 1}, {4, 4, 1}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frame) + " of " + std::to_string(c.limit));
    // Each end shut SDL down with the run.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    open_window();
    rt_->max_frames = c.limit;
    rt_->frame_count = c.frame;
    rt_->frame_limit_exit_code = 1;
    rt_->dump_ppm_path = dir_ + "/end" + std::to_string(c.limit) + ".ppm";
    s().overlay.set_notice("start", 90);
    try {
      open_settings_menu(*rt_);
      FAIL() << "the program should have ended";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 1);
    }
    EXPECT_EQ(90 - s().overlay.notice_frames, c.shown) << "one presented frame for each frame the limit left";
    EXPECT_EQ(rt_->frame_count, c.frame);
    EXPECT_FALSE(s().menu.open);
    EXPECT_FALSE(modal_menu_running);
    EXPECT_TRUE(cfg().empty()) << "the frame limit saves no settings";
    std::string ppm;
    ASSERT_TRUE(platform::read_file(rt_->dump_ppm_path, ppm));
    EXPECT_EQ(ppm.rfind("P6\n", 0), 0u);
  }
  // The loop itself says the program is to end there.
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  open_window();
  const HostDisplay& d = host_display();
  bool at_limit = false;
  EXPECT_TRUE(run_settings_menu(s(), d.window, d.renderer, d.base_texture, d.hd_texture, rt_->canvas.data(), nullptr,
                                nullptr, 3, 3, 2, &at_limit));
  EXPECT_TRUE(at_limit);
}

// A signal that comes while the menu is open ends the run as a signal does
// anywhere (an unattended battle run gives its own status then), with the
// settings saved; the menu's own quit is a plain quit.
TEST_F(ModalLoopTest, ASignalInTheMenuEndsTheRunAsASignalDoes) {
  static int seen = 0;
  const auto saved_hook = online_battle_hooks.signal_status;
  online_battle_hooks.signal_status = [](DojaRuntime&, int, int signal) {
    seen = signal;
    return 7;
  };
  open_window();
  quit_requested = true;
  quit_signal = SIGHUP;
  try {
    open_settings_menu(*rt_);
    ADD_FAILURE() << "the program should have ended";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 7);
  }
  quit_requested = false;
  quit_signal = 0;
  EXPECT_EQ(seen, SIGHUP);
  EXPECT_TRUE(cfg_has("show_softkey_bar=1")) << "the settings saved";

  seen = 0;
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  open_window();
  quit_without_a_save();
  EXPECT_EQ(seen, 0) << "no signal came";
  online_battle_hooks.signal_status = saved_hook;
}

TEST_F(ModalLoopTest, NoWindowNoLoopAndNoReentry) {
  EXPECT_FALSE(run_settings_menu(s(), nullptr, nullptr, nullptr, nullptr, rt_->canvas.data(), nullptr, nullptr, 3, 3));
  EXPECT_FALSE(s().menu.open);
  modal_menu_running = true;
  open_window();
  push(key_event(SDLK_DOWN));
  EXPECT_TRUE(open_settings_menu(*rt_));
  EXPECT_FALSE(s().menu.open) << "a second loop never starts";
  modal_menu_running = false;
}

TEST_F(ModalLoopTest, EscapeAndStartOpenItFromThePump) {
  open_window();
  push(key_event(SDLK_F1));
  // The menu runs inside this pump; close it from another thread.
  std::thread closer([] {
    platform::sleep_ms(50);
    SDL_Event f1 = key_event(SDLK_F1);
    SDL_PushEvent(&f1);
  });
  rt_->pump_events();
  closer.join();
  EXPECT_FALSE(s().menu.open);
  EXPECT_EQ(rt_->key_bits, 0);
  push(key_event(SDLK_z));
  // The menu's loop stopped polling mid-round; SDL ends that round at the next poll.
  rt_->pump_events();
  rt_->pump_events();
  EXPECT_EQ(rt_->key_bits, 1 << 20) << "the game has its keys back";
  EXPECT_EQ(g_game_keys, (std::vector<KeyCall>{{0, 20}}));

  // START on a pad opens it too; Start in the menu closes it.
  std::thread closer2([] {
    platform::sleep_ms(50);
    SDL_Event start = button_event(SDL_CONTROLLER_BUTTON_START);
    SDL_PushEvent(&start);
  });
  push(button_event(SDL_CONTROLLER_BUTTON_START));
  rt_->pump_events();
  closer2.join();
  rt_->pump_events();
  EXPECT_FALSE(s().menu.open);
  EXPECT_EQ(rt_->key_bits, 0) << "opening the menu let go of Z";
}

}  // namespace
