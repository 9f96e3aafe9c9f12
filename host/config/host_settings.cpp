#include "host/config/host_settings.h"
#include "runtime/sound/audio_mixer.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string_view>
#include <unordered_map>

#include "net/pvp_session.h"
#include "platform/file_replace.h"
#include "platform/platform.h"
#include "runtime/gfx/font_manager.h"
#include "runtime/io/scratchpad.h"
#include "runtime/text_encoding.h"
#include "runtime/translation.h"
#include "startup/command_line.h"

namespace tovra {

const char* const kTouchEntryNames[kTouchEntries] = {"dpad", "a", "b", "pound", "l", "r", "k1", "k4", "ff", "menu"};


HostSettings& host_settings() {
  static HostSettings settings;
  return settings;
}
namespace {
// Builds the record before main, as the host expects.
[[maybe_unused]] HostSettings& g_built_early = host_settings();
}  // namespace

namespace {

// The assist numbers controls.cfg holds, with the range each is held to.
// The hotkey mode is a choice of two: any number but the hold mode's is a tap.
struct AssistInt {
  const char* key;
  int32_t AssistSettings::*field;
  int32_t low, high;
};
constexpr AssistInt kAssistInts[] = {
    {"assist_hotkey_mode", &AssistSettings::hotkey_mode, AssistSettings::kHotkeyTap, AssistSettings::kHotkeyHold},
    {"assist_buster_mult", &AssistSettings::buster_mult, 1, 9999},
    {"assist_last_buster_mult", &AssistSettings::last_buster_mult, 2, 9999},
    {"assist_damage_pct", &AssistSettings::damage_taken_pct, 0, 500},
    {"assist_encounter_pct", &AssistSettings::encounter_rate_pct, 0, 10000},
    {"assist_show_ex_boss", &AssistSettings::show_ex_boss, 0, 2},
    {"assist_ex_boss_tier", &AssistSettings::ex_boss_tier, -1, 3},
    {"assist_zenny_pct", &AssistSettings::zenny_rate_pct, 0, 10000},
    {"assist_run_speed_pct", &AssistSettings::run_speed_pct, 50, 500},
    {"assist_custom_gauge_pct", &AssistSettings::custom_gauge_pct, 50, 10000},
    {"assist_drop_rank_mode", &AssistSettings::drop_rank_mode, 0, 2},
};

// The assist keys the command line can set, in the order of its given
// flags (CommandLineOverrides::assist_given).
constexpr const char* kOverridableAssistKeys[12] = {
    "assist_buster_mult", "assist_damage_pct",   "assist_encounter_pct", "assist_wild_boss_only",
    "assist_show_ex_boss", "assist_ex_boss_tier", "assist_zenny_pct",     "assist_run_speed_pct",
    "assist_auto_full_hp", "assist_always_escape", "assist_custom_gauge_pct", "assist_drop_rank_mode",
};

// Wide enough for any number the file holds, however many digits it has.
int32_t held_assist_value(const AssistInt& a, int64_t v) {
  if (a.field == &AssistSettings::hotkey_mode)
    return v == AssistSettings::kHotkeyHold ? AssistSettings::kHotkeyHold : AssistSettings::kHotkeyTap;
  return static_cast<int32_t>(std::clamp<int64_t>(v, a.low, a.high));
}

}  // namespace

// ---- AssistSettings ----

void AssistSettings::normalize() {
  for (const AssistInt& a : kAssistInts) this->*a.field = held_assist_value(a, this->*a.field);
  if (buster_mult > 1) last_buster_mult = buster_mult;
}

void AssistSettings::reset() {
  master = true;
  buster_mult = 1;
  damage_taken_pct = 100;
  encounter_rate_pct = 100;
  wild_boss_only = false;
  show_ex_boss = 0;
  ex_boss_tier = -1;
  zenny_rate_pct = 100;
  run_speed_pct = 100;
  auto_full_hp = false;
  always_escape = false;
  custom_gauge_pct = 100;
  drop_rank_mode = 0;
  normalize();
}

int AssistSettings::changed_count() const {
  const AssistSettings d;
  return (buster_mult != d.buster_mult) + (damage_taken_pct != d.damage_taken_pct) +
         (encounter_rate_pct != d.encounter_rate_pct) + (wild_boss_only ? 1 : 0) + (show_ex_boss != d.show_ex_boss) +
         (ex_boss_tier != d.ex_boss_tier) + (zenny_rate_pct != d.zenny_rate_pct) +
         (run_speed_pct != d.run_speed_pct) + (auto_full_hp ? 1 : 0) + (always_escape ? 1 : 0) +
         (custom_gauge_pct != d.custom_gauge_pct) + (drop_rank_mode != d.drop_rank_mode);
}

int32_t TouchOverlay::update_key_bits() {
  // Which pad button maps to which DoJa key, by button bit.
  static const int8_t kBitKey[13] = {17, 19, 16, 18, 20, 10, 21, 22, 11, 1, 4, -1, -1};
  pressed_mask = mouse_down ? mouse_mask : 0;
  for (const auto& [id, mask] : touches) pressed_mask |= mask;
  key_bits = 0;
  for (int bit = 0; bit < 13; ++bit)
    if ((pressed_mask >> bit) & 1 && kBitKey[bit] >= 0) key_bits |= 1 << kBitKey[bit];
  return key_bits;
}

// ---- keys held, the settings menu's closing, the game controllers ----

void HostSettings::release_all_keys() {
  assists.hotkey_down = false;
  for (KeyAction& a : config.actions) a.key1_held = a.key2_held = a.pad_held = a.axis_held = a.touch_held = a.active = 0;
  touch.touches.clear();
  touch.mouse_down = false;
  touch.mouse_mask = 0;
  touch.update_key_bits();
}

void HostSettings::close_settings_menu() {
  menu.open = false;
  menu.key_capture_active = false;
  menu.text_edit_mode = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  release_all_keys();
}

void HostSettings::close_game_controllers() {
  for (SDL_GameController* c : input.controllers)
    if (c) SDL_GameControllerClose(c);
  input.controllers.clear();
}

void HostSettings::open_game_controllers() {
  close_game_controllers();
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    if (!SDL_IsGameController(i)) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) input.controllers.push_back(c);
  }
}

void bind_action_key(HostSettings& s, int index, int slot, int32_t key) {
  if (key != 0)
    for (KeyAction& a : s.config.actions) {
      if (a.key1 == key) a.key1 = 0;
      if (a.key2 == key) a.key2 = 0;
    }
  KeyAction& a = s.config.actions[static_cast<size_t>(index)];
  (slot == 0 ? a.key1 : a.key2) = key;
  // Bound again to the key it holds here, it is still this run's binding:
  // another program may have bound that key elsewhere since.
  s.note_set(a.name + std::string(slot == 0 ? "_key1" : "_key2"));
}

void bind_action_pad(HostSettings& s, int index, int32_t button) {
  if (button >= 0)
    for (KeyAction& a : s.config.actions)
      if (a.pad == button) a.pad = -1;
  KeyAction& a = s.config.actions[static_cast<size_t>(index)];
  a.pad = button;
  s.note_set(a.name + std::string("_pad"));
}

// Short names of a key and a pad binding for the menu's and the soft-key
// bar's cells.

std::string key_short_name(int32_t key) {
  switch (key) {
    case 0: return "---";
    case SDLK_BACKSPACE: return "Bksp";
    case SDLK_TAB: return "Tab";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Enter";
    case SDLK_SPACE: return "Space";
    case SDLK_BACKQUOTE: return "`";
    case SDLK_HOME: return "Home";
    case SDLK_PAGEUP: return "PgUp";
    case SDLK_END: return "End";
    case SDLK_PAGEDOWN: return "PgDn";
    case SDLK_RIGHT: return "Right";
    case SDLK_LEFT: return "Left";
    case SDLK_DOWN: return "Down";
    case SDLK_UP: return "Up";
    case SDLK_LCTRL: return "LCtl";
    case SDLK_LSHIFT: return "LShf";
    case SDLK_LALT: return "LAlt";
    case SDLK_RCTRL: return "RCtl";
    case SDLK_RSHIFT: return "RShf";
    case SDLK_RALT: return "RAlt";
    default: break;
  }
  const char* raw = SDL_GetKeyName(key);
  std::string name = raw && *raw ? raw : "?";
  if (name.size() > 6 && name.compare(0, 7, "Keypad ") == 0) name = "KP" + name.substr(7);
  if (name.size() > 6) name.resize(6);
  return name;
}

std::string pad_short_name(int32_t button) {
  switch (button) {
    case 0: return "PadA";
    case 1: return "PadB";
    case 2: return "PadX";
    case 3: return "PadY";
    case 4: return "Back";
    case 6: return "Start";
    case 7: return "L3";
    case 8: return "R3";
    case 9: return "LB";
    case 10: return "RB";
    case 11: return "DpUp";
    case 12: return "DpDn";
    case 13: return "DpLt";
    case 14: return "DpRt";
    case kPadLeftTrigger: return "LT";
    case kPadRightTrigger: return "RT";
    default: return "---";
  }
}

// ---- construction and defaults ----

HostSettings::HostSettings() {
  config.player_uid = new_player_uid();
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%06X", static_cast<unsigned>(random_id() & 0xFFFFFF));
  lobby.uid_suffix = suffix;
  frames.overlay.assign(240 * 260, 0);
  set_default_bindings();
}

HostSettings::~HostSettings() = default;

std::array<KeyAction, kActionCount> default_actions() {
  using K = KeyAction;
  return {
      K{"up", "上移", 17, SDLK_UP, SDLK_w, SDL_CONTROLLER_BUTTON_DPAD_UP},
      K{"down", "下移", 19, SDLK_DOWN, SDLK_s, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      K{"left", "左移", 16, SDLK_LEFT, SDLK_a, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
      K{"right", "右移", 18, SDLK_RIGHT, SDLK_d, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
      K{"select", "决定/A", 20, SDLK_z, SDLK_j, SDL_CONTROLLER_BUTTON_A},
      K{"cancel", "取消/B", 10, SDLK_x, SDLK_k, SDL_CONTROLLER_BUTTON_B},
      K{"soft1", "左软键/L", 21, SDLK_q, SDLK_u, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
      K{"soft2", "右软键/R", 22, SDLK_e, SDLK_i, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
      K{"pound", "井号/#", 11, SDLK_c, SDLK_l, SDL_CONTROLLER_BUTTON_X},
      K{"key1", "上翻页/1", 1, SDLK_1, SDLK_PAGEUP, kPadLeftTrigger},
      K{"key4", "下翻页/4", 4, SDLK_4, SDLK_PAGEDOWN, kPadRightTrigger},
      K{"turbo", "按住倍速", -1, SDLK_TAB, SDLK_BACKQUOTE, SDL_CONTROLLER_BUTTON_Y},
  };
}

void HostSettings::set_default_bindings() { config.actions = default_actions(); }

void HostSettings::note_set(std::string_view key) { config_set.emplace(key); }

void HostSettings::note_bindings_set() {
  for (const KeyAction& a : config.actions)
    for (const char* slot : {"_key1", "_key2", "_pad"}) note_set(a.name + std::string(slot));
}

// What the reset of the assist options puts back: the master switch and the
// twelve options (the hold mode and F7's multiplier are kept, not set).
void HostSettings::note_assists_set() {
  note_set("assist_master");
  for (const char* key : kOverridableAssistKeys) note_set(key);
}

std::string HostSettings::assist_key(int32_t AssistSettings::*field) {
  for (const AssistInt& a : kAssistInts)
    if (a.field == field) return a.key;
  return "";
}

// ---- small helpers ----

uint64_t random_id() {
  static std::atomic<uint64_t> counter{0};
  uint64_t x = (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ULL;
  try {
    std::random_device rd;
    uint64_t a = rd();
    x ^= a << 32;
    try {
      x ^= static_cast<uint64_t>(rd());
    } catch (...) {
    }
  } catch (...) {
  }
  x ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  x ^= static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count() / 100) << 13;
  int on_stack = 0;
  x ^= (static_cast<uint64_t>(::getpid()) << 21) ^ reinterpret_cast<uintptr_t>(&on_stack);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

// The uid is the only thing that guards a player's records on a shared
// server, so it carries 128 bits that cannot be enumerated.
std::string new_player_uid() {
  uint8_t bytes[16];
  if (!platform::secure_random(bytes, sizeof bytes)) {
    uint64_t a = random_id(), b = random_id();
    std::memcpy(bytes, &a, 8);
    std::memcpy(bytes + 8, &b, 8);
  }
  std::string uid = "NV";
  static const char* kHex = "0123456789ABCDEF";
  for (uint8_t b : bytes) {
    uid += kHex[b >> 4];
    uid += kHex[b & 15];
  }
  return uid;
}

std::string to_lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string resolve_asset_path(const std::string& path, const std::string& base) {
  namespace fs = std::filesystem;
  if (path.empty() || base.empty()) return path;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec)) || fs::path(path).is_absolute()) return path;
  const std::string joined = (fs::path(base) / path).string();
  if (fs::exists(fs::symlink_status(joined, ec))) return joined;
  return path;
}

int32_t parse_language_mode(const std::string& text) {
  const std::string t = to_lower_ascii(text);
  if (t == "zh" || t == "cn" || t == "chinese") return 1;
  if (t == "orig" || t == "original" || t == "jp" || t == "en") return 2;
  return 0;
}

int32_t parse_pad_name(const std::string& text) {
  if (text.empty() || text == "None" || text == "none") return -1;
  if (text == "lefttrigger" || text == "LT" || text == "lt" || text == "L2" || text == "l2") return kPadLeftTrigger;
  if (text == "righttrigger" || text == "RT" || text == "rt" || text == "R2" || text == "r2") return kPadRightTrigger;
  return SDL_GameControllerGetButtonFromString(text.c_str());
}

// The address reader would otherwise put its default port in place of a
// bad one, or take an IPv6 address apart at its colons, and the online
// set-up would fail far from the option or line that caused it.
std::string check_server_option(const std::string& option, const std::string& value) {
  if (value.empty()) return option + ": refused: the value is empty";
  std::string line = check_text_option(option, value, kServerRule);
  if (!line.empty()) return line;
  const size_t colon = value.rfind(':');
  const std::string port = colon == std::string::npos ? "" : value.substr(colon + 1);
  bool ok = colon != std::string::npos && colon > 0 && !port.empty() && port.size() <= 5 &&
            port.find_first_not_of("0123456789") == std::string::npos;
  if (ok) {
    const long n = std::stol(port);
    ok = n >= 1 && n <= 65535;
  }
  std::string host;
  uint16_t number = 0;
  if (ok) ok = parse_server_address(value, kDefaultServerPort, host, number);
  if (ok) return "";
  return option + ": refused: '" + value +
         "' is not host:port (a host name or IPv4 address, ':' and a port from 1 to 65535)";
}

std::string trim(const std::string& text) {
  const char* ws = " \t\r\n";
  size_t b = text.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  size_t e = text.find_last_not_of(ws);
  return text.substr(b, e - b + 1);
}

std::string key_cfg_name(int32_t key) {
  if (key == 0) return "None";
  const char* name = SDL_GetKeyName(key);
  return name && *name ? name : "None";
}

std::string pad_cfg_name(int32_t button) {
  if (button == kPadLeftTrigger) return "lefttrigger";
  if (button == kPadRightTrigger) return "righttrigger";
  if (button < 0) return "None";
  const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  return name && *name ? name : "None";
}

// ---- load ----

namespace {

// The comment save() writes first; read back, it is no line of the player's.
constexpr std::string_view kFileHeadComment =
    "# tovra-mobile-recomp keybindings, frame rate, network & emulator settings";

std::string_view trim_view(std::string_view text) {
  const char* ws = " \t\r\n";
  const size_t b = text.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return text.substr(b, text.find_last_not_of(ws) - b + 1);
}

// A number as the C library reads one (an optional sign and the leading
// digits, none being 0), but never wrapped: past 64 bits it stays at the
// end of that range, so every key's range still holds it. `whole` when the
// value is that number and nothing else; `shown` is the number read, as
// many digits as it has.
struct FileNumber {
  int64_t value = 0;
  bool whole = false;
  std::string shown;
};

FileNumber read_number(std::string_view v) {
  FileNumber n;
  size_t i = 0;
  const bool negative = i < v.size() && v[i] == '-';
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  const size_t first = i;
  uint64_t magnitude = 0;
  bool past = false;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    const auto digit = static_cast<uint64_t>(v[i] - '0');
    if (magnitude > (UINT64_MAX - digit) / 10) past = true;
    else magnitude = magnitude * 10 + digit;
    if (!(n.shown.empty() && v[i] == '0')) n.shown += v[i];
  }
  n.whole = i > first && i == v.size();
  if (n.shown.empty()) n.shown = "0";
  else if (negative) n.shown = "-" + n.shown;
  constexpr auto kTop = static_cast<uint64_t>(INT64_MAX);
  if (negative) n.value = past || magnitude > kTop ? INT64_MIN : -static_cast<int64_t>(magnitude);
  else n.value = past || magnitude > kTop ? INT64_MAX : static_cast<int64_t>(magnitude);
  return n;
}

// A value as a line shows it: bytes other than printable ASCII escaped, and
// cut when very long.
std::string shown_value(std::string_view v) {
  constexpr size_t kShown = 64;
  std::string out;
  for (size_t i = 0; i < v.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(v[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (v.size() > kShown) out += "...";
  return out;
}

bool valid_utf8(std::string_view v) {
  for (size_t i = 0; i < v.size();) {
    const auto c = static_cast<unsigned char>(v[i]);
    // The continuation bytes after the lead byte, and the lead's bits.
    const size_t length = utf8_sequence_length(c);
    if (length == 0) return false;
    const size_t n = length - 1;
    uint32_t cp = n == 0 ? c : c & (0x3Fu >> n);
    if (i + n >= v.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(v[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no text.
    static const uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += n + 1;
  }
  return true;
}

// The name as the settings menu lets the player enter it: up to 18 bytes of
// UTF-8 text, no control character, no "=".
constexpr size_t kNameBytes = 18;
bool usable_name(std::string_view v) {
  if (v.size() > kNameBytes || !valid_utf8(v)) return false;
  for (char ch : v) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '=') return false;
  }
  return true;
}

// A line whose value the file's format reads one way or another, but which
// is no value of its key: said once a run (the file is loaded twice by a
// windowed start), with the line and what is done instead.
void say_unusable_value(const std::string& path, size_t line, std::string_view key, const std::string& shown,
                        const std::string& what) {
  static std::set<std::string> said;
  const std::string text = "The settings file " + path + ", line " + std::to_string(line) + ": " + std::string(key) +
                           shown + " " + what;
  if (!said.insert(text).second) return;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

// A key set on several lines, said once a run with every line (the first
// nine and the last of a long list) and the value used.
void say_key_set_again(const std::string& path, std::string_view key, const std::vector<size_t>& lines,
                       const std::string& used) {
  static std::set<std::string> said;
  constexpr size_t kListed = 10;
  std::string listed;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (i + 1 == kListed && lines.size() > kListed) {
      listed += ", ...";
      break;
    }
    if (i > 0) listed += ", ";
    listed += std::to_string(lines[i]);
  }
  listed += " and " + std::to_string(lines.back());
  const std::string times = lines.size() == 2 ? "twice" : std::to_string(lines.size()) + " times";
  const std::string text = "The settings file " + path + ", lines " + listed + ": " + std::string(key) + " is set " +
                           times + "; " + used;
  if (!said.insert(text).second) return;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

// What a controls.cfg key names: one field, one touch pad entry (index
// orientation * kTouchEntries + entry) or one binding slot of an action.
enum class CfgKind : uint8_t { HostFlag, AssistFlag, AssistHud, Text, Volume, Muted, Language, AssistInt, Opacity,
                               Touch, Key1, Key2, Pad };
struct CfgKey {
  CfgKind kind;
  uint8_t index;
};

constexpr std::pair<const char*, bool HostConfig::*> kHostFlags[] = {
    {"show_softkey_bar", &HostConfig::show_softkey_bar}, {"high_fps_mode", &HostConfig::high_fps_mode},
    {"hd_font_mode", &HostConfig::hd_font_mode},         {"online_mode", &HostConfig::online_mode},
    {"pvp_bo3_mode", &HostConfig::pvp_bo3_mode},         {"auto_save_enabled", &HostConfig::auto_save_enabled},
};
constexpr std::pair<const char*, bool AssistSettings::*> kAssistFlags[] = {
    {"assist_master", &AssistSettings::master},
    {"assist_wild_boss_only", &AssistSettings::wild_boss_only},
    {"assist_auto_full_hp", &AssistSettings::auto_full_hp},
    {"assist_always_escape", &AssistSettings::always_escape},
};
constexpr std::pair<const char*, std::string HostConfig::*> kTexts[] = {
    {"hd_font", &HostConfig::hd_font},         {"pixel_font", &HostConfig::pixel_font},
    {"server_url", &HostConfig::server_address},   {"player_uid", &HostConfig::player_uid},
    {"player_name", &HostConfig::player_name},
};

// Every key the file may hold, looked up once per line by hash rather than
// tried against each name in turn. Built once and never freed; the map's
// views point into `names`.
struct CfgKeys {
  std::vector<std::string> names;
  std::unordered_map<std::string_view, CfgKey> map;
};

const std::unordered_map<std::string_view, CfgKey>& cfg_keys() {
  static const CfgKeys* keys = [] {
    auto* k = new CfgKeys();
    auto add = [k](std::string_view name, CfgKind kind, size_t index) {
      k->map.emplace(name, CfgKey{kind, static_cast<uint8_t>(index)});
    };
    for (size_t i = 0; i < std::size(kHostFlags); ++i) add(kHostFlags[i].first, CfgKind::HostFlag, i);
    for (size_t i = 0; i < std::size(kAssistFlags); ++i) add(kAssistFlags[i].first, CfgKind::AssistFlag, i);
    for (size_t i = 0; i < std::size(kTexts); ++i) add(kTexts[i].first, CfgKind::Text, i);
    for (size_t i = 0; i < std::size(kAssistInts); ++i) add(kAssistInts[i].key, CfgKind::AssistInt, i);
    add("assist_show_hud", CfgKind::AssistHud, 0);
    add("master_volume", CfgKind::Volume, 0);
    add("muted", CfgKind::Muted, 0);
    add("language_mode", CfgKind::Language, 0);
    add("touch_opacity", CfgKind::Opacity, 0);
    // Reserved first: the views taken below must not move.
    k->names.reserve(2 * kTouchEntries + 3 * kActionCount);
    for (int orient = 0; orient < 2; ++orient)
      for (int i = 0; i < kTouchEntries; ++i)
        k->names.push_back((orient == 0 ? "touch_p_" : "touch_l_") + std::string(kTouchEntryNames[i]));
    for (const KeyAction& a : default_actions())
      for (const char* slot : {"_key1", "_key2", "_pad"}) k->names.push_back(a.name + std::string(slot));
    for (size_t i = 0; i < 2 * kTouchEntries; ++i) add(k->names[i], CfgKind::Touch, i);
    for (size_t i = 0; i < kActionCount; ++i)
      for (size_t slot = 0; slot < 3; ++slot)
        add(k->names[2 * kTouchEntries + 3 * i + slot],
            slot == 0 ? CfgKind::Key1 : slot == 1 ? CfgKind::Key2 : CfgKind::Pad, i);
    return k;
  }();
  return keys->map;
}

}  // namespace

namespace {

// Why a settings file that is there cannot be taken as one, or empty. Our
// files are lines of text: a NUL or another control byte means the file is
// something else (or damaged), and reading it as settings would silently
// give whatever its stray lines happen to say.
std::string unreadable_settings_reason(const std::string& path, bool& present, std::string& text) {
  namespace fs = std::filesystem;
  constexpr std::uintmax_t kMaxConfigBytes = kMaxConfigFileBytes;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  present = fs::exists(st);
  // A path that cannot be looked up (a folder on the way that may not be
  // searched, a name too long, a loop of links) may hide a file: the
  // system's reason is said. Only a path that names nothing is no file.
  if (!present && ec && st.type() == fs::file_type::none) {
    present = true;
    return ec.message();
  }
  if (!present) return "";
  if (fs::is_directory(st)) return "it is a folder";
  if (!fs::is_regular_file(st)) return "it is not a regular file";
  const std::uintmax_t size = fs::file_size(path, ec);
  // A larger file is not ours: the start refuses it (runtime_init); one that
  // grows later is passed over rather than read (a single line of it could be
  // huge).
  if (!ec && size > kMaxConfigBytes) return "it holds " + std::to_string(size) + " bytes, more than 1048576";
  // Opened without waiting: a FIFO put in the file's place since it was
  // looked at is refused, never waited on (a write reads the file while it
  // holds the file's lock, which other programs wait for).
  errno = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno != 0 ? errno : EIO);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return "it is not a regular file";
  }
  text.assign(kMaxConfigBytes + 1, '\0');
  size_t got = 0;
  bool failed = false;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  if (failed) return "it cannot be read";
  if (text.size() > kMaxConfigBytes) return "it grew past 1048576 bytes";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) return "it holds a NUL byte at byte " + std::to_string(i) + ": it is no settings text";
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      return std::string("it holds the control byte ") + hex + " at byte " + std::to_string(i) +
             ": it is no settings text";
    }
  }
  return "";
}

// Each unreadable file is said once a run, however often it is loaded.
void say_unreadable_settings(const std::string& path, const std::string& reason, bool regular) {
  static std::set<std::string> said;
  if (!said.insert(path + "\n" + reason).second) return;
  std::fprintf(stderr, "The settings file %s was not read: %s; the defaults are used%s\n", path.c_str(),
               reason.c_str(),
               regular ? (", and the file is kept as " + path + ".unreadable before a changed setting is saved").c_str()
                       : "");
  std::fflush(stderr);
}

}  // namespace

void HostSettings::load() {
  // A write killed before its rename leaves its temporary beside the file;
  // before this program writes the file, the copies of gone processes go.
  platform::remove_killed_temporaries(config.config_path);
  bool present = false;
  std::string text;
  config_unreadable = unreadable_settings_reason(config.config_path, present, text);
  config_unreadable_text.clear();
  if (!present || !config_unreadable.empty()) {
    config_kept_lines.clear();
    note_values_read({});
    apply_overrides();
    if (!config_unreadable.empty()) {
      std::error_code ec;
      say_unreadable_settings(config.config_path, config_unreadable,
                              std::filesystem::is_regular_file(config.config_path, ec));
      config_unreadable_text = serialize();
    }
    return;
  }
  load_text(text);
}

void HostSettings::load_text(std::string_view text) {
  const auto& keys = cfg_keys();
  config_kept_lines.clear();
  bool key_loaded[kActionCount][2] = {};
  bool pad_loaded[kActionCount] = {};
  // A file saved by an editor that marks its text as UTF-8.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The lines of each key the file sets, keys in the order they first come.
  std::unordered_map<std::string_view, std::vector<size_t>> lines_of;
  std::vector<std::string_view> keys_in_order;
  std::set<std::string_view> set_here;
  size_t pos = 0;
  size_t line_number = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    const std::string_view line = trim_view(text.substr(pos, nl - pos));
    pos = nl + 1;
    ++line_number;
    if (line.empty()) continue;
    // A line that sets nothing is the player's: kept for the next save.
    if (line[0] == '#') {
      if (line != kFileHeadComment) config_kept_lines.emplace_back(line);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      config_kept_lines.emplace_back(line);
      say_unusable_value(config.config_path, line_number, shown_value(line), "",
                         "has no '=': it sets nothing, and it is kept in the file as it is");
      continue;
    }
    const std::string_view key = trim_view(line.substr(0, eq));
    const std::string_view value = trim_view(line.substr(eq + 1));
    const auto found = keys.find(key);
    if (found == keys.end()) {
      config_kept_lines.emplace_back(line);
      say_unusable_value(config.config_path, line_number, shown_value(key), "=" + shown_value(value),
                         "names no setting: it sets nothing, and it is kept in the file as it is");
      continue;
    }
    std::vector<size_t>& seen = lines_of[key];
    if (seen.empty()) keys_in_order.push_back(key);
    seen.push_back(line_number);
    // Whether the line gave its key a value (a text or a place it refuses
    // gives none).
    bool took = true;
    const size_t index = found->second.index;
    auto unusable = [&](const std::string& what) {
      say_unusable_value(config.config_path, line_number, key, "=" + shown_value(value), what);
    };
    // Numbers are read as the C library reads them, however long, and held
    // to the key's range; one that is not whole, or is out of range, is said
    // with what it was read as and the value used.
    auto number_held = [&](int32_t low, int32_t high, auto used_of) {
      const FileNumber n = read_number(value);
      const int32_t used = used_of(n.value, low, high);
      const std::string held = used == n.value ? "" : std::to_string(used) + " is used";
      if (!n.whole)
        unusable("is not a whole number; it is read as " + n.shown + (held.empty() ? "" : ", and " + held));
      else if (!held.empty() && low == 0 && high == 1)
        unusable("is neither 0 nor 1; " + held);
      else if (!held.empty())
        unusable("is outside " + std::to_string(low) + ".." + std::to_string(high) + "; " + held);
      return used;
    };
    auto clamped = [](int64_t n, int32_t low, int32_t high) {
      return static_cast<int32_t>(std::clamp<int64_t>(n, low, high));
    };
    auto number = [&](int32_t low, int32_t high) { return number_held(low, high, clamped); };
    // A switch: 0 is off, any other number on, so 1 is used for it.
    auto flag = [&] {
      return number_held(0, 1, [](int64_t n, int32_t, int32_t) { return n != 0 ? 1 : 0; }) != 0;
    };
    switch (found->second.kind) {
      case CfgKind::HostFlag:
        config.*kHostFlags[index].second = flag();
        break;
      case CfgKind::AssistFlag:
        assists.options.*kAssistFlags[index].second = flag();
        break;
      case CfgKind::AssistHud:
        assists.show_hud = flag();
        break;
      case CfgKind::Text: {
        if (value.empty()) {
          took = false;
          break;
        }
        std::string& field = config.*kTexts[index].second;
        // The uid and the name go to the server with every request: held
        // to what the command line and the settings menu let them be. The
        // uid guards the player's records, so it is never shown.
        if (&field == &config.player_uid && !check_text_option("", std::string(value), kPlayerUidRule).empty()) {
          say_unusable_value(config.config_path, line_number, key, " (" + std::to_string(value.size()) + " bytes)",
                             "is not 1 to " + std::to_string(kPlayerUidRule.max_length) +
                                 " printable ASCII characters without spaces or '='; it is not used");
          took = false;
          break;
        }
        if (&field == &config.player_name && !usable_name(value)) {
          unusable("is not 1 to " + std::to_string(kNameBytes) +
                   " bytes of UTF-8 text without control characters or '='; it is not used");
          took = false;
          break;
        }
        // The address the online set-up would fail on, far from this line.
        if (&field == &config.server_address && !check_server_option("", std::string(value)).empty()) {
          unusable("is not host:port (a host name or IPv4 address, ':' and a port from 1 to 65535, up to " +
                   std::to_string(kServerRule.max_length) + " characters without spaces or '='); " +
                   shown_value(field) + " is used");
          took = false;
          break;
        }
        field = std::string(value);
        break;
      }
      case CfgKind::Volume:
        AudioMixer::instance().set_master_volume(number(0, 100));
        break;
      case CfgKind::Muted:
        AudioMixer::instance().set_muted(flag());
        break;
      case CfgKind::Language: {
        const std::string word = to_lower_ascii(std::string(value));
        config.language_mode = parse_language_mode(word);
        if (config.language_mode == 0 && word != "auto")
          unusable("is none of auto, zh, cn, chinese, orig, original, jp, en; auto is used");
        break;
      }
      case CfgKind::AssistInt: {
        const AssistInt& a = kAssistInts[index];
        assists.options.*a.field =
            number_held(a.low, a.high, [&a](int64_t n, int32_t, int32_t) { return held_assist_value(a, n); });
        break;
      }
      case CfgKind::Opacity:
        touch.opacity = static_cast<float>(number(25, 100)) / 100.0f;
        break;
      case CfgKind::Touch: {
        float x = 0.5f, y = 0.5f, size = 1.0f;
        // A NaN would pass every clamp and place the button nowhere.
        if (std::sscanf(std::string(value).c_str(), "%f,%f,%f", &x, &y, &size) < 2 || std::isnan(x) ||
            std::isnan(y) || std::isnan(size)) {
          unusable("is not x,y or x,y,size; the default place stays");
          took = false;
          break;
        }
        TouchLayoutEntry& e = index < kTouchEntries ? touch.portrait_layout[index]
                                                    : touch.landscape_layout[index - kTouchEntries];
        e.custom = 1;
        e.x = std::clamp(x, 0.04f, 0.96f);
        e.y = std::clamp(y, 0.04f, 0.96f);
        e.size = std::clamp(size, 0.6f, 1.6f);
        touch.layout_dirty = true;
        if (e.x != x || e.y != y || e.size != size) {
          char used[64];
          std::snprintf(used, sizeof used, "%.4f,%.4f,%.2f", e.x, e.y, e.size);
          unusable(std::string("is outside 0.04..0.96 (x and y) or 0.6..1.6 (size); ") + used + " is used");
        }
        break;
      }
      case CfgKind::Key1:
      case CfgKind::Key2: {
        const int slot = found->second.kind == CfgKind::Key1 ? 0 : 1;
        int32_t code = 0;
        if (!value.empty() && value != "None" && value != "none") {
          code = SDL_GetKeyFromName(std::string(value).c_str());
          if (code == 0) unusable("names no key; the slot is left unbound");
        }
        (slot == 0 ? config.actions[index].key1 : config.actions[index].key2) = code;
        key_loaded[index][slot] = true;
        break;
      }
      case CfgKind::Pad:
        config.actions[index].pad = parse_pad_name(std::string(value));
        if (config.actions[index].pad < 0 && !value.empty() && value != "None" && value != "none")
          unusable("names no controller button; the button is left unbound");
        pad_loaded[index] = true;
        break;
    }
    if (took) set_here.insert(key);
  }
  // A binding from the file wins over a default that holds the same key, so
  // one key never drives two actions unless the file itself says so.
  for (int i = 0; i < kActionCount; ++i) {
    for (int s = 0; s < 2; ++s) {
      const int32_t k = s == 0 ? config.actions[i].key1 : config.actions[i].key2;
      if (!key_loaded[i][s] || k == 0) continue;
      for (int j = 0; j < kActionCount; ++j)
        for (int t = 0; t < 2; ++t) {
          if ((j == i && t == s) || key_loaded[j][t]) continue;
          int32_t& other = t == 0 ? config.actions[j].key1 : config.actions[j].key2;
          if (other == k) other = 0;
        }
    }
    if (pad_loaded[i] && config.actions[i].pad >= 0)
      for (int j = 0; j < kActionCount; ++j)
        if (j != i && !pad_loaded[j] && config.actions[j].pad == config.actions[i].pad) config.actions[j].pad = -1;
  }
  note_values_read(set_here);
  // A key set on more than one line takes its last line's value; the earlier
  // lines stay in the file as they are, so each is said here.
  for (const std::string_view key : keys_in_order) {
    const std::vector<size_t>& at = lines_of[key];
    if (at.size() < 2) continue;
    const auto used = config_written.find(std::string(key));
    say_key_set_again(config.config_path, key, at,
                      used == config_written.end() ? "the default is used" : shown_value(used->second) + " is used");
  }
  apply_overrides();
}

void HostSettings::note_values_read(const std::set<std::string_view>& set_here) {
  std::map<std::string, std::string> read = cfg_values();
  // Loaded again (a windowed start loads twice), the record holds the first
  // load's overrides: a key this file does not set keeps what was read then.
  if (!config_written.empty())
    for (const CfgEntry& e : cfg_entries()) {
      if (set_here.count(e.key)) continue;
      const auto was = config_written.find(e.key);
      if (was == config_written.end()) read.erase(e.key);
      else read[e.key] = was->second;
    }
  config_written = std::move(read);
}

void HostSettings::apply_overrides() {
  // What the command line gives is set by this run, whatever the file held.
  if (overrides.online_given) {
    config.online_mode = overrides.online_override;
    note_set("online_mode");
    if (!overrides.server_override.empty()) {
      config.server_address = overrides.server_override;
      note_set("server_url");
    }
  }
  if (overrides.fps_given) {
    config.high_fps_mode = overrides.fps_override;
    note_set("high_fps_mode");
  }
  if (overrides.font_given) {
    config.hd_font_mode = overrides.font_override;
    note_set("hd_font_mode");
  }
  // A font forced on the command line outranks the saved choice.
  FontManager& fm = font_manager();
  if (fm.forced_hd_font_path.empty()) fm.select_font(FontManager::kHd, config.hd_font);
  if (fm.forced_pixel_font_path.empty()) fm.select_font(FontManager::kPixel, config.pixel_font);
  if (overrides.bo3_given) {
    config.pvp_bo3_mode = overrides.bo3_override;
    note_set("pvp_bo3_mode");
  }
  TranslationTable& table = translation_table();
  if (config.is_en_build) {
    table.mode = 2;
  } else {
    if (overrides.lang_given) {
      config.language_mode = overrides.lang_override;
      note_set("language_mode");
    }
    table.mode = config.language_mode;
  }
  if (!overrides.uid_override.empty()) {
    config.player_uid = overrides.uid_override;
    note_set("player_uid");
  }
  if (!overrides.name_override.empty()) {
    config.player_name = overrides.name_override;
    note_set("player_name");
  }
  set_session_bo3(config.pvp_bo3_mode ? 1 : 0);
  const AssistSettings& o = overrides.assist;
  const auto& g = overrides.assist_given;
  for (size_t i = 0; i < g.size(); ++i)
    if (g[i]) note_set(kOverridableAssistKeys[i]);
  if (g[0]) assists.options.buster_mult = o.buster_mult;
  if (g[1]) assists.options.damage_taken_pct = o.damage_taken_pct;
  if (g[2]) assists.options.encounter_rate_pct = o.encounter_rate_pct;
  if (g[3]) assists.options.wild_boss_only = o.wild_boss_only;
  if (g[4]) assists.options.show_ex_boss = o.show_ex_boss;
  if (g[5]) assists.options.ex_boss_tier = o.ex_boss_tier;
  if (g[6]) assists.options.zenny_rate_pct = o.zenny_rate_pct;
  if (g[7]) assists.options.run_speed_pct = o.run_speed_pct;
  if (g[8]) assists.options.auto_full_hp = o.auto_full_hp;
  if (g[9]) assists.options.always_escape = o.always_escape;
  if (g[10]) assists.options.custom_gauge_pct = o.custom_gauge_pct;
  if (g[11]) assists.options.drop_rank_mode = o.drop_rank_mode;
  assists.options.normalize();
}

// ---- save ----

std::vector<HostSettings::CfgEntry> HostSettings::cfg_entries() {
  AudioMixer& mixer = AudioMixer::instance();
  const int32_t volume = mixer.master_volume();
  const bool muted = mixer.muted();
  std::vector<CfgEntry> out;
  out.reserve(96);
  auto line = [&](std::string key, std::string value, bool binding = false) {
    out.push_back({std::move(key), std::move(value), true, binding});
  };
  auto absent = [&](std::string key) { out.push_back({std::move(key), "", false, false}); };
  // A text value keeps to its line: line ends and other control bytes would
  // start new lines, an "=" would read back as part of another key's line.
  auto text = [](const std::string& v) {
    static const char kDropped[] =
        "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"
        "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x7F=";
    std::string out;
    // Runs between dropped bytes are copied whole; a NUL (dropped too) ends
    // each strcspn as the other dropped bytes do.
    for (const char* p = v.c_str(), *end = p + v.size(); p < end; ++p) {
      const size_t run = std::strcspn(p, kDropped);
      out.append(p, run);
      p += run;
    }
    return out;
  };
  auto num = [](int64_t v) { return std::to_string(v); };
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  auto font = [&](const char* key, const std::string& name) {
    if (name.empty()) absent(key);
    else line(key, text(name));
  };
  static const char* kLang[3] = {"auto", "zh", "orig"};
  line("master_volume", num(volume));
  line("muted", flag(muted));
  line("high_fps_mode", flag(config.high_fps_mode));
  line("hd_font_mode", flag(config.hd_font_mode));
  font("hd_font", config.hd_font);
  font("pixel_font", config.pixel_font);
  line("show_softkey_bar", flag(config.show_softkey_bar));
  line("online_mode", flag(config.online_mode));
  line("server_url", text(config.server_address));
  line("player_uid", text(config.player_uid));
  line("player_name", text(config.player_name));
  line("pvp_bo3_mode", flag(config.pvp_bo3_mode));
  line("language_mode", kLang[std::clamp(config.language_mode, 0, 2)]);
  line("assist_master", flag(assists.options.master));
  line("assist_hotkey_mode", num(assists.options.hotkey_mode));
  line("assist_buster_mult", num(assists.options.buster_mult));
  line("assist_last_buster_mult", num(assists.options.last_buster_mult));
  line("assist_damage_pct", num(assists.options.damage_taken_pct));
  line("assist_encounter_pct", num(assists.options.encounter_rate_pct));
  line("assist_wild_boss_only", flag(assists.options.wild_boss_only));
  line("assist_show_ex_boss", num(assists.options.show_ex_boss));
  line("assist_ex_boss_tier", num(assists.options.ex_boss_tier));
  line("assist_zenny_pct", num(assists.options.zenny_rate_pct));
  line("assist_run_speed_pct", num(assists.options.run_speed_pct));
  line("assist_auto_full_hp", flag(assists.options.auto_full_hp));
  line("assist_always_escape", flag(assists.options.always_escape));
  line("assist_custom_gauge_pct", num(assists.options.custom_gauge_pct));
  line("assist_drop_rank_mode", num(assists.options.drop_rank_mode));
  line("assist_show_hud", flag(assists.show_hud));
  line("auto_save_enabled", flag(config.auto_save_enabled));
  line("touch_opacity", num(std::lround(touch.opacity * 100.0f)));
  for (int orient = 0; orient < 2; ++orient) {
    const auto& entries = orient == 0 ? touch.portrait_layout : touch.landscape_layout;
    for (int i = 0; i < kTouchEntries; ++i) {
      std::string key = (orient == 0 ? "touch_p_" : "touch_l_") + std::string(kTouchEntryNames[i]);
      // A button in its default place has no line.
      if (!entries[i].custom) {
        absent(std::move(key));
        continue;
      }
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.4f,%.4f,%.2f", entries[i].x, entries[i].y, entries[i].size);
      line(std::move(key), buf);
    }
  }
  for (const KeyAction& a : config.actions) {
    line(a.name + std::string("_key1"), key_cfg_name(a.key1), true);
    line(a.name + std::string("_key2"), key_cfg_name(a.key2), true);
    line(a.name + std::string("_pad"), pad_cfg_name(a.pad), true);
  }
  return out;
}

std::map<std::string, std::string> HostSettings::cfg_values() {
  std::map<std::string, std::string> values;
  for (CfgEntry& e : cfg_entries())
    if (e.present) values.emplace(std::move(e.key), std::move(e.value));
  return values;
}

std::string HostSettings::serialize() {
  std::string out;
  out.reserve(2048);
  out += kFileHeadComment;
  out += '\n';
  bool bindings = false;
  for (const CfgEntry& e : cfg_entries()) {
    if (e.binding && !bindings) {
      bindings = true;
      out += '\n';
    }
    if (!e.present) continue;
    out += e.key;
    out += '=';
    out += e.value;
    out += '\n';
  }
  if (!config_kept_lines.empty()) out += '\n';
  for (const std::string& kept : config_kept_lines) {
    out += kept;
    out += '\n';
  }
  return out;
}

namespace {

// The keys this run changed, in the order of `now`: those whose value now
// differs from the one this run read or last wrote (a line gained or gone
// counts), and those it set since its last write whatever their value.
std::vector<std::string> changed_keys(const std::vector<HostSettings::CfgEntry>& now,
                                      const std::map<std::string, std::string>& written,
                                      const std::set<std::string>& set) {
  std::vector<std::string> changed;
  for (const HostSettings::CfgEntry& e : now) {
    const auto was = written.find(e.key);
    const bool had = was != written.end();
    if (had != e.present || (had && was->second != e.value) || set.count(e.key)) changed.push_back(e.key);
  }
  return changed;
}

// The key a binding line's value binds, as the reader takes it: a key code
// for a key slot (0 for none), a button for a pad slot (-1 for none).
int32_t bound_code(std::string_view key, std::string_view value) {
  const std::string v(value);
  if (cfg_keys().at(key).kind == CfgKind::Pad) return parse_pad_name(v);
  if (v.empty() || v == "None" || v == "none") return 0;
  return SDL_GetKeyFromName(v.c_str());
}

// The file as it is on disk with this run's changed keys applied, and every
// other line as it stands, in its order. A changed key takes its value on
// its last line (the one a read uses); one with no line gains one beside the
// keys written before it, one that no longer has a line loses all of its.
// A key or button this run binds is taken from every other slot the file
// binds it to (another program's binding), as the menu takes it in memory,
// so that one key never drives two actions through the two programs' writes.
// `written` is what this run read or last wrote of each key, `set` the keys
// it set since.
std::string merged_settings(std::string_view disk, const std::vector<HostSettings::CfgEntry>& now,
                            const std::vector<std::string>& changed, const std::map<std::string, std::string>& written,
                            const std::set<std::string>& set) {
  const auto& keys = cfg_keys();
  std::string_view bom;
  if (disk.substr(0, 3) == "\xEF\xBB\xBF") {
    bom = disk.substr(0, 3);
    disk.remove_prefix(3);
  }
  struct Line {
    std::string text;  // without its end
    std::string end;   // "\n", "\r\n" or nothing for a last line without one
    std::string key;   // the setting it sets, or empty
    bool removed = false;
    std::vector<std::string> after;  // lines inserted after it
  };
  std::vector<Line> lines;
  for (size_t pos = 0; pos < disk.size();) {
    size_t nl = disk.find('\n', pos);
    Line l;
    if (nl == std::string_view::npos) {
      l.text = std::string(disk.substr(pos));
      pos = disk.size();
    } else {
      l.text = std::string(disk.substr(pos, nl - pos));
      l.end = "\n";
      pos = nl + 1;
    }
    if (!l.end.empty() && !l.text.empty() && l.text.back() == '\r') {
      l.text.pop_back();
      l.end = "\r\n";
    }
    const std::string_view t = trim_view(l.text);
    const size_t eq = t.find('=');
    if (!t.empty() && t[0] != '#' && eq != std::string_view::npos) {
      const std::string_view key = trim_view(t.substr(0, eq));
      if (keys.count(key)) l.key = std::string(key);
    }
    lines.push_back(std::move(l));
  }
  std::unordered_map<std::string, size_t> last;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].key.empty()) last[lines[i].key] = i;
  const std::set<std::string> changing(changed.begin(), changed.end());
  // Where a key without a line goes: after the last line of the nearest key
  // written before it, else before the file's first setting, else at its end.
  constexpr size_t kFront = SIZE_MAX;
  size_t anchor = lines.empty() ? kFront : lines.size() - 1;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].key.empty()) {
      anchor = i == 0 ? kFront : i - 1;
      break;
    }
  std::vector<std::string> front;
  for (const HostSettings::CfgEntry& e : now) {
    const auto at = last.find(e.key);
    if (!changing.count(e.key)) {
      if (at != last.end()) anchor = at->second;
      continue;
    }
    if (!e.present) {
      for (Line& l : lines)
        if (l.key == e.key) l.removed = true;
      continue;
    }
    const std::string text = e.key + "=" + e.value;
    // A slot this run left unbound only to free its key for another action
    // is not unbound over another program's binding: the key it held is
    // there no more. One the player cleared is.
    if (e.binding && at != last.end() && !set.count(e.key)) {
      const std::string_view t = trim_view(lines[at->second].text);
      const auto was = written.find(e.key);
      const int32_t none = keys.at(e.key).kind == CfgKind::Pad ? -1 : 0;
      if (bound_code(e.key, e.value) == none && was != written.end() &&
          bound_code(e.key, trim_view(t.substr(t.find('=') + 1))) != bound_code(e.key, was->second)) {
        anchor = at->second;
        continue;
      }
    }
    if (at != last.end()) {
      lines[at->second].text = text;
      anchor = at->second;
    } else {
      (anchor == kFront ? front : lines[anchor].after).push_back(text);
    }
    if (!e.binding) continue;
    const bool pad = keys.at(e.key).kind == CfgKind::Pad;
    const int32_t code = bound_code(e.key, e.value);
    if (pad ? code < 0 : code == 0) continue;
    for (const auto& [other, index] : last) {
      const CfgKind kind = keys.at(other).kind;
      const bool same_kind = pad ? kind == CfgKind::Pad : kind == CfgKind::Key1 || kind == CfgKind::Key2;
      if (!same_kind || changing.count(other)) continue;
      Line& l = lines[index];
      const std::string_view t = trim_view(l.text);
      if (bound_code(other, trim_view(t.substr(t.find('=') + 1))) == code) l.text = other + "=None";
    }
  }
  std::string out(bom);
  for (const std::string& f : front) out += f + "\n";
  for (Line& l : lines) {
    if (!l.removed) {
      out += l.text;
      // A last line without an end gains one when a line follows it.
      out += l.end.empty() && !l.after.empty() ? "\n" : l.end;
    }
    for (const std::string& a : l.after) out += a + "\n";
  }
  return out;
}

// A regular file that its owner made read-only (no write bit at all), or
// one this process may not write. The bits are read as well because root
// may write whatever they say, and a rename would replace the file anyway.
bool read_only_settings(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace

// Through a temporary file of this process's own in the same folder and a
// rename, so a failed or interrupted write never replaces the old file with
// a part of the new one. The read, the merge and the rename are one step
// under the file's lock: a program that saves meanwhile waits, then merges
// over this write, so no program's change is lost to another's. The lock is
// held across nothing else, and the system lets it go with the process.
// When the rename cannot be made the old file stays and the new text is
// dropped, rather than written in place where a failure would tear it.
bool HostSettings::save() {
  const std::string whole = serialize();
  // A link (a settings file kept in a synced folder) is written through: the
  // replace happens beside its target and the link stays.
  std::string path;
  errno = 0;
  if (!platform::write_target(config.config_path, path)) {
    report_unwritable_save(config.config_path, errno != 0 ? errno : EIO, "settings file");
    return false;
  }
  // A file this program may not replace stays as it is; the changes hold in
  // memory. `what` says why, after the file's name.
  auto left_as_it_is = [&path](const std::string& what) {
    static std::set<std::string> said;
    if (said.insert(path).second) {
      std::fprintf(stderr, "The settings file %s %s: it is left as it is, and changed settings hold for this run only\n",
                   path.c_str(), what.c_str());
      std::fflush(stderr);
    }
    return false;
  };
  // Only what truly is no regular file is called one; a path that cannot be
  // reached gives the system's reason.
  auto not_replaceable = [&path, &left_as_it_is] {
    const int why = errno;
    if (why == EISDIR) return left_as_it_is("is a folder");
    if (why == EINVAL || platform::path_is_special_file(path)) return left_as_it_is("is not a regular file");
    return left_as_it_is(std::string("cannot be reached (") + std::strerror(why != 0 ? why : EIO) + ")");
  };
  // Nothing changed since the unreadable file was passed over: it stays as
  // it is, whatever it holds.
  const bool unreadable_unchanged = !config_unreadable.empty() && whole == config_unreadable_text;
  const std::vector<CfgEntry> now = cfg_entries();
  const std::vector<std::string> changed = changed_keys(now, config_written, config_set);
  platform::HeldLock lock;
  // Taking the lock makes an empty file where none stands: a write that
  // then fails takes it away again, so that a failure adds nothing.
  bool made_empty = false;
  auto drop_made_empty = [&path, &made_empty] {
    struct stat st {};
    if (made_empty && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
      const int why = errno;
      ::unlink(path.c_str());
      errno = why;
    }
    made_empty = false;
  };
  for (bool kept_aside = false;;) {
    struct stat before {};
    made_empty = ::lstat(path.c_str(), &before) != 0 && errno == ENOENT;
    errno = 0;
    if (!platform::lock_replaced_file(path, lock)) {
      made_empty = false;
      // A folder, a FIFO or a device in the file's place is never waited
      // on nor replaced. Where the file cannot be opened at all, the steps
      // below meet the same reason and say it.
      if (errno == EISDIR || errno == EINVAL) return unreadable_unchanged || not_replaceable();
      // Another program still holds the file after the longest wait (one
      // that is stopped, the user's own lock): nothing is written, so that
      // no change of the holder's is lost, and the run goes on.
      if (errno == EWOULDBLOCK) return unreadable_unchanged || left_as_it_is("is held by another program");
    }
    // Another program may have written the file since it was read: this
    // run's changes go over it as it is now. Where there is no file to
    // change (an empty one too, as the lock makes), or none that can be read
    // as one, the whole text is written.
    bool present = false;
    std::string disk;
    const std::string unreadable = unreadable_settings_reason(path, present, disk);
    const bool over_disk = unreadable.empty() && present && !disk.empty();
    const std::string text = over_disk ? merged_settings(disk, now, changed, config_written, config_set) : whole;
    if (read_only_settings(path)) {
      // Nothing to change on disk is no failure.
      std::string on_disk;
      if (platform::read_file(path, on_disk) && on_disk == text) return true;
      drop_made_empty();
      return left_as_it_is("is read-only");
    }
    if (unreadable_unchanged) {
      drop_made_empty();
      return true;
    }
    if (over_disk && text == disk) {
      config_written = cfg_values();
      config_set.clear();
      return true;
    }
    // A device, a FIFO or a folder in the file's place (a link to one too) is
    // never replaced by a regular file.
    if (!platform::replaceable_file(path)) return not_replaceable();
    // A file is never written larger than a start would read: the changes
    // that do not fit are said and hold for this run.
    if (text.size() > kMaxConfigFileBytes) {
      drop_made_empty();
      static std::set<std::string> said;
      std::string keys;
      for (const std::string& k : changed) keys += (keys.empty() ? "" : ", ") + k;
      if (said.insert(path + "\n" + keys).second) {
        std::fprintf(stderr,
                     "The settings file %s would hold %zu bytes, more than %llu: it is left as it is, and %s hold for "
                     "this run only\n",
                     path.c_str(), text.size(), static_cast<unsigned long long>(kMaxConfigFileBytes),
                     keys.empty() ? "the settings" : ("the changes to " + keys).c_str());
        std::fflush(stderr);
      }
      return false;
    }
    // An unreadable file is kept aside before its first write over it; the
    // lock is then taken again on what stands at the name, which another
    // program may have written meanwhile.
    std::error_code ec;
    if (present && !unreadable.empty() && !kept_aside && std::filesystem::is_regular_file(path, ec)) {
      if (!platform::keep_file_aside(path, ".unreadable", "unreadable settings file")) {
        report_unwritable_save(config.config_path, errno != 0 ? errno : EIO, "settings file");
        return false;
      }
      kept_aside = true;
      continue;
    }
    std::string tmp;
    errno = 0;
    const int fd = platform::create_temporary(path, tmp);
    if (fd < 0) {
      const int why = errno;
      drop_made_empty();
      report_unwritable_save(config.config_path, why, "settings file");
      return false;
    }
    // The descriptor holds the copy's lock: it stays open until the copy
    // is renamed or removed, so that a start meanwhile leaves it.
    bool ok = platform::write_all(fd, text.data(), text.size());
    if (ok && ::fsync(fd) != 0) ok = false;
    if (ok && !platform::temporary_flushed(fd)) ok = false;
    // Looked at again right before the rename, which replaces whatever is
    // there.
    if (ok && !platform::replaceable_file(path)) {
      const int why = errno;
      ::unlink(tmp.c_str());
      ::close(fd);
      errno = why;
      return not_replaceable();
    }
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
      const int error = errno != 0 ? errno : EIO;
      ::unlink(tmp.c_str());
      ::close(fd);
      drop_made_empty();
      report_unwritable_save(config.config_path, error, "settings file");
      return false;
    }
    ::close(fd);
    break;
  }
  config_unreadable.clear();
  config_unreadable_text.clear();
  config_written = cfg_values();
  config_set.clear();
  // The rename itself reaches the disk only with its folder.
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// ---- accessors ----

void set_fps_option(int32_t rate) {
  HostSettings& s = host_settings();
  s.overrides.fps_given = true;
  s.overrides.fps_override = rate >= 30;
}

int32_t set_language_option(const std::string& text) {
  HostSettings& s = host_settings();
  s.overrides.lang_given = true;
  s.overrides.lang_override = parse_language_mode(text);
  return s.overrides.lang_override;
}

void set_touch_enabled(bool on) {
  TouchOverlay& t = host_settings().touch;
  t.enabled = on;
  if (!on) {
    t.editing = false;
    t.forget_presses();
  }
}

AssistSettings& get_assist_settings(DojaRuntime&) { return host_settings().assists.options; }
bool assist_hotkey_held(DojaRuntime&) { return host_settings().assists.hotkey_down; }
bool autosave_enabled(DojaRuntime&) { return host_settings().config.auto_save_enabled; }
void set_autosave_enabled(DojaRuntime&, bool on) { host_settings().config.auto_save_enabled = on; }
void set_assist_hud(DojaRuntime&, const AssistStatus& status) { host_settings().assists.hud = status; }
void show_notice(DojaRuntime&, const std::string& text, int32_t frames) { host_settings().overlay.set_notice(text, frames); }

}  // namespace tovra
