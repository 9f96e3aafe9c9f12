// Events through the pump under SDL's dummy video driver: key bindings, the
// fixed keypad, controllers, window close, the game's key entry and the
// keypad state; the game clock and sleep.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "runtime/app_descriptor.h"
#include "runtime/sound/audio_mixer.h"
#include "host/shell/game_host.h"
#include "host/config/host_settings.h"
#include "runtime/doja_runtime.h"
#include "tests/common/battle_stand_in.h"
#include "tests/host/sdl_test_window.h"

using namespace tovra;

namespace {

// One call of the game's key entry as the recorder saw it. The defaulted comparison lets a test
// match a whole sequence of calls, order included, against a literal vector.
struct KeyCall {
  int32_t frame, type, key;
  bool operator==(const KeyCall&) const = default;
};
// Filled by record_key, a free function with no fixture to write to. SetUp empties it, and a test
// that loops over cases has to clear it itself.
std::vector<KeyCall> g_calls;

void record_key(DojaRuntime&, int32_t frame, int32_t type, int32_t key) { g_calls.push_back({frame, type, key}); }
void no_clinit(DojaRuntime&) {}
int32_t no_app(DojaRuntime&) { return 0; }
void no_start(DojaRuntime&, int32_t) {}
const AppDescriptor kRecorder{no_clinit, no_app, no_start, record_key};

// Stands in for the process exit. Throwing unwinds out of the pump to the test, so the exit path
// can be checked without ending the test program.
[[noreturn]] void throw_exit(int code) { throw ProgramExit(code); }

// Gives each test a runtime with a hidden window, default settings and a recording game. The
// helpers only queue SDL events; nothing reaches the runtime until pump() or a keypad read takes
// them off the queue.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both drivers must be named before SDL_Init, which picks the video driver. The last argument
    // replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    // The settings are shared by the whole process, so bindings or an open menu left by an earlier
    // test would otherwise show up here.
    host_settings() = HostSettings();
    host_settings().config.config_path = "/nonexistent-dir/controls.cfg";  // saves from hotkeys go nowhere
    set_process_exit(throw_exit);
    rt_ = std::make_unique<DojaRuntime>();
    rt_->set_host(&game_host());
    rt_->app_descriptor = &kRecorder;
    // A frame other than 0 is needed for the key entry to be called. The 5 comes back as the first
    // number of each recorded call.
    rt_->current_frame = 5;
    host_display().window = SDL_CreateWindow("t", 0, 0, 240, 260, SDL_WINDOW_HIDDEN);
    ASSERT_NE(host_display().window, nullptr) << SDL_GetError();
    g_calls.clear();
    // Drops what start-up and window creation queued, so the pump sees just the events a test
    // pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    rt_.reset();  // shuts SDL down
    set_process_exit(nullptr);
    host_settings() = HostSettings();
  }
  void key(SDL_Keycode k, bool down, bool repeat = false, Uint16 mod = 0) {
    SDL_Event ev = testing_sdl::key_event(k, down, repeat, mod);
    SDL_PushEvent(&ev);
  }
  void button(Uint8 b, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    ev.cbutton.type = ev.type;
    ev.cbutton.button = b;
    SDL_PushEvent(&ev);
  }
  void axis(Uint8 a, Sint16 v) {
    SDL_Event ev{};
    ev.type = SDL_CONTROLLERAXISMOTION;
    ev.caxis.type = ev.type;
    ev.caxis.axis = a;
    ev.caxis.value = v;
    SDL_PushEvent(&ev);
  }
  void pump() { rt_->pump_events(); }
  std::unique_ptr<DojaRuntime> rt_;
};

// Up has code 17, so its bit is 1 << 17. Three key-down events on two keys of the action give one
// press call (type 0), and the release call (type 1) comes only when the second key goes up.
TEST_F(InputTest, BoundKeysReachTheGameOncePerChange) {
  key(SDLK_UP, true);
  key(SDLK_UP, true, true);  // auto-repeat
  key(SDLK_w, true);         // the other key of the same action
  EXPECT_EQ(rt_->get_keypad_state(), 1 << 17) << "the keypad read pumps the events";
  key(SDLK_UP, false);
  pump();
  EXPECT_EQ(rt_->key_bits, 1 << 17) << "W still holds up";
  key(SDLK_w, false);
  pump();
  EXPECT_EQ(rt_->key_bits, 0);
  EXPECT_EQ(g_calls, (std::vector<KeyCall>{{5, 0, 17}, {5, 1, 17}}));
}

TEST_F(InputTest, FixedKeypadMapping) {
  const std::vector<std::pair<SDL_Keycode, int>> cases = {
      {SDLK_BACKSPACE, 22}, {SDLK_RETURN, 20}, {SDLK_SPACE, 20}, {SDLK_0, 0},
      {SDLK_7, 7},          {SDLK_KP_3, 3},    {SDLK_KP_0, 0},
  };
  for (const auto& [k, code] : cases) {
    // The cases share the recorder, so each one starts from an empty list and must end with
    // exactly one press and one release, the repeat adding nothing.
    g_calls.clear();
    key(k, true);
    key(k, true, true);
    pump();
    // Code 0 is a real key: it sets bit 0, so the bits read 1 and differ from nothing held.
    EXPECT_EQ(rt_->key_bits, 1 << code) << SDL_GetKeyName(k);
    key(k, false);
    pump();
    EXPECT_EQ(g_calls, (std::vector<KeyCall>{{5, 0, code}, {5, 1, code}})) << SDL_GetKeyName(k);
  }
  key(SDLK_F10, true);  // neither a hotkey nor a key of the pad
  pump();
  EXPECT_EQ(rt_->key_bits, 0);
}

TEST_F(InputTest, ControllerButtonsSticksAndTriggers) {
  button(SDL_CONTROLLER_BUTTON_A, true);
  // Far enough from the centre to count as left, code 16. The trigger at 30000 counts as pressed,
  // code 4, while 5000 further down counts as released.
  axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  pump();
  EXPECT_EQ(rt_->key_bits, (1 << 20) | (1 << 16) | (1 << 4));
  // A tap on the arrow key while the stick holds the same code: its release must not clear the
  // bit.
  key(SDLK_LEFT, true);
  key(SDLK_LEFT, false);
  pump();
  EXPECT_TRUE(rt_->key_bits & (1 << 16)) << "the stick keeps left held";
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  button(SDL_CONTROLLER_BUTTON_A, false);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 5000);
  pump();
  EXPECT_EQ(rt_->key_bits, 0);
  // One press and one release for each of the three codes; the arrow tap added no calls.
  EXPECT_EQ(g_calls.size(), 6u);
}

TEST_F(InputTest, NoKeyEntryWithoutAFrameOrDuringABattle) {
  tovra::test::BattleStandIn battle;
  // The press comes with no frame. Before the release the frame is set back to 5, so only the
  // battle can hold that call back.
  rt_->current_frame = 0;
  key(SDLK_z, true);
  pump();
  rt_->current_frame = 5;
  battle.match = true;
  key(SDLK_z, false);
  pump();
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(rt_->key_bits, 0) << "the bits change in any case";
}

TEST_F(InputTest, TurboHasNoKeyAndSkewsTheClock) {
  key(SDLK_TAB, true);
  pump();
  EXPECT_EQ(rt_->key_bits, 0);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(game_host().turbo_active(*rt_));
  // Only the growth from here on is checked. One clock read adds 12, a sleep of 30 adds 18, and a
  // sleep of 5 adds 0, which leaves the total at 30.
  const int64_t skew = host_settings().clock_skew_ms;
  rt_->current_time_millis();
  EXPECT_EQ(host_settings().clock_skew_ms, skew + 12);
  game_sleep(*rt_, 30);
  EXPECT_EQ(host_settings().clock_skew_ms, skew + 12 + 18);
  game_sleep(*rt_, 5);
  EXPECT_EQ(host_settings().clock_skew_ms, skew + 30) << "a short sleep adds nothing";
  key(SDLK_TAB, false);
  pump();
  EXPECT_FALSE(game_host().turbo_active(*rt_));
}

TEST_F(InputTest, VolumeKeysUnlessBound) {
  // The mixer is shared by the process and SetUp does not reset it, so volume and mute are set
  // here. At 100 the louder key cannot raise the volume, but it still unmutes.
  tovra::AudioMixer::instance().set_master_volume(100);
  tovra::AudioMixer::instance().set_muted(true);
  key(SDLK_EQUALS, true);
  pump();
  EXPECT_EQ(tovra::AudioMixer::instance().master_volume(), 100);
  EXPECT_FALSE(tovra::AudioMixer::instance().muted());
  EXPECT_EQ(host_settings().overlay.notice_text, "主音量: 100%");
  // Both keys go through one pump, and the notice left standing is that of the later one, the
  // mute.
  key(SDLK_MINUS, true);
  key(SDLK_m, true);
  pump();
  EXPECT_EQ(tovra::AudioMixer::instance().master_volume(), 95);
  EXPECT_TRUE(tovra::AudioMixer::instance().muted());
  EXPECT_EQ(host_settings().overlay.notice_text, "静音: 开启");
  // Bound to an action, m is that action's key.
  bind_action_key(host_settings(), 8, 0, SDLK_m);
  // A toggle would turn the mute off here. It stays on and bit 11, the code of action 8, is set
  // instead.
  key(SDLK_m, true);
  pump();
  EXPECT_TRUE(tovra::AudioMixer::instance().muted());
  EXPECT_EQ(rt_->key_bits, 1 << 11);
  key(SDLK_F9, true);
  pump();
  EXPECT_FALSE(tovra::AudioMixer::instance().muted()) << "F9 always toggles";
}

TEST_F(InputTest, SoftkeyBarHotkeyAndTextEvents) {
  // A text event has no key for the game; the pump must pass over it and still handle the F2
  // behind it.
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_PushEvent(&text);
  key(SDLK_F2, true);
  pump();
  EXPECT_FALSE(host_settings().config.show_softkey_bar);
  EXPECT_EQ(host_settings().overlay.notice_text, "底部软键栏: 关闭");
  EXPECT_EQ(host_settings().overlay.notice_frames, 90);
  EXPECT_EQ(rt_->key_bits, 0);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(InputTest, WindowCloseEndsThroughTheExitPath) {
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&ev);
  try {
    pump();
    // FAIL returns from the test at once, so the window check below runs only after the exit was
    // thrown.
    FAIL() << "the pump returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(host_display().window, nullptr) << "shutdown released the window";
}

TEST_F(InputTest, SignalFlagEndsAtTheNextPump) {
  // No event is queued: the flag alone ends the pump. It is global and must be cleared, or the
  // next test's first pump would exit too.
  quit_requested = true;
  EXPECT_THROW(pump(), ProgramExit);
  quit_requested = false;
}

TEST_F(InputTest, KeypadStateAddsScriptedKeysAndHidesKeysInTheMenu) {
  rt_->key_bits = 1 << 20;
  // Each entry is first frame, last frame, key code. The first holds code 17 at 10 and at 12, both
  // ends included; the second is over before frame 8.
  rt_->scripted_keys = {{10, 12, 17}, {3, 4, 99}};
  rt_->frame_count = 8;
  EXPECT_EQ(rt_->get_keypad_state(), 1 << 20);
  rt_->frame_count = 9;
  EXPECT_EQ(rt_->get_keypad_state(), 1 << 20) << "not before the frame of its press event";
  for (int32_t f : {10, 12}) {
    rt_->frame_count = f;
    EXPECT_EQ(rt_->get_keypad_state(), (1 << 20) | (1 << 17)) << "held at frame " << f;
  }
  rt_->frame_count = 13;
  EXPECT_EQ(rt_->get_keypad_state(), 1 << 20);
  // The override replaces the result instead of adding to it: 0x55 comes back without bit 20. It
  // is switched off again before the menu is checked.
  rt_->key_override = 1;
  rt_->key_override_bits = 0x55;
  EXPECT_EQ(rt_->get_keypad_state(), 0x55);
  rt_->key_override = 0;
  host_settings().menu.open = true;
  EXPECT_EQ(rt_->get_keypad_state(), 0);
}

TEST(ClockTest, FastForwardIsAVirtualClockThatNeverSleeps) {
  DojaRuntime rt;
  rt.set_host(&game_host());
  rt.fast_forward = 1;
  // The first read gives 1020 and each further read moves on by 20, whatever real time has passed.
  const int64_t a = rt.current_time_millis();
  const int64_t b = rt.current_time_millis();
  EXPECT_EQ(a, 1020);
  EXPECT_EQ(b - a, 20);
  const int64_t before = SDL_GetTicks64();
  game_sleep(rt, 5000);
  EXPECT_LT(SDL_GetTicks64() - before, 1000u);
}

TEST(ClockTest, MenuTimeIsHiddenFromTheGame) {
  host_settings() = HostSettings();
  DojaRuntime rt;
  rt.set_host(&game_host());
  const int64_t a = rt.current_time_millis();
  // The second read drops by about 100000. The limit of 90000 leaves ten seconds for real time
  // passing between the two reads.
  host_settings().menu.time_ms += 100000;
  const int64_t b = rt.current_time_millis();
  EXPECT_LT(b, a - 90000);
  host_settings() = HostSettings();
}

TEST(BindingTest, RebindingMovesKeysAndButtons) {
  HostSettings s;
  // A key sits in one slot at a time. Z starts as key1 of action 4, so binding it to action 5
  // empties that slot to 0.
  bind_action_key(s, 5, 0, SDLK_z);  // Z to cancel
  EXPECT_EQ(s.config.actions[4].key1, 0);
  EXPECT_EQ(s.config.actions[5].key1, SDLK_z);
  bind_action_key(s, 5, 1, SDLK_z);  // the other slot of the same action
  EXPECT_EQ(s.config.actions[5].key1, 0);
  EXPECT_EQ(s.config.actions[5].key2, SDLK_z);
  // 0 means no key and is not treated as a key to move, so action 1 keeps its own.
  bind_action_key(s, 0, 0, 0);  // unbind
  EXPECT_EQ(s.config.actions[0].key1, 0);
  EXPECT_EQ(s.config.actions[1].key1, SDLK_DOWN);
  // The right trigger moves from action 10 to 6. An empty pad slot is -1, because 0 is button A.
  bind_action_pad(s, 6, kPadRightTrigger);
  EXPECT_EQ(s.config.actions[6].pad, kPadRightTrigger);
  EXPECT_EQ(s.config.actions[10].pad, -1);
}

TEST(BindingTest, ShortNames) {
  // Names are kept short: PrintScreen shows as its first six letters.
  const std::vector<std::pair<int32_t, std::string>> keys = {
      {0, "---"},          {SDLK_BACKSPACE, "Bksp"}, {SDLK_KP_ENTER, "Enter"}, {SDLK_BACKQUOTE, "`"},
      {SDLK_PAGEDOWN, "PgDn"}, {SDLK_RALT, "RAlt"},  {SDLK_KP_7, "KP7"},      {SDLK_a, "A"},
      {SDLK_PRINTSCREEN, "PrintS"},
  };
  for (const auto& [k, name] : keys) EXPECT_EQ(key_short_name(k), name) << k;
  const std::vector<std::pair<int32_t, std::string>> pads = {
      {0, "PadA"}, {4, "Back"}, {5, "---"}, {6, "Start"}, {12, "DpDn"}, {100, "LT"}, {101, "RT"}, {-1, "---"},
  };
  for (const auto& [b, name] : pads) EXPECT_EQ(pad_short_name(b), name) << b;
  // Parsing takes more spellings than the short names shown, such as L2 for LT, and lower case. An
  // unknown name gives -1, the value of an empty slot.
  EXPECT_EQ(parse_pad_name("L2"), kPadLeftTrigger);
  EXPECT_EQ(parse_pad_name("dpleft"), SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(parse_pad_name("nosuch"), -1);
}

}  // namespace
