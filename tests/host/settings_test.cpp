// controls.cfg: the written form, loading rules, fallbacks and safe saving.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/config/host_settings.h"
#include "runtime/sound/audio_mixer.h"
#include "platform/platform.h"
#include "runtime/translation.h"
#include "tests/common/file_nodes.h"
#include "tests/common/file_size_limit.h"
#include "tests/common/held_temporaries.h"
#include "tests/common/lock_holder.h"

namespace fs = std::filesystem;
using namespace tovra;

namespace {

// "NV" then 32 upper-case hex digits (or `digits` of them without the prefix).
bool is_hex_id(const std::string& s, size_t digits, const std::string& prefix) {
  if (s.size() != prefix.size() + digits || s.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < s.size(); ++i)
    if (!((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'A' && s[i] <= 'F'))) return false;
  return true;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_settings() = HostSettings();
    tovra::AudioMixer::instance().set_master_volume(100);
    tovra::AudioMixer::instance().set_muted(false);
    dir_ = platform::make_private_temp_dir("tovra_host_cfg");
    ASSERT_FALSE(dir_.empty());
    s().config.config_path = dir_ + "/controls.cfg";
  }
  void TearDown() override {
    platform::remove_tree(dir_);
    host_settings() = HostSettings();
  }
  HostSettings& s() { return host_settings(); }
  void write_cfg(const std::string& text) { std::ofstream(s().config.config_path, std::ios::binary) << text; }
  std::string read_cfg() {
    std::string t;
    platform::read_file(s().config.config_path, t);
    return t;
  }
  // Temporary files of the settings file left in its folder.
  int temp_files_left() {
    const fs::path cfg(s().config.config_path);
    int n = 0;
    for (const auto& e : fs::directory_iterator(cfg.parent_path()))
      if (e.path().filename().string().rfind(cfg.filename().string() + ".tmp", 0) == 0) ++n;
    return n;
  }
  // A settings path that cannot be reached for `error`: said with the
  // system's reason at the start (when it may hide a file) and at the first
  // write a changed setting needs, never as no regular file; the change
  // holds for the run.
  void expect_out_of_reach(const std::string& path, int error, bool said_at_start) {
    host_settings() = HostSettings();
    s().config.config_path = path;
    const std::string reason = std::strerror(error);
    ::testing::internal::CaptureStderr();
    s().load();
    s().load();
    // Nothing changed: a file passed over is left alone, one that names
    // nothing is made, which fails here.
    EXPECT_EQ(s().save(), said_at_start);
    s().config.player_name = "CHANGED";
    EXPECT_FALSE(s().save());
    s().config.high_fps_mode = false;
    EXPECT_FALSE(s().save());
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string start =
        said_at_start ? "The settings file " + path + " was not read: " + reason + "; the defaults are used\n" : "";
    EXPECT_EQ(err, start + "The settings file " + path + " cannot be reached (" + reason +
                       "): it is left as it is, and changed settings hold for this run only\n");
    EXPECT_EQ(s().config.player_name, "CHANGED") << "the change holds in this run";
  }
  // A one-line file whose number is held to its key's range: what is said
  // (after "<line> "; empty: nothing), said once however often a windowed
  // start loads it, and the line a whole file written then holds (empty:
  // not looked at).
  struct HeldCase {
    std::string line;  // the file's one line
    std::string used;  // the line the written file holds for it
    std::string said;  // after "<line> "; empty: nothing is said
  };
  void expect_held(const HeldCase& c) {
    SCOPED_TRACE(c.line);
    host_settings() = HostSettings();
    s().config.config_path = dir_ + "/controls.cfg";
    tovra::AudioMixer::instance().set_master_volume(60);
    tovra::AudioMixer::instance().set_muted(false);
    ::testing::internal::CaptureStderr();
    s().load_text(c.line + "\n");
    s().load_text(c.line + "\n");  // a windowed start loads twice: said once
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string p = "The settings file " + dir_ + "/controls.cfg, line 1: ";
    EXPECT_EQ(err, c.said.empty() ? "" : p + c.line + " " + c.said + "\n");
    const std::string text = s().serialize();
    if (!c.used.empty()) {
      EXPECT_NE(text.find("\n" + c.used + "\n"), std::string::npos) << text;
    }
  }
  const KeyAction& action(const char* name) {
    for (const KeyAction& a : s().config.actions)
      if (std::string(a.name) == name) return a;
    throw std::runtime_error(name);
  }
  std::string dir_;
};

TEST_F(SettingsTest, WrittenFileMatchesTheGoldenOrder) {
  s().config.player_uid = "NV0123456789ABCDEF0123456789ABCDEF";
  s().config.hd_font = "DejaVuSans.ttf";
  s().touch.opacity = 0.55f;
  s().touch.portrait_layout[1] = {1, 0.9f, 0.8f, 1.2f};
  s().touch.landscape_layout[0] = {1, 0.25f, 0.75f, 0.6f};
  bind_action_key(s(), 5, 0, SDLK_z);  // Z moves from select to cancel
  ASSERT_TRUE(s().save());
  std::string golden;
  ASSERT_TRUE(platform::read_file(std::string(TOVRA_SOURCE_DIR) + "/tests/host/golden/controls.cfg", golden));
  EXPECT_EQ(read_cfg(), golden);
  EXPECT_EQ(temp_files_left(), 0);
}

TEST_F(SettingsTest, SaveLoadRoundTrip) {
  s().config.show_softkey_bar = false;
  s().config.high_fps_mode = false;
  s().config.online_mode = true;
  s().config.server_address = "10.0.0.5:9000";
  s().config.player_name = "KAI";
  s().config.language_mode = 1;
  s().config.pixel_font = "pixel.ttf";
  s().assists.options.damage_taken_pct = 0;
  s().assists.options.ex_boss_tier = 2;
  s().assists.show_hud = false;
  s().touch.landscape_layout[9] = {1, 0.1f, 0.2f, 1.5f};
  bind_action_pad(s(), 6, kPadRightTrigger);
  tovra::AudioMixer::instance().set_master_volume(35);
    tovra::AudioMixer::instance().set_muted(true);
  ASSERT_TRUE(s().save());
  const std::string first = read_cfg();
  const HostSettings saved = s();

  host_settings() = HostSettings();
  s().config.config_path = dir_ + "/controls.cfg";
  tovra::AudioMixer::instance().set_master_volume(100);
    tovra::AudioMixer::instance().set_muted(false);
  s().load();
  EXPECT_FALSE(s().config.show_softkey_bar);
  EXPECT_FALSE(s().config.high_fps_mode);
  EXPECT_TRUE(s().config.online_mode);
  EXPECT_EQ(s().config.server_address, "10.0.0.5:9000");
  EXPECT_EQ(s().config.player_uid, saved.config.player_uid);
  EXPECT_EQ(s().config.player_name, "KAI");
  EXPECT_EQ(s().config.language_mode, 1);
  EXPECT_EQ(s().config.pixel_font, "pixel.ttf");
  EXPECT_EQ(s().assists.options.damage_taken_pct, 0);
  EXPECT_EQ(s().assists.options.ex_boss_tier, 2);
  EXPECT_FALSE(s().assists.show_hud);
  EXPECT_TRUE(s().touch.landscape_layout[9].custom);
  EXPECT_FLOAT_EQ(s().touch.landscape_layout[9].size, 1.5f);
  EXPECT_EQ(action("soft1").pad, kPadRightTrigger);
  EXPECT_EQ(action("key4").pad, -1);
  EXPECT_EQ(tovra::AudioMixer::instance().master_volume(), 35);
  EXPECT_TRUE(tovra::AudioMixer::instance().muted());
  ASSERT_TRUE(s().save());
  EXPECT_EQ(read_cfg(), first) << "saving twice gives identical files";
}

TEST_F(SettingsTest, LoadedValuesAndTheirLimits) {
  write_cfg(
      "  master_volume = 150  \r\n"
      "# comment line\n"
      "no equals sign here\n"
      "unknown_key=5\n"
      "touch_l_a=0.99,0.01\n"
      "touch_p_b=0.5\n"
      "touch_p_nosuch=0.3,0.3,1\n"
      "touch_opacity=10\n"
      "assist_buster_mult=0\n"
      "assist_run_speed_pct=9999\n"
      "player_name=\n"
      "show_softkey_bar=abc\n");
  s().load();
  EXPECT_EQ(tovra::AudioMixer::instance().master_volume(), 100);
  const TouchLayoutEntry& a = s().touch.landscape_layout[1];
  EXPECT_TRUE(a.custom);
  EXPECT_FLOAT_EQ(a.x, 0.96f);
  EXPECT_FLOAT_EQ(a.y, 0.04f);
  EXPECT_FLOAT_EQ(a.size, 1.0f);
  EXPECT_FALSE(s().touch.portrait_layout[2].custom) << "one number is not enough";
  EXPECT_FLOAT_EQ(s().touch.opacity, 0.25f);
  EXPECT_EQ(s().assists.options.buster_mult, 1) << "normalised after loading";
  EXPECT_EQ(s().assists.options.run_speed_pct, 500);
  EXPECT_EQ(s().config.player_name, "DELVARO") << "an empty text keeps the default";
  EXPECT_FALSE(s().config.show_softkey_bar) << "a value that is not a number reads as 0";
}

// A value its key cannot use is said with the key, the line and what is
// done instead; the reading stays the file format's (a number read as its
// leading digits). Values that are fine are not said.
TEST_F(SettingsTest, ValuesTheFileCannotUseAreSaidWithTheirKeyAndLine) {
  const std::string long_uid(200000, 'U');
  write_cfg(
      "\xEF\xBB\xBFmaster_volume=abc\n"
      "# a comment counts as a line\n"
      "high_fps_mode=yes\n"
      "touch_opacity=50%\n"
      "assist_damage_pct=\n"
      "language_mode=fr\n"
      "select_key1=NoSuchKey\n"
      "turbo_pad=nosuch\n"
      "touch_p_a=0.5\n"
      "player_name=\xC3(\n"
      "player_uid=" + long_uid + "\n"
      "assist_zenny_pct=+99999999999\n"
      "muted=1\nselect_key2=None\nsoft1_pad=none\nlanguage_mode_x=1\nassist_encounter_pct=-20\n");
  const std::string p = "The settings file " + s().config.config_path + ", line ";
  ::testing::internal::CaptureStderr();
  s().load();
  s().load();  // loaded again, as a windowed start does: said once
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::vector<std::string> said = {
      p + "1: master_volume=abc is not a whole number; it is read as 0\n",
      p + "3: high_fps_mode=yes is not a whole number; it is read as 0\n",
      p + "4: touch_opacity=50% is not a whole number; it is read as 50\n",
      p + "5: assist_damage_pct= is not a whole number; it is read as 0\n",
      p + "6: language_mode=fr is none of auto, zh, cn, chinese, orig, original, jp, en; auto is used\n",
      p + "7: select_key1=NoSuchKey names no key; the slot is left unbound\n",
      p + "8: turbo_pad=nosuch names no controller button; the button is left unbound\n",
      p + "9: touch_p_a=0.5 is not x,y or x,y,size; the default place stays\n",
      p + "10: player_name=\\xC3( is not 1 to 18 bytes of UTF-8 text without control characters or '='; it is not "
          "used\n",
      p + "11: player_uid (200000 bytes) is not 1 to 40 printable ASCII characters without spaces or '='; it is not "
          "used\n",
      p + "12: assist_zenny_pct=+99999999999 is outside 0..10000; 10000 is used\n",
      p + "16: language_mode_x=1 names no setting: it sets nothing, and it is kept in the file as it is\n",
      p + "17: assist_encounter_pct=-20 is outside 0..10000; 0 is used\n",
  };
  std::string want;
  for (const std::string& line : said) want += line;
  EXPECT_EQ(err, want);
  EXPECT_EQ(tovra::AudioMixer::instance().master_volume(), 0) << "read as the format reads it";
  EXPECT_TRUE(tovra::AudioMixer::instance().muted());
  EXPECT_FALSE(s().config.high_fps_mode);
  EXPECT_FLOAT_EQ(s().touch.opacity, 0.5f);
  EXPECT_EQ(s().assists.options.damage_taken_pct, 0);
  EXPECT_EQ(s().config.language_mode, 0);
  EXPECT_EQ(action("select").key1, 0);
  EXPECT_EQ(action("turbo").pad, -1);
  EXPECT_FALSE(s().touch.portrait_layout[1].custom);
  EXPECT_EQ(s().config.player_name, "DELVARO") << "the default stands";
  EXPECT_TRUE(is_hex_id(s().config.player_uid, 32, "NV")) << "the default stands";
  EXPECT_EQ(err.find("UUUU"), std::string::npos) << "the uid is never shown";
}

// The uid and the name are checked at their limits, the name as the settings
// menu takes it (UTF-8 text up to 18 bytes), the uid as the command line does.
// A number outside its key's range is held to it, as the game uses it and a
// whole file written holds it, and said once with the value used: every key
// that is held, at both ends, with the values inside that are not said.
TEST_F(SettingsTest, NumbersOutsideTheirRangeAreHeldToItAndSaid) {
  using Case = HeldCase;
  const std::string flag_held = "is neither 0 nor 1; 1 is used";
  std::vector<Case> cases = {
      {"master_volume=-5", "master_volume=0", "is outside 0..100; 0 is used"},
      {"master_volume=150", "master_volume=100", "is outside 0..100; 100 is used"},
      {"master_volume=0", "master_volume=0", ""},
      {"master_volume=100", "master_volume=100", ""},
      {"master_volume=-5x", "master_volume=0", "is not a whole number; it is read as -5, and 0 is used"},
      {"touch_opacity=5", "touch_opacity=25", "is outside 25..100; 25 is used"},
      {"touch_opacity=24", "touch_opacity=25", "is outside 25..100; 25 is used"},
      {"touch_opacity=101", "touch_opacity=100", "is outside 25..100; 100 is used"},
      {"touch_opacity=25", "touch_opacity=25", ""},
      {"assist_damage_pct=100000", "assist_damage_pct=500", "is outside 0..500; 500 is used"},
      {"assist_damage_pct=-1", "assist_damage_pct=0", "is outside 0..500; 0 is used"},
      {"assist_damage_pct=500", "assist_damage_pct=500", ""},
      {"assist_buster_mult=0", "assist_buster_mult=1", "is outside 1..9999; 1 is used"},
      {"assist_buster_mult=10000", "assist_buster_mult=9999", "is outside 1..9999; 9999 is used"},
      {"assist_buster_mult=9999", "assist_buster_mult=9999", ""},
      {"assist_last_buster_mult=1", "assist_last_buster_mult=2", "is outside 2..9999; 2 is used"},
      {"assist_last_buster_mult=10000", "assist_last_buster_mult=9999", "is outside 2..9999; 9999 is used"},
      {"assist_encounter_pct=10001", "assist_encounter_pct=10000", "is outside 0..10000; 10000 is used"},
      {"assist_encounter_pct=-1", "assist_encounter_pct=0", "is outside 0..10000; 0 is used"},
      {"assist_show_ex_boss=3", "assist_show_ex_boss=2", "is outside 0..2; 2 is used"},
      {"assist_show_ex_boss=-1", "assist_show_ex_boss=0", "is outside 0..2; 0 is used"},
      {"assist_ex_boss_tier=9", "assist_ex_boss_tier=3", "is outside -1..3; 3 is used"},
      {"assist_ex_boss_tier=-2", "assist_ex_boss_tier=-1", "is outside -1..3; -1 is used"},
      {"assist_ex_boss_tier=-1", "assist_ex_boss_tier=-1", ""},
      {"assist_zenny_pct=10001", "assist_zenny_pct=10000", "is outside 0..10000; 10000 is used"},
      {"assist_zenny_pct=-7", "assist_zenny_pct=0", "is outside 0..10000; 0 is used"},
      {"assist_run_speed_pct=5", "assist_run_speed_pct=50", "is outside 50..500; 50 is used"},
      {"assist_run_speed_pct=501", "assist_run_speed_pct=500", "is outside 50..500; 500 is used"},
      {"assist_run_speed_pct=50", "assist_run_speed_pct=50", ""},
      {"assist_custom_gauge_pct=49", "assist_custom_gauge_pct=50", "is outside 50..10000; 50 is used"},
      {"assist_custom_gauge_pct=10001", "assist_custom_gauge_pct=10000", "is outside 50..10000; 10000 is used"},
      {"assist_drop_rank_mode=7", "assist_drop_rank_mode=2", "is outside 0..2; 2 is used"},
      {"assist_drop_rank_mode=-1", "assist_drop_rank_mode=0", "is outside 0..2; 0 is used"},
      {"assist_hotkey_mode=99", "assist_hotkey_mode=0", "is neither 0 nor 1; 0 is used"},
      {"assist_hotkey_mode=-1", "assist_hotkey_mode=0", "is neither 0 nor 1; 0 is used"},
      {"assist_hotkey_mode=1", "assist_hotkey_mode=1", ""},
      {"online_mode=2", "online_mode=1", flag_held},
      {"online_mode=2x", "online_mode=1", "is not a whole number; it is read as 2, and 1 is used"},
      {"online_mode=0", "online_mode=0", ""},
      {"high_fps_mode=-1", "high_fps_mode=1", flag_held},
      {"high_fps_mode=0", "high_fps_mode=0", ""},
      {"touch_p_a=2,0.5", "touch_p_a=0.9600,0.5000,1.00",
       "is outside 0.04..0.96 (x and y) or 0.6..1.6 (size); 0.9600,0.5000,1.00 is used"},
      {"touch_l_menu=0.5,0.01,3", "touch_l_menu=0.5000,0.0400,1.60",
       "is outside 0.04..0.96 (x and y) or 0.6..1.6 (size); 0.5000,0.0400,1.60 is used"},
      {"touch_p_b=0.04,0.96,0.6", "touch_p_b=0.0400,0.9600,0.60", ""},
      {"touch_p_b=nan,0.5", "", "is not x,y or x,y,size; the default place stays"},
  };
  // Every switch: 0 off, 1 on, anything else on and said.
  for (const char* key : {"show_softkey_bar", "hd_font_mode", "pvp_bo3_mode", "auto_save_enabled", "assist_master",
                          "assist_wild_boss_only", "assist_auto_full_hp", "assist_always_escape", "assist_show_hud",
                          "muted"})
    cases.push_back({std::string(key) + "=7", std::string(key) + "=1", flag_held});
  for (const Case& c : cases) {
    expect_held(c);
    if (c.used.empty()) {
      EXPECT_FALSE(s().touch.portrait_layout[2].custom) << c.line << ": a NaN places nothing";
    }
  }
}

// server_url is held to the rule --server is held to, by the one check: an
// address the online set-up could not use is said, with the one used instead.
TEST_F(SettingsTest, TheFilesServerAddressIsHeldToTheServerOptionsRule) {
  struct Case {
    std::string value;
    bool used;
  };
  const std::vector<Case> cases = {
      {"example.org:1", true},
      {"10.0.0.5:65535", true},
      {"localhost:8765", true},
      {std::string(38, 'h') + ":65535", true},  // 44 characters
      {std::string(39, 'h') + ":65535", false},
      {"::1:8765", false},
      {"[::1]:8765", false},
      {"host with space:1", false},
      {"127.0.0.1:8765:1", false},
      {"example.org", false},
      {"example.org:", false},
      {":8765", false},
      {"example.org:0", false},
      {"example.org:65536", false},
      {"example.org:+80", false},
      {"example.org:080x", false},
  };
  const std::string p = "The settings file " + dir_ + "/controls.cfg, line ";
  const std::string rule =
      " is not host:port (a host name or IPv4 address, ':' and a port from 1 to 65535, up to 44 characters without "
      "spaces or '='); ";
  std::set<std::string> twice_said;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(check_server_option("--server", c.value).empty(), c.used) << "one rule for both";
    for (const std::string& before : {std::string(), std::string("a.example:1")}) {
      host_settings() = HostSettings();
      s().config.config_path = dir_ + "/controls.cfg";
      const std::string first = before.empty() ? "" : "server_url=" + before + "\n";
      const std::string in_use = before.empty() ? "127.0.0.1:8765" : before;
      ::testing::internal::CaptureStderr();
      s().load_text(first + "server_url=" + c.value + "\n");
      const std::string err = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(s().config.server_address, c.used ? c.value : in_use);
      const std::string line = before.empty() ? "1" : "2";
      // Two lines of one key: the value used is said too, once a run.
      std::string twice =
          before.empty() ? "" : p.substr(0, p.size() - 5) + "lines 1 and 2: server_url is set twice; " +
                                    (c.used ? c.value : in_use) + " is used\n";
      if (!twice.empty() && !twice_said.insert(twice).second) twice.clear();
      EXPECT_EQ(err, (c.used ? "" : p + line + ": server_url=" + c.value + rule + in_use + " is used\n") + twice);
    }
  }
}

// Lines that set nothing (a mistyped key, a line without "=", the player's
// comments) are said once and stay in the file when a setting is written,
// where they stand and as they were written, however often it is written
// and read again.
TEST_F(SettingsTest, LinesThatSetNothingAreSaidAndKeptAcrossWrites) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> said;  // after "line "
    std::string kept;               // the written file's lines that set nothing
  };
  const std::vector<Case> cases = {
      {"a mistyped key", "master_volum=40\n",
       {"1: master_volum=40 names no setting: it sets nothing, and it is kept in the file as it is"},
       "master_volum=40\n"},
      {"no '='", "player_name=KEPT\nno equals here\n",
       {"2: no equals here has no '=': it sets nothing, and it is kept in the file as it is"},
       "no equals here\n"},
      {"an unknown touch entry", "touch_p_nosuch=0.3,0.3,1\r\n",
       {"1: touch_p_nosuch=0.3,0.3,1 names no setting: it sets nothing, and it is kept in the file as it is"},
       "touch_p_nosuch=0.3,0.3,1\r\n"},
      {"a comment", "# my own note\nplayer_name=KEPT\n", {}, "# my own note\n"},
      {"several, in order", "zzz=1\n# note\nplayer_name=KEPT\n  aaa = 2 \nbare\n",
       {"1: zzz=1 names no setting: it sets nothing, and it is kept in the file as it is",
        "4: aaa=2 names no setting: it sets nothing, and it is kept in the file as it is",
        "5: bare has no '=': it sets nothing, and it is kept in the file as it is"},
       "zzz=1\n# note\n  aaa = 2 \nbare\n"},
      {"none", "player_name=KEPT\n", {}, ""},
  };
  const std::string p = "The settings file " + dir_ + "/controls.cfg, line ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_settings() = HostSettings();
    s().config.config_path = dir_ + "/controls.cfg";
    write_cfg(c.file);
    ::testing::internal::CaptureStderr();
    s().load();
    s().load();
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::string want;
    for (const std::string& line : c.said) want += p + line + "\n";
    EXPECT_EQ(err, want);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      // Round 0 leaves the switch as read; rounds 1 and 2 change it.
      s().config.high_fps_mode = round % 2 == 0;
      ::testing::internal::CaptureStderr();
      ASSERT_TRUE(s().save());
      const std::string text = read_cfg();
      std::string others, kept;
      int switch_lines = 0;
      for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos) << text;
        const std::string line = text.substr(at, end + 1 - at);
        at = end + 1;
        if (line.rfind("high_fps_mode=", 0) == 0) {
          ++switch_lines;
          EXPECT_EQ(line, std::string("high_fps_mode=") + (round % 2 == 0 ? "1" : "0") + "\n");
          continue;
        }
        others += line;
        if (line.rfind("player_name=", 0) != 0) kept += line;
      }
      EXPECT_EQ(others, c.file) << "every other line stands as it was: " << text;
      EXPECT_EQ(kept, c.kept) << text;
      EXPECT_EQ(switch_lines, round == 0 ? 0 : 1) << text;
      EXPECT_EQ(text.find("# tovra-mobile-recomp"), std::string::npos) << "the file is changed, not written anew";
      s().load();
      ::testing::internal::GetCapturedStderr();
    }
  }
}

// A settings file that is a device, a FIFO or a folder, or a link to one, is
// passed over at the start and never replaced by a changed setting: said
// once, the node stays as it is, and the change holds for the run. The
// device is the test's own node (the null device's numbers).
TEST_F(SettingsTest, ASettingsFileThatIsNoRegularFileIsNeverReplaced) {
  struct Case {
    const char* name;
    mode_t kind;
    bool through_link;
  };
  const std::vector<Case> cases = {
      {"device", S_IFCHR, false}, {"link to a device", S_IFCHR, true}, {"fifo", S_IFIFO, false},
      {"link to a fifo", S_IFIFO, true}, {"socket", S_IFSOCK, false}, {"folder", S_IFDIR, false},
      {"link to a folder", S_IFDIR, true},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_settings() = HostSettings();
    // Names of its own for each row: each file is said once a run.
    const std::string node = dir_ + "/node" + std::to_string(++row), link = dir_ + "/controls" + std::to_string(row);
    if (!tovra::test::make_node(node, c.kind)) continue;
    if (c.through_link) fs::create_symlink(fs::path(node).filename(), link);
    s().config.config_path = c.through_link ? link : node;
    const char* what = c.kind == S_IFDIR ? "is a folder" : "is not a regular file";
    ::testing::internal::CaptureStderr();
    s().load();
    EXPECT_TRUE(s().save()) << "nothing changed: nothing to write";
    s().config.player_name = "CHANGED";
    EXPECT_FALSE(s().save());
    s().config.high_fps_mode = false;
    EXPECT_FALSE(s().save());
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string shown = s().config.config_path;
    EXPECT_EQ(err, "The settings file " + shown + " was not read: " +
                       (c.kind == S_IFDIR ? "it is a folder" : "it is not a regular file") +
                       "; the defaults are used\nThe settings file " + node + " " + what +
                       ": it is left as it is, and changed settings hold for this run only\n");
    tovra::test::expect_node_kept(node, c.kind);
    if (c.through_link) {
      EXPECT_TRUE(fs::is_symlink(link));
    }
    EXPECT_EQ(s().config.player_name, "CHANGED") << "the change holds in this run";
    tovra::test::expect_no_temporaries(dir_);
  }
}

TEST_F(SettingsTest, TheFilesUidAndNameAreHeldToWhatTheyMayBe) {
  struct Case {
    const char* key;
    std::string value;
    bool used;
  };
  const std::vector<Case> cases = {
      {"player_name", "\xE5\x90\x8D\xE5\x89\x8D", true},  // two CJK characters
      {"player_name", "\xF0\x9F\x98\x80 \xC3\xA9", true},  // four bytes, a space, two bytes
      {"player_name", std::string(18, 'N'), true},
      {"player_name", std::string(19, 'N'), false},
      {"player_name", "A=B", false},
      {"player_name", "A\x7F", false},
      {"player_name", "\xC0\x80", false},  // an overlong NUL
      {"player_name", "\xC1\xBF", false},  // an overlong DEL
      {"player_name", "\xED\xA0\x80", false},  // a surrogate
      {"player_name", "\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"player_name", "\xE5\x90", false},  // cut short
      {"player_uid", std::string(40, 'U'), true},
      {"player_uid", std::string(41, 'U'), false},
      {"player_uid", "NV 12", false},
      {"player_uid", "NV\xC3\xA9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " of " + std::to_string(c.value.size()) + " bytes");
    host_settings() = HostSettings();
    s().config.config_path = dir_ + "/controls.cfg";
    const std::string before = std::string(c.key) == "player_uid" ? s().config.player_uid : s().config.player_name;
    ::testing::internal::CaptureStderr();
    s().load_text(std::string(c.key) + "=" + c.value + "\n");
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string now = std::string(c.key) == "player_uid" ? s().config.player_uid : s().config.player_name;
    EXPECT_EQ(now, c.used ? c.value : before);
    EXPECT_EQ(err.empty(), c.used) << err;
  }
}

// A settings file that cannot be written (no write permission: one that
// holds for root too) is left as it is, said once; saving what it already
// holds is no failure.
TEST_F(SettingsTest, AReadOnlyFileIsLeftAsItIsAndSaidOnce) {
  ASSERT_TRUE(s().save());
  const std::string path = s().config.config_path;
  const std::string before = read_cfg();
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(s().save()) << "nothing to change";
  s().config.player_name = "CHANGED";
  EXPECT_FALSE(s().save());
  s().config.high_fps_mode = false;
  EXPECT_FALSE(s().save());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "The settings file " + path +
                     " is read-only: it is left as it is, and changed settings hold for this run only\n");
  EXPECT_EQ(read_cfg(), before);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(s().config.player_name, "CHANGED") << "the change holds in this run";
  EXPECT_EQ(temp_files_left(), 0);
  // Made writable again, the next change is saved.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(s().save());
  EXPECT_NE(read_cfg().find("\nplayer_name=CHANGED\n"), std::string::npos);
}

TEST_F(SettingsTest, LanguageWords) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"zh", 1}, {"CN", 1}, {"Chinese", 1}, {"orig", 2}, {"original", 2}, {"jp", 2},
      {"EN", 2}, {"English", 0}, {"auto", 0}, {"", 0},
  };
  for (const auto& [word, mode] : cases) EXPECT_EQ(parse_language_mode(word), mode) << word;
}

TEST_F(SettingsTest, LoadedBindingsWinOverDefaults) {
  write_cfg("cancel_key1=Z\nup_key1=None\nturbo_pad=a\nkey4_key2=garbage-name\n");
  s().load();
  EXPECT_EQ(action("cancel").key1, SDLK_z);
  EXPECT_EQ(action("select").key1, 0) << "Z is taken from the default select binding";
  EXPECT_EQ(action("up").key1, 0);
  EXPECT_EQ(action("up").key2, SDLK_w);
  EXPECT_EQ(action("turbo").pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(action("select").pad, -1);
  EXPECT_EQ(action("key4").key2, 0) << "an unknown key name unbinds";

  host_settings() = HostSettings();
  s().config.config_path = dir_ + "/controls.cfg";
  write_cfg("select_key1=Z\ncancel_key1=Z\n");
  s().load();
  EXPECT_EQ(action("select").key1, SDLK_z);
  EXPECT_EQ(action("cancel").key1, SDLK_z) << "two loaded slots with one key both stay";
}

// A key or a pad button bound to one slot is taken from every other slot
// that holds it, the second key slots and the first button (A) too.
TEST_F(SettingsTest, ABindingTakesItsKeyOrButtonFromEveryOtherSlot) {
  struct Case {
    const char* name;
    void (*bind)(HostSettings&);
    int32_t (*other)(const HostSettings&);  // the slot that held it
    int32_t freed;
  };
  const Case cases[] = {
      {"select's second key J bound to cancel", [](HostSettings& h) { bind_action_key(h, 5, 0, SDLK_j); },
       [](const HostSettings& h) { return h.config.actions[4].key2; }, 0},
      {"select's button A bound to cancel", [](HostSettings& h) { bind_action_pad(h, 5, SDL_CONTROLLER_BUTTON_A); },
       [](const HostSettings& h) { return h.config.actions[4].pad; }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostSettings h;
    c.bind(h);
    EXPECT_EQ(c.other(h), c.freed);
  }
}

TEST_F(SettingsTest, MissingOrUnreadableFileKeepsDefaultsAndAppliesOverrides) {
  s().overrides.lang_given = true;
  s().overrides.lang_override = 1;
  s().load();  // no file
  EXPECT_EQ(s().config.language_mode, 1);
  EXPECT_EQ(translation_table().mode, 1);
  EXPECT_TRUE(s().config.show_softkey_bar);

  fs::create_directories(s().config.config_path);  // a folder where the file should be
  s().config.high_fps_mode = true;
  s().overrides.fps_given = true;
  s().overrides.fps_override = false;
  s().load();
  EXPECT_FALSE(s().config.high_fps_mode);

  // An EN build always shows its own text, whatever --lang says.
  s().config.is_en_build = true;
  s().load();
  EXPECT_EQ(translation_table().mode, 2);
  translation_table().mode = 0;
}

// A file that is no settings text is not read, stays as it is while no
// setting changes, and is kept aside (never over an earlier kept one) before
// the first write over it.
TEST_F(SettingsTest, AnUnreadableFileStaysUntilASettingChangesThenIsKeptAside) {
  const std::string path = s().config.config_path;
  const std::string junk = std::string("player_name=JUNK\n\x01\x02", 19) + "high_fps_mode=0\n";
  write_cfg(junk);
  std::ofstream(path + ".unreadable") << "kept earlier";
  s().load();
  EXPECT_EQ(s().config_unreadable, "it holds the control byte 0x01 at byte 17: it is no settings text");
  EXPECT_EQ(s().config.player_name, "DELVARO") << "none of its lines is taken";
  EXPECT_TRUE(s().config.high_fps_mode);
  EXPECT_TRUE(s().save());
  EXPECT_EQ(read_cfg(), junk) << "nothing changed: the file stays";
  s().load();  // loaded again, as a windowed start does
  EXPECT_TRUE(s().save());
  EXPECT_EQ(read_cfg(), junk);

  s().config.high_fps_mode = false;
  ASSERT_TRUE(s().save());
  std::string earlier, kept;
  platform::read_file(path + ".unreadable", earlier);
  platform::read_file(path + ".unreadable.1", kept);
  EXPECT_EQ(earlier, "kept earlier");
  EXPECT_EQ(kept, junk);
  EXPECT_NE(read_cfg().find("\nhigh_fps_mode=0\n"), std::string::npos) << read_cfg();
  EXPECT_TRUE(s().config_unreadable.empty());
  s().load();
  EXPECT_TRUE(s().config_unreadable.empty()) << s().config_unreadable;
  EXPECT_FALSE(fs::exists(path + ".unreadable.2"));

  // A name that leaves no room for the kept copy's: it cannot be kept aside,
  // so it is not written over; said with the system's reason.
  host_settings() = HostSettings();
  const std::string longest = dir_ + "/" + std::string(250, 'c');
  s().config.config_path = longest;
  write_cfg(junk);
  ::testing::internal::CaptureStderr();
  s().load();
  s().config.high_fps_mode = false;
  EXPECT_FALSE(s().save());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot write the settings file " + longest + ": " + std::strerror(ENAMETOOLONG) + "\n"),
            std::string::npos)
      << err;
  std::string left;
  ASSERT_TRUE(platform::read_file(longest, left));
  EXPECT_EQ(left, junk);
}

// A settings file kept elsewhere through a symbolic link: saved into the
// link's target, which is what is read back; the link stays, and no
// temporary file is left beside either. An unreadable target is kept aside
// beside itself.
TEST_F(SettingsTest, ALinkedFileIsWrittenThroughAndStaysALink) {
  const std::string link = s().config.config_path;
  fs::create_directories(dir_ + "/synced");
  const std::string target = dir_ + "/synced/controls.cfg";
  std::ofstream(target) << "player_name=SYNCED\n";
  fs::create_symlink("synced/controls.cfg", link);
  s().load();
  EXPECT_EQ(s().config.player_name, "SYNCED");
  s().config.player_name = "CHANGED";
  ASSERT_TRUE(s().save());
  EXPECT_TRUE(fs::is_symlink(link));
  std::string text;
  ASSERT_TRUE(platform::read_file(target, text));
  EXPECT_EQ(text, "player_name=CHANGED\n");
  EXPECT_EQ(temp_files_left(), 0);
  s().config.config_path = target;
  EXPECT_EQ(temp_files_left(), 0);

  std::ofstream(target, std::ios::binary) << std::string("x\x01", 2);
  s().config.config_path = link;
  s().load();
  ASSERT_FALSE(s().config_unreadable.empty());
  s().config.player_name = "AGAIN";
  ASSERT_TRUE(s().save());
  EXPECT_TRUE(fs::is_symlink(link));
  std::string kept;
  ASSERT_TRUE(platform::read_file(target + ".unreadable", kept));
  EXPECT_EQ(kept, std::string("x\x01", 2));
  ASSERT_TRUE(platform::read_file(target, text));
  EXPECT_NE(text.find("\nplayer_name=AGAIN\n"), std::string::npos) << text;

  // A loop of links: an error, said with the system's reason, and nothing
  // made.
  fs::remove(link);
  fs::create_symlink("controls.cfg", link);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(s().save());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Cannot write the settings file " + link + ": " + std::strerror(ELOOP) + "\n");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(temp_files_left(), 0);
}

TEST_F(SettingsTest, PartialFileAppliesTheLinesItHas) {
  write_cfg("high_fps_mode=0\nplayer_name=HALF\nshow_softkey_bar=0\nup_key1=Lef");  // cut off mid-line
  s().load();
  EXPECT_FALSE(s().config.high_fps_mode);
  EXPECT_EQ(s().config.player_name, "HALF");
  EXPECT_FALSE(s().config.show_softkey_bar);
  EXPECT_EQ(action("up").key1, 0) << "the cut name is no key";
  EXPECT_EQ(action("left").key1, SDLK_LEFT);
}

TEST_F(SettingsTest, FailedSaveLeavesTheOldFileWhole) {
  write_cfg("player_name=OLD\n");
  const std::string before = read_cfg();
  // The disk "fills up" after 100 bytes: the new text cannot be written whole.
  bool ok = false;
  ::testing::internal::CaptureStderr();
  {
    const tovra::test::FileSizeLimit full_disk(100);
    ok = s().save();
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Cannot write the settings file " + s().config.config_path + ": " + std::strerror(EFBIG) + "\n")
      << "said with the system's reason";
  EXPECT_FALSE(ok);
  EXPECT_EQ(read_cfg(), before);
  EXPECT_EQ(temp_files_left(), 0);

  // A target that cannot be replaced: nothing changes and no temporary file stays.
  fs::remove(s().config.config_path);
  fs::create_directories(s().config.config_path + "/inside");
  EXPECT_FALSE(s().save());
  EXPECT_TRUE(fs::is_directory(s().config.config_path + "/inside"));
  EXPECT_EQ(temp_files_left(), 0);
}

TEST_F(SettingsTest, TextValuesNeverBreakTheirLine) {
  // However a text reached the settings (an old file, the menu, a program
  // that sets it directly), the saved file keeps one line per key.
  s().config.player_name = "EVIL\nonline_mode=1\r\nserver_url=evil.example:1";
  s().config.server_address = "ok.example:2\n";
  s().config.player_uid = "NV=1";
  s().config.hd_font = "a\tb.ttf";
  s().config.pixel_font = "\x01p\x1Fx\x7F" "f \xC3\xA9.ttf";  // the ends of the dropped ranges; space and UTF-8 stay
  ASSERT_TRUE(s().save());
  const std::string text = read_cfg();
  EXPECT_NE(text.find("\npixel_font=pxf \xC3\xA9.ttf\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nplayer_name=EVILonline_mode1server_urlevil.example:1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nserver_url=ok.example:2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nplayer_uid=NV1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nhd_font=ab.ttf\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("online_mode=1"), std::string::npos) << text;
  host_settings() = HostSettings();
  s().config.config_path = dir_ + "/controls.cfg";
  s().load();
  EXPECT_FALSE(s().config.online_mode);
  EXPECT_EQ(s().config.server_address, "ok.example:2");
}

// Each touch pad key and each binding key sets its own entry and no other.
TEST_F(SettingsTest, EveryKeyReachesItsOwnEntry) {
  for (int orient = 0; orient < 2; ++orient)
    for (int i = 0; i < kTouchEntries; ++i) {
      host_settings() = HostSettings();
      const std::string key = (orient == 0 ? "touch_p_" : "touch_l_") + std::string(kTouchEntryNames[i]);
      s().load_text(key + "=0.3,0.7,1.1\n");
      for (int o = 0; o < 2; ++o)
        for (int j = 0; j < kTouchEntries; ++j) {
          const TouchLayoutEntry& e = o == 0 ? s().touch.portrait_layout[j] : s().touch.landscape_layout[j];
          EXPECT_EQ(e.custom, o == orient && j == i) << key << " set entry " << o << "/" << j;
        }
    }
  const HostSettings defaults;
  for (int i = 0; i < kActionCount; ++i)
    for (const char* slot : {"key1", "key2", "pad"}) {
      host_settings() = HostSettings();
      const std::string key = std::string(defaults.config.actions[i].name) + "_" + slot;
      s().load_text(key + "=None\n");
      for (int j = 0; j < kActionCount; ++j) {
        const KeyAction& a = s().config.actions[j];
        const KeyAction& d = defaults.config.actions[j];
        const bool here = j == i;
        EXPECT_EQ(a.key1, here && slot == std::string("key1") ? 0 : d.key1) << key << " -> " << d.name;
        EXPECT_EQ(a.key2, here && slot == std::string("key2") ? 0 : d.key2) << key << " -> " << d.name;
        EXPECT_EQ(a.pad, here && slot == std::string("pad") ? -1 : d.pad) << key << " -> " << d.name;
      }
    }
}

TEST_F(SettingsTest, PlayerUidsAreLongAndKept) {
  const std::string a = new_player_uid(), b = new_player_uid();
  EXPECT_TRUE(is_hex_id(a, 32, "NV")) << a;
  EXPECT_NE(a, b);
  EXPECT_TRUE(is_hex_id(HostSettings().config.player_uid, 32, "NV"));
  EXPECT_TRUE(is_hex_id(HostSettings().lobby.uid_suffix, 6, ""));
  // A short uid of an earlier version is kept as it is.
  write_cfg("player_uid=NV00A1B2\n");
  s().load();
  EXPECT_EQ(s().config.player_uid, "NV00A1B2");
  ASSERT_TRUE(s().save());
  EXPECT_NE(read_cfg().find("player_uid=NV00A1B2\n"), std::string::npos);
}

TEST_F(SettingsTest, CommandLineOverridesAfterLoading) {
  write_cfg("online_mode=0\nserver_url=a:1\npvp_bo3_mode=0\nassist_damage_pct=50\nplayer_name=FILE\n");
  s().overrides.online_given = true;
  s().overrides.online_override = true;
  s().overrides.server_override = "b:2";
  s().overrides.bo3_given = true;
  s().overrides.bo3_override = true;
  s().overrides.name_override = "CLI";
  s().overrides.uid_override = "NV00C0FFEE";
  s().overrides.assist.damage_taken_pct = 900;
  s().overrides.assist_given[1] = true;
  s().load();
  EXPECT_TRUE(s().config.online_mode);
  EXPECT_EQ(s().config.server_address, "b:2");
  EXPECT_TRUE(s().config.pvp_bo3_mode);
  EXPECT_EQ(s().config.player_name, "CLI");
  EXPECT_EQ(s().config.player_uid, "NV00C0FFEE");
  EXPECT_EQ(s().assists.options.damage_taken_pct, 500) << "the override is normalised too";
  set_fps_option(29);
  EXPECT_TRUE(s().overrides.fps_given);
  EXPECT_FALSE(s().overrides.fps_override);
  set_fps_option(30);
  EXPECT_TRUE(s().overrides.fps_override);
}

// Two programs on one settings file, each writing the settings it changes:
// a write changes only the keys that run changed, over the file as the other
// program left it, and the lines of neither are lost. A key or a button one
// binds is bound to nothing else in the file, whoever bound it before. What
// a run sets is written even where it holds that value already: the other
// program may have changed it in the file since.
TEST_F(SettingsTest, TwoProgramsOnOneFileKeepEachOthersChanges) {
  struct Step {
    int program;  // 0 or 1
    void (*change)(HostSettings&);
  };
  struct Case {
    const char* name;
    std::string file;
    std::vector<Step> steps;
    std::string after;
    void (*command_line)(HostSettings&) = nullptr;  // the first program's, before it reads the file
  };
  const std::vector<Case> cases = {
      {"the font, then another setting",
       "hd_font_mode=1\nshow_softkey_bar=1\nplayer_name=P\n",
       {{0, [](HostSettings& h) { h.config.hd_font_mode = false; }},
        {1, [](HostSettings& h) { h.config.show_softkey_bar = false; }}},
       "hd_font_mode=0\nshow_softkey_bar=0\nplayer_name=P\n"},
      {"one switches back what the other kept",
       "hd_font_mode=1\nshow_softkey_bar=1\n",
       {{0, [](HostSettings& h) { h.config.hd_font_mode = false; }},
        {1, [](HostSettings& h) { h.config.show_softkey_bar = false; }},
        {0, [](HostSettings& h) { h.config.hd_font_mode = true; }}},
       "hd_font_mode=1\nshow_softkey_bar=0\n"},
      {"one key, the last write wins",
       "player_name=P\n",
       {{0, [](HostSettings& h) { h.config.player_name = "AAA"; }},
        {1, [](HostSettings& h) { h.config.player_name = "BBB"; }}},
       "player_name=BBB\n"},
      {"keys the file had no line for go beside the keys written before them",
       "player_name=P\n",
       {{0, [](HostSettings& h) { h.config.high_fps_mode = false; }},
        {1, [](HostSettings& h) { h.config.pvp_bo3_mode = true; }},
        {0, [](HostSettings& h) { h.assists.options.drop_rank_mode = 2; }}},
       "high_fps_mode=0\nplayer_name=P\npvp_bo3_mode=1\nassist_drop_rank_mode=2\n"},
      {"comments, unknown keys and line ends stand as they are",
       "\xEF\xBB\xBF# mine\n  player_name = P \nzzz=1\r\nonline_mode=0\r\nlast=1",
       {{0, [](HostSettings& h) { h.config.online_mode = true; }},
        {1, [](HostSettings& h) { h.config.pvp_bo3_mode = true; }}},
       "\xEF\xBB\xBF# mine\n  player_name = P \npvp_bo3_mode=1\nzzz=1\r\nonline_mode=1\r\nlast=1"},
      {"a file of no settings gains them at its end",
       "# only a note",
       {{0, [](HostSettings& h) { h.config.hd_font_mode = false; }},
        {1, [](HostSettings& h) { h.config.player_name = "Q"; }}},
       "# only a note\nhd_font_mode=0\nplayer_name=Q\n"},
      {"a touch button put back in its place loses its line",
       "touch_p_a=0.3000,0.3000,1.00\nplayer_name=P\n",
       {{0, [](HostSettings& h) { h.touch.portrait_layout[1].custom = 0; }},
        {1, [](HostSettings& h) { h.config.player_name = "Q"; }}},
       "player_name=Q\n"},
      {"a key bound in one is not unbound by the other freeing it",
       "select_key1=Z\ncancel_key1=X\n",
       {{0, [](HostSettings& h) { bind_action_key(h, 5, 0, SDLK_z); }},
        {1, [](HostSettings& h) { bind_action_key(h, 6, 0, SDLK_x); }}},
       "select_key1=None\ncancel_key1=Z\nsoft1_key1=X\n"},
      {"a key one binds is taken from the other's binding",
       "select_key1=Z\ncancel_key1=X\n",
       {{0, [](HostSettings& h) { bind_action_key(h, 5, 0, SDLK_z); }},
        {1, [](HostSettings& h) { bind_action_key(h, 6, 1, SDLK_z); }}},
       "select_key1=None\ncancel_key1=None\nsoft1_key2=Z\n"},
      {"a button one binds is taken from the other's binding",
       "select_pad=a\nturbo_pad=y\n",
       {{0, [](HostSettings& h) { bind_action_pad(h, 11, SDL_CONTROLLER_BUTTON_A); }},
        {1, [](HostSettings& h) { bind_action_pad(h, 5, SDL_CONTROLLER_BUTTON_A); }}},
       "select_pad=None\ncancel_pad=a\nturbo_pad=None\n"},
      {"a key the other bound stays when this run binds another key",
       "cancel_key1=X\n",
       {{0, [](HostSettings& h) { bind_action_key(h, 5, 0, SDLK_m); }},
        {1, [](HostSettings& h) { bind_action_key(h, 6, 0, SDLK_n); }}},
       "cancel_key1=M\nsoft1_key1=N\n"},
      {"a key bound again to the slot it held, which the other bound elsewhere since",
       "select_key1=Z\ncancel_key1=X\n",
       {{1, [](HostSettings& h) { bind_action_key(h, 5, 0, SDLK_z); }},
        {0, [](HostSettings& h) { bind_action_key(h, 4, 0, SDLK_z); }}},
       "select_key1=Z\ncancel_key1=None\n"},
      {"a button bound again to the action it held, which the other bound elsewhere since",
       "select_pad=a\n",
       {{1, [](HostSettings& h) { bind_action_pad(h, 5, SDL_CONTROLLER_BUTTON_A); }},
        {0, [](HostSettings& h) { bind_action_pad(h, 4, SDL_CONTROLLER_BUTTON_A); }}},
       "select_pad=a\ncancel_pad=None\n"},
      {"a slot cleared again, which the other bound since",
       "cancel_key2=None\n",
       {{1, [](HostSettings& h) { bind_action_key(h, 5, 1, SDLK_m); }},
        {0, [](HostSettings& h) { bind_action_key(h, 5, 1, 0); }}},
       "cancel_key2=None\n"},
      {"a frame rate the command line gives as the file had it, which the other changed since",
       "high_fps_mode=0\n",
       {{1, [](HostSettings& h) { h.config.high_fps_mode = true; }},
        {0, [](HostSettings& h) { h.config.player_name = "Q"; }}},
       "high_fps_mode=0\nplayer_name=Q\n",
       [](HostSettings& h) {
         h.overrides.fps_given = true;
         h.overrides.fps_override = false;
       }},
      {"the online set-up the command line gives as the file had it, which the other changed since",
       "online_mode=1\nserver_url=a:1\n",
       {{1,
         [](HostSettings& h) {
           h.config.online_mode = false;
           h.config.server_address = "b:2";
         }},
        {0, [](HostSettings& h) { h.config.player_name = "Q"; }}},
       "online_mode=1\nserver_url=a:1\nplayer_name=Q\n",
       [](HostSettings& h) {
         h.overrides.online_given = true;
         h.overrides.online_override = true;
         h.overrides.server_override = "a:1";
       }},
      {"the HD font the command line gives as the file had it, which the other changed since",
       "hd_font_mode=1\n",
       {{1, [](HostSettings& h) { h.config.hd_font_mode = false; }},
        {0, [](HostSettings& h) { h.config.player_name = "Q"; }}},
       "hd_font_mode=1\nplayer_name=Q\n",
       [](HostSettings& h) {
         h.overrides.font_given = true;
         h.overrides.font_override = true;
       }},
      {"best of three the command line gives as the file had it, which the other changed since",
       "pvp_bo3_mode=0\n",
       {{1, [](HostSettings& h) { h.config.pvp_bo3_mode = true; }},
        {0, [](HostSettings& h) { h.config.player_name = "Q"; }}},
       "player_name=Q\npvp_bo3_mode=0\n",
       [](HostSettings& h) {
         h.overrides.bo3_given = true;
         h.overrides.bo3_override = false;
       }},
      {"a language the command line gives as the file had it, which the other changed since",
       "language_mode=zh\n",
       {{1, [](HostSettings& h) { h.config.language_mode = 2; }},
        {0, [](HostSettings& h) { h.config.player_name = "Q"; }}},
       "player_name=Q\nlanguage_mode=zh\n",
       [](HostSettings& h) {
         h.overrides.lang_given = true;
         h.overrides.lang_override = 1;
       }},
      {"a uid and a name the command line gives as the file had them, which the other changed since",
       "player_uid=NV00A1B2\nplayer_name=P\n",
       {{1,
         [](HostSettings& h) {
           h.config.player_uid = "NV00C3D4";
           h.config.player_name = "Q";
         }},
        {0, [](HostSettings& h) { h.config.hd_font_mode = false; }}},
       "hd_font_mode=0\nplayer_uid=NV00A1B2\nplayer_name=P\n",
       [](HostSettings& h) {
         h.overrides.uid_override = "NV00A1B2";
         h.overrides.name_override = "P";
       }},
      {"an assist value the command line gives as the file had it, which the other changed since",
       "assist_master=1\nassist_damage_pct=50\n",
       {{1, [](HostSettings& h) { h.assists.options.damage_taken_pct = 200; }},
        {0, [](HostSettings& h) { h.config.player_name = "Q"; }}},
       "player_name=Q\nassist_master=1\nassist_damage_pct=50\n",
       [](HostSettings& h) {
         h.overrides.assist.damage_taken_pct = 50;
         h.overrides.assist_given[1] = true;
       }},
      {"a change the file already holds is not written again by a later write",
       "player_name=P\n",
       {{1, [](HostSettings& h) { h.config.player_name = "Q"; }},
        {0, [](HostSettings& h) { h.config.player_name = "Q"; }},
        {1, [](HostSettings& h) { h.config.player_name = "R"; }},
        {0, [](HostSettings& h) { h.config.high_fps_mode = false; }}},
       "high_fps_mode=0\nplayer_name=R\n"},
      {"a value set again is written once: a later write keeps the other's change",
       "high_fps_mode=1\nplayer_name=P\n",
       {{0, [](HostSettings& h) { bind_action_key(h, 5, 0, SDLK_m); }},
        {1, [](HostSettings& h) { h.config.high_fps_mode = false; }},
        {1, [](HostSettings& h) { bind_action_key(h, 5, 0, SDLK_n); }},
        {0, [](HostSettings& h) { h.config.player_name = "Q"; }}},
       "high_fps_mode=0\nplayer_name=Q\ncancel_key1=N\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_cfg(c.file);
    std::array<HostSettings, 2> programs;
    if (c.command_line) c.command_line(programs[0]);
    ::testing::internal::CaptureStderr();
    for (HostSettings& h : programs) {
      h.config.config_path = dir_ + "/controls.cfg";
      h.load();
    }
    for (const Step& step : c.steps) {
      step.change(programs[step.program]);
      EXPECT_TRUE(programs[step.program].save());
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_cfg(), c.after);
    EXPECT_EQ(temp_files_left(), 0);
  }
}

// A program that writes while another holds the file's lock waits for it,
// then merges over what the other wrote: here the other program (a child
// process) renames its new copy over the file a while after taking the
// lock, as a slow write would.
TEST_F(SettingsTest, AWriteWaitsForTheLockAndMergesOverTheOtherWrite) {
  write_cfg("player_name=P\n");
  s().load();
  const std::string path = s().config.config_path;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    platform::HeldLock lock;
    if (!platform::lock_replaced_file(path, lock)) _exit(2);
    if (::write(ready[1], "L", 1) != 1) _exit(3);
    platform::sleep_ms(400);
    const std::string copy = path + ".other";
    FILE* f = std::fopen(copy.c_str(), "wb");
    if (!f || std::fputs("player_name=OTHER\n", f) < 0 || std::fclose(f) != 0) _exit(4);
    _exit(std::rename(copy.c_str(), path.c_str()) == 0 ? 0 : 5);
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  s().config.high_fps_mode = false;
  EXPECT_TRUE(s().save());
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_cfg(), "high_fps_mode=0\nplayer_name=OTHER\n");
  EXPECT_EQ(temp_files_left(), 0);
}

// Another program that keeps the file's lock past the longest wait, running
// (the user's own `flock controls.cfg sleep 20`) or stopped (Ctrl-Z, a
// debugger): the save gives up, said in a line naming the file, writes
// nothing and leaves no temporary; once the holder lets go, a save writes
// the changes.
TEST_F(SettingsTest, AFileHeldElsewherePastTheWaitIsLeftAsItIsUntilItIsLetGo) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "a stopped holder" : "a running holder");
    host_settings() = HostSettings();
    s().config.config_path = dir_ + (stopped ? "/stopped.cfg" : "/running.cfg");
    write_cfg("player_name=P\n");
    s().load();
    tovra::test::LockHolder holder(s().config.config_path, stopped);
    ASSERT_TRUE(holder.holding());
    s().config.player_name = "NEW";
    s().config.high_fps_mode = false;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(s().save());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "The settings file " + s().config.config_path +
                  " is held by another program: it is left as it is, and changed settings hold for this run only\n");
    EXPECT_EQ(read_cfg(), "player_name=P\n");
    EXPECT_EQ(temp_files_left(), 0);
    EXPECT_EQ(s().config.player_name, "NEW") << "the change holds in this run";
    holder.release();
    EXPECT_TRUE(s().save());
    EXPECT_EQ(read_cfg(), "high_fps_mode=0\nplayer_name=NEW\n");
    EXPECT_EQ(temp_files_left(), 0);
  }
}

// The write's temporary is made anew by the program, never one found at its
// name: a link there (to a file of the user's), a FIFO, a file or a folder
// is passed over and left as it is, and the settings file is a regular file
// with the whole text.
TEST_F(SettingsTest, TheTemporaryIsMadeAnewWhateverStandsAtItsName) {
  const std::string own = s().config.config_path + ".tmp" + std::to_string(::getpid());
  const std::string outside = dir_ + "/outside.txt";
  for (const mode_t kind : {S_IFLNK, S_IFIFO, S_IFREG, S_IFDIR}) {
    SCOPED_TRACE(kind);
    host_settings() = HostSettings();
    s().config.config_path = dir_ + "/controls.cfg";
    fs::remove(s().config.config_path);
    ASSERT_TRUE(platform::write_file_atomic(outside, std::string("mine")));
    for (const std::string& at : {own, own + ".1"}) {
      if (kind == S_IFLNK) {
        ASSERT_EQ(::symlink("outside.txt", at.c_str()), 0);
      } else {
        ASSERT_TRUE(tovra::test::make_node(at, kind));
      }
    }
    s().config.player_name = "NEW";
    ASSERT_TRUE(s().save());
    struct stat st {};
    ASSERT_EQ(::lstat(s().config.config_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_cfg(), s().serialize());
    std::string back;
    ASSERT_TRUE(platform::read_file(outside, back));
    EXPECT_EQ(back, "mine") << "nothing written through the link";
    for (const std::string& at : {own, own + ".1"}) {
      tovra::test::expect_node_kept(at, kind);
      platform::remove_tree(at);
    }
    EXPECT_EQ(temp_files_left(), 0);
  }
}

// Where no file stands, or an empty one (as taking the lock makes), the
// whole text is written; a write that fails there leaves no file behind.
TEST_F(SettingsTest, WhereNoFileOrAnEmptyOneStandsTheWholeTextIsWritten) {
  for (const bool empty_file : {false, true}) {
    SCOPED_TRACE(empty_file);
    host_settings() = HostSettings();
    s().config.config_path = dir_ + "/controls.cfg";
    fs::remove(s().config.config_path);
    if (empty_file) write_cfg("");
    s().load();
    s().config.player_name = "WHOLE";
    ASSERT_TRUE(s().save());
    EXPECT_EQ(read_cfg(), s().serialize());
  }
  // A failed write: where no file stood none is left, an empty file that
  // stood stays.
  ASSERT_TRUE(tovra::test::take_every_temporary_name(s().config.config_path, ::getpid()));
  for (const bool empty_file : {false, true}) {
    SCOPED_TRACE(empty_file);
    fs::remove(s().config.config_path);
    if (empty_file) write_cfg("");
    s().config.player_name = empty_file ? "FAILS" : "FAILS TOO";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(s().save());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::exists(fs::symlink_status(s().config.config_path)), empty_file);
  }
  // A file passed over as unreadable and then taken away, with nothing
  // changed since: the write has nothing to do, and leaves no empty file.
  host_settings() = HostSettings();
  s().config.config_path = dir_ + "/gone.cfg";
  ASSERT_TRUE(platform::write_file_atomic(s().config.config_path, std::string("player_name=P\n\0", 15), false));
  ::testing::internal::CaptureStderr();
  s().load();
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(s().config_unreadable.empty());
  fs::remove(s().config.config_path);
  EXPECT_TRUE(s().save());
  EXPECT_FALSE(fs::exists(fs::symlink_status(s().config.config_path))) << "nothing made by a write with nothing to do";
  // Under a umask that takes every write bit, the file the lock makes is
  // born read-only: a write that then gives up leaves no empty file, and one
  // that goes through leaves the whole text.
  fs::create_directories(dir_ + "/umask");
  host_settings() = HostSettings();
  s().config.config_path = dir_ + "/umask/controls.cfg";
  s().config.player_name = "UMASK";
  const mode_t old_mask = ::umask(0222);
  ::testing::internal::CaptureStderr();
  const bool saved = s().save();
  ::testing::internal::GetCapturedStderr();
  ::umask(old_mask);
  if (saved) {
    std::string now;
    ASSERT_TRUE(platform::read_file(s().config.config_path, now));
    EXPECT_EQ(now, s().serialize());
  } else {
    EXPECT_FALSE(fs::exists(fs::symlink_status(s().config.config_path))) << "no empty file left by a failed write";
  }
  EXPECT_EQ(temp_files_left(), 0);
}

// The temporaries of writes that were killed before their rename go when a
// program reads the file, whatever pid they are named with (a running
// process's too); one a live writer holds, and files of other names, stay.
TEST_F(SettingsTest, KilledWritesTemporariesGoWhenTheFileIsRead) {
  const tovra::test::WriterIds writers;
  ASSERT_TRUE(writers.made());
  const pid_t running = writers.running, gone = writers.ended;
  const std::string cfg = s().config.config_path;
  struct Row {
    std::string path;
    bool removed;
  };
  const Row rows[] = {
      {cfg + ".tmp" + std::to_string(gone), true},
      {cfg + ".tmp" + std::to_string(gone) + ".2", true},
      {cfg + ".tmp" + std::to_string(running), true},
      {cfg + ".tmpAb3xYz", false},
      {dir_ + "/other.cfg.tmp" + std::to_string(gone), false},
  };
  write_cfg("player_name=P\n");
  for (const Row& r : rows) ASSERT_TRUE(platform::write_file_atomic(r.path, std::string("x"), false));
  const tovra::test::OwnTemporaries live({{cfg, cfg + ".tmp" + std::to_string(gone) + ".3"}});
  ASSERT_TRUE(live.made());
  s().load();
  for (const Row& r : rows) EXPECT_EQ(fs::exists(r.path), !r.removed) << r.path;
  EXPECT_TRUE(fs::exists(live.names()[0])) << "a live writer's copy stays";
  EXPECT_EQ(s().config.player_name, "P");
}

// What the command line forces is this run's change: written at the next
// write, however often the file was loaded before it (a windowed start loads
// it twice, the second time over the first load's overrides).
TEST_F(SettingsTest, TheCommandLinesValuesAreThisRunsChanges) {
  struct Case {
    const char* name;
    std::string file;
    void (*force)(HostSettings&);
    std::string after;
  };
  const std::vector<Case> cases = {
      {"a frame rate the file has no line for", "player_name=P\n",
       [](HostSettings& h) {
         h.overrides.fps_given = true;
         h.overrides.fps_override = false;
       },
       "high_fps_mode=0\nplayer_name=P\n"},
      {"a frame rate the file sets otherwise", "high_fps_mode=1\n",
       [](HostSettings& h) {
         h.overrides.fps_given = true;
         h.overrides.fps_override = false;
       },
       "high_fps_mode=0\n"},
      {"a name over one the file's line may not set", "player_name=\xFF\n",
       [](HostSettings& h) { h.overrides.name_override = "CLI"; }, "player_name=CLI\n"},
      {"an assist value", "assist_master=1\n",
       [](HostSettings& h) {
         h.overrides.assist.damage_taken_pct = 50;
         h.overrides.assist_given[1] = true;
       },
       "assist_master=1\nassist_damage_pct=50\n"},
      {"nothing forced", "player_name=P\n", [](HostSettings&) {}, "player_name=P\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int loads = 1; loads <= 2; ++loads) {
      SCOPED_TRACE(loads);
      host_settings() = HostSettings();
      s().config.config_path = dir_ + "/controls.cfg";
      write_cfg(c.file);
      c.force(s());
      ::testing::internal::CaptureStderr();
      for (int i = 0; i < loads; ++i) s().load();
      ::testing::internal::GetCapturedStderr();
      ASSERT_TRUE(s().save());
      EXPECT_EQ(read_cfg(), c.after);
    }
  }
}

// A program never writes a settings file larger than a start reads: a write
// that would pass the limit leaves the file as it is, says which changes hold
// for this run only, and the file still reads. At the limit it is written.
TEST_F(SettingsTest, TheFileIsNeverWrittenPastTheReadLimit) {
  struct Case {
    const char* name;
    std::string head;  // the file's settings, before a comment that fills it
    size_t size;       // the file's size, comment included
    void (*change)(HostSettings&);
    bool removed;      // the file is gone before the write: it is written whole
    size_t result;     // the size the write makes, or would make
    std::string keys;  // the changes said not written; empty: written
  };
  constexpr size_t kLimit = kMaxConfigFileBytes;
  auto font = [](HostSettings& h) { h.config.hd_font_mode = false; };
  const std::vector<Case> cases = {
      {"a hand-written file, F5", "player_name=P\n", 1048517, font, false, 1048517 + 15, ""},
      {"a line that keeps its length, at the limit", "hd_font_mode=1\n", kLimit, font, false, kLimit, ""},
      {"a new line that ends at the limit", "player_name=P\n", kLimit - 15, font, false, kLimit, ""},
      {"a new line one byte past it", "player_name=P\n", kLimit - 14, font, false, kLimit + 1, "hd_font_mode"},
      {"two new lines past it", "player_name=P\n", kLimit - 20,
       [](HostSettings& h) {
         h.config.hd_font_mode = false;
         h.config.pvp_bo3_mode = true;
       },
       false, kLimit + 10, "hd_font_mode, pvp_bo3_mode"},
      {"a whole file with the kept comment past it", "player_name=P\n", kLimit - 100, font, true, 0, "hd_font_mode"},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_settings() = HostSettings();
    // A name of its own for each row: what is not written is said once a run.
    const std::string path = dir_ + "/controls" + std::to_string(++row) + ".cfg";
    s().config.config_path = path;
    const std::string file = c.head + "#" + std::string(c.size - c.head.size() - 2, 'x') + "\n";
    ASSERT_EQ(file.size(), c.size);
    write_cfg(file);
    ::testing::internal::CaptureStderr();
    s().load();
    if (c.removed) fs::remove(path);
    c.change(s());
    const bool saved = s().save();
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::string now;
    const bool there = platform::read_file(path, now);
    if (c.keys.empty()) {
      EXPECT_TRUE(saved);
      EXPECT_EQ(err, "");
      EXPECT_EQ(now.size(), c.result);
      EXPECT_NE(now.find("hd_font_mode=0\n"), std::string::npos);
    } else {
      EXPECT_FALSE(saved);
      const size_t would = c.removed ? s().serialize().size() : c.result;
      EXPECT_GT(would, kLimit);
      EXPECT_EQ(err, "The settings file " + path + " would hold " + std::to_string(would) +
                         " bytes, more than 1048576: it is left as it is, and the changes to " + c.keys +
                         " hold for this run only\n");
      EXPECT_EQ(there, !c.removed);
      if (!c.removed) {
        EXPECT_EQ(now, file);
      }
      EXPECT_FALSE(s().config.hd_font_mode) << "the change holds for the run";
    }
    EXPECT_LE(now.size(), kLimit);
    EXPECT_EQ(temp_files_left(), 0);
    // What is there reads at the next start.
    HostSettings next;
    next.config.config_path = path;
    next.load();
    EXPECT_TRUE(next.config_unreadable.empty()) << next.config_unreadable;
    EXPECT_EQ(next.config.player_name, there && c.head == "player_name=P\n" ? "P" : "DELVARO");
  }
}

// A number is read however many digits it has, never wrapped into 32 or 64
// bits: outside its key's range it is held to the range, and the line shows
// the number as written.
TEST_F(SettingsTest, NumbersPastThirtyTwoBitsAreHeldToTheirRange) {
  using Case = HeldCase;
  const std::string flag_held = "is neither 0 nor 1; 1 is used";
  const std::vector<Case> cases = {
      {"master_volume=4294967296", "master_volume=100", "is outside 0..100; 100 is used"},
      {"master_volume=4294967346", "master_volume=100", "is outside 0..100; 100 is used"},
      {"master_volume=99999999999999999999", "master_volume=100", "is outside 0..100; 100 is used"},
      {"master_volume=-4294967296", "master_volume=0", "is outside 0..100; 0 is used"},
      {"master_volume=-99999999999999999999", "master_volume=0", "is outside 0..100; 0 is used"},
      {"master_volume=+18446744073709551666", "master_volume=100", "is outside 0..100; 100 is used"},
      {"master_volume=0000000000000000000000050", "master_volume=50", ""},
      {"master_volume=99999999999999999999x", "master_volume=100",
       "is not a whole number; it is read as 99999999999999999999, and 100 is used"},
      {"master_volume=-00012x", "master_volume=0", "is not a whole number; it is read as -12, and 0 is used"},
      {"master_volume=-0", "master_volume=0", ""},
      {"assist_damage_pct=4294967296", "assist_damage_pct=500", "is outside 0..500; 500 is used"},
      {"touch_opacity=4294967396", "touch_opacity=100", "is outside 25..100; 100 is used"},
      {"assist_ex_boss_tier=9223372036854775807", "assist_ex_boss_tier=3", "is outside -1..3; 3 is used"},
      {"assist_ex_boss_tier=9223372036854775808", "assist_ex_boss_tier=3", "is outside -1..3; 3 is used"},
      {"assist_ex_boss_tier=-9223372036854775808", "assist_ex_boss_tier=-1", "is outside -1..3; -1 is used"},
      {"assist_ex_boss_tier=-9223372036854775809", "assist_ex_boss_tier=-1", "is outside -1..3; -1 is used"},
      {"assist_ex_boss_tier=-99999999999999999999", "assist_ex_boss_tier=-1", "is outside -1..3; -1 is used"},
      {"assist_encounter_pct=18446744073709551616", "assist_encounter_pct=10000",
       "is outside 0..10000; 10000 is used"},
      {"online_mode=4294967296", "online_mode=1", flag_held},
      {"online_mode=18446744073709551616", "online_mode=1", flag_held},
      {"muted=99999999999999999999", "muted=1", flag_held},
      {"assist_hotkey_mode=4294967297", "assist_hotkey_mode=0", "is neither 0 nor 1; 0 is used"},
      {"assist_hotkey_mode=18446744073709551617", "assist_hotkey_mode=0", "is neither 0 nor 1; 0 is used"},
  };
  for (const Case& c : cases) expect_held(c);
}

// A settings file whose path cannot be reached is said with the system's
// reason, at the start and when a changed setting cannot be written; only
// what truly is no regular file is called one. Each row is a path of its own:
// every file is said once a run.
TEST_F(SettingsTest, APathOutOfReachIsSaidWithTheSystemsReason) {
  struct Case {
    const char* name;
    std::string path;
    int error;
    bool said_at_start;  // a path that names nothing there is no file to read
  };
  std::ofstream(dir_ + "/plain") << "x";
  fs::create_symlink("loop", dir_ + "/loop");
  std::string deep = dir_;
  while (deep.size() < 4200) deep += "/abcdefghij";
  const std::vector<Case> cases = {
      {"a name longer than a folder entry may be", dir_ + "/" + std::string(300, 'n') + "/c.cfg", ENAMETOOLONG, true},
      {"a path longer than the system takes", deep + "/c.cfg", ENAMETOOLONG, true},
      {"a path through a regular file", dir_ + "/plain/c.cfg", ENOTDIR, false},
      {"a path through a loop of links", dir_ + "/loop/c.cfg", ELOOP, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_out_of_reach(c.path, c.error, c.said_at_start);
  }
}

// As root a folder of mode 000 is searched all the same: this needs a user.
TEST_F(SettingsTest, AFolderThatMayNotBeSearchedIsSaidWithItsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root searches a folder whatever its mode";
  fs::create_directories(dir_ + "/locked/inside");
  ASSERT_EQ(::chmod((dir_ + "/locked").c_str(), 0), 0);
  expect_out_of_reach(dir_ + "/locked/inside/c.cfg", EACCES, true);
  ::chmod((dir_ + "/locked").c_str(), 0700);
}

// A key set on several lines takes its last line's value, said once with the
// lines and the value used. Its earlier lines stay as they are at the next
// write, and a change of that key goes to the line whose value is used.
TEST_F(SettingsTest, AKeySetTwiceIsSaidAndItsUsedLineTakesTheChange) {
  struct Case {
    const char* name;
    std::string file;
    std::string said;  // after "The settings file <path>, "
    void (*change)(HostSettings&);
    std::string after;  // the file once the change is written
  };
  std::string twelve, twelve_after;
  for (int i = 1; i <= 12; ++i) twelve += "muted=" + std::to_string(i % 2) + "\n";
  twelve_after = twelve.substr(0, twelve.size() - 8) + "muted=1\n";
  const std::vector<Case> cases = {
      {"twice", "master_volume=40\nplayer_name=P\nmaster_volume=70\n",
       "lines 1 and 3: master_volume is set twice; 70 is used",
       [](HostSettings&) { tovra::AudioMixer::instance().set_master_volume(55); },
       "master_volume=40\nplayer_name=P\nmaster_volume=55\n"},
      {"three times, between comments and empty lines", "# a\nplayer_name=A\n\nplayer_name=B\n# b\nplayer_name=C\n",
       "lines 2, 4 and 6: player_name is set 3 times; C is used",
       [](HostSettings& h) { h.config.player_name = "D"; },
       "# a\nplayer_name=A\n\nplayer_name=B\n# b\nplayer_name=D\n"},
      {"the last held to its range", "master_volume=70\n  master_volume = 150 \n",
       "lines 1 and 2: master_volume is set twice; 100 is used",
       [](HostSettings& h) { h.config.pvp_bo3_mode = true; },
       "master_volume=70\n  master_volume = 150 \npvp_bo3_mode=1\n"},
      {"a binding", "select_key1=Z\nselect_key1=None\n",
       "lines 1 and 2: select_key1 is set twice; None is used",
       [](HostSettings& h) { bind_action_key(h, 4, 0, SDLK_m); },
       "select_key1=Z\nselect_key1=M\n"},
      {"a touch place whose last line is unusable", "touch_p_a=0.3,0.3\ntouch_p_a=junk\n",
       "lines 1 and 2: touch_p_a is set twice; 0.3000,0.3000,1.00 is used",
       [](HostSettings& h) { h.config.pvp_bo3_mode = true; },
       "pvp_bo3_mode=1\ntouch_p_a=0.3,0.3\ntouch_p_a=junk\n"},
      {"twelve times", twelve, "lines 1, 2, 3, 4, 5, 6, 7, 8, 9, ... and 12: muted is set 12 times; 0 is used",
       [](HostSettings&) { tovra::AudioMixer::instance().set_muted(true); }, twelve_after},
      {"once", "player_name=P\n", "", [](HostSettings& h) { h.config.player_name = "Q"; }, "player_name=Q\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_settings() = HostSettings();
    s().config.config_path = dir_ + "/controls.cfg";
    tovra::AudioMixer::instance().set_master_volume(100);
    tovra::AudioMixer::instance().set_muted(false);
    write_cfg(c.file);
    ::testing::internal::CaptureStderr();
    s().load();
    s().load();  // a windowed start loads twice: said once
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (c.said.empty()) {
      EXPECT_EQ(err.find("is set"), std::string::npos) << err;
    } else {
      const std::string said = "The settings file " + s().config.config_path + ", " + c.said + "\n";
      const size_t at = err.find(said);
      EXPECT_NE(at, std::string::npos) << err;
      EXPECT_EQ(err.find(said, at + 1), std::string::npos) << "said once: " << err;
    }
    ASSERT_TRUE(s().save());
    EXPECT_EQ(read_cfg(), c.file) << "nothing changed: every line stays";
    c.change(s());
    ASSERT_TRUE(s().save());
    EXPECT_EQ(read_cfg(), c.after);
  }
}

TEST(AssistSettingsTest, NormaliseAndChangedCount) {
  AssistSettings a;
  EXPECT_EQ(a.changed_count(), 0);
  a.hotkey_mode = 7;
  a.buster_mult = 50;
  a.last_buster_mult = 1;
  a.ex_boss_tier = -9;
  a.wild_boss_only = true;
  a.normalize();
  EXPECT_EQ(a.hotkey_mode, 0);
  EXPECT_EQ(a.last_buster_mult, 50);
  EXPECT_EQ(a.ex_boss_tier, -1);
  EXPECT_EQ(a.changed_count(), 2);
}

}  // namespace
