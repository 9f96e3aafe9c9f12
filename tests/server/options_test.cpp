/*
 * Checks command-line reading, the usage text and the startup scan for a blocked program by
 * calling the real functions and comparing whole results. The option tests feed argument lists to
 * the parser and compare the fields and the exact refusal sentence, so a change of wording or
 * range shows up here. The scan tests build real conditions instead: folders and a shortcut under
 * a temporary directory reached through environment variables, and a live child process. The
 * folder test depends on the variables being cleared before its first scan and restored when it
 * ends.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "apps/server/lib/options.h"
#include "startup/startup_guard.h"
#include "support.h"

namespace tovra::server {
namespace {

// Every option through the one reader: values checked as the games' are,
// the first refusal ending the reading, an argument naming no option skipped.
TEST(ServerOptions, CommandLine) {
  // One argument list with the full result expected from it. A row that expects a refusal still
  // states the other fields, because values read before the refusal are kept and the rest stay at
  // their defaults.
  struct Case {
    std::vector<std::string> args;
    uint16_t port;
    std::string bind;
    std::string data_dir;
    bool quiet, help;
    std::string refusal;
  };
  // Range and form are told apart by the text, not by what fits an integer: "-5" and a 23-digit
  // number are well-formed whole numbers and so land here, while "9000x", " 9000" and the empty
  // string get the other sentence. A leading plus is accepted, so "+80" gives port 80.
  auto outside = [](const std::string& v) { return "--port: refused: '" + v + "' is outside 1..65535"; };
  auto not_number = [](const std::string& v) { return "--port: refused: '" + v + "' is not a whole number"; };
  // One sentence serves both the length and the content rule. The rows below pin its edges: 4096
  // bytes pass and 4097 do not; tab, newline and 0x7f are refused, but the UTF-8 bytes C3 A9 are
  // not control characters and pass.
  const std::string control = "the value must be at most 4096 bytes without control characters";
  // Help also ends the reading, without a refusal: in "--port 1 --help --port x --quiet" the bad
  // port is never reported and quiet stays false. A repeated option is not an error, the last
  // value wins. An argument that merely starts with a dash can still be a value, as "-x.sp" shows;
  // only a known option name in that place is refused.
  const std::vector<Case> cases = {
      {{}, 8765, "0.0.0.0", "server_data", false, false, ""},
      {{"--port", "1"}, 1, "0.0.0.0", "server_data", false, false, ""},
      {{"--port", "65535"}, 65535, "0.0.0.0", "server_data", false, false, ""},
      {{"--port", "+80"}, 80, "0.0.0.0", "server_data", false, false, ""},
      {{"--port", "0"}, 8765, "0.0.0.0", "server_data", false, false, outside("0")},
      {{"--port", "65536"}, 8765, "0.0.0.0", "server_data", false, false, outside("65536")},
      {{"--port", "abc"}, 8765, "0.0.0.0", "server_data", false, false, not_number("abc")},
      {{"--port", "-5"}, 8765, "0.0.0.0", "server_data", false, false, outside("-5")},
      {{"--port", "9000x"}, 8765, "0.0.0.0", "server_data", false, false, not_number("9000x")},
      {{"--port", " 9000"}, 8765, "0.0.0.0", "server_data", false, false, not_number(" 9000")},
      {{"--port", ""}, 8765, "0.0.0.0", "server_data", false, false, not_number("")},
      {{"--port", "99999999999999999999999"}, 8765, "0.0.0.0", "server_data", false, false,
       outside("99999999999999999999999")},
      {{"--port", "1", "--port", "2"}, 2, "0.0.0.0", "server_data", false, false, ""},
      // A value option with nothing after it, or another option in its place.
      {{"--port"}, 8765, "0.0.0.0", "server_data", false, false, "--port: refused: it needs a value"},
      {{"--quiet", "--data-dir"}, 8765, "0.0.0.0", "server_data", true, false, "--data-dir: refused: it needs a value"},
      {{"--port", "--quiet"}, 8765, "0.0.0.0", "server_data", false, false,
       "--port: refused: it needs a value, not the option '--quiet'"},
      {{"--bind", "-h"}, 8765, "0.0.0.0", "server_data", false, false,
       "--bind: refused: it needs a value, not the option '-h'"},
      {{"--data-dir", "--help"}, 8765, "0.0.0.0", "server_data", false, false,
       "--data-dir: refused: it needs a value, not the option '--help'"},
      {{"--vyr-sp", "-x.sp"}, 8765, "0.0.0.0", "server_data", false, false, ""},
      // The first refusal ends the reading: what follows is not read.
      {{"--port", "x", "--port", "5", "--help"}, 8765, "0.0.0.0", "server_data", false, false, not_number("x")},
      {{"--port", "5", "--bind", "a\tb", "--quiet"}, 5, "0.0.0.0", "server_data", false, false, "--bind: refused: " + control},
      // Names are exact; a stray word is skipped without ending the reading.
      {{"--quiet", "--data-dir", "d", "--PORT", "3", "extra", "--port", "4"}, 4, "0.0.0.0", "d", true, false, ""},
      {{"--port", "1", "--help", "--port", "x", "--quiet"}, 1, "0.0.0.0", "server_data", false, true, ""},
      {{"-h"}, 8765, "0.0.0.0", "server_data", false, true, ""},
      {{"--data-dir", "a\nb"}, 8765, "0.0.0.0", "server_data", false, false, "--data-dir: refused: " + control},
      {{"--bind", "1.2.3.4\x7f"}, 8765, "0.0.0.0", "server_data", false, false, "--bind: refused: " + control},
      {{"--data-dir", std::string(4097, 'd')}, 8765, "0.0.0.0", "server_data", false, false,
       "--data-dir: refused: " + control},
      {{"--data-dir", std::string(4096, 'd')}, 8765, "0.0.0.0", std::string(4096, 'd'), false, false, ""},
      {{"--data-dir", "caf\xC3\xA9 = ok"}, 8765, "0.0.0.0", "caf\xC3\xA9 = ok", false, false, ""},
  };
  for (const Case& c : cases) {
    ServerOptions o = parse_server_options(c.args);
    std::string where;
    // The joined arguments label each failure, since all rows share the same six checks.
    for (auto& a : c.args) where += a + " ";
    EXPECT_EQ(o.port, c.port) << where;
    EXPECT_EQ(o.bind_address, c.bind) << where;
    EXPECT_EQ(o.data_dir, c.data_dir) << where;
    EXPECT_EQ(o.quiet, c.quiet) << where;
    EXPECT_EQ(o.help, c.help) << where;
    EXPECT_EQ(o.refusal, c.refusal) << where;
  }
  ServerOptions defaults = parse_server_options({});
  EXPECT_EQ(defaults.max_rooms, 4096u);
  EXPECT_EQ(defaults.max_accounts, 20000u);
  EXPECT_EQ(defaults.connections_per_ip, 32u);
  EXPECT_EQ(defaults.rooms_per_ip, 16u);
  EXPECT_EQ(defaults.accounts_per_ip, 1000u);
  EXPECT_EQ(defaults.account_rate_per_ip, 30u);
  EXPECT_EQ(defaults.room_seed, 0u) << "a seed drawn per room";
  // Mostly values at the very ends of their ranges, which must be accepted; the table below steps
  // just past several of them, such as 4097 after 4096 for --ip-conns.
  ServerOptions limits = parse_server_options({"--max-rooms", "7", "--max-accounts", "100000000", "--ip-conns", "4096",
                                               "--ip-rooms", "1", "--room-seed", "4294967295", "--ip-accounts",
                                               "100000000", "--ip-acct-rate", "1"});
  EXPECT_EQ(limits.max_rooms, 7u);
  EXPECT_EQ(limits.max_accounts, 100000000u);
  EXPECT_EQ(limits.connections_per_ip, 4096u);
  EXPECT_EQ(limits.rooms_per_ip, 1u);
  EXPECT_EQ(limits.accounts_per_ip, 100000000u);
  EXPECT_EQ(limits.account_rate_per_ip, 1u);
  EXPECT_EQ(limits.room_seed, 0xFFFFFFFFu);
  EXPECT_EQ(limits.refusal, "");
  const std::pair<std::vector<std::string>, std::string> bad[] = {
      {{"--room-seed", "4294967296"}, "--room-seed: refused: '4294967296' is outside 0..4294967295"},
      {{"--room-seed", "-1"}, "--room-seed: refused: '-1' is outside 0..4294967295"},
      {{"--max-rooms", "0"}, "--max-rooms: refused: '0' is outside 1..1000000"},
      {{"--max-accounts", "100000001"}, "--max-accounts: refused: '100000001' is outside 1..100000000"},
      {{"--ip-conns", "4097"}, "--ip-conns: refused: '4097' is outside 1..4096"},
      {{"--ip-rooms", "x9"}, "--ip-rooms: refused: 'x9' is not a whole number"},
      {{"--ip-rooms"}, "--ip-rooms: refused: it needs a value"},
      {{"--ip-accounts", "0"}, "--ip-accounts: refused: '0' is outside 1..100000000"},
      {{"--ip-accounts", "100000001"}, "--ip-accounts: refused: '100000001' is outside 1..100000000"},
      {{"--ip-acct-rate", "0"}, "--ip-acct-rate: refused: '0' is outside 1..100000000"},
      {{"--ip-acct-rate", "--quiet"}, "--ip-acct-rate: refused: it needs a value, not the option '--quiet'"},
      {{"--qeb-sp", "q\t"}, "--qeb-sp: refused: " + control},
      {{"--qeb-sp", "q\x1f"}, "--qeb-sp: refused: " + control},
      {{"--vyr-sp", "--quiet"}, "--vyr-sp: refused: it needs a value, not the option '--quiet'"},
  };
  // A refused value must not leak into its field. For example, "-1" for --room-seed would appear
  // as 4294967295 if it were wrapped into 32 bits, but the field has to remain 0.
  for (const auto& [args, line] : bad) {
    const ServerOptions o = parse_server_options(args);
    EXPECT_EQ(o.refusal, line) << args[0];
    EXPECT_EQ(o.max_rooms, 4096u) << args[0];
    EXPECT_EQ(o.room_seed, 0u) << args[0];
  }
  ServerOptions images = parse_server_options({"--qeb-sp", "a.sp", "--vyr-sp", "b.sp"});
  EXPECT_EQ(images.qeb_sp, "a.sp");
  EXPECT_EQ(images.vyr_sp, "b.sp");
}

TEST(ServerOptions, UsageColumns) {
  const std::string text = usage_text("./tovra_server");
  ASSERT_EQ(text.rfind("Usage: ./tovra_server [options]\n", 0), 0u);
  std::vector<std::string> lines;
  // Starts after the heading, whose newline the assertion above has already proved to be there,
  // and cuts the remainder into lines without their newlines.
  for (size_t pos = text.find('\n') + 1; pos < text.size();) {
    size_t end = text.find('\n', pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  // Fatal on a mismatch, because the loop below indexes exactly this many lines. A new option
  // therefore needs this count, the array and the loop bound changed together.
  ASSERT_EQ(lines.size(), 13u);
  const char* options[] = {"--port <port>",     "--bind <ip>",        "--data-dir <dir>", "--qeb-sp <path>",
                           "--vyr-sp <path>",   "--quiet",            "--max-rooms <n>",  "--max-accounts <n>",
                           "--ip-conns <n>",    "--ip-rooms <n>",     "--ip-accounts <n>", "--ip-acct-rate <n>",
                           "--room-seed <n>"};
  // Descriptions start at index 22 with a blank before them. The longest option texts have 18
  // characters, so with the indent of two they end at index 19 and still fit the column.
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(lines[i].substr(0, 2 + std::strlen(options[i])), std::string("  ") + options[i]);
    EXPECT_NE(lines[i][22], ' ') << lines[i];
    EXPECT_EQ(lines[i][21], ' ') << lines[i];
    // Indices 3 to 5 are --qeb-sp, --vyr-sp and --quiet, whose lines are not checked for a
    // default. On the others the default is aligned too, at index 42.
    if (i < 3 || i >= 6) {
      EXPECT_EQ(lines[i].substr(42, 9), "(default:") << lines[i];
    }
  }
  EXPECT_EQ(text.find("--help"), std::string::npos);
}

// Sets folder variables for one test and puts them back afterwards.
class FolderVariables {
 public:
  // Saves and clears each variable, so that the scan sees nothing of the machine's own settings.
  // The value is copied into a string before the unset, as the pointer from getenv may not outlive
  // it.
  FolderVariables() {
    for (const char* n : kNames) {
      const char* v = std::getenv(n);
      saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(n);
    }
  }
  ~FolderVariables() {
    // An empty optional means the variable did not exist and is removed again; one that was set
    // but empty is put back as empty.
    for (auto& [n, v] : saved_) v ? (void)::setenv(n, v->c_str(), 1) : (void)::unsetenv(n);
  }
  // Only names listed in kNames are restored, so a test that sets another variable must add it
  // there first.
  void set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

 private:
  static constexpr const char* kNames[] = {"LOCALAPPDATA", "APPDATA", "ProgramFiles", "ProgramFiles(x86)",
                                           "USERPROFILE"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The scan's path findings (processes come and go on a shared machine).
std::vector<std::string> path_items() {
  std::vector<std::string> out;
  // Drops findings by their "process: " prefix, which keeps the exact list comparison below
  // independent of what else is running.
  for (auto& item : scan_for_blocked_program())
    if (item.rfind("process: ", 0) != 0) out.push_back(item);
  return out;
}

TEST(StartupGuard, FindsFoldersAndShortcuts) {
  FolderVariables vars;
  EXPECT_TRUE(path_items().empty());

  test::TempDir dir;
  const std::string local = dir.file("local");
  const std::string profile = dir.file("profile");
  std::filesystem::create_directories(local + "/farlow");
  std::filesystem::create_directories(profile + "/Desktop");
  ASSERT_TRUE(platform::write_file_atomic(profile + "/Desktop/farlow.lnk", std::string("x")));
  vars.set("LOCALAPPDATA", local);
  // This folder is never created: a candidate that does not exist must produce no finding and no
  // error.
  vars.set("APPDATA", dir.file("nothing-here"));
  vars.set("USERPROFILE", profile);
  vars.set("ProgramFiles", local);  // the same folder as the first candidate: reported once

  const std::vector<std::string> items = path_items();
  // Findings carry resolved paths, so the expected ones are resolved as well; otherwise a
  // temporary directory behind a symbolic link would fail the comparison.
  const std::string real_local = std::filesystem::canonical(local).string();
  const std::string real_profile = std::filesystem::canonical(profile).string();
  ASSERT_EQ(items, (std::vector<std::string>{"dir: " + real_local + "/farlow",
                                              "file: " + real_profile + "/Desktop/farlow.lnk"}));
  EXPECT_EQ(format_startup_block_message(items),
            "Startup blocked: detected `farlow` on this device.\n"
            "启动已阻止：检测到本机安装或运行了 `farlow`。\n\n"
            "Detected item(s) / 命中项:\n"
            "  - dir: " + real_local + "/farlow\n"
            "  - file: " + real_profile + "/Desktop/farlow.lnk\n"
            "\nPlease completely uninstall/remove `farlow` and try again.\n"
            "请彻底卸载或移除 `farlow` 后重试。");
}

TEST(StartupGuard, FindsARunningProcessButNotItself) {
  test::TempDir dir;
  // The upper-case file name checks that case is ignored in matching, as the finding is expected
  // in lower case.
  const std::string image = dir.file("FARLOW.EXE");
  std::filesystem::copy_file("/bin/sleep", image);
  const pid_t child = ::fork();
  // The child sleeps for 10 seconds, well beyond the polling below. If exec fails it leaves
  // through _exit, so it never runs on into the rest of the test program.
  if (child == 0) {
    ::execl(image.c_str(), image.c_str(), "10", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Can be built before the child has switched images, because exec keeps the process id.
  const std::string item = "process: farlow.exe (PID " + std::to_string(child) + ")";
  std::vector<std::string> items;
  // Up to 200 tries with 5 ms between them, so about one second plus the time of the scans.
  for (int i = 0; i < 200; ++i) {  // until the child has become the new image
    items = scan_for_blocked_program();
    if (std::find(items.begin(), items.end(), item) != items.end()) break;
    platform::sleep_ms(5);
  }
  EXPECT_NE(std::find(items.begin(), items.end(), item), items.end());
  // Another copy of this very program is not a finding.
  items = scan_for_blocked_program(image);
  // The child is still running here, so the finding can vanish only because its image was passed
  // as the program's own. The check is non-fatal, which lets the kill and wait below run even when
  // it fails.
  EXPECT_EQ(std::find(items.begin(), items.end(), item), items.end());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace tovra::server
