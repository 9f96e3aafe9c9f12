// A windowed runtime under SDL's dummy video driver with synthetic events,
// shared by the menu, modal loop, touch and overlay tests.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/app_descriptor.h"
#include "host/shell/game_host.h"
#include "host/config/host_settings.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/sound/audio_mixer.h"
#include "host/shell/modal_menu.h"
#include "tests/host/sdl_test_window.h"

namespace tovra::testing_menu {

// The defaulted comparison covers both fields, so a test can match a recorded call, or a whole
// vector of them, against expected pairs.
struct KeyCall {
  int32_t type, key;
  bool operator==(const KeyCall&) const = default;
};
// An inline variable is one object for every source file that includes this header. It outlives
// each fixture, so SetUp empties it.
inline std::vector<KeyCall> g_game_keys;

inline void record_key(DojaRuntime&, int32_t, int32_t type, int32_t key) { g_game_keys.push_back({type, key}); }
inline void no_clinit(DojaRuntime&) {}
inline int32_t no_app(DojaRuntime&) { return 0; }
inline void no_start(DojaRuntime&, int32_t) {}
// The runtime runs against this table instead of a game: the first three callbacks do nothing, and
// the fourth logs each key it receives.
inline const AppDescriptor kRecorder{no_clinit, no_app, no_start, record_key};

// Turns a request to end the process into a ProgramExit exception, which a test can catch while
// the test binary keeps running.
[[noreturn]] inline void throw_exit(int code) { throw ProgramExit(code); }

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both drivers must be chosen before SDL_Init, which reads these variables when it brings a
    // subsystem up.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    dir_ = platform::make_private_temp_dir("tovra_host_menu");
    ASSERT_FALSE(dir_.empty());
    // The settings are shared by the whole process, so each test starts from defaults. The path is
    // set after the assignment, which would otherwise wipe it, and sends saves to the private
    // directory.
    host_settings() = HostSettings();
    s().config.config_path = dir_ + "/controls.cfg";
    AudioMixer::instance().set_master_volume(100);
    AudioMixer::instance().set_muted(false);
    set_process_exit(throw_exit);
    rt_ = std::make_unique<DojaRuntime>();
    rt_->set_host(&game_host());
    rt_->app_descriptor = &kRecorder;
    rt_->current_frame = 5;
    // 240 by 240 pixels of opaque black, the alpha being in the top byte.
    rt_->canvas.assign(240 * 240, 0xFF000000u);
    g_game_keys.clear();
  }
  // A window of the given size with a software renderer and both textures.
  void open_window(int w = 720, int h = 780) { testing_sdl::attach_window(*rt_, w, h); }
  void TearDown() override {
    rt_.reset();
    set_process_exit(nullptr);
    host_settings() = HostSettings();
    platform::remove_tree(dir_);
  }
  HostSettings& s() { return host_settings(); }
  std::string cfg() {
    std::string t;
    platform::read_file(s().config.config_path, t);
    return t;
  }
  // Reads the file afresh on each call. The added newline pins the end of the value, so
  // "master_volume=10" is not found in "master_volume=100".
  bool cfg_has(const std::string& line) { return cfg().find(line + "\n") != std::string::npos; }

  static SDL_Event key_event(SDL_Keycode k, bool down = true, bool repeat = false, Uint16 mod = 0) {
    return testing_sdl::key_event(k, down, repeat, mod);
  }
  static SDL_Event text_event(const char* text) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    ev.text.type = SDL_TEXTINPUT;
    // Text longer than the event's fixed buffer is cut to fit and still ends in a null.
    SDL_strlcpy(ev.text.text, text, sizeof ev.text.text);
    return ev;
  }
  static SDL_Event button_event(Uint8 b, bool down = true) {
    SDL_Event ev{};
    ev.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    ev.cbutton.type = ev.type;
    ev.cbutton.button = b;
    return ev;
  }
  static SDL_Event axis_event(Uint8 a, Sint16 v) {
    SDL_Event ev{};
    ev.type = SDL_CONTROLLERAXISMOTION;
    ev.caxis.type = ev.type;
    ev.caxis.axis = a;
    ev.caxis.value = v;
    return ev;
  }
  static SDL_Event finger_event(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.type = type;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    return ev;
  }
  static SDL_Event mouse_event(Uint32 type, int x, int y) {
    SDL_Event ev{};
    ev.type = type;
    // Motion and button events are different members of the SDL_Event union, with their
    // coordinates at different places, so each kind fills its own member.
    if (type == SDL_MOUSEMOTION) {
      ev.motion.type = type;
      ev.motion.x = x;
      ev.motion.y = y;
    } else {
      ev.button.type = type;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.x = x;
      ev.button.y = y;
    }
    return ev;
  }
  // One event into the open menu, as the pump or the modal loop hands it over.
  bool menu(const SDL_Event& ev) {
    // Starts false, so a true result means that this very event asked to quit.
    bool quit = false;
    handle_host_key(s(), ev, host_display().window, host_display().renderer, rt_->window_scale, quit);
    return quit;
  }
  bool press(SDL_Keycode k, Uint16 mod = 0) { return menu(key_event(k, true, false, mod)); }
  void push(const SDL_Event& ev) {
    // SDL_PushEvent takes a non-const pointer and copies the event into its queue. Nothing reaches
    // the runtime until the queue is pumped, unlike menu(), which delivers at once.
    SDL_Event copy = ev;
    SDL_PushEvent(&copy);
  }

  std::unique_ptr<DojaRuntime> rt_;
  std::string dir_;
};

}  // namespace tovra::testing_menu
