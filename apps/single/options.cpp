// The single-game command line: option state, runtime fields and the
// settings' override slots.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/single/single_game.h"
#include "startup/command_line.h"
#include "host/config/host_settings.h"
#include "net/pvp_session.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/font_manager.h"
#include "runtime/url.h"

namespace tovra {

namespace {

// Turns the command line into run state. read_single_game_options walks the line against kOptions
// and sends each option to read_value_option or read_switch, which write to SingleGameOptions, to
// the process-wide HostSettings through the setters below, or to the runtime's scripted keys.
// apply_single_game_options then copies the collected options into the runtime, and has to come
// after the whole line, since later options may replace earlier ones. The settings are written
// while reading, so a line that is refused halfway has already changed them. The enum's values are
// indexes into overrides.assist_given.
enum AssistSlot {
  kBusterMult = 0,
  kDamageTaken,
  kEncounterRate,
  kWildBossOnly,
  kShowExBoss,
  kExBossTier,
  kZennyRate,
  kRunSpeed,
  kAutoFullHp,
  kAlwaysEscape,
  kCustomGauge,
  kDropRank,
};

// Records that a slot was set, apart from its value, so an explicit value that equals the field's
// initial one can still be told from no option at all. The highest index is kDropRank, 11, so
// assist_given needs at least twelve entries.
void give_assist(AssistSlot slot) { host_settings().overrides.assist_given[static_cast<size_t>(slot)] = true; }

// The keys a run can script: the phone's keys (0..30, held over the frames)
// and the host keys the usage lists (100..106, pressed once).
constexpr int32_t kLastPhoneKey = 30, kFirstHostKey = 100, kLastHostKey = 106;

// Appends one scripted key from "F:K" or "F1-F2:K"; empty, or the line that
// refuses a value that is not of that form, a key that is none of the
// scripted ones or a span whose last frame comes before its first.
std::string add_scripted_key(DojaRuntime& rt, const std::string& value) {
  const char* option = "--inject-key";
  // Splits at the first colon, then at the first dash before it. "120-180:20" gives press frame
  // 120, release frame 180 and key 20; "60:20" gives 60 for both frames.
  const size_t colon = value.find(':');
  if (colon == std::string::npos) return std::string(option) + ": refused: '" + value + "' is not F:K or F1-F2:K";
  ScriptedKey k;
  std::string line = check_int_option(option, value.c_str() + colon + 1, 0, INT32_MAX, k.key);
  // Two key ranges are accepted with a gap between them: 30 and 100 pass, 31, 99 and 107 are
  // refused. Negative keys are already ruled out by the lower bound of 0 above.
  if (line.empty() && k.key > kLastPhoneKey && (k.key < kFirstHostKey || k.key > kLastHostKey))
    line = std::string(option) + ": refused: '" + value.substr(colon + 1) + "' names no key (0.." +
           std::to_string(kLastPhoneKey) + " a phone key, " + std::to_string(kFirstHostKey) + ".." +
           std::to_string(kLastHostKey) + " a host key)";
  const std::string frames = value.substr(0, colon);
  // A dash is taken as the separator wherever it stands, so "-5" is read as a span with an empty
  // first frame, not as a negative number.
  const size_t dash = frames.find('-');
  if (line.empty() && dash == std::string::npos) {
    line = check_int_option(option, frames.c_str(), 0, INT32_MAX, k.press_frame);
    k.release_frame = k.press_frame;
  } else if (line.empty()) {
    line = check_int_option(option, frames.substr(0, dash).c_str(), 0, INT32_MAX, k.press_frame);
    if (line.empty()) line = check_int_option(option, frames.c_str() + dash + 1, 0, INT32_MAX, k.release_frame);
    // Equal frames are allowed, so "60-60" means the same as "60".
    if (line.empty() && k.release_frame < k.press_frame)
      line = std::string(option) + ": refused: '" + frames + "' runs backwards: its last frame comes before its first";
  }
  // The key is added only once every part has passed, so a refused value leaves no half-filled
  // entry behind. Repeated options add up in the order of the line.
  if (line.empty()) rt.scripted_keys.push_back(k);
  return line;
}

// An empty --uid or --name leaves the one of controls.cfg in use; said, so
// that an online start that then lacks one is not a riddle.
std::string empty_identity_warning(const std::string& option, const char* what) {
  return "warning: " + option + " is empty, so the " + what + " of controls.cfg stays in use";
}

std::string set_font_mode_word(const std::string& value) {
  std::string line = check_word_option("--font-mode", value, {"pixel", "12px", "pix", "0", "hd", "smooth", "1"});
  if (!line.empty()) return line;
  // Matching is done on the lower-cased word, so the case of an accepted word cannot change the
  // mode. The HD words give 1 and the remaining accepted ones give 0.
  const std::string w = to_lower_ascii(value);
  set_font_mode_option(w == "hd" || w == "smooth" || w == "1" ? 1 : 0);
  return "";
}

// An assist value: a whole number, out of its usage's range only with a
// warning (it is held to the range when the overrides are applied).
std::string read_assist_value(SingleGameOptions& o, const std::string& option, const char* value, int32_t low,
                              int32_t high, void (*set)(int32_t)) {
  int32_t v = 0;
  // Only text that is not a 32-bit whole number is refused here, and then the setter is not
  // called, so the slot is not marked as given. "--damage-pct 600" passes this check, adds a
  // warning because its range ends at 500, and is stored as 600.
  std::string line = check_int_option(option, value, INT32_MIN, INT32_MAX, v);
  if (!line.empty()) return line;
  std::string warning = held_range_warning(option, v, low, high);
  if (!warning.empty()) o.warnings.push_back(std::move(warning));
  set(v);
  return "";
}

// Options that take no value; false when `a` is none of them.
bool read_switch(const std::string& a, SingleGameOptions& o) {
  if (a == "--pvp-create") {
    // The empty server name turns online play on without touching a stored address. After an
    // accepted --server this is skipped, since that option has already made the online choice.
    if (!o.server_given) set_online_option("", true);
    set_pending_lobby_action(1, 0);
  } else if (a == "--pvp-bo3") {
    set_bo3_option(1);
  } else if (a == "--pvp-self-test") {
    // A self-test implies both run flags. No option of the line sets either flag back to false, so
    // the order of the switches does not matter here.
    o.headless = o.fast_forward = true;
    o.self_tests.pvp = true;
  } else if (a == "--pvp-auto-bot") {
    o.pvp_auto_bot = true;
  } else if (a == "--assist-self-test") {
    o.headless = o.fast_forward = true;
    o.self_tests.assist = true;
  } else if (a == "--autosave-self-test") {
    o.headless = o.fast_forward = true;
    o.self_tests.autosave = true;
  } else if (a == "--wild-boss-only") {
    set_wild_boss_only_option(true);
  } else if (a == "--auto-full-hp") {
    set_auto_full_hp_option(true);
  } else if (a == "--always-escape") {
    set_always_escape_option(true);
  } else if (a == "--offline") {
    // Writes the same flag as --server and --pvp-create, so the later write wins: "--pvp-create
    // --offline" ends offline, with the lobby action still pending.
    set_online_option("", false);
  } else if (a == "--headless") {
    o.headless = true;
  } else if (a == "--fast-forward") {
    o.fast_forward = true;
  } else if (a == "--touch") {
    set_touch_enabled(true);
  } else {
    return false;
  }
  return true;
}

// Options that take the next argument: false when `a` is none of them;
// `refusal` is set when the value is refused.
bool read_value_option(const std::string& a, const char* value, SingleGameOptions& o, DojaRuntime& rt,
                       std::string& refusal) {
  // `value` must not be null, as a std::string cannot be built from a null pointer. The reader
  // calls this function only when the option came with a value.
  const std::string v = value;
  if (a == "--jar") o.jar_path = v;
  else if (a == "--sp") o.sp_path = v;
  else if (a == "--asset-dir") {
    refusal = check_folder_option(a, v);
    if (refusal.empty()) o.asset_dir = v;
  } else if (a == "--sav") {
    set_sav_path_option(v);
    // An empty path leaves the derived overlay in use, so it is not a given one.
    o.sav_given = !v.empty();
  } else if (a == "--config") set_config_path_option(v);
  else if (a == "--server") {
    refusal = check_server_option(a, v);
    if (refusal.empty()) {
      set_online_option(v, true);
      // Seen by a later --pvp-create or --pvp-join, which then leave the online setting as it is.
      o.server_given = true;
    }
  } else if (a == "--pvp-join") {
    // Read into 64 bits because room ids go up to 4294967295, which an int32_t cannot hold. After
    // the range check the cast to uint32_t loses nothing.
    int64_t room = 0;
    refusal = check_int_option(a, value, int64_t{0}, int64_t{UINT32_MAX}, room);
    if (refusal.empty()) {
      if (!o.server_given) set_online_option("", true);
      set_pending_lobby_action(2, static_cast<uint32_t>(room));
    }
  } else if (a == "--buster-mult") refusal = read_assist_value(o, a, value, 1, 9999, set_buster_mult_option);
  else if (a == "--damage-pct") refusal = read_assist_value(o, a, value, 0, 500, set_damage_pct_option);
  else if (a == "--encounter-pct") refusal = read_assist_value(o, a, value, 0, 10000, set_encounter_pct_option);
  else if (a == "--show-ex-boss") refusal = read_assist_value(o, a, value, 0, 2, set_show_ex_boss_option);
  else if (a == "--ex-boss-tier") refusal = read_assist_value(o, a, value, -1, 3, set_ex_boss_tier_option);
  else if (a == "--zenny-pct") refusal = read_assist_value(o, a, value, 0, 10000, set_zenny_pct_option);
  else if (a == "--run-speed-pct") refusal = read_assist_value(o, a, value, 50, 500, set_run_speed_pct_option);
  else if (a == "--custom-gauge-pct")
    refusal = read_assist_value(o, a, value, 50, 10000, set_custom_gauge_pct_option);
  else if (a == "--drop-rank-mode") refusal = read_assist_value(o, a, value, 0, 2, set_drop_rank_mode_option);
  else if (a == "--uid") {
    if (v.empty()) o.warnings.push_back(empty_identity_warning(a, "uid"));
    else refusal = check_text_option(a, v, kPlayerUidRule);
    // An empty value also gets here, with a warning and no refusal, and set_identity_options then
    // changes nothing. The empty second argument keeps a name given elsewhere on the line, so
    // --uid and --name can come in either order.
    if (refusal.empty()) set_identity_options(v, "");
  } else if (a == "--name") {
    if (v.empty()) o.warnings.push_back(empty_identity_warning(a, "name"));
    else refusal = check_text_option(a, v, kPlayerNameRule);
    if (refusal.empty()) set_identity_options("", v);
  } else if (a == "--scale") {
    refusal = check_int_option(a, value, kMinScale, kMaxScale, o.window_scale);
  } else if (a == "--fps") {
    refusal = check_int_option(a, value, kMinFps, kMaxFps, o.frame_rate);
    // The rate takes two ways: to set_fps_option at once, and through o.frame_rate into the
    // runtime when the options are applied.
    if (refusal.empty()) set_fps_option(o.frame_rate);
  } else if (a == "--lang") {
    refusal = check_word_option(a, v, {"auto", "zh", "cn", "chinese", "orig", "original", "jp", "en"});
    if (refusal.empty()) set_language_option(v);
  } else if (a == "--translation") set_translation_path_option(v);
  else if (a == "--font-mode") refusal = set_font_mode_word(v);
  else if (a == "--font") o.pixel_font_path = o.hd_font_path = v;
  else if (a == "--pixel-font") o.pixel_font_path = v;
  else if (a == "--hd-font") o.hd_font_path = v;
  else if (a == "--max-frames") refusal = check_int_option(a, value, 0, kMaxFrameLimit, o.frame_limit);
  else if (a == "--dump-ppm") o.dump_path = v;
  else if (a == "--inject-key") refusal = add_scripted_key(rt, v);
  else return false;
  // True means that the option was recognised, not that its value was accepted; a bad value is
  // reported through `refusal` alone.
  return true;
}

// Every option of the line, in the usage's order.
const std::vector<OptionSpec> kOptions = {
    {"--help", false},           {"-h", false},
    {"--jar", true},             {"--sp", true},
    {"--asset-dir", true},
    {"--sav", true},             {"--config", true},
    {"--server", true},          {"--pvp-create", false},
    {"--pvp-bo3", false},        {"--pvp-join", true},
    {"--pvp-self-test", false},  {"--pvp-auto-bot", false},
    {"--assist-self-test", false}, {"--autosave-self-test", false},
    {"--buster-mult", true},     {"--damage-pct", true},
    {"--encounter-pct", true},   {"--wild-boss-only", false},
    {"--show-ex-boss", true},    {"--ex-boss-tier", true},
    {"--zenny-pct", true},       {"--run-speed-pct", true},
    {"--auto-full-hp", false},   {"--always-escape", false},
    {"--custom-gauge-pct", true}, {"--drop-rank-mode", true},
    {"--offline", false},        {"--uid", true},
    {"--name", true},            {"--scale", true},
    {"--fps", true},             {"--lang", true},
    {"--translation", true},     {"--font-mode", true},
    {"--font", true},            {"--pixel-font", true},
    {"--hd-font", true},         {"--headless", false},
    {"--fast-forward", false},   {"--touch", false},
    {"--max-frames", true},      {"--dump-ppm", true},
    {"--inject-key", true},
};

}  // namespace

// Hands out the same table the reader uses, so a caller that lists the options sees exactly what
// the line accepts.
const std::vector<OptionSpec>& single_game_option_specs() { return kOptions; }

// ---- setters ----

void set_buster_mult_option(int32_t value) {
  // The setters of this group mark the slot and store the value together. Storing without marking
  // would leave assist_given saying that the option never came.
  give_assist(kBusterMult);
  host_settings().overrides.assist.buster_mult = value;
}
void set_damage_pct_option(int32_t value) {
  give_assist(kDamageTaken);
  host_settings().overrides.assist.damage_taken_pct = value;
}
void set_encounter_pct_option(int32_t value) {
  give_assist(kEncounterRate);
  host_settings().overrides.assist.encounter_rate_pct = value;
}
void set_wild_boss_only_option(bool value) {
  give_assist(kWildBossOnly);
  host_settings().overrides.assist.wild_boss_only = value;
}
void set_show_ex_boss_option(int32_t value) {
  give_assist(kShowExBoss);
  host_settings().overrides.assist.show_ex_boss = value;
}
void set_ex_boss_tier_option(int32_t value) {
  // -1 is a real choice here ("Auto" in the usage), so a negative value must not be taken to mean
  // that nothing was given.
  give_assist(kExBossTier);
  host_settings().overrides.assist.ex_boss_tier = value;
}
void set_zenny_pct_option(int32_t value) {
  give_assist(kZennyRate);
  host_settings().overrides.assist.zenny_rate_pct = value;
}
void set_run_speed_pct_option(int32_t value) {
  give_assist(kRunSpeed);
  host_settings().overrides.assist.run_speed_pct = value;
}
void set_auto_full_hp_option(bool value) {
  give_assist(kAutoFullHp);
  host_settings().overrides.assist.auto_full_hp = value;
}
void set_always_escape_option(bool value) {
  give_assist(kAlwaysEscape);
  host_settings().overrides.assist.always_escape = value;
}
void set_custom_gauge_pct_option(int32_t value) {
  give_assist(kCustomGauge);
  host_settings().overrides.assist.custom_gauge_pct = value;
}
void set_drop_rank_mode_option(int32_t value) {
  give_assist(kDropRank);
  host_settings().overrides.assist.drop_rank_mode = value;
}

void set_font_mode_option(int32_t mode) {
  // Returns before font_given is set, so an unknown mode does not count as a choice. Pixel mode is
  // stored as false, and only font_given tells it from an untouched override.
  if (mode != 0 && mode != 1) return;
  HostSettings& s = host_settings();
  s.overrides.font_given = true;
  s.overrides.font_override = mode == 1;
}

void set_font_path_options(const std::string& pixel_path, const std::string& hd_path) {
  FontManager& fm = font_manager();
  if (!pixel_path.empty()) fm.forced_pixel_font_path = pixel_path;
  if (!hd_path.empty()) fm.forced_hd_font_path = hd_path;
}

// There is one pending action, so the later of --pvp-create and --pvp-join replaces the earlier.
// Room 4294967295 is stored as -1 and turns back into 4294967295 when converted to unsigned.
void set_pending_lobby_action(int32_t action, uint32_t room) {
  HostSettings& s = host_settings();
  s.lobby.action = action;
  // The slot keeps the unsigned id's bits; the lobby reads it back unsigned.
  s.lobby.room = static_cast<int32_t>(room);
  // A new action starts with a clean failure count, not with that of the action it replaces.
  s.lobby.join_failures = 0;
}

// Writes the choice to three places: the override with its given flag, the current configuration
// and the session. They have to agree, so any non-zero value is first reduced to the same yes or
// no.
void set_bo3_option(int32_t value) {
  HostSettings& s = host_settings();
  s.overrides.bo3_given = true;
  s.overrides.bo3_override = value != 0;
  s.config.pvp_bo3_mode = value != 0;
  set_session_bo3(value != 0 ? 1 : 0);
}

void set_translation_path_option(const std::string& path) { host_settings().overrides.translation_path = path; }

void set_config_path_option(const std::string& path) {
  // Goes into the configuration itself, not into an override slot, and an empty path keeps the one
  // already there.
  if (!path.empty()) host_settings().config.config_path = path;
}

// Stores an empty path too, which removes an earlier override. The self-test set-up uses this
// setter again to point the run at its scratch copy.
void set_sav_path_option(const std::string& path) { host_settings().overrides.sav_path_override = path; }

void set_online_option(const std::string& server, bool online) {
  HostSettings& s = host_settings();
  s.overrides.online_given = true;
  s.overrides.online_override = online;
  // An address is replaced only by a non-empty one, so "--server host:port --offline" turns online
  // play off but keeps the address stored.
  if (!server.empty()) s.overrides.server_override = server;
}

void set_identity_options(const std::string& uid, const std::string& name) {
  HostSettings& s = host_settings();
  if (!uid.empty()) s.overrides.uid_override = uid;
  if (!name.empty()) s.overrides.name_override = name;
}

// ---- the line ----

SingleGameOptions read_single_game_options(int argc, char** argv, const SingleGameBuild& build, DojaRuntime& rt) {
  SingleGameOptions o;
  // The build's paths go in before the line is read, so that --jar and --sp simply replace them. A
  // null path becomes an empty string, as assigning a null pointer to a std::string is undefined.
  o.jar_path = build.default_jar ? build.default_jar : "";
  o.sp_path = build.default_sp ? build.default_sp : "";
  const LineResult r =
      read_command_line(argc, argv, kOptions, [&](const std::string& a, const char* value, std::string& refusal) {
        // Returning false ends the reading without a refusal. Options after --help are therefore
        // not looked at, while those before it have already taken effect.
        if (a == "--help" || a == "-h") {
          o.help = true;
          return false;
        }
        // The table decides the branch: an option marked true in kOptions arrives with a value, a
        // switch with null. The readers' results are not used, so a new option needs both its row
        // in kOptions and a branch in the matching reader.
        if (value) read_value_option(a, value, o, rt, refusal);
        else read_switch(a, o);
        return true;
      });
  // Holds at most one line, because the first refused value ends the reading.
  if (r.outcome == LineOutcome::Refused) o.refused.push_back(r.refusal);
  return o;
}

void apply_single_game_options(const SingleGameOptions& o, DojaRuntime& rt) {
  // Runs after the whole line, so the last font option for each mode has won: "--font A --hd-font
  // B" leaves A for pixel and B for HD.
  if (!o.pixel_font_path.empty() || !o.hd_font_path.empty()) set_font_path_options(o.pixel_font_path, o.hd_font_path);
  rt.headless = o.headless ? 1 : 0;
  rt.fps = static_cast<uint32_t>(o.frame_rate);
  rt.fast_forward = o.fast_forward ? 1 : 0;
  // The dump path goes along only with a frame limit; --dump-ppm alone leaves the runtime's path
  // as it was.
  if (o.frame_limit > 0) {
    rt.max_frames = o.frame_limit;
    rt.dump_ppm_path = o.dump_path;
  }
}

}  // namespace tovra
