// A single-game program with a stand-in game, chosen by TOVRA_SINGLE_TEST_GAME:
//   plays   (default) reports what start-up handed it (the settings and the
//           uid in use among it), marks the ScratchPad
//           dirty and plays TOVRA_SINGLE_TEST_FRAMES frames (default 8),
//           printing every key event with its frame, then returns;
//   java    throws a JavaException from its static initialiser;
//   fatal   throws another exception from its start entry;
//   alloc   asks for TOVRA_SINGLE_TEST_ARRAYS (default 16) byte arrays of
//           1 GiB, which a large heap budget allows but a small address
//           space does not.
// TOVRA_SINGLE_TEST_PARTS=none builds it without the online battle engine
// and the verification suites.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "apps/single/single_game.h"
#include "host/shell/game_host.h"
#include "host/config/host_settings.h"
#include "platform/platform.h"
#include "runtime/app_descriptor.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_exception.h"
#include "runtime/self_test_run.h"

namespace {

using tovra::DojaRuntime;

// What the program's entry handed on for --pvp-auto-bot.
bool g_auto_bot = false;

void clinit_ok(DojaRuntime&) { std::printf("CLINIT\n"); }
int32_t app_init(DojaRuntime& rt) { return tovra::new_object(rt, 1, 0, 0); }

void start_play(DojaRuntime& rt, int32_t app) {
  rt.current_frame = app;
  const tovra::HostSettings& s = tovra::host_settings();
  std::printf("RUN headless=%d fast_forward=%d fps=%u max_frames=%d dump=%s scale=%d\n", rt.headless,
              rt.fast_forward, rt.fps, rt.max_frames, rt.dump_ppm_path.c_str(), rt.window_scale);
  const tovra::SelfTestSwitches& asked = tovra::self_test_switches();
  std::printf("FLAGS pvp=%d bot=%d assist=%d autosave=%d\n", asked.pvp, g_auto_bot, asked.assist, asked.autosave);
  std::printf("SAV %s\n", rt.sav_path.c_str());
  std::string sav;
  if (tovra::platform::read_file(rt.sav_path, sav)) std::printf("SAVDATA %s\n", sav.c_str());
  std::string autosave;
  if (tovra::platform::read_file(rt.autosave_path, autosave)) std::printf("AUTOSAVEDATA %s\n", autosave.c_str());
  std::printf("SETTINGS name=%s online=%d server=%s buster=%d damage=%d hd_font=%d\n", s.config.player_name.c_str(),
              s.config.online_mode ? 1 : 0, s.config.server_address.c_str(), s.assists.options.buster_mult, s.assists.options.damage_taken_pct,
              s.config.hd_font_mode ? 1 : 0);
  // The uid the service requests would carry.
  std::printf("UID %s\n", s.config.player_uid.c_str());
  if (rt.scratchpad.size() > rt.data_offset) {
    rt.scratchpad[rt.data_offset] = 0x5A;
    rt.dirty = 1;
  }
  // What is above is seen at once: a test may wait for the run to be under
  // way (its save to be written at the end) before it signals it.
  std::fflush(stdout);
  const char* n = std::getenv("TOVRA_SINGLE_TEST_FRAMES");
  const int frames = n ? std::atoi(n) : 8;
  bool hd_font = s.config.hd_font_mode;
  for (int i = 0; i < frames; ++i) {
    // Each frame's picture carries its number in the blue channel.
    rt.canvas.assign(240 * 240, 0xFF102000u | static_cast<uint32_t>((rt.frame_count + 1) & 0xFF));
    rt.current_time_millis();
    tovra::game_sleep(rt, 0);
    rt.end_frame();
    // A setting changed in the run (F5), as the run goes on with it.
    if (s.config.hd_font_mode != hd_font) {
      hd_font = s.config.hd_font_mode;
      std::printf("HD_FONT %d at %d\n", hd_font ? 1 : 0, rt.frame_count);
    }
  }
  std::printf("RETURNED\n");
}

void key_event(DojaRuntime& rt, int32_t, int32_t type, int32_t key) {
  std::printf("KEY %s %d at %d\n", type == 0 ? "press" : "release", key, rt.frame_count);
}

void clinit_throws_java(DojaRuntime&) { throw tovra::JavaException(7, "java", 0, 0); }
void start_throws_other(DojaRuntime&, int32_t) { throw std::runtime_error("stand-in build failed"); }

void start_alloc(DojaRuntime& rt, int32_t) {
  const char* n = std::getenv("TOVRA_SINGLE_TEST_ARRAYS");
  const int arrays = n ? std::atoi(n) : 16;
  for (int i = 0; i < arrays; ++i) {
    tovra::new_byte_array(rt, 1 << 30);
    std::printf("ARRAY %d\n", i);
  }
  std::printf("RETURNED\n");
}

const tovra::AppDescriptor kPlays{clinit_ok, app_init, start_play, key_event, "test::plays"};
const tovra::AppDescriptor kJavaThrow{clinit_throws_java, app_init, start_play, key_event, "test::java"};
const tovra::AppDescriptor kOtherThrow{clinit_ok, app_init, start_throws_other, key_event, "test::fatal"};
const tovra::AppDescriptor kAlloc{clinit_ok, app_init, start_alloc, key_event, "test::alloc"};

}  // namespace

int main(int argc, char** argv) {
  const std::string game = tovra::platform::env_var("TOVRA_SINGLE_TEST_GAME");
  const bool parts = tovra::platform::env_var("TOVRA_SINGLE_TEST_PARTS") != "none";
  tovra::SingleGameBuild build;
  build.default_jar = "assets/Test/bin/Test.jar";
  build.default_sp = "assets/Test/sp/Test.sp";
  build.window_title = "Stand-in single game";
  build.app = game == "java"    ? &kJavaThrow
              : game == "fatal" ? &kOtherThrow
              : game == "alloc" ? &kAlloc
                                : &kPlays;
  build.online_battle = build.pvp_suites = build.assist_suite = build.autosave_suite = parts;
  if (parts) build.set_pvp_auto_bot = [](bool on) { g_auto_bot = on; };
  return tovra::single_main(argc, argv, build);
}
