// Start-up, run and exit of a single-game program.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "apps/single/single_game.h"
#include "host/shell/display_check.h"
#include "host/shell/game_host.h"
#include "host/shell/game_run.h"
#include "host/config/host_settings.h"
#include "runtime/self_test_run.h"
#include "host/shell/runtime_init.h"
#include "host/shell/startup_guard.h"
#include "host/shell/variants.h"
#include "platform/platform.h"
#include "runtime/app_descriptor.h"
#include "runtime/doja_runtime.h"
#include "runtime/heap_budget.h"

namespace fs = std::filesystem;

namespace tovra {

namespace {

// On Linux a program started from a terminal already writes to it, and one
// started without a terminal has nothing to attach to.
void attach_parent_console() {}

// ---- the assist and autosave suites' scratch folder ----

std::string g_scratch_dir;

// Runs through atexit. An empty name means there is nothing to remove, and clearing it afterwards
// makes a second call harmless.
void remove_scratch_dir() {
  if (g_scratch_dir.empty()) return;
  platform::remove_tree(g_scratch_dir);
  g_scratch_dir.clear();
}

bool copy_if_present(const std::string& from, const std::string& to) {
  std::error_code ec;
  // A missing source counts as success: --sav may name a file that does not exist yet, or one
  // without an .autosave beside it, and the suite then starts without that file. False is left for
  // a copy that failed.
  if (!fs::exists(from, ec)) return true;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

// The autosave suite writes the game's own save into the overlay and replaces
// its .autosave, and the assist suite's run of the game (its start-up
// included) writes the ScratchPad through to the overlay as any run does. A
// suite therefore always runs on files in a new folder that only this process
// uses, removed when the process ends: empty ones, or copies of the overlay
// that --sav names, which itself stays untouched. `suite` names the folder
// and the files ("autosave" or "assist").
bool prepare_suite_scratch(bool sav_given, const std::string& suite) {
  const std::string dir = platform::make_private_temp_dir("tovra_" + suite + "_selftest_");
  if (dir.empty()) {
    std::cerr << "Cannot create a temporary folder for the " << suite << " self-test\n";
    return false;
  }
  // Recorded before the copying starts, so that the exit handler also removes the folder when a
  // copy fails and the program ends early.
  g_scratch_dir = dir;
  static bool registered = false;
  // Registers the handler once per process. If atexit fails, `registered` stays false and another
  // call would try again.
  if (!registered) registered = std::atexit(remove_scratch_dir) == 0;

  std::string name = "tovra_" + suite + "_selftest.sav";
  if (sav_given) {
    const std::string given = host_settings().overrides.sav_path_override;
    const std::string given_name = fs::path(given).filename().string();
    // A path that ends in a slash has no file name, and the default name is kept. Otherwise
    // "saves/my.sav" becomes my.sav in the scratch folder, with its my.sav.autosave next to it.
    if (!given_name.empty()) name = given_name;
    const std::string copy = (fs::path(dir) / name).string();
    if (!copy_if_present(given, copy) || !copy_if_present(given + ".autosave", copy + ".autosave")) {
      std::cerr << "Cannot copy " << given << " for the " << suite << " self-test\n";
      return false;
    }
  }
  // From here on the override names the scratch file, with or without --sav. This has to happen
  // before the runtime is initialised and after the given path has been read from the same
  // override.
  set_sav_path_option((fs::path(dir) / name).string());
  return true;
}

// Switches whose code is not linked into this program: one line each.
int refuse_missing_parts(const SingleGameBuild& build, const SelfTestSwitches& asked) {
  // The lobby switches leave their trace only in the settings, not in the options, so this check
  // works only after the line has been read.
  const HostSettings& s = host_settings();
  int refused = 0;
  // Prints and counts instead of stopping, so one start reports every switch that cannot be
  // served.
  auto refuse = [&](const char* option, const char* part) {
    std::cerr << "[Fatal Error] " << option << ": this program is built without " << part << "\n";
    ++refused;
  };
  if (s.lobby.action == 1 && !build.online_battle) refuse("--pvp-create", "the online battle engine");
  if (s.lobby.action == 2 && !build.online_battle) refuse("--pvp-join", "the online battle engine");
  if (asked.pvp && !build.pvp_suites) refuse("--pvp-self-test", "the online battle verification suites");
  if (asked.assist && !build.assist_suite) refuse("--assist-self-test", "the assist verification suite");
  if (asked.autosave && !build.autosave_suite)
    refuse("--autosave-self-test", "the autosave verification suite");
  return refused;
}

}  // namespace

std::string single_game_usage(const char* program, const SingleGameBuild& build) {
  std::string u;
  u += "Usage: ";
  // Null pointers are replaced by an empty string here and for the two paths below, as appending a
  // null pointer to a std::string is undefined.
  u += program ? program : "";
  u += " [options]\n";
  u += "  --jar <path>          Path to original .jar file (default: ";
  u += build.default_jar ? build.default_jar : "";
  u += ")\n";
  u += "  --sp <path>           Path to original .sp file  (default: ";
  u += build.default_sp ? build.default_sp : "";
  u += ")\n";
  u += "  --asset-dir <path>    Folder holding assets/ (searched first for the .jar and .sp)\n";
  // This text is kept by hand. A changed option or range has to be changed here as well as in
  // kOptions and the option readers; "--run-speed-pct", for example, has its 50..500 both here and
  // in its reader.
  u += "  --sav <path>          Path to .sav overlay file  (default: <sp>.sav)\n"
       "  --config <path>       Path to keybinding config  (default: controls.cfg)\n"
       "  --server <host:port>  Connect to tovra_server    (e.g. 127.0.0.1:8765)\n"
       "  --pvp-create          Auto-create an online PvP Wirebout room on boot\n"
       "  --pvp-bo3             Use Triple Battle (BO3 / Best-of-3) format when creating a room\n"
       "  --pvp-join <room_id>  Auto-join PvP room <room_id> (0 = quick match)\n"
       "  --pvp-self-test       Run headless 213-chip PvP symmetry & GGPO rollback suite\n"
       "  --pvp-auto-bot        Drive automated PvP inputs in --pvp-create/--pvp-join\n"
       "  --assist-self-test    Run headless Assist/QoL cheat & PvP isolation suite\n"
       "  --autosave-self-test  Run headless Auto-Save / Manual-Save dual-slot verification suite\n"
       "  --buster-mult <N>     Buster damage multiplier (1..9999)\n"
       "  --damage-pct <N>      Incoming damage percentage (0..500)\n"
       "  --encounter-pct <N>   Encounter rate percentage (0..10000)\n"
       "  --wild-boss-only      Enable Wild Boss Only Stealth\n"
       "  --show-ex-boss <0..2> 0=Off, 1=Radar HUD, 2=Radar + Force Unlock\n"
       "  --ex-boss-tier <-1..3> -1=Auto, 0..3=Force V1..SP tier\n"
       "  --zenny-pct <N>       Zenny reward percentage (0..10000)\n"
       "  --run-speed-pct <N>   Overworld run speed percentage (50..500)\n"
       "  --auto-full-hp        Restore full HP after battle win/escape\n"
       "  --always-escape       100% escape success in escapable battles\n"
       "  --custom-gauge-pct <N> Custom gauge fill speed percentage (50..10000)\n"
       "  --drop-rank-mode <0..2> 0=Off, 1=Always Drop, 2=S-Rank + Always Drop\n"
       "  --offline             Use built-in offline Helvar i-mode simulation\n"
       "  --uid <id>            Override subscriber UID for cloud saves/rankings\n"
       "  --name <nick>         Override player nickname   (up to 12 ASCII chars)\n"
       "  --scale <int>         Window scale factor (default: 3 -> 720x780)\n"
       "  --fps <int>           Target render FPS (default: 60)\n"
       "  --lang <mode>         Language overlay mode (JP ROM): auto, zh, orig (jp)\n"
       "  --translation <path>  Path to Chinese translation JSON file\n"
       "  --font-mode <mode>    Font rendering mode: hd (default), pixel\n"
       "  --font <path>         Override font file for both pixel and HD modes\n"
       "  --pixel-font <path>   Override 12px pixel font file (.ttf/.ttc/.otf)\n"
       "  --hd-font <path>      Override HD smooth font file (.ttf/.ttc/.otf)\n"
       "  --headless            Run without opening an SDL window\n"
       "  --fast-forward        Disable frame sleep for rapid testing\n"
       "  --touch               Show the on-screen touch pad\n"
       "  --max-frames <N>      Exit after N rendered frames\n"
       "  --dump-ppm <path>     Save 240x240 framebuffer to PPM on exit\n"
       "  --inject-key <F:K>    Inject DoJa key K at frame F (or F1-F2:K span)\n"
       "                        K: 0-9 the number keys, 10 *, 11 #, 16 Left, 17 Up, 18 Right, 19 Down,\n"
       "                        20 Select, 21 Soft1 (left), 22 Soft2 (right); host keys pressed once:\n"
       "                        100 F1 (settings menu), 101 Enter, 102 Down, 103 Left, 104 Right,\n"
       "                        105 Up, 106 F5 (font mode)\n"
       "  --help, -h            Show this text\n";
  return u;
}

// Goes from cheap checks to costly steps: the line, the heap budget, the linked parts, the scratch
// folder, the display and then the runtime. Each early exit destroys the runtime before it returns
// its code.
int single_main(int argc, char** argv, const SingleGameBuild& build) {
  attach_parent_console();
  // Refuses before anything else happens, --help included.
  run_startup_guard(show_startup_block_box);

  // Created before the line is read, because --inject-key writes its keys straight into it.
  auto rt = std::make_unique<DojaRuntime>();
  rt->set_host(&game_host());
  rt->app_descriptor = build.app;

  const SingleGameOptions o = read_single_game_options(argc, argv, build, *rt);
  if (o.help) {
    // argc can be 0, and argv[0] then is no program name, so the usage gets an empty one.
    const std::string usage = single_game_usage(argc > 0 ? argv[0] : "", build);
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    std::fflush(stdout);
    rt.reset();
    return 0;
  }
  if (!o.refused.empty()) {
    for (const std::string& line : o.refused) std::cerr << line << "\n";
    rt.reset();
    return 1;
  }
  uint64_t budget = 0;
  std::string budget_refusal;
  if (!heap_budget_setting(budget, budget_refusal)) {
    std::cerr << budget_refusal << "\n";
    rt.reset();
    return 1;
  }
  // Printed only once the line and the heap budget are accepted, so a refused start shows its
  // refusal without these warnings.
  for (const std::string& line : o.warnings) std::cerr << line << "\n";
  apply_single_game_options(o, *rt);
  set_self_test_switches(o.self_tests);
  if (o.pvp_auto_bot && build.set_pvp_auto_bot) build.set_pvp_auto_bot(true);
  if (o.self_tests.pvp && build.set_pvp_suites_driving) build.set_pvp_suites_driving(true);
  set_compiled_build(compiled_build_of(build.app));

  // Comes before the scratch folder is made, so a suite that this program lacks leaves nothing on
  // disk.
  if (refuse_missing_parts(build, o.self_tests) > 0) {
    rt.reset();
    return 3;
  }
  // The assist suite runs instead of the autosave one when both are asked for.
  const char* suite = o.self_tests.assist ? "assist" : o.self_tests.autosave ? "autosave" : nullptr;
  // Only the assist and autosave suites get a scratch folder; --pvp-self-test alone leaves `suite`
  // null and the overlay path unchanged.
  if (suite && !prepare_suite_scratch(o.sav_given, suite)) {
    rt.reset();
    return 1;
  }
  // Headless runs skip the display check. The self-test switches set headless themselves, so they
  // get past this point on a machine without a display.
  if (!o.headless) {
    const std::string no_display = missing_display_line();
    if (!no_display.empty()) {
      std::cerr << no_display << "\n";
      rt.reset();
      return 1;
    }
  }

  // The build's files are looked for under --asset-dir first (init_runtime).
  set_asset_search_dirs(o.asset_dir.empty() ? std::vector<std::string>{} : std::vector<std::string>{o.asset_dir});
  rt->asset_dir = o.asset_dir;
  if (!init_runtime(*rt, o.jar_path, o.sp_path, o.window_scale, build.window_title ? build.window_title : "")) {
    // Called for its effect on the self-test state; its result is dropped and the exit code here
    // is 1 in either case.
    self_test_exit_status(1);
    rt.reset();
    return 1;
  }

  // A self-test run ends through its suite's verdict; coming back here
  // means the suite never gave one.
  const int code = self_test_exit_status(run_game_entries(*rt, build.app, false));
  std::cerr.flush();
  // The runtime is destroyed before main returns, and so before the exit handler deletes the
  // scratch folder it may have been using.
  rt.reset();
  return code;
}

}  // namespace tovra
