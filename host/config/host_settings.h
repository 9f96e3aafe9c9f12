// The host shell's one process-wide settings record, one struct per concern:
// the configuration (controls.cfg's part, with the build's facts), the
// command-line overrides, the assists, the lobby, the settings menu, the
// touch pad and game controllers, and the pictures and texts of the overlay.
#pragma once
#include <array>
#include <iosfwd>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/url.h"

struct _SDL_GameController;

namespace tovra {

class DojaRuntime;

// controls.cfg is a few hundred short lines; a larger file is not ours.
inline constexpr uint64_t kMaxConfigFileBytes = 1u << 20;
// A translation pack holds a game's every text, a few megabytes at most.
inline constexpr uint64_t kMaxTranslationPackBytes = 16u << 20;

// One key-binding row: a DoJa key fed by two keys, a pad button or trigger,
// the left stick and the touch pad.
struct KeyAction {
  const char* name;
  const char* label;
  int32_t doja_key;  // -1: none (turbo)
  int32_t key1;      // SDL key code, 0 = unbound
  int32_t key2;
  int32_t pad;       // SDL controller button; 100 left trigger, 101 right trigger; -1 unbound
  uint8_t key1_held = 0;
  uint8_t key2_held = 0;
  uint8_t pad_held = 0;
  uint8_t axis_held = 0;
  uint8_t touch_held = 0;
  uint8_t active = 0;
};

inline constexpr int kActionCount = 12;
inline constexpr int kActionUp = 0, kActionDown = 1, kActionLeft = 2, kActionRight = 3, kActionTurbo = 11;
inline constexpr int kPadLeftTrigger = 100, kPadRightTrigger = 101;

struct AssistSettings {
  // How F6 switches the assists: a tap flips the master switch, or they act
  // only while it is held. controls.cfg stores the mode as its number.
  static constexpr int32_t kHotkeyTap = 0, kHotkeyHold = 1;
  bool master = true;
  int32_t hotkey_mode = kHotkeyTap;
  int32_t buster_mult = 1;
  int32_t last_buster_mult = 100;
  int32_t damage_taken_pct = 100;
  int32_t encounter_rate_pct = 100;
  bool wild_boss_only = false;
  int32_t show_ex_boss = 0;
  int32_t ex_boss_tier = -1;
  int32_t zenny_rate_pct = 100;
  int32_t run_speed_pct = 100;
  bool auto_full_hp = false;
  bool always_escape = false;
  int32_t custom_gauge_pct = 100;
  int32_t drop_rank_mode = 0;

  // Clamps every field into its range.
  void normalize();
  // The defaults of the assist options, then normalize(); hold mode and the
  // multiplier that F7 switches back to are kept.
  void reset();
  // How many of the twelve command-line overridable fields differ from the defaults.
  int changed_count() const;
};

// The status that the game-side assist hook hands the overlay once a frame.
struct AssistStatus {
  std::string status_text;
  uint32_t status_colour = 0xFFFFD874u;
  std::string warning_text;
  bool warning_shown = false;
  bool second_flag = false;
};

struct TouchLayoutEntry {
  uint8_t custom = 0;
  float x = 0.5f, y = 0.5f, size = 1.0f;
};

inline constexpr int kTouchEntries = 10;
extern const char* const kTouchEntryNames[kTouchEntries];

struct TouchRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  // Inside the rectangle grown by `grow` on every side.
  bool contains(int32_t px, int32_t py, int32_t grow = 0) const {
    return px >= x - grow && px < x + w + grow && py >= y - grow && py < y + h + grow;
  }
};

// One laid-out button of the touch pad.
struct TouchButton {
  int32_t bit = 0;           // bit in the button masks
  int32_t layout_index = 0;  // its TouchLayoutEntry (0 for the d-pad arrows)
  TouchRect rect;
  const char* label = "";
  int32_t doja_key = -1;
  uint8_t r = 0, g = 0, b = 0;
};

// What one pointer event did to the touch pad.
struct TouchPointerResult {
  int32_t key_bits = 0;
  bool ff = false;
  bool menu_pressed = false;
  bool layout_saved = false;
  bool tap = false;
  int32_t tap_x = 0, tap_y = 0;
  std::vector<int32_t> keys;  // SDL keys for the settings menu
};

inline constexpr int kTouchBitFf = 11, kTouchBitMenu = 12;

// The on-screen control pad's state and the player's placements, with its
// layout, hit testing and layout editor (host/config/touch_pad.cpp); the
// events reach it through host/input/touch_overlay.h and it is drawn by
// draw_touch_pad (host/present/overlay.h).
struct TouchOverlay {
  bool enabled = false;
  bool hidden = false;
  bool editing = false;
  bool layout_dirty = true;
  bool portrait = true;
  float opacity = 0.85f;
  int32_t last_width = 0, last_height = 0, last_logical_height = 260;
  TouchRect view{0, 0, 240, 240};
  TouchRect dpad;
  std::array<TouchRect, 5> edit_buttons{};
  TouchRect edit_toggle;
  std::vector<TouchButton> buttons;
  std::array<TouchLayoutEntry, kTouchEntries> portrait_layout{};
  std::array<TouchLayoutEntry, kTouchEntries> landscape_layout{};
  int32_t selected = 0;
  int32_t drag_index = -1;
  bool dragging = false;
  int32_t drag_offset_x = 0, drag_offset_y = 0;
  std::map<int64_t, int32_t> touches;  // finger id -> button mask
  bool mouse_down = false;
  int32_t mouse_mask = 0;
  int32_t pressed_mask = 0;
  int32_t key_bits = 0;

  // Recomputes pressed_mask and key_bits from the fingers and the mouse.
  int32_t update_key_bits();

  // Layout, hit testing and edit mode.
  void layout(int32_t width, int32_t height, int32_t logical_height);
  int32_t hit_test(int32_t x, int32_t y) const;
  bool map_to_screen(int32_t x, int32_t y, int32_t& tap_x, int32_t& tap_y) const;
  void menu_keys(int32_t previous, bool generate, TouchPointerResult& out) const;
  bool handle_pointer(bool press, bool move, bool release, int32_t x, int32_t y, int32_t width, int32_t height,
                      TouchPointerResult& out);
  void reset_layout();
  TouchRect place(int entry, const TouchRect& def, int32_t width, int32_t height) const;
  // Forgets every finger and the mouse press and recomputes the masks.
  void forget_presses();
  std::array<TouchLayoutEntry, kTouchEntries>& entries() { return portrait ? portrait_layout : landscape_layout; }
};

// controls.cfg's settings and the build's facts: paths, display, network
// and identity, language, the autosave switch and the key bindings.
struct HostConfig {
  // paths
  std::string config_path = "controls.cfg";
  std::string asset_dir, data_dir, base_path;
  // display
  bool show_softkey_bar = true;
  bool high_fps_mode = true;
  bool hd_font_mode = true;
  std::string hd_font, pixel_font;
  bool fullscreen = false;
  // network and identity
  bool online_mode = false;
  // "host:port" of the remote server (controls.cfg's server_url)
  std::string server_address = "127.0.0.1:" + std::to_string(kDefaultServerPort);
  std::string player_uid;
  std::string player_name = "DELVARO";
  bool pvp_bo3_mode = false;
  // build facts
  bool is_second_game = false;
  bool is_en_build = false;
  // language, autosave and the twelve key-binding actions
  int32_t language_mode = 0;  // 0 auto, 1 zh, 2 orig
  bool auto_save_enabled = true;
  std::array<KeyAction, kActionCount> actions;
};

// What the command line forces over controls.cfg; applied after each load.
struct CommandLineOverrides {
  bool online_given = false, online_override = false;
  bool fps_given = false, fps_override = false;
  bool font_given = false, font_override = false;
  bool bo3_given = false, bo3_override = false;
  bool lang_given = false;
  int32_t lang_override = 0;
  std::string server_override, uid_override, name_override, sav_path_override;
  std::string translation_path;  // when non-empty, the only translation pack tried
  AssistSettings assist;
  std::array<bool, 12> assist_given{};
};

// The assist options, their HUD line and the hook's status lines.
struct HostAssists {
  AssistSettings options;
  bool show_hud = true;
  bool hotkey_down = false;
  AssistStatus hud;
};

// The battle lobby: this run's uid suffix, the command line's pending
// request and the room list's cursor.
struct LobbyState {
  std::string uid_suffix;
  int32_t action = 0, room = 0, join_failures = 0;
  int32_t room_choice = 0;
  int64_t last_room_list_refresh_ms = 0;
};

// The settings menu: open or not, its cursor, key capture and text entry.
struct MenuState {
  bool open = false;
  int32_t page = 0, row = 0, column = 0, scroll = 0;
  int32_t saved_main_row = 0, saved_main_scroll = 0;
  bool key_capture_active = false;
  int32_t text_edit_mode = 0;
  std::string text_edit_buffer;
  bool skip_next_text_input = false;
  // The quit item was chosen once where no save could be made: choosing it
  // again quits without one.
  bool quit_without_save_armed = false;
  int64_t time_ms = 0;
  // The running game build's autosave of "save progress and quit": 0
  // written, 1 not a safe point, 2 the write failed. Null until a build with
  // the autosave has run a frame.
  int32_t (*save_progress_hook)(DojaRuntime& rt) = nullptr;
};

// The game controllers opened.
struct InputDevices {
  std::vector<_SDL_GameController*> controllers;
};

// The composed pictures to present: 240x260, and the HD one at overlay_scale.
struct FrameBuffers {
  std::vector<uint32_t> overlay;
  int32_t overlay_scale = 3;
  std::vector<uint32_t> hd_overlay;
};

// The texts the overlay draws over the game: soft-key labels, the notice
// line and the autosave badge's time.
struct OverlayText {
  std::string soft_label1, soft_label2;
  std::string notice_text;
  int32_t notice_frames = 0;
  int64_t autosave_badge_until_ms = 0;
  void set_notice(const std::string& text, int32_t frames) {
    notice_text = text;
    notice_frames = frames;
  }
};

struct HostSettings {
  HostSettings();
  ~HostSettings();
  HostSettings(const HostSettings&) = default;
  HostSettings& operator=(const HostSettings&) = default;

  HostConfig config;
  CommandLineOverrides overrides;
  HostAssists assists;
  LobbyState lobby;
  MenuState menu;
  TouchOverlay touch;
  InputDevices input;
  FrameBuffers frames;
  OverlayText overlay;
  // How far turbo and the runtime's skips have moved the game clock on.
  int64_t clock_skew_ms = 0;
  // A controls.cfg that is there but could not be read (a folder, junk, no
  // permission): why, and the text of the settings then in use. save() leaves
  // the file alone while nothing differs from that text, and keeps a regular
  // file aside (<path>.unreadable) before its first write over it.
  std::string config_unreadable;
  std::string config_unreadable_text;
  // The file's lines that set nothing (a mistyped key, a line without "=",
  // a comment of the player's): written back after the settings, in their
  // order, so that a hand edit is never dropped by a save.
  std::vector<std::string> config_kept_lines;
  // Each key's value as this run read it from the file (before the command
  // line's overrides) or last wrote it; a key without a line (a font not
  // named, a touch button in its default place) has none. A write changes in
  // the file, as it is on disk right then, only the keys whose value now
  // differs from this, so that two programs sharing the file keep each
  // other's changes. Empty until a load: every key is then this run's.
  std::map<std::string, std::string> config_written;
  // The keys this run set since its last write (a key bound, a name entered,
  // a reset, the command line's values), written at the next write even
  // where the value is the one read or last written: another program may
  // have changed it in the file since.
  std::set<std::string> config_set;

  void set_default_bindings();
  // Reads controls.cfg, then applies the command-line overrides.
  void load();
  // The lines of controls.cfg from its text in memory, then the
  // command-line overrides.
  void load_text(std::string_view text);
  // Writes controls.cfg whole; a failure leaves the old file in place and is
  // said once on standard error.
  bool save();
  // The whole text save() writes where there is no file to change.
  std::string serialize();
  // Every key the file may hold, in the order serialize() writes them, with
  // the value it would write; `present` is false for a key it writes no line
  // for, `binding` true for the key-binding slots.
  struct CfgEntry {
    std::string key, value;
    bool present = true;
    bool binding = false;
  };
  std::vector<CfgEntry> cfg_entries();
  // The present entries as key -> value.
  std::map<std::string, std::string> cfg_values();
  // Takes the values just read as config_written (before the overrides);
  // `set_here` are the keys the file read has lines for.
  void note_values_read(const std::set<std::string_view>& set_here);
  // Notes a key this run set (config_set); note_bindings_set and
  // note_assists_set note every key-binding slot and every assist key.
  void note_set(std::string_view key);
  void note_bindings_set();
  void note_assists_set();
  // The key of an assist number, or empty for a field that has none.
  static std::string assist_key(int32_t AssistSettings::*field);
  void apply_overrides();
  void release_all_keys();
  void close_settings_menu();
  void open_game_controllers();
  void close_game_controllers();
  // Loads the translation pack of the running build (the Chinese overlay).
  void load_translation();
  // The translation pack load_translation would read: the one named by
  // --translation, else the first of the build's pack places that is a
  // regular file; empty for an EN build or when none is there.
  std::string translation_pack_path() const;
  // F4: the Chinese overlay on and off (host/config/translation_pack.cpp).
  void toggle_translation();
};

// The process-wide record, built before main.
HostSettings& host_settings();

// A fresh hard-to-repeat 64-bit value.
uint64_t random_id();
// A new player id: "NV" and 32 upper-case hex digits of secure random bits.
std::string new_player_uid();
int32_t parse_language_mode(const std::string& text);
// A path as given when it exists or is absolute, else under `base` when it
// exists there, else as given.
std::string resolve_asset_path(const std::string& path, const std::string& base);
int32_t parse_pad_name(const std::string& text);
// A server address as --server and controls.cfg's server_url must give it:
// "host:port", a host name or IPv4 address and a port from 1 to 65535, held
// to kServerRule. Empty when it is one; otherwise the line that refuses it,
// naming the option.
std::string check_server_option(const std::string& option, const std::string& value);
std::string trim(const std::string& text);
std::string to_lower_ascii(std::string text);

// Option setters used by the program entry.
void set_fps_option(int32_t rate);
int32_t set_language_option(const std::string& text);
void set_touch_enabled(bool on);

// Accessors for game-side hooks.
AssistSettings& get_assist_settings(DojaRuntime& rt);
bool assist_hotkey_held(DojaRuntime& rt);
bool autosave_enabled(DojaRuntime& rt);
void set_autosave_enabled(DojaRuntime& rt, bool on);
void set_assist_hud(DojaRuntime& rt, const AssistStatus& status);
// The notice line over the picture, for the assists and the autosave.
void show_notice(DojaRuntime& rt, const std::string& text, int32_t frames);

// Key bindings.
// The twelve actions with their default keys, pad buttons and names.
std::array<KeyAction, kActionCount> default_actions();
void bind_action_key(HostSettings& s, int index, int slot, int32_t key);
void bind_action_pad(HostSettings& s, int index, int32_t button);
std::string key_short_name(int32_t key);
std::string pad_short_name(int32_t button);
// controls.cfg forms of a key and a pad binding.
std::string key_cfg_name(int32_t key);
std::string pad_cfg_name(int32_t button);

}  // namespace tovra
