// The single-game command line against the option state, the runtime fields
// and the settings' override slots.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "apps/single/single_game.h"
#include "host/config/host_settings.h"
#include "net/pvp_session.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/font_manager.h"

namespace tovra {
namespace {

// Both the reader and the usage text take their default paths from this one record. The Defaults
// and usage tests spell out the same two paths as literals, so a path changed here has to change
// there too. The lambda runs at once, which lets the fields be set one by one and the result still
// be const.
const SingleGameBuild kBuild = [] {
  SingleGameBuild b;
  b.default_jar = "assets/T/bin/T.jar";
  b.default_sp = "assets/T/sp/T.sp";
  b.window_title = "T";
  return b;
}();

using State = std::map<std::string, std::string>;

// The three overloads are chosen by the argument's exact type. A value of another integer type,
// such as uint32_t, converts equally well to all three and does not compile, so callers cast it
// first. A char pointer would quietly pick the bool overload and render as "1".
std::string str(bool v) { return v ? "1" : "0"; }
std::string str(int32_t v) { return std::to_string(v); }
std::string str(int64_t v) { return std::to_string(v); }

// Reading a line writes to objects that live as long as the process, so without this a value from
// one row would show up in the next. An option that stores its value in another global needs a
// reset here as well. The runtime needs none, because read_line makes a new one for each line.
void reset_process_state() {
  host_settings() = HostSettings();
  font_manager().forced_pixel_font_path.clear();
  font_manager().forced_hd_font_path.clear();
  set_session_bo3(0);
}

// Reads the line with fresh process state and renders everything it can touch.
State read_line(std::vector<std::string> args) {
  // The reset comes before the reading and is not repeated on return. A caller can therefore still
  // look at host_settings() as the line left it, and resets the state itself when done.
  reset_process_state();
  // The name takes slot 0, where a program finds its own name, so {"--scale", "2"} is read with a
  // count of 3. It has to go in before the pointers are taken: an insert moves the strings and
  // would leave earlier pointers dangling.
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  // The pointers reach into the strings of `args`, which must stay alive and unchanged until the
  // reading is over. No null pointer follows the last entry, so the reader has to stop at the
  // count, even when the last word is an option that lacks its value.
  for (std::string& a : args) argv.push_back(a.data());
  DojaRuntime rt;
  // Both steps run whether or not a value was refused, so the state shows what was stored before
  // the refusal. For example, "--inject-key 1:2 --inject-key 7-3:5" reports the second span and
  // still holds the first key.
  const SingleGameOptions o = read_single_game_options(static_cast<int>(argv.size()), argv.data(), kBuild, rt);
  apply_single_game_options(o, rt);
  const HostSettings& s = host_settings();
  State m;
  m["jar"] = o.jar_path;
  m["sp"] = o.sp_path;
  m["asset_dir"] = o.asset_dir;
  m["help"] = str(o.help);
  m["sav_given"] = str(o.sav_given);
  m["server_given"] = str(o.server_given);
  m["scale"] = str(o.window_scale);
  std::string refused;
  // Each message is closed by ";", so an empty string means that nothing was refused, and two
  // messages cannot pass for one. This is why the expected texts in the tables end in ";".
  for (const std::string& line : o.refused) refused += line + ";";
  m["refused"] = refused;
  std::string warnings;
  for (const std::string& line : o.warnings) warnings += line + ";";
  m["warnings"] = warnings;
  // The comparison yields a bool, which selects the "1"/"0" rendering whatever number the field
  // holds.
  m["rt.headless"] = str(rt.headless != 0);
  m["rt.fast_forward"] = str(rt.fast_forward != 0);
  // The braces widen the value to the int64_t overload and would not compile if the field's type
  // could lose digits on the way.
  m["rt.fps"] = str(int64_t{rt.fps});
  m["rt.max_frames"] = str(rt.max_frames);
  m["rt.dump"] = rt.dump_ppm_path;
  m["pvp_self_test"] = str(o.self_tests.pvp);
  m["pvp_auto_bot"] = str(o.pvp_auto_bot);
  m["assist_self_test"] = str(o.self_tests.assist);
  m["autosave_self_test"] = str(o.self_tests.autosave);
  std::string keys;
  // The keys appear in the order they are stored, each as first frame, last frame and key. A
  // single frame is written as a span too: "120:20" becomes "120-120:20;".
  for (const ScriptedKey& k : rt.scripted_keys)
    keys += std::to_string(k.press_frame) + "-" + std::to_string(k.release_frame) + ":" + std::to_string(k.key) + ";";
  m["rt.keys"] = keys;
  m["config"] = s.config.config_path;
  // "-" stands for an option that was not given, which a bare value could not tell from a given 0:
  // "--offline" renders as "0", a line without any online option as "-". The other slots with a
  // `_given` flag follow the same rule.
  m["online"] = s.overrides.online_given ? str(s.overrides.online_override) : "-";
  m["server"] = s.overrides.server_override;
  m["fps_mode"] = s.overrides.fps_given ? str(s.overrides.fps_override) : "-";
  m["hd_font"] = s.overrides.font_given ? str(s.overrides.font_override) : "-";
  m["bo3"] = s.overrides.bo3_given ? str(s.overrides.bo3_override) : "-";
  // The best-of-three switch is looked at in three places: its override slot, the live setting and
  // the session's own wish. "--pvp-bo3" has to set all three during the reading, before any
  // settings file is applied.
  m["bo3_live"] = str(s.config.pvp_bo3_mode);
  m["bo3_session"] = str(get_pvp_session().bo3_asked);
  m["lang"] = s.overrides.lang_given ? str(s.overrides.lang_override) : "-";
  m["translation"] = s.overrides.translation_path;
  m["uid"] = s.overrides.uid_override;
  m["name"] = s.overrides.name_override;
  m["sav"] = s.overrides.sav_path_override;
  // Action, room and failure count share one field, so a row states them together: "2/42/0" is a
  // join of room 42. The room goes through uint32_t to print without a sign, which gives
  // 4294967295 rather than -1 for the highest number, and then through int64_t to match an
  // overload of str.
  m["lobby"] = str(s.lobby.action) + "/" + str(static_cast<int64_t>(static_cast<uint32_t>(s.lobby.room))) + "/" +
               str(s.lobby.join_failures);
  m["touch"] = str(s.touch.enabled);
  m["font.pixel"] = font_manager().forced_pixel_font_path;
  m["font.hd"] = font_manager().forced_hd_font_path;
  const AssistSettings& a = s.overrides.assist;
  // The order here, the order of `names` and the indices of `assist_given` must agree. Slot 5, for
  // instance, is ex_boss_tier in both arrays, and assist_given[5] has to be its flag. An assist
  // added or moved in one of them has to be added or moved in all three, along with the count of
  // 12.
  const int32_t values[12] = {a.buster_mult,    a.damage_taken_pct, a.encounter_rate_pct, a.wild_boss_only,
                              a.show_ex_boss,   a.ex_boss_tier,     a.zenny_rate_pct,     a.run_speed_pct,
                              a.auto_full_hp,   a.always_escape,    a.custom_gauge_pct,   a.drop_rank_mode};
  const char* names[12] = {"buster_mult", "damage_taken_pct", "encounter_rate_pct", "wild_boss_only",
                           "show_ex_boss", "ex_boss_tier",    "zenny_rate_pct",     "run_speed_pct",
                           "auto_full_hp", "always_escape",   "custom_gauge_pct",   "drop_rank_mode"};
  // The flag decides, not the value: "--buster-mult 0" renders as "0", while an assist that was
  // not given renders as "-" whatever its slot holds.
  for (int i = 0; i < 12; ++i)
    m[std::string("assist.") + names[i]] = s.overrides.assist_given[static_cast<size_t>(i)] ? str(values[i]) : "-";
  return m;
}

// A row of a test table. The program name is left out of `args`, since read_line adds it, and an
// empty `changes` is a claim of its own: the line must leave the whole rendered state as it was.
struct Case {
  std::vector<std::string> args;
  State changes;  // every other field keeps its default
};

// Each line changes exactly the fields its row lists.
void check_cases(const std::vector<Case>& cases) {
  // The base comes from reading an empty line, not from literals, so the tables hold even when a
  // default changes. The flip side is that a wrong default goes unnoticed here; the Defaults test
  // pins the main ones.
  const State defaults = read_line({});
  for (const Case& c : cases) {
    State want = defaults;
    for (const auto& [k, v] : c.changes) {
      // A mistyped field name stops the check here. Otherwise want[k] would create the field, and
      // got.at(k) further down would throw instead of naming the mistake.
      ASSERT_TRUE(want.count(k)) << k;
      want[k] = v;
    }
    // Each row is read from a fresh state, so the rows of a table don't depend on their order.
    const State got = read_line(c.args);
    std::string line;
    for (const auto& a : c.args) line += "'" + a + "' ";
    // The loop goes over the whole expected state, not just the row's changes, so a side effect on
    // an unlisted field fails as well. at() finds each key because read_line fills the same set of
    // fields for any line. The quotes around the arguments keep an empty one visible in the
    // message.
    for (const auto& [k, v] : want) EXPECT_EQ(got.at(k), v) << line << "field " << k;
  }
  // The last row's values would otherwise stay in the process for whichever test runs next.
  reset_process_state();
}

// These literals pin what check_cases takes for granted. The two paths come from kBuild, the other
// values from the program's own defaults.
TEST(SingleGameOptions, Defaults) {
  const State defaults = read_line({});
  EXPECT_EQ(defaults.at("jar"), "assets/T/bin/T.jar");
  EXPECT_EQ(defaults.at("sp"), "assets/T/sp/T.sp");
  EXPECT_EQ(defaults.at("scale"), "3");
  EXPECT_EQ(defaults.at("rt.fps"), "60");
  EXPECT_EQ(defaults.at("config"), "controls.cfg");
  EXPECT_EQ(defaults.at("lobby"), "0/0/0");
  reset_process_state();
}

// An empty value has a different effect from option to option: a second --sav or --translation
// that is empty takes back the first, an empty --config leaves controls.cfg in use, and an empty
// --asset-dir is refused. The folder rows rely on the host having "/" and "/dev/null"; a path
// below the latter counts as missing, not as something that is no folder.
TEST(SingleGameOptions, Paths) {
  check_cases({
      {{"--jar", "g.jar", "--sp", "g.sp"}, {{"jar", "g.jar"}, {"sp", "g.sp"}}},
      {{"--jar"}, {{"refused", "--jar: refused: it needs a value;"}}},
      {{"--sav", "x.sav"}, {{"sav", "x.sav"}, {"sav_given", "1"}}},
      {{"--sav", ""}, {}},  // an empty overlay path is not a given one
      {{"--sav", "x.sav", "--sav", ""}, {}},
      {{"--config", "my.cfg"}, {{"config", "my.cfg"}}},
      {{"--config", ""}, {}},
      {{"--translation", "zh.json"}, {{"translation", "zh.json"}}},
      {{"--translation", "zh.json", "--translation", ""}, {}},
      // The folder holding assets/ must be one.
      {{"--asset-dir", "/"}, {{"asset_dir", "/"}}},
      {{"--asset-dir", ""}, {{"refused", "--asset-dir: refused: the value is empty: it names no folder;"}}},
      {{"--asset-dir", "/nonexistent/tovra"}, {{"refused", "--asset-dir: refused: there is no folder '/nonexistent/tovra';"}}},
      {{"--asset-dir", "/dev/null"}, {{"refused", "--asset-dir: refused: '/dev/null' is not a folder;"}}},
      {{"--asset-dir", "/dev/null/x"}, {{"refused", "--asset-dir: refused: there is no folder '/dev/null/x';"}}},
  });
}

// Online mode is one slot that several options write, so the last of them decides: "--server h:1
// --offline" ends at 0 but keeps the address, and "--offline --pvp-join 7" ends at 1. Room 0 is a
// valid number, so the action, 2 for a join and 1 for a create, is what tells a join from no lobby
// at all. A refused room leaves the online slot untouched.
TEST(SingleGameOptions, OnlineAndLobby) {
  check_cases({
      {{"--server", "h:1"}, {{"online", "1"}, {"server", "h:1"}, {"server_given", "1"}}},
      {{"--offline"}, {{"online", "0"}}},
      {{"--server", "h:1", "--offline"}, {{"online", "0"}, {"server", "h:1"}, {"server_given", "1"}}},
      {{"--pvp-create"}, {{"online", "1"}, {"lobby", "1/0/0"}}},
      {{"--pvp-create", "--server", "h:2"}, 
       {{"online", "1"}, {"server", "h:2"}, {"server_given", "1"}, {"lobby", "1/0/0"}}},
      {{"--server", "h:2", "--pvp-create"}, 
       {{"online", "1"}, {"server", "h:2"}, {"server_given", "1"}, {"lobby", "1/0/0"}}},
      {{"--pvp-join", "42"}, {{"online", "1"}, {"lobby", "2/42/0"}}},
      {{"--pvp-join", "0"}, {{"online", "1"}, {"lobby", "2/0/0"}}},
      {{"--pvp-join", "abc"}, {{"refused", "--pvp-join: refused: 'abc' is not a whole number;"}}},
      {{"--pvp-join", "4294967295"}, {{"online", "1"}, {"lobby", "2/4294967295/0"}}},
      {{"--pvp-join", "4294967296"}, {{"refused", "--pvp-join: refused: '4294967296' is outside 0..4294967295;"}}},
      {{"--pvp-join", "-5"}, {{"refused", "--pvp-join: refused: '-5' is outside 0..4294967295;"}}},
      {{"--offline", "--pvp-join", "7"}, {{"online", "1"}, {"lobby", "2/7/0"}}},
      {{"--pvp-create", "--pvp-join", "9"}, {{"online", "1"}, {"lobby", "2/9/0"}}},
      {{"--pvp-bo3"}, {{"bo3", "1"}, {"bo3_live", "1"}, {"bo3_session", "1"}}},
      {{"--uid", "U1", "--name", "N1"}, {{"uid", "U1"}, {"name", "N1"}}},
      // An empty value keeps the settings file's (or an earlier one), with a warning.
      {{"--uid", "U1", "--uid", ""},
       {{"uid", "U1"}, {"warnings", "warning: --uid is empty, so the uid of controls.cfg stays in use;"}}},
      {{"--name", ""}, {{"warnings", "warning: --name is empty, so the name of controls.cfg stays in use;"}}},
  });
}

// Switches take no value. --headless and --fast-forward each set their own field alone, and
// --pvp-auto-bot sets neither, unlike the suites.
TEST(SingleGameOptions, RunSwitches) {
  // The three suites also go headless and fast-forward.
  check_cases({
      {{"--pvp-self-test"}, {{"pvp_self_test", "1"}, {"rt.headless", "1"}, {"rt.fast_forward", "1"}}},
      {{"--assist-self-test"}, {{"assist_self_test", "1"}, {"rt.headless", "1"}, {"rt.fast_forward", "1"}}},
      {{"--autosave-self-test"}, {{"autosave_self_test", "1"}, {"rt.headless", "1"}, {"rt.fast_forward", "1"}}},
      {{"--pvp-auto-bot"}, {{"pvp_auto_bot", "1"}}},
      {{"--headless"}, {{"rt.headless", "1"}}},
      {{"--fast-forward"}, {{"rt.fast_forward", "1"}}},
      {{"--touch"}, {{"touch", "1"}}},
  });
}

TEST(SingleGameOptions, AssistOverrides) {
  // Stored unclamped, with a warning for each value outside its usage's range.
  const std::string held =
      "warning: --buster-mult 0 is outside 1..9999 and is held to 1;"
      "warning: --damage-pct 9999 is outside 0..500 and is held to 500;"
      "warning: --encounter-pct -4 is outside 0..10000 and is held to 0;"
      "warning: --show-ex-boss 7 is outside 0..2 and is held to 2;"
      "warning: --ex-boss-tier -9 is outside -1..3 and is held to -1;"
      "warning: --run-speed-pct 1 is outside 50..500 and is held to 50;"
      "warning: --custom-gauge-pct 20000 is outside 50..10000 and is held to 10000;"
      "warning: --drop-rank-mode 5 is outside 0..2 and is held to 2;";
  // Nine options are given but `held` has eight warnings, in the order of the line: --zenny-pct 12
  // lies within its range and passes silently. A number outside the usage's range is stored and
  // warned about, whereas one that doesn't fit int32_t is refused and its slot stays "-".
  check_cases({
      {{"--buster-mult", "0", "--damage-pct", "9999", "--encounter-pct", "-4", "--show-ex-boss", "7",
        "--ex-boss-tier", "-9", "--zenny-pct", "12", "--run-speed-pct", "1", "--custom-gauge-pct", "20000",
        "--drop-rank-mode", "5"},
       {{"assist.buster_mult", "0"},
        {"assist.damage_taken_pct", "9999"},
        {"assist.encounter_rate_pct", "-4"},
        {"assist.show_ex_boss", "7"},
        {"assist.ex_boss_tier", "-9"},
        {"assist.zenny_rate_pct", "12"},
        {"assist.run_speed_pct", "1"},
        {"assist.custom_gauge_pct", "20000"},
        {"assist.drop_rank_mode", "5"},
        {"warnings", held}}},
      // The edges of each range pass without a word.
      {{"--buster-mult", "1", "--damage-pct", "500", "--encounter-pct", "0", "--show-ex-boss", "2",
        "--ex-boss-tier", "-1", "--zenny-pct", "10000", "--run-speed-pct", "50", "--custom-gauge-pct", "10000",
        "--drop-rank-mode", "0"},
       {{"assist.buster_mult", "1"},
        {"assist.damage_taken_pct", "500"},
        {"assist.encounter_rate_pct", "0"},
        {"assist.show_ex_boss", "2"},
        {"assist.ex_boss_tier", "-1"},
        {"assist.zenny_rate_pct", "10000"},
        {"assist.run_speed_pct", "50"},
        {"assist.custom_gauge_pct", "10000"},
        {"assist.drop_rank_mode", "0"}}},
      {{"--zenny-pct", "10001"},
       {{"assist.zenny_rate_pct", "10001"}, {"warnings", "warning: --zenny-pct 10001 is outside 0..10000 and is held to 10000;"}}},
      {{"--wild-boss-only", "--auto-full-hp", "--always-escape"},
       {{"assist.wild_boss_only", "1"}, {"assist.auto_full_hp", "1"}, {"assist.always_escape", "1"}}},
      // A value that is no int32 number is refused, not saturated or cut.
      {{"--buster-mult", "99999999999"},
       {{"refused", "--buster-mult: refused: '99999999999' is outside -2147483648..2147483647;"}}},
      {{"--damage-pct", " +25%"}, {{"refused", "--damage-pct: refused: ' +25%' is not a whole number;"}}},
      {{"--damage-pct", "+25"}, {{"assist.damage_taken_pct", "25"}}},
  });
}

// Out-of-range numbers are refused here, not held to the range as the assists are. 4294967297 is
// 2^32 + 1 and would turn into a valid 1 if cut to 32 bits, so the range has to be checked on the
// full value. --fps also picks the mode, with the step at 30: 29 gives mode 0 and 30 gives mode 1,
// while rt.fps keeps the exact number.
TEST(SingleGameOptions, ScaleAndFrameRate) {
  // Both prefixes end in an opening quote; each row adds the refused value, the closing quote and
  // the reason.
  const std::string scale = "--scale: refused: '";
  const std::string fps = "--fps: refused: '";
  check_cases({
      {{"--scale", "1"}, {{"scale", "1"}}},
      {{"--scale", "8"}, {{"scale", "8"}}},
      {{"--scale", "0"}, {{"refused", scale + "0' is outside 1..8;"}}},
      {{"--scale", "9"}, {{"refused", scale + "9' is outside 1..8;"}}},
      {{"--scale", "-3"}, {{"refused", scale + "-3' is outside 1..8;"}}},
      {{"--scale", "x"}, {{"refused", scale + "x' is not a whole number;"}}},
      {{"--scale", "2x"}, {{"refused", scale + "2x' is not a whole number;"}}},
      {{"--scale", ""}, {{"refused", scale + "' is not a whole number;"}}},
      {{"--scale", "4294967297"}, {{"refused", scale + "4294967297' is outside 1..8;"}}},
      {{"--fps", "15"}, {{"rt.fps", "15"}, {"fps_mode", "0"}}},
      {{"--fps", "29"}, {{"rt.fps", "29"}, {"fps_mode", "0"}}},
      {{"--fps", "30"}, {{"rt.fps", "30"}, {"fps_mode", "1"}}},
      {{"--fps", "240"}, {{"rt.fps", "240"}, {"fps_mode", "1"}}},
      {{"--fps", "14"}, {{"refused", fps + "14' is outside 15..240;"}}},
      {{"--fps", "241"}, {{"refused", fps + "241' is outside 15..240;"}}},
      {{"--fps", "100000"}, {{"refused", fps + "100000' is outside 15..240;"}}},
      {{"--fps", "-2147483649"}, {{"refused", fps + "-2147483649' is outside 15..240;"}}},
      {{"--fps", "99999999999999999999999"}, {{"refused", fps + "99999999999999999999999' is outside 15..240;"}}},
      {{"--max-frames", "2147483647"}, {{"rt.max_frames", "2147483647"}}},
      {{"--max-frames", "4294967297"}, {{"refused", "--max-frames: refused: '4294967297' is outside 0..2147483647;"}}},
  });
}

// Without this rule "--jar --sp" would take "--sp" as the path of the jar. In the first row the
// refusal comes at the first --max-frames and ends the reading, so the 100 behind the second one
// is not stored and the frame limit keeps its default.
TEST(SingleGameOptions, AValueOptionNeedsAValueNotTheNextOption) {
  check_cases({
      {{"--max-frames", "--max-frames", "100"},
       {{"refused", "--max-frames: refused: it needs a value, not the option '--max-frames';"}}},
      {{"--jar", "--sp"}, {{"refused", "--jar: refused: it needs a value, not the option '--sp';"}}},
      {{"--name", "-h"}, {{"refused", "--name: refused: it needs a value, not the option '-h';"}}},
      {{"--max-frames"}, {{"refused", "--max-frames: refused: it needs a value;"}}},
      {{"--max-frames", "abc"}, {{"refused", "--max-frames: refused: 'abc' is not a whole number;"}}},
      // A negative number is a value, not an option.
      {{"--ex-boss-tier", "-1"}, {{"assist.ex_boss_tier", "-1"}}},
      // The reading ends at the first refused value: what follows is not read.
      {{"--scale", "0", "--jar", "g.jar"}, {{"refused", "--scale: refused: '0' is outside 1..8;"}}},
  });
}

// The character and length rule comes before the host:port rule, so the address with a line break
// in it gets the first message. A refused text is dropped whole: the name that carries
// "online_mode=1" on a second line changes neither the name nor the online slot. Twelve characters
// are the longest name, and a space is allowed in a name but not in a uid.
TEST(SingleGameOptions, TextValuesAreCheckedBeforeTheyAreStored) {
  // Builds the refusal of an address that passes the character rule but is no host:port. This
  // message quotes the value, which the character rule's messages do not.
  auto server_rule = [](const std::string& v) {
    return "--server: refused: '" + v + "' is not host:port (a host name or IPv4 address, ':' and a port from 1 to 65535);";
  };
  const std::string name_rule = "the value must be 1 to 12 printable ASCII characters, without '='";
  // The port is held to plain digits: "host:+80" is refused, although a number option such as
  // --damage-pct accepts "+25". 65535 is the highest port that passes, and 0 and 65536 are the
  // nearest refused ones.
  check_cases({
      {{"--name", "ABCDEFGHIJKL"}, {{"name", "ABCDEFGHIJKL"}}},
      {{"--name", "A B~"}, {{"name", "A B~"}}},
      {{"--name", "ABCDEFGHIJKLM"}, {{"refused", "--name: refused: " + name_rule + ";"}}},
      {{"--name", "EVIL\nonline_mode=1"}, {{"refused", "--name: refused: " + name_rule + ";"}}},
      {{"--name", "A=B"}, {{"refused", "--name: refused: " + name_rule + ";"}}},
      {{"--name", "\xE5\x90\x8D"}, {{"refused", "--name: refused: " + name_rule + ";"}}},
      {{"--uid", "NV12AB"}, {{"uid", "NV12AB"}}},
      {{"--uid", "NV 1"},
       {{"refused", "--uid: refused: the value must be 1 to 40 printable ASCII characters without spaces, without '=';"}}},
      {{"--server", "h.example:1"}, {{"server", "h.example:1"}, {"online", "1"}, {"server_given", "1"}}},
      {{"--server", "h.example:1\r\nonline_mode=0"},
       {{"refused",
         "--server: refused: the value must be 1 to 44 printable ASCII characters without spaces, without '=';"}}},
      // An empty server address is refused, and one must be host:port.
      {{"--server", ""}, {{"refused", "--server: refused: the value is empty;"}}},
      {{"--server", "127.0.0.1:65535"}, {{"server", "127.0.0.1:65535"}, {"online", "1"}, {"server_given", "1"}}},
      {{"--server", "127.0.0.1:99999"}, {{"refused", server_rule("127.0.0.1:99999")}}},
      {{"--server", "127.0.0.1:65536"}, {{"refused", server_rule("127.0.0.1:65536")}}},
      {{"--server", "127.0.0.1:0"}, {{"refused", server_rule("127.0.0.1:0")}}},
      {{"--server", "host:abc"}, {{"refused", server_rule("host:abc")}}},
      {{"--server", "host:8765x"}, {{"refused", server_rule("host:8765x")}}},
      {{"--server", "host:"}, {{"refused", server_rule("host:")}}},
      {{"--server", ":8765"}, {{"refused", server_rule(":8765")}}},
      {{"--server", "host"}, {{"refused", server_rule("host")}}},
      {{"--server", "host:+80"}, {{"refused", server_rule("host:+80")}}},
      // The server listens on IPv4: an IPv6 address, bracketed or not, and a
      // second port are nothing it can be reached at.
      {{"--server", "::1"}, {{"refused", server_rule("::1")}}},
      {{"--server", "::1:8765"}, {{"refused", server_rule("::1:8765")}}},
      {{"--server", "[::1]:8765"}, {{"refused", server_rule("[::1]:8765")}}},
      {{"--server", "127.0.0.1:8765:1"}, {{"refused", server_rule("127.0.0.1:8765:1")}}},
  });
}

// The words fall into three values: 0 for auto, 1 for the Chinese words and 2 for the original
// ones, "en" among them. Letter case is ignored. "auto" still counts as given: it renders as "0",
// not "-".
TEST(SingleGameOptions, LanguageWords) {
  check_cases({
      {{"--lang", "ZH"}, {{"lang", "1"}}},
      {{"--lang", "Chinese"}, {{"lang", "1"}}},
      {{"--lang", "orig"}, {{"lang", "2"}}},
      {{"--lang", "en"}, {{"lang", "2"}}},
      {{"--lang", "auto"}, {{"lang", "0"}}},
      {{"--lang", "klingon"},
       {{"refused", "--lang: refused: 'klingon' is none of auto, zh, cn, chinese, orig, original, jp, en;"}}},
      {{"--lang", "xx"}, {{"refused", "--lang: refused: 'xx' is none of auto, zh, cn, chinese, orig, original, jp, en;"}}},
  });
}

// "0" and "1" are entries of the word list, not numbers with a range, which is why "2" is refused
// as an unknown word and not as a value outside 0..1.
TEST(SingleGameOptions, FontModeWords) {
  // Lower-cased first.
  check_cases({
      {{"--font-mode", "HD"}, {{"hd_font", "1"}}},
      {{"--font-mode", "Smooth"}, {{"hd_font", "1"}}},
      {{"--font-mode", "1"}, {{"hd_font", "1"}}},
      {{"--font-mode", "PIXEL"}, {{"hd_font", "0"}}},
      {{"--font-mode", "12px"}, {{"hd_font", "0"}}},
      {{"--font-mode", "pix"}, {{"hd_font", "0"}}},
      {{"--font-mode", "0"}, {{"hd_font", "0"}}},
      {{"--font-mode", "bogus"},
       {{"refused", "--font-mode: refused: 'bogus' is none of pixel, 12px, pix, 0, hd, smooth, 1;"}}},
      {{"--font-mode", "2"}, {{"refused", "--font-mode: refused: '2' is none of pixel, 12px, pix, 0, hd, smooth, 1;"}}},
  });
}

// --font sets both paths and the two other options one each, so order matters: a --font after
// --hd-font replaces the HD path, while one before it leaves the HD path to the later option.
TEST(SingleGameOptions, FontPaths) {
  check_cases({
      {{"--font", "a.ttf"}, {{"font.pixel", "a.ttf"}, {"font.hd", "a.ttf"}}},
      {{"--font", "a.ttf", "--hd-font", "b.ttf"}, {{"font.pixel", "a.ttf"}, {"font.hd", "b.ttf"}}},
      {{"--hd-font", "b.ttf", "--font", "a.ttf"}, {{"font.pixel", "a.ttf"}, {"font.hd", "a.ttf"}}},
      {{"--pixel-font", "p.ttf"}, {{"font.pixel", "p.ttf"}}},
  });
}

// In the row with -5 the dump path is missing for another reason than in the two rows above it:
// the refusal ends the reading before --dump-ppm is reached. "--max-frames 0" is accepted and
// equals the default, so that row lists no change.
TEST(SingleGameOptions, FrameLimitAndDump) {
  check_cases({
      {{"--max-frames", "300", "--dump-ppm", "f.ppm"}, {{"rt.max_frames", "300"}, {"rt.dump", "f.ppm"}}},
      {{"--dump-ppm", "f.ppm"}, {}},  // no positive frame limit: no dump
      {{"--dump-ppm", "f.ppm", "--max-frames", "0"}, {}},
      {{"--max-frames", "-5", "--dump-ppm", "f.ppm"},
       {{"refused", "--max-frames: refused: '-5' is outside 0..2147483647;"}}},
      {{"--max-frames", "4"}, {{"rt.max_frames", "4"}}},
  });
}

// Both ends of a span count, so 50-50 is valid and 50-49 is the nearest one refused. Key numbers
// have a gap: 30 and 100 pass, 31 and 99 do not. A message quotes just the part at fault, so
// "4-:3" reports an empty number, the missing end of its span. The plain number check comes before
// the key check, as "4:-3" shows with its range of 0..2147483647.
TEST(SingleGameOptions, ScriptedKeys) {
  check_cases({
      {{"--inject-key", "120:20"}, {{"rt.keys", "120-120:20;"}}},
      {{"--inject-key", "50-50:16"}, {{"rt.keys", "50-50:16;"}}},
      {{"--inject-key", "0-0:5"}, {{"rt.keys", "0-0:5;"}}},
      {{"--inject-key", "0:0", "--inject-key", "1:30", "--inject-key", "2:106"}, {{"rt.keys", "0-0:0;1-1:30;2-2:106;"}}},
      // A span that runs backwards and a number that names no key are refused.
      {{"--inject-key", "10-5:20"},
       {{"refused", "--inject-key: refused: '10-5' runs backwards: its last frame comes before its first;"}}},
      {{"--inject-key", "50-49:16"},
       {{"refused", "--inject-key: refused: '50-49' runs backwards: its last frame comes before its first;"}}},
      {{"--inject-key", "5:99999"},
       {{"refused", "--inject-key: refused: '99999' names no key (0..30 a phone key, 100..106 a host key);"}}},
      {{"--inject-key", "5:31"},
       {{"refused", "--inject-key: refused: '31' names no key (0..30 a phone key, 100..106 a host key);"}}},
      {{"--inject-key", "5:99"},
       {{"refused", "--inject-key: refused: '99' names no key (0..30 a phone key, 100..106 a host key);"}}},
      {{"--inject-key", "5:107"},
       {{"refused", "--inject-key: refused: '107' names no key (0..30 a phone key, 100..106 a host key);"}}},
      {{"--inject-key", "1:2", "--inject-key", "7-3:5"},
       {{"refused", "--inject-key: refused: '7-3' runs backwards: its last frame comes before its first;"},
        {"rt.keys", "1-1:2;"}}},
      {{"--inject-key", "5-9:100"}, {{"rt.keys", "5-9:100;"}}},
      {{"--inject-key", "120"}, {{"refused", "--inject-key: refused: '120' is not F:K or F1-F2:K;"}}},
      {{"--inject-key", "x:3"}, {{"refused", "--inject-key: refused: 'x' is not a whole number;"}}},
      {{"--inject-key", "4-:3"}, {{"refused", "--inject-key: refused: '' is not a whole number;"}}},
      {{"--inject-key", "4:-3"}, {{"refused", "--inject-key: refused: '-3' is outside 0..2147483647;"}}},
      {{"--inject-key", "1:2", "--inject-key", "3-4:5"}, {{"rt.keys", "1-1:2;3-4:5;"}}},
      {{"--inject-key", "2147483647:1"}, {{"rt.keys", "2147483647-2147483647:1;"}}},
      {{"--inject-key", "99999999999:1"}, {{"refused", "--inject-key: refused: '99999999999' is outside 0..2147483647;"}}},
  });
}

// Option names match exactly, and a word that is no option is passed over without refusal or
// warning; in the first row that includes the "g.jar" after "--JAR". Help ends the reading but
// keeps what came before it: "--scale 2 --help --scale 4" leaves the scale at 2. --inject-key is
// the exception to the last one winning, since its keys add up.
TEST(SingleGameOptions, LineRulesAndLastOneWins) {
  check_cases({
      {{"--JAR", "g.jar", "-help", "--jar=g.jar", "stray"}, {}},
      {{"--jar", "a.jar", "--jar", "b.jar"}, {{"jar", "b.jar"}}},
      {{"--scale", "2", "--scale", "4"}, {{"scale", "4"}}},
      {{"--fps", "60", "--fps", "20"}, {{"rt.fps", "20"}, {"fps_mode", "0"}}},
      {{"--lang", "zh", "--lang", "orig"}, {{"lang", "2"}}},
      {{"--font-mode", "hd", "--font-mode", "pixel"}, {{"hd_font", "0"}}},
      {{"--buster-mult", "5", "--buster-mult", "9"}, {{"assist.buster_mult", "9"}}},
      {{"--name", "A", "--name", "B"}, {{"name", "B"}}},
      {{"--max-frames", "5", "--max-frames", "2"}, {{"rt.max_frames", "2"}}},
      {{"--scale", "2", "--help", "--scale", "4"}, {{"scale", "2"}, {"help", "1"}}},
      {{"-h", "--headless"}, {{"help", "1"}}},
  });
}

TEST(SingleGameOptions, BestOfThreeAndOverridesAfterTheSettingsFile) {
  // Assist values are clamped only when the overrides are applied over the
  // loaded settings, and only the given ones replace them.
  read_line({"--buster-mult", "0", "--damage-pct", "9999", "--run-speed-pct", "1", "--pvp-bo3", "--name", "CLI",
             "--server", "10.0.0.1:9", "--offline", "--font-mode", "pixel"});
  // The override slots are still filled here, because read_line resets the state only on entry.
  // The values that stand for the settings file have to be set after that call, or its reset would
  // wipe them.
  HostSettings& s = host_settings();
  s.assists.options.zenny_rate_pct = 321;  // as read from controls.cfg
  s.config.player_name = "FILE";
  s.config.online_mode = true;
  // The overrides go over the file's values, so this call has to follow them. Buster 0 is raised
  // to 1, damage 9999 cut to 500 and run speed 1 raised to 50, while the zenny rate was not on the
  // line and keeps the file's 321.
  s.apply_overrides();
  EXPECT_EQ(s.assists.options.buster_mult, 1);
  EXPECT_EQ(s.assists.options.damage_taken_pct, 500);
  EXPECT_EQ(s.assists.options.run_speed_pct, 50);
  EXPECT_EQ(s.assists.options.zenny_rate_pct, 321);
  EXPECT_TRUE(s.config.pvp_bo3_mode);
  EXPECT_EQ(s.config.player_name, "CLI");
  // The file says online and --server asked for it too, but --offline came last on the line. The
  // address given with --server is used all the same.
  EXPECT_FALSE(s.config.online_mode);
  EXPECT_EQ(s.config.server_address, "10.0.0.1:9");
  EXPECT_FALSE(s.config.hd_font_mode);
  reset_process_state();
}

TEST(SingleGameOptions, UsageShowsTheProgramAndItsBuildPaths) {
  const std::string u = single_game_usage("/x/tovra_t", kBuild);
  // rfind with position 0 can only match at the very start, so this checks that the text begins
  // with the program's path as it was passed in.
  EXPECT_EQ(u.rfind("Usage: /x/tovra_t [options]\n", 0), 0u);
  EXPECT_NE(u.find("  --jar <path>          Path to original .jar file (default: assets/T/bin/T.jar)\n"),
            std::string::npos);
  EXPECT_NE(u.find("  --sp <path>           Path to original .sp file  (default: assets/T/sp/T.sp)\n"),
            std::string::npos);
  EXPECT_NE(u.find("  --asset-dir <path>    Folder holding assets/ (searched first for the .jar and .sp)\n"),
            std::string::npos);
  size_t lines = 0;
  for (char c : u) lines += c == '\n';
  // The count covers continuation lines as well as option lines, so any line added to or dropped
  // from the usage needs a new number here.
  EXPECT_EQ(lines, 48u);
  // Every option the line takes has its own line, in the table's order
  // (--help itself aside, which closes the text).
  size_t last_at = 0;
  for (const OptionSpec& o : single_game_option_specs()) {
    const std::string name = o.name;
    if (name == "--help" || name == "-h") continue;
    // The line break and indent in front keep a mention inside a description from counting, and
    // the blank behind the name keeps "--font" from matching the line of "--font-mode".
    const size_t at = u.find("\n  " + name + " ");
    EXPECT_NE(at, std::string::npos) << name << " is not in the usage";
    // EXPECT_NE lets the loop go on after a miss. npos is the largest size_t, so storing it in
    // last_at would make each later option fail the order check too.
    if (at == std::string::npos) continue;
    EXPECT_GT(at, last_at) << name << " out of the table's order";
    last_at = at;
  }
  // The key numbers of --inject-key follow the option, and --help ends the text.
  const std::string last = "  --inject-key <F:K>    Inject DoJa key K at frame F (or F1-F2:K span)\n"
                           "                        K: 0-9 the number keys, 10 *, 11 #, 16 Left, 17 Up, 18 Right, 19 Down,\n"
                           "                        20 Select, 21 Soft1 (left), 22 Soft2 (right); host keys pressed once:\n"
                           "                        100 F1 (settings menu), 101 Enter, 102 Down, 103 Left, 104 Right,\n"
                           "                        105 Up, 106 F5 (font mode)\n"
                           "  --help, -h            Show this text\n";
  // The sizes are unsigned: with a text shorter than `last`, the subtraction below would wrap
  // around and substr would throw, so the test has to stop here.
  ASSERT_GE(u.size(), last.size());
  EXPECT_EQ(u.substr(u.size() - last.size()), last);
}

}  // namespace
}  // namespace tovra
