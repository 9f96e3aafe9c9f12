// Entry of the four single-game programs (tovra_qeb_jp, tovra_qeb_en,
// tovra_vyr_jp, tovra_vyr_en): one command line for all four, one start-up,
// run and exit. Each program only supplies its build's values.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/self_test_run.h"
#include "startup/command_line.h"

namespace tovra {

class DojaRuntime;
struct AppDescriptor;

// What differs between the four programs.
struct SingleGameBuild {
  const char* default_jar = "";
  const char* default_sp = "";
  const char* window_title = "";
  const AppDescriptor* app = nullptr;
  // Parts of a program that come from other libraries. A switch that needs
  // one of them is refused with a clear line while it is not linked, rather
  // than silently playing the game without it.
  bool online_battle = false;   // the online battle driver that takes --pvp-create / --pvp-join
  bool pvp_suites = false;      // --pvp-self-test
  bool assist_suite = false;    // --assist-self-test
  bool autosave_suite = false;  // --autosave-self-test
  // Hand the online battle engine --pvp-auto-bot and, from the first frame
  // on, the game for its suites (null without the engine).
  void (*set_pvp_auto_bot)(bool on) = nullptr;
  void (*set_pvp_suites_driving)(bool on) = nullptr;
};

// The option state of main while it reads the line.
struct SingleGameOptions {
  std::string jar_path;
  std::string sp_path;
  std::string dump_path;
  std::string asset_dir;  // --asset-dir: the folder holding assets/, searched first
  int32_t window_scale = 3;
  int32_t frame_rate = 60;
  int32_t frame_limit = 0;  // 0: none
  bool headless = false;
  bool fast_forward = false;
  bool sav_given = false;     // a non-empty --sav
  bool server_given = false;  // --server seen earlier on the line
  SelfTestSwitches self_tests;
  bool pvp_auto_bot = false;
  std::string pixel_font_path;
  std::string hd_font_path;
  bool help = false;  // --help or -h: reading stopped there
  std::vector<std::string> refused;   // the line of the value that ended the reading
  std::vector<std::string> warnings;  // values held to their usage's range
};

// Reads argv[1..argc-1] (startup/command_line.h). The runtime's run flags, the
// touch switch and the scripted keys are written at once (the self-test and
// bot switches stay in the options, for the entry to hand on); the settings'
// override slots through the setters below. A value that is refused ends the
// reading with its line in `refused` (the program then ends with exit 1).
SingleGameOptions read_single_game_options(int argc, char** argv, const SingleGameBuild& build, DojaRuntime& rt);
// After the whole line: font paths, then the runtime's headless, frame rate,
// fast-forward and (with a positive frame limit) frame limit and dump path.
void apply_single_game_options(const SingleGameOptions& options, DojaRuntime& rt);
// The --help text, with the program path as given and the build's paths.
std::string single_game_usage(const char* program, const SingleGameBuild& build);
// Every option the line knows, in the usage's order.
const std::vector<OptionSpec>& single_game_option_specs();

// The whole program; returns its exit code (0 normal end or --help, 1 start-up
// refused or failed, 2 uncaught JavaException, 3 any other fatal error).
int single_main(int argc, char** argv, const SingleGameBuild& build);


// ---- setters over the process-wide HostSettings ----
// Assist overrides: the value is stored unclamped; apply_overrides clamps it.
void set_buster_mult_option(int32_t value);
void set_damage_pct_option(int32_t value);
void set_encounter_pct_option(int32_t value);
void set_wild_boss_only_option(bool value);
void set_show_ex_boss_option(int32_t value);
void set_ex_boss_tier_option(int32_t value);
void set_zenny_pct_option(int32_t value);
void set_run_speed_pct_option(int32_t value);
void set_auto_full_hp_option(bool value);
void set_always_escape_option(bool value);
void set_custom_gauge_pct_option(int32_t value);
void set_drop_rank_mode_option(int32_t value);
// 0 pixel, 1 HD; any other value changes nothing.
void set_font_mode_option(int32_t mode);
// Each non-empty path forces that mode's font; an empty one leaves it.
void set_font_path_options(const std::string& pixel_path, const std::string& hd_path);
// action 0 none, 1 create, 2 join; room 0 asks for a quick match.
void set_pending_lobby_action(int32_t action, uint32_t room);
void set_bo3_option(int32_t value);
void set_translation_path_option(const std::string& path);
void set_config_path_option(const std::string& path);
void set_sav_path_option(const std::string& path);
void set_online_option(const std::string& server, bool online);
void set_identity_options(const std::string& uid, const std::string& name);

}  // namespace tovra
