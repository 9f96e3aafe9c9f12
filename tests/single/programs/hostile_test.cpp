// The programs under hostile files and settings: an oversized file stops the
// start before it is read, a bad option value or heap budget is refused with
// one line, and memory the machine refuses ends the game as Java's
// OutOfMemoryError does. Nothing the run found is changed, nothing is added.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/server/process.h"
#include "tests/server/support.h"
#include "tests/single/programs/program_run.h"
#include "tools/fixtures/zip_writer.h"

namespace fs = std::filesystem;

namespace {

// Under AddressSanitizer a limit on the address space takes the sanitizer's
// own shadow memory: the runs there go without the limit. The size checks
// are asserted the same way; only the "would have run out" half is lost.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr uint64_t kHugeFile = 3ull << 30;  // 3 GiB, made sparse: no disk used

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t lines_apart_from_the_start_log(const std::string& err) {
  size_t n = 0, at = 0;
  while (at < err.size()) {
    size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    if (!has(err.substr(at, end - at), "TOVRA SDL_main starting")) ++n;
    at = end + 1;
  }
  return n;
}

// Every file under a folder, with what says it changed: its size, its
// modification time and, when small, its bytes.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::string& dir) {
  Snapshot s;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::error_code ec;  // a loop of links is no file
    if (!e.is_regular_file(ec)) continue;
    const std::string name = fs::relative(e.path(), dir).string();
    if (name == "out" || name == "err") continue;
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    std::string v = std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
                    std::to_string(st.st_mtim.tv_nsec);
    if (st.st_size < (1 << 20)) {
      std::string bytes;
      tovra::platform::read_file(e.path().string(), bytes);
      v += ":" + bytes;
    }
    s[name] = v;
  }
  return s;
}

void make_sparse(const std::string& path, uint64_t size) {
  fs::create_directories(fs::path(path).parent_path());
  { std::ofstream(path, std::ios::binary | std::ios::app); }
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
}

struct Program {
  const char* name;
  const char* path;
  const char* game;  // its cartridge
  const char* folder;  // its build's folder under assets/
  const char* file;    // its files' name
};
const std::vector<Program> kSinglePrograms = {
#ifdef TOVRA_QEB_JP
    {"tovra_qeb_jp", TOVRA_QEB_JP, "qeb", "QeB_jp", "QeB"},
#endif
#ifdef TOVRA_QEB_EN
    {"tovra_qeb_en", TOVRA_QEB_EN, "qeb", "QeB", "QeB"},
#endif
#ifdef TOVRA_VYR_JP
    {"tovra_vyr_jp", TOVRA_VYR_JP, "vyr", "VyR_jp", "VyR"},
#endif
#ifdef TOVRA_VYR_EN
    {"tovra_vyr_en", TOVRA_VYR_EN, "vyr", "VyR", "VyR"},
#endif
};

const char kSettings[] = "player_name=KEEP\nonline_mode=0\n";

class HostileRun : public ProgramRun {
 protected:
  HostileRun() : ProgramRun("tovra_hostile") {}

  // A copy of the game's cartridge with a settings file of its own and, in
  // the JP builds' place, a small translation pack.
  std::string prepared(const char* game) {
    const std::string work = fresh_work(game);
    std::ofstream(work + "/controls.cfg") << kSettings;
    return work;
  }

  // `program` (the collection unless named) started on the data folder
  // `data` for a few frames of the first game's JP build, `more` after.
  Outcome start_on_data_folder(const std::string& work, const std::string& data, std::vector<std::string> more = {},
                               const char* program = TOVRA_COLLECTION) {
    std::vector<std::string> args{"--data-dir", data, "--headless", "--fast-forward", "--max-frames", "30", "--game",
                                  "qeb_jp"};
    args.insert(args.end(), more.begin(), more.end());
    return start(work, program, args, {}, 60000);
  }

  // Runs the program in `work` headless with the settings file there (unless
  // `args` name one), inside an address space of 1 GiB (not under the
  // sanitizer); `seconds` is how long it took.
  Outcome run_limited(const std::string& work, const char* program, std::vector<std::string> args,
                      std::map<std::string, std::string> env, double& seconds) {
    // The collection finds its settings file in its data folder.
    if (std::string(program) == TOVRA_COLLECTION) args.insert(args.begin(), {"--data-dir", work});
    else if (std::find(args.begin(), args.end(), "--config") == args.end())
      args.insert(args.begin(), {"--config", work + "/controls.cfg"});
    args.insert(args.begin(), {"--headless", "--fast-forward"});
    std::string exe = program;
    if (!kSanitized) {
      args.insert(args.begin(), {"-c", "ulimit -v 1048576 && exec \"$0\" \"$@\"", program});
      exe = "/bin/sh";
    }
    const auto t0 = std::chrono::steady_clock::now();
    Outcome r = start(work, exe.c_str(), args, std::move(env), 60000);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
  }
};

// ---- oversized files ----

TEST_F(HostileRun, AFileOverItsLimitStopsTheStartBeforeItIsRead) {
  ASSERT_FALSE(kSinglePrograms.empty());
  const Program& p = kSinglePrograms.front();  // the first game's JP build reads every kind of file
  const std::string sp = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp";
  const std::string jar = std::string("assets/") + p.folder + "/bin/" + p.file + ".jar";
  const std::string huge = std::to_string(kHugeFile) + " bytes";
  struct Case {
    std::string file;                // made 3 GiB (relative to the run's folder)
    std::vector<std::string> args;   // what names it, when the program would not find it alone
    std::string line;
  };
  const std::vector<Case> cases = {
      {sp, {}, "The ScratchPad file " + sp + " is too large: " + huge + ", more than the limit of 16777216 bytes\n"},
      {sp + ".sav", {}, "The save file " + sp + ".sav is damaged: it holds " + huge + ", more than the ScratchPad's "},
      {jar, {}, "The JAR file " + jar + " is too large: " + huge + ", more than the limit of 67108864 bytes\n"},
      {sp + ".sav.autosave", {},
       "The autosave file " + sp + ".sav.autosave is too large: " + huge + ", more than the limit of 1048576 bytes\n"},
      {"big.cfg", {"--config", "big.cfg"},
       "The settings file big.cfg is too large: " + huge + ", more than the limit of 1048576 bytes\n"},
      {"zh.json", {"--translation", "zh.json"},
       "The translation pack zh.json is too large: " + huge + ", more than the limit of 16777216 bytes\n"},
      {"big.ttf", {"--font", "big.ttf"},
       "The font file big.ttf is too large: " + huge + ", more than the limit of 268435456 bytes\n"},
  };
  for (const Case& c : cases) {
    const std::string work = prepared(p.game);
    make_sparse(work + "/" + c.file, kHugeFile);
    const Snapshot before = snapshot(work);
    double seconds = 0;
    const Outcome r = run_limited(work, p.path, c.args, {}, seconds);
    EXPECT_EQ(r.code, 1) << c.file << "\n" << r.err;
    EXPECT_TRUE(has(r.err, c.line)) << c.file << "\n" << r.err;
    EXPECT_EQ(snapshot(work), before) << c.file << ": the run changed or added files";
    std::printf("[ hostile  ] %s: exit %d in %.3f s\n", c.file.c_str(), r.code, seconds);
  }
}

// ---- damaged archives ----

// The JAR cut short or its directory misplaced is refused at the start with
// its name, before the game runs without its resources.
TEST_F(HostileRun, ACutOrMisplacedJarIsRefusedWithItsName) {
  auto u32_at = [](const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
  };
  auto put32 = [](std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::vector<std::string> parts;  // of the line after "is damaged: ", "#" for the cut size
  };
  auto cut_to = [](size_t percent) { return [percent](std::string& b) { b.resize(b.size() * percent / 100); }; };
  const std::vector<Case> cases = {
      {"cut to 50 %", cut_to(50), {"it is ", " (#)\n"}},
      {"cut to 90 %", cut_to(90), {"it is cut short: its directory's end record is missing (#)\n"}},
      {"cut to 99 %", cut_to(99), {"it is cut short: its directory's end record is missing (#)\n"}},
      // The last entry's data shortened and the directory moved up after it.
      {"a cut entry",
       [&](std::string& b) {
         const size_t end = b.size() - 22;
         const uint32_t dir = u32_at(b, end + 16);
         b.erase(dir - 5, 5);
         put32(b, end - 5 + 16, dir - 5);
       },
       {"its entry ", " is cut short ("}},
      {"a bad directory offset",
       [&](std::string& b) { put32(b, b.size() - 22 + 16, u32_at(b, b.size() - 22 + 16) + 3); },
       {"its directory (", ") runs past its end record at byte "}},
  };
  std::vector<const Program*> games;  // one program of each game
  for (const Program& p : kSinglePrograms)
    if (games.empty() || std::string(games.back()->game) != p.game) games.push_back(&p);
  ASSERT_EQ(games.size(), 2u);
  for (const Program* p : games) {
    const std::string jar = std::string("assets/") + p->folder + "/bin/" + p->file + ".jar";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p->name) + ": " + c.what);
      const std::string work = prepared(p->game);
      std::string bytes;
      ASSERT_TRUE(tovra::platform::read_file(work + "/" + jar, bytes));
      ASSERT_EQ(u32_at(bytes, bytes.size() - 22), 0x06054B50u) << "the archive ends with its end record";
      c.damage(bytes);
      ASSERT_TRUE(tovra::platform::write_file_atomic(work + "/" + jar, bytes, false));
      const Snapshot before = snapshot(work);
      double seconds = 0;
      // A run that is not refused ends after a few frames.
      const Outcome r = run_limited(work, p->path, {"--max-frames", "30"}, {}, seconds);
      EXPECT_EQ(r.code, 1) << r.err;
      const std::string head = "The JAR file " + jar + " is damaged: ";
      size_t from = r.err.find(head);
      EXPECT_NE(from, std::string::npos) << "lacks " << head << "\n" << r.err;
      if (from != std::string::npos) from += head.size();
      for (std::string part : c.parts) {
        const size_t hash = part.find('#');
        if (hash != std::string::npos) part.replace(hash, 1, std::to_string(bytes.size()) + " bytes");
        from = from == std::string::npos ? from : r.err.find(part, from);
        EXPECT_NE(from, std::string::npos) << "lacks " << part << "\n" << r.err;
        if (from != std::string::npos) from += part.size();
      }
      EXPECT_EQ(lines_apart_from_the_start_log(r.err), 1u) << r.err;
      EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
    }
  }
}

// ---- the heap budget ----

TEST_F(HostileRun, AHeapBudgetThatIsNoPositiveNumberIsRefused) {
  const std::vector<std::string> bad = {"abc", "0", "-4", "12x", " 8", "1048577", "99999999999", ""};
  std::vector<const char*> programs;
  for (const Program& p : kSinglePrograms) programs.push_back(p.path);
  programs.push_back(TOVRA_COLLECTION);
  for (const char* program : programs) {
    for (const std::string& value : bad) {
      const std::string work = prepared("qeb");
      const Snapshot before = snapshot(work);
      double seconds = 0;
      // An empty value is set as such, not left out.
      std::vector<std::string> args;
      std::map<std::string, std::string> env;
      Outcome r;
      if (value.empty()) {
        const std::string exe = "/usr/bin/env";
        std::vector<std::string> full = {"TOVRA_HEAP_BUDGET_MB=", program, "--headless"};
        r = start(work, exe.c_str(), full, {}, 60000);
      } else {
        env["TOVRA_HEAP_BUDGET_MB"] = value;
        r = run_limited(work, program, args, env, seconds);
      }
      EXPECT_EQ(r.code, 1) << program << " '" << value << "'\n" << r.err;
      EXPECT_TRUE(has(r.err, "TOVRA_HEAP_BUDGET_MB: refused: '" + value +
                                 "' is not a whole number of MB from 1 to 1048576\n"))
          << program << " '" << value << "'\n" << r.err;
      EXPECT_EQ(snapshot(work), before) << program << " '" << value << "'";
    }
  }
}

// ---- option values ----

TEST_F(HostileRun, EveryBadOptionValueIsRefusedWithOneLine) {
  const std::string kNotHostPort =
      "' is not host:port (a host name or IPv4 address, ':' and a port from 1 to 65535)\n";
  struct Case {
    std::vector<std::string> args;
    std::string line;
    bool single_only;  // an option only the single-game programs have
  };
  const std::vector<Case> cases = {
      {{"--max-frames", "--max-frames", "100"},
       "--max-frames: refused: it needs a value, not the option '--max-frames'\n", false},
      {{"--max-frames", "abc"}, "--max-frames: refused: 'abc' is not a whole number\n", false},
      {{"--max-frames", "-1"}, "--max-frames: refused: '-1' is outside 0..2147483647\n", false},
      {{"--scale", "0"}, "--scale: refused: '0' is outside 1..8\n", false},
      {{"--fps", "100000"}, "--fps: refused: '100000' is outside 15..240\n", false},
      {{"--fps", "60fps"}, "--fps: refused: '60fps' is not a whole number\n", false},
      {{"--lang", "xx"}, "--lang: refused: 'xx' is none of ", false},
      {{"--max-frames"}, "--max-frames: refused: it needs a value\n", false},
      {{"--font-mode", "bogus"}, "--font-mode: refused: 'bogus' is none of pixel, 12px, pix, 0, hd, smooth, 1\n", true},
      {{"--pvp-join", "room7"}, "--pvp-join: refused: 'room7' is not a whole number\n", true},
      {{"--buster-mult", "lots"}, "--buster-mult: refused: 'lots' is not a whole number\n", true},
      {{"--inject-key", "5"}, "--inject-key: refused: '5' is not F:K or F1-F2:K\n", true},
      {{"--server", "127.0.0.1:99999"}, "--server: refused: '127.0.0.1:99999" + kNotHostPort, true},
      {{"--server", "host:abc"}, "--server: refused: 'host:abc" + kNotHostPort, true},
      // The server listens on IPv4: no IPv6 address, no second port.
      {{"--server", "::1"}, "--server: refused: '::1" + kNotHostPort, true},
      {{"--server", "::1:8765"}, "--server: refused: '::1:8765" + kNotHostPort, true},
      {{"--server", "[::1]:8765"}, "--server: refused: '[::1]:8765" + kNotHostPort, true},
      {{"--server", "127.0.0.1:8765:1"}, "--server: refused: '127.0.0.1:8765:1" + kNotHostPort, true},
      {{"--asset-dir", "no/such/folder"}, "--asset-dir: refused: there is no folder 'no/such/folder'\n", false},
      {{"--asset-dir", "controls.cfg"}, "--asset-dir: refused: 'controls.cfg' is not a folder\n", false},
      {{"--asset-dir", ""}, "--asset-dir: refused: the value is empty: it names no folder\n", false},
      {{"--server", ""}, "--server: refused: the value is empty\n", true},
      {{"--uid", std::string(41, 'U')},
       "--uid: refused: the value must be 1 to 40 printable ASCII characters without spaces, without '='\n", true},
      {{"--name", "THIRTEENCHARS"},
       "--name: refused: the value must be 1 to 12 printable ASCII characters, without '='\n", true},
  };
  std::vector<std::pair<const char*, bool>> programs;
  for (const Program& p : kSinglePrograms) programs.push_back({p.path, true});
  programs.push_back({TOVRA_COLLECTION, false});
  for (const auto& [program, single] : programs) {
    for (const Case& c : cases) {
      if (c.single_only && !single) continue;
      const std::string work = prepared("qeb");
      const Snapshot before = snapshot(work);
      double seconds = 0;
      Outcome r = run_limited(work, program, c.args, {}, seconds);
      std::string line;
      for (const std::string& a : c.args) line += a + " ";
      EXPECT_EQ(r.code, 1) << program << " " << line << "\n" << r.err;
      EXPECT_TRUE(has(r.err, c.line)) << program << " " << line << "\n" << r.err;
      // One line: no second refusal, no start-up after it (the collection
      // logs that it starts first).
      EXPECT_EQ(lines_apart_from_the_start_log(r.err), 1u) << program << " " << line << "\n" << r.err;
      EXPECT_EQ(snapshot(work), before) << program << " " << line;
    }
  }
}

// A bot run whose room cannot be had ends before any match, with exit code
// 7 and, after its end line, a last line that says why.
TEST_F(HostileRun, ABotRunWithNoRoomSaysWhyInItsLastLine) {
  const uint16_t port = tovra::test::free_port();  // nothing listens there
  ASSERT_NE(port, 0);
  const std::string server = "127.0.0.1:" + std::to_string(port);
  struct Case {
    const char* program;
    std::vector<std::string> action;
    std::string why;
  };
  std::vector<Case> cases;
  for (const Program& p : kSinglePrograms) {
    if (std::string(p.name) == "tovra_qeb_en" || std::string(p.name) == "tovra_vyr_jp") continue;
    cases.push_back({p.path, {"--pvp-create"}, "no room could be created on " + server});
    if (std::string(p.name) == "tovra_qeb_jp")
      cases.push_back({p.path, {"--pvp-join", "0"}, "no room could be joined on " + server});
  }
  ASSERT_FALSE(cases.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.action[0]);
    const std::string work = prepared(std::string(c.program).find("vyr") != std::string::npos ? "vyr" : "qeb");
    std::vector<std::string> args = {"--config", work + "/controls.cfg", "--headless", "--fast-forward",
                                     "--server", server, "--pvp-auto-bot"};
    args.insert(args.end(), c.action.begin(), c.action.end());
    const Outcome r = start(work, c.program, args, {}, 120000);
    EXPECT_EQ(r.code, 7) << r.err;
    std::string out;
    tovra::platform::read_file(work + "/out", out);
    EXPECT_TRUE(has(out, "[PvP BOT END] end=none compared=0\n[PvP BOT NO MATCH] " + c.why +
                             ": the server could not be reached\n"))
        << out;
    const size_t last = out.size() < 2 ? std::string::npos : out.rfind('\n', out.size() - 2);
    EXPECT_EQ(out.compare(last == std::string::npos ? 0 : last + 1, 19, "[PvP BOT NO MATCH] "), 0) << "the last line";
  }
}

// A bot run whose frame limit comes while its room waits for a peer ends
// as one with no match: exit code 7, no result line (there was no result
// screen), and a last line that names the limit.
TEST_F(HostileRun, ABotRunTheFrameLimitEndsBeforeAMatchSaysWhy) {
  tovra::test::TempDir data;
  tovra::test::LoopbackServer server(data.file("data"), data.path());
  ASSERT_TRUE(server.listening()) << server.err();
  const uint16_t port = server.port();
  ASSERT_FALSE(kSinglePrograms.empty());
  for (const Program& p : {kSinglePrograms.front(), kSinglePrograms.back()}) {
    SCOPED_TRACE(p.name);
    const std::string work = prepared(p.game);
    const Outcome r = start(work, p.path,
                            {"--config", work + "/controls.cfg", "--headless", "--fast-forward", "--max-frames", "300",
                             "--server", "127.0.0.1:" + std::to_string(port), "--pvp-auto-bot", "--pvp-create"},
                            {}, 120000);
    EXPECT_EQ(r.code, 7) << r.err;
    std::string out;
    tovra::platform::read_file(work + "/out", out);
    EXPECT_FALSE(has(out, "[PvP BOT RESULT]")) << out;
    const std::string end =
        "[PvP BOT END] end=none compared=0\n[PvP BOT NO MATCH] --max-frames 300 ended the run before a match began\n";
    ASSERT_GE(out.size(), end.size()) << out;
    EXPECT_EQ(out.substr(out.size() - end.size()), end) << "the last lines";
  }
}

// A bot run that a signal ends before its match has ended is one with no
// match too: exit code 7, its end line with no result line (there was no
// result screen), and a last line that names the signal, at each wait a
// run meets on its way to a result: the quick match's join tries while no
// room is open, its own room waiting for a peer, and combat. Each game
// meets each of the three signals once.
TEST_F(HostileRun, ABotRunASignalEndsBeforeItsMatchEndedSaysWhich) {
  tovra::test::TempDir data;
  tovra::test::LoopbackServer server(data.file("data"), data.path());
  ASSERT_TRUE(server.listening()) << server.err();
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  enum class Moment { Joining, WaitingForAPeer, InCombat };
  struct Case {
    Moment moment;
    int signal;
    const char* what;  // the last line's words
  };
  struct GameCases {
    Program program;
    std::vector<Case> cases;
  };
  ASSERT_FALSE(kSinglePrograms.empty());
  const std::vector<GameCases> games = {
      {kSinglePrograms.front(),
       {{Moment::Joining, SIGHUP, "SIGHUP ended the run before a match began"},
        {Moment::WaitingForAPeer, SIGTERM, "SIGTERM ended the run before a match began"},
        {Moment::InCombat, SIGINT, "SIGINT ended the run before its match ended"}}},
      {kSinglePrograms.back(),
       {{Moment::Joining, SIGINT, "SIGINT ended the run before a match began"},
        {Moment::WaitingForAPeer, SIGHUP, "SIGHUP ended the run before a match began"},
        {Moment::InCombat, SIGTERM, "SIGTERM ended the run before its match ended"}}},
  };
  auto bot = [&](const std::string& work, const char* role) {
    std::vector<std::string> args = {"--config", work + "/controls.cfg", "--headless", "--fast-forward", "--server",
                                     address, "--pvp-auto-bot"};
    if (std::string(role) == "host") args.push_back("--pvp-create");
    else args.insert(args.end(), {"--pvp-join", "0"});
    return args;
  };
  // Whether `text` turns up in what `read` gives within the bound (false
  // too when the process `pid` ended first; it is left for its waiter).
  auto wait_for = [](pid_t pid, const std::function<std::string()>& read, const std::string& text) {
    for (int waited = 0; waited < 120000; waited += 20) {
      if (read().find(text) != std::string::npos) return true;
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid)
        return false;
      tovra::platform::sleep_ms(20);
    }
    return false;
  };
  for (const GameCases& g : games) {
    for (const Case& c : g.cases) {
      SCOPED_TRACE(std::string(g.program.name) + ": " + c.what);
      const std::string work = prepared(g.program.game);
      const size_t logged = server.out().size();
      const auto server_log = [&] { return server.out().substr(std::min(logged, server.out().size())); };
      const auto own_out = [&] {
        std::string out;
        tovra::platform::read_file(work + "/out", out);
        return out;
      };
      // In combat the signalled side is the room's host; its peer quick-joins.
      pid_t peer = -1;
      bool reached = false;
      const Outcome r =
          start(work, g.program.path, bot(work, c.moment == Moment::Joining ? "guest" : "host"), {}, 240000,
                [&](pid_t pid) {
                  if (c.moment == Moment::Joining) {
                    reached = wait_for(pid, server_log, "POST /pvp/join?");
                  } else if (c.moment == Moment::WaitingForAPeer) {
                    reached = wait_for(pid, server_log, "POST /pvp/create?");
                  } else {
                    const std::string peer_work = prepared(g.program.game);
                    peer = tovra::test::spawn_program(g.program.path, bot(peer_work, "guest"),
                                                      {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}},
                                                      peer_work, peer_work + "/out", peer_work + "/err");
                    reached = wait_for(pid, own_out, "[PvP BOT DIGEST] ");
                  }
                  ::kill(pid, c.signal);
                });
      EXPECT_TRUE(reached) << "the run never got to the moment of the signal\n" << r.err;
      EXPECT_EQ(r.code, 7) << r.err;
      const std::string out = own_out();
      EXPECT_FALSE(has(out, "[PvP BOT RESULT]")) << out;
      const std::string last = std::string("\n[PvP BOT NO MATCH] ") + c.what + "\n";
      ASSERT_GE(out.size(), last.size()) << out;
      EXPECT_EQ(out.substr(out.size() - last.size()), last) << "the last line";
      const size_t end = out.rfind("[PvP BOT END] end=none compared=");
      EXPECT_NE(end, std::string::npos) << out;
      EXPECT_EQ(out.find('\n', end) + last.size(), out.size()) << "the end line just before it";
      if (peer > 0) {
        // The room was left as the run ended: its peer is judged the winner.
        const int peer_code = tovra::test::wait_exit(peer, 120000);
        EXPECT_TRUE(peer_code == 5 || peer_code == 4) << peer_code;
      }
    }
  }
}

// A windowed run whose settings menu a scripted F1 opens, and nobody
// closes, ends when the frames it has waited there reach the frame limit:
// exit code 0, and the frame dumped is the menu over the game as it froze,
// the same whichever limit ended the wait (the game played no frame in it).
TEST_F(HostileRun, TheFrameLimitEndsARunWaitingInTheSettingsMenu) {
  ASSERT_FALSE(kSinglePrograms.empty());
  for (const Program& p : {kSinglePrograms.front(), kSinglePrograms.back()}) {
    SCOPED_TRACE(p.name);
    auto windowed = [&](const char* limit, bool menu) {
      const std::string work = prepared(p.game);
      std::vector<std::string> args = {"--config", work + "/controls.cfg", "--fast-forward", "--max-frames", limit,
                                       "--dump-ppm", work + "/end.ppm"};
      if (menu) args.insert(args.end(), {"--inject-key", "50:100"});
      return start(work, p.path, args, {}, 120000);
    };
    const Outcome early = windowed("150", true);
    const Outcome late = windowed("200", true);
    // The frame the menu opened on, without it.
    const Outcome played = windowed("50", false);
    for (const Outcome* r : {&early, &late, &played}) {
      EXPECT_EQ(r->code, 0) << r->err;
      ASSERT_FALSE(r->frame.rgb.empty()) << "no frame dumped\n" << r->err;
    }
    EXPECT_TRUE(early.frame.rgb == late.frame.rgb) << "the game went on under the menu";
    EXPECT_FALSE(late.frame.rgb == played.frame.rgb) << "no menu over the frozen game";
  }
}

TEST_F(HostileRun, AValueOutsideItsUsagesRangeIsHeldWithAWarning) {
  ASSERT_FALSE(kSinglePrograms.empty());
  const Program& p = kSinglePrograms.front();
  const std::string work = prepared(p.game);
  double seconds = 0;
  Outcome r = run_limited(work, p.path, {"--max-frames", "2", "--damage-pct", "900"}, {}, seconds);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(has(r.err, "warning: --damage-pct 900 is outside 0..500 and is held to 500\n")) << r.err;
}

// ---- what a user meets at the start ----

// A windowed start where no real display opens (DISPLAY and WAYLAND_DISPLAY
// unset, no driver named) ends at once with its line, instead of running on
// SDL's off-screen driver and waiting for keys that never come.
TEST_F(HostileRun, AWindowedStartWithoutADisplayEndsAtOnceWithALine) {
  std::vector<std::pair<const char*, std::vector<std::string>>> programs;
  for (const Program& p : kSinglePrograms) programs.push_back({p.path, {"--config", "controls.cfg"}});
  programs.push_back({TOVRA_COLLECTION, {"--data-dir", "."}});
  const std::map<std::string, std::string> no_display = {
      {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}, {"XDG_RUNTIME_DIR", ""}};
  for (const auto& [program, args] : programs) {
    SCOPED_TRACE(program);
    const std::string work = prepared("qeb");
    const Snapshot before = snapshot(work);
    const auto t0 = std::chrono::steady_clock::now();
    // Killed after 5 s: a run that waits for ever fails here.
    const Outcome r = start(work, program, args, no_display, 5000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(has(r.err, "No display to open a window on: ")) << r.err;
    EXPECT_TRUE(has(r.err, "; run with --headless to play without a window")) << r.err;
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
  }
}

// The game programs find their build under the folder --asset-dir names,
// from a working folder that holds none.
TEST_F(HostileRun, AssetDirFindsTheBuildInTheNamedFolder) {
  for (const Program& p : kSinglePrograms) {
    SCOPED_TRACE(p.name);
    const std::string assets = prepared(p.game);
    const std::string elsewhere = fresh_work(p.game) + "/empty";
    fs::create_directories(elsewhere);
    const std::vector<std::string> args = {"--config", elsewhere + "/controls.cfg", "--headless", "--fast-forward",
                                           "--max-frames", "20"};
    std::vector<std::string> with = args;
    with.insert(with.end(), {"--asset-dir", assets});
    Outcome r = start(elsewhere, p.path, with, {}, 60000);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(has(r.err, "unknown option")) << r.err;
    // Without it the same run finds nothing.
    r = start(elsewhere, p.path, args, {}, 60000);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(has(r.err, std::string("Failed to open ScratchPad file: assets/") + p.folder)) << r.err;
    // --help names it.
    r = start(elsewhere, p.path, {"--help"}, {}, 60000);
    std::string out;
    tovra::platform::read_file(r.work + "/out", out);
    EXPECT_TRUE(has(out, "\n  --asset-dir <path>    Folder holding assets/")) << out;
  }
}

// A folder --asset-dir names that the program may not read ends the start
// with the folder and the reason, before any file under it is missed. Root
// reads any folder, so a run as root drops to the unprivileged user.
TEST_F(HostileRun, AnAssetDirThatCannotBeReadIsRefusedWithTheReason) {
  const bool root = ::geteuid() == 0;
  if (root && !fs::exists("/usr/bin/setpriv"))
    GTEST_SKIP() << "runs as root without setpriv, which would drop the right to read any folder";
  std::vector<std::pair<const char*, std::string>> programs;
  for (const Program& p : kSinglePrograms) programs.push_back({p.path, "--config"});
  programs.push_back({TOVRA_COLLECTION, "--data-dir"});
  const std::vector<std::string> drop = {"--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  if (root) {
    std::vector<std::string> probe = drop;
    probe.insert(probe.end(), {"/usr/bin/test", "-x", TOVRA_COLLECTION});
    if (start(prepared("qeb"), "/usr/bin/setpriv", probe, {}, 60000).code != 0)
      GTEST_SKIP() << "runs as root from a build tree the unprivileged user cannot reach";
  }
  // A folder that may not be listed, and one that may be listed but not
  // searched (its files could not be opened).
  const std::string top = tovra::platform::make_private_temp_dir("tovra_locked_");
  ASSERT_FALSE(top.empty());
  ASSERT_EQ(::chmod(top.c_str(), 0711), 0);
  for (const mode_t mode : {mode_t{0}, mode_t{0444}}) {
    const std::string locked = top + "/locked" + std::to_string(mode);
    fs::create_directories(locked + "/assets");
    ASSERT_EQ(::chmod(locked.c_str(), mode), 0);
    for (const auto& [program, settings] : programs) {
      SCOPED_TRACE(std::string(program) + " mode " + std::to_string(mode));
      const std::string work = prepared("qeb");
      const Snapshot before = snapshot(work);
      std::vector<std::string> args = {settings, settings == "--config" ? work + "/controls.cfg" : work,
                                       "--headless", "--asset-dir", locked};
      std::string exe = program;
      if (root) {
        args.insert(args.begin(), program);
        args.insert(args.begin(), drop.begin(), drop.end());
        exe = "/usr/bin/setpriv";
      }
      const Outcome r = start(work, exe.c_str(), args, {}, 60000);
      EXPECT_EQ(r.code, 1) << r.err;
      EXPECT_TRUE(has(r.err, "--asset-dir: refused: the folder '" + locked + "' cannot be read: Permission denied\n"))
          << r.err;
      EXPECT_EQ(lines_apart_from_the_start_log(r.err), 1u) << r.err;
      EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
    }
    ::chmod(locked.c_str(), 0755);
  }
  tovra::platform::remove_tree(top);
}

// A FIFO (or a device) in a file's place is never opened, windowed or
// headless: a game file or the save ends the start at once with its line,
// the autosave and the translation pack are passed over with theirs. A run
// that waited on one is killed by the time-out and fails on its exit code.
TEST_F(HostileRun, AFifoInAFilesPlaceIsSaidAndNeverWaitedOn) {
  ASSERT_FALSE(kSinglePrograms.empty());
  const Program& p = kSinglePrograms.front();  // the first game's JP build reads every kind of file
  const std::string sp = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp";
  const std::string jar = std::string("assets/") + p.folder + "/bin/" + p.file + ".jar";
  const std::string pack = "assets/translations/qeb_zh.json";
  struct Case {
    std::string file;
    std::vector<std::string> args;
    int code;
    std::string line;
  };
  const std::vector<Case> cases = {
      {sp, {}, 1, "Failed to open ScratchPad file: " + sp + ": it is not a regular file\n"},
      {jar, {}, 1, "Failed to open JAR file: " + jar + ": it is not a regular file\n"},
      {sp + ".sav", {}, 1, "Cannot read the save file " + sp + ".sav: it is not a regular file\n"},
      {sp + ".sav.autosave", {}, 0,
       "The autosave file " + sp + ".sav.autosave was not read: it is not a regular file; the auto slot stays empty\n"},
      {pack, {}, 0, "The translation pack " + pack + " is passed over: it is not a regular file\n"},
      {"zh.json", {"--translation", "zh.json"}, 0, "The translation pack zh.json is passed over: it is not a regular file\n"},
  };
  for (const Case& c : cases) {
    for (const bool windowed : {true, false}) {
      SCOPED_TRACE(c.file + (windowed ? " windowed" : " headless"));
      const std::string work = prepared(p.game);
      const std::string path = work + "/" + c.file;
      fs::create_directories(fs::path(path).parent_path());
      fs::remove(path);
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      std::vector<std::string> args = {"--config", work + "/controls.cfg", "--fast-forward", "--max-frames", "30"};
      if (!windowed) args.push_back("--headless");
      args.insert(args.end(), c.args.begin(), c.args.end());
      const Outcome r = start(work, p.path, args, {}, 60000);
      EXPECT_EQ(r.code, c.code) << r.err;
      EXPECT_TRUE(has(r.err, c.line)) << r.err;
      // Said once, and the start refused says nothing after it.
      EXPECT_EQ(r.err.find(c.line), r.err.rfind(c.line)) << r.err;
      if (c.code != 0) {
        EXPECT_EQ(lines_apart_from_the_start_log(r.err), 1u) << r.err;
      }
      struct stat st {};
      ASSERT_EQ(::lstat(path.c_str(), &st), 0);
      EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left in its place";
    }
  }
}

// A first-game .sp cut short is refused at the start with its name and both
// sizes, and nothing is written beside it (the game would have started a new
// game over the missing data and saved that).
TEST_F(HostileRun, ACutFirstGameScratchPadIsRefusedWithItsNameAndSizes) {
  for (const Program& p : kSinglePrograms) {
    if (std::string(p.game) != "qeb") continue;
    const std::string sp = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp";
    struct Cut {
      int percent;
      uint64_t need;  // the data the cut image lacks: its argument, or the melody archive after it
      uint64_t less = 0;  // bytes off the cut size
    };
    // The generated image ends with the melody archive at 420,624; the
    // application argument ends at 410,629. One byte short (440,464 bytes)
    // the size reads as that of an image with a header before its data.
    for (const Cut& c : {Cut{100, 440465, 1}, Cut{100, 440465, 2}, Cut{99, 440465}, Cut{95, 440465},
                         Cut{90, 410629}, Cut{50, 410629}, Cut{10, 410629}}) {
      SCOPED_TRACE(std::string(p.name) + " cut to " + std::to_string(c.percent) + " % less " +
                   std::to_string(c.less));
      const std::string work = prepared(p.game);
      const uint64_t size = fs::file_size(work + "/" + sp) * static_cast<uint64_t>(c.percent) / 100 - c.less;
      fs::resize_file(work + "/" + sp, size);
      const Snapshot before = snapshot(work);
      double seconds = 0;
      const Outcome r = run_limited(work, p.path, {"--max-frames", "30"}, {}, seconds);
      EXPECT_EQ(r.code, 1) << r.err;
      EXPECT_EQ(r.err, "The ScratchPad file " + sp + " is cut short: it holds " + std::to_string(size) +
                           " bytes, fewer than the " + std::to_string(c.need) + " the first game's data need\n");
      EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
    }
  }
}

// A settings file that cannot be taken as one is said in a line, left as it
// is by a run that changes nothing, and kept aside before a changed setting
// is written.
TEST_F(HostileRun, AnUnreadableSettingsFileIsSaidLeftAloneAndKeptAside) {
  ASSERT_FALSE(kSinglePrograms.empty());
  const Program& p = kSinglePrograms.front();
  std::string noise(4096, '\0');
  uint32_t x = 99;
  for (char& ch : noise) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 24);
  }
  struct Case {
    const char* what;
    std::string bytes;  // empty: a folder
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"random bytes", noise, "it holds the control byte 0x"},
      {"NUL bytes", std::string("player_name=KEEP\n") + std::string(8, '\0') + "online_mode=0\n",
       "it holds a NUL byte at byte 17: it is no settings text"},
      {"a folder", "", "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string work = prepared(p.game);
    const std::string cfg = work + "/junk.cfg";
    if (c.bytes.empty()) fs::create_directories(cfg + "/inside");
    else ASSERT_TRUE(tovra::platform::write_file_atomic(cfg, c.bytes.data(), c.bytes.size(), false));
    const std::string said = "The settings file " + cfg + " was not read: " + c.reason;
    // Windowed (on the dummy driver): such a run writes its settings at once
    // when it finds none.
    const std::vector<std::string> args = {"--config", cfg, "--fast-forward", "--max-frames", "20"};
    Outcome r = start(work, p.path, args, {}, 60000);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(r.err, said)) << r.err;
    if (c.bytes.empty()) {
      EXPECT_TRUE(fs::is_directory(cfg + "/inside"));
    } else {
      std::string now;
      ASSERT_TRUE(tovra::platform::read_file(cfg, now));
      EXPECT_EQ(now, c.bytes) << "a run that changes nothing leaves the file as it was";
    }
    EXPECT_FALSE(fs::exists(cfg + ".unreadable"));
    // F5 changes the font mode, which is saved at once.
    std::vector<std::string> change = args;
    change.insert(change.end(), {"--inject-key", "5:106"});
    r = start(work, p.path, change, {}, 60000);
    EXPECT_EQ(r.code, 0) << r.err;
    if (c.bytes.empty()) {
      // A folder is never moved nor replaced: said once, the change holds
      // for the run.
      EXPECT_TRUE(fs::is_directory(cfg + "/inside"));
      EXPECT_TRUE(has(r.err, "The settings file " + cfg +
                                 " is a folder: it is left as it is, and changed settings hold for this run only\n"))
          << r.err;
      EXPECT_FALSE(fs::exists(cfg + ".unreadable"));
    } else {
      std::string kept, now;
      ASSERT_TRUE(tovra::platform::read_file(cfg + ".unreadable", kept)) << r.err;
      EXPECT_EQ(kept, c.bytes);
      EXPECT_TRUE(has(r.err, "The unreadable settings file " + cfg + " is kept as " + cfg + ".unreadable\n")) << r.err;
      ASSERT_TRUE(tovra::platform::read_file(cfg, now));
      EXPECT_TRUE(has(now, "\nhd_font_mode=0\n")) << now;
      // The new file is read as usual: no line about it.
      r = start(work, p.path, args, {}, 60000);
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_FALSE(has(r.err, "was not read")) << r.err;
    }
  }
}

// The second game given the first game's save names the save, the file to
// blame, and writes nothing.
TEST_F(HostileRun, EachGameNamesTheOtherGamesSaveLaidOverIt) {
  const std::string qeb = "the first game's (Ombrasil's)", vyr = "the second game's (Valdrenne's)";
  for (const Program& p : kSinglePrograms) {
    SCOPED_TRACE(p.name);
    const bool second = std::string(p.game) == "vyr";
    const std::string work = prepared(p.game);
    const std::string sav = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp.sav";
    const std::string sp = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp";
    // A save is its image's data area, written whole: the other game's, cut
    // or grown to this game's size.
    const std::string other = std::string(TOVRA_BINARY_DIR) +
                              (second ? "/cartridges/qeb/installed/assets/QeB_jp/sp/QeB.sp"
                                      : "/cartridges/vyr/installed/assets/VyR_jp/sp/VyR.sp");
    fs::copy_file(other, work + "/" + sav);
    fs::resize_file(work + "/" + sav, fs::file_size(work + "/" + sp));
    const Snapshot before = snapshot(work);
    double seconds = 0;
    const Outcome r = run_limited(work, p.path, {"--max-frames", "300"}, {}, seconds);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, "The save file " + sav + " is " + (second ? qeb : vyr) + " save, not " + (second ? vyr : qeb) +
                         ": its application argument is " + (second ? "10000" : "10001") + "\n");
    EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
    if (!second) continue;
    // With an empty .sav (nothing laid over) the cut .sp is the one named,
    // before the start reads the .sav.
    ASSERT_TRUE(tovra::platform::write_file_atomic(work + "/" + sav, "", 0, false));
    const uint64_t cut_size = fs::file_size(work + "/" + sp) * 9 / 10;
    fs::resize_file(work + "/" + sp, cut_size);
    const Outcome cut = run_limited(work, p.path, {"--max-frames", "300"}, {}, seconds);
    EXPECT_EQ(cut.code, 1) << cut.err;
    EXPECT_EQ(cut.err, "The ScratchPad file " + sp + " is cut short: it holds " + std::to_string(cut_size) +
                           " bytes, fewer than the 410639 the second game's data need\n");
  }
}

// Either game given a .sav of random bytes names the save as the file to
// blame, ends with exit code 1 and writes nothing.
TEST_F(HostileRun, EachGameNamesASaveOfRandomBytes) {
  std::string noise(4096, '\0');
  uint32_t x = 5;
  for (char& ch : noise) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 24);
  }
  for (const Program& p : kSinglePrograms) {
    SCOPED_TRACE(p.name);
    const std::string work = prepared(p.game);
    const std::string sav = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp.sav";
    ASSERT_TRUE(tovra::platform::write_file_atomic(work + "/" + sav, noise.data(), noise.size(), false));
    const Snapshot before = snapshot(work);
    double seconds = 0;
    const Outcome r = run_limited(work, p.path, {"--max-frames", "300"}, {}, seconds);
    EXPECT_EQ(r.code, 1) << r.err;
    const std::string tag = std::string(p.game) == "qeb" ? "[QeB]" : "[VyR]";
    EXPECT_TRUE(has(r.err, tag + " The save file " + sav +
                               " is damaged or is not this game's save: the ScratchPad's system block it holds is "
                               "refused: "))
        << r.err;
    EXPECT_FALSE(has(r.err, "Uncaught")) << r.err;
    EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
  }
}

// The other game's save cut short: while it still reaches the end of the
// table of data block sizes that its system block repeats, it names its
// game and is refused at the start as the whole one is; shorter, it is laid
// over, and the heap error the game then runs into names the short save as
// what it ran on. The same lengths of random bytes, or of this game's own
// save, are never taken for the other game's.
TEST_F(HostileRun, EachGameNamesTheOtherGamesSaveCutShort) {
  const std::string qeb = "the first game's (Ombrasil's)", vyr = "the second game's (Valdrenne's)";
  std::string noise(100000, '\0');
  uint32_t x = 11;
  for (char& ch : noise) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 24);
  }
  struct Case {
    const char* game;  // the program's game
    uint64_t length;
    bool named;  // the cut save still shows the other game
  };
  const std::vector<Case> cases = {
      {"qeb", 100, false},  {"qeb", 3000, false}, {"qeb", 3663, false}, {"qeb", 3664, true},
      {"qeb", 50000, true}, {"qeb", 100000, true}, {"vyr", 3543, false}, {"vyr", 3544, true},
      {"vyr", 100000, true},
  };
  for (const Program& p : kSinglePrograms) {
    const bool second = std::string(p.game) == "vyr";
    const std::string sav = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp.sav";
    const std::string sp = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp";
    const std::string other = std::string(TOVRA_BINARY_DIR) +
                              (second ? "/cartridges/qeb/installed/assets/QeB_jp/sp/QeB.sp"
                                      : "/cartridges/vyr/installed/assets/VyR_jp/sp/VyR.sp");
    std::string other_image;
    ASSERT_TRUE(tovra::platform::read_file(other, other_image));
    for (const Case& c : cases) {
      if (std::string(c.game) != p.game) continue;
      SCOPED_TRACE(std::string(p.name) + ": " + std::to_string(c.length) + " bytes");
      const std::string work = prepared(p.game);
      std::string own;
      ASSERT_TRUE(tovra::platform::read_file(work + "/" + sp, own));
      const std::string cut = other_image.substr(0, c.length);
      ASSERT_TRUE(tovra::platform::write_file_atomic(work + "/" + sav, cut.data(), cut.size(), false));
      const Snapshot before = snapshot(work);
      double seconds = 0;
      // A small heap budget: the run that is not refused reaches its end sooner.
      const Outcome r =
          run_limited(work, p.path, {"--max-frames", "800"}, {{"TOVRA_HEAP_BUDGET_MB", "32"}}, seconds);
      if (c.named) {
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(r.err, "The save file " + sav + " is " + (second ? qeb : vyr) + " save, not " +
                             (second ? vyr : qeb) + ": cut short at " + std::to_string(c.length) +
                             " bytes, it holds no application argument, but its system block begins with the " +
                             (second ? "37 data block sizes the first game keeps at 3396\n"
                                     : "42 data block sizes the second game keeps at 3496\n"));
        EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
      } else {
        EXPECT_NE(r.code, 0) << r.err;
        EXPECT_FALSE(has(r.err, "save, not")) << r.err;
        if (!second) {
          EXPECT_EQ(r.code, 2) << r.err;
          EXPECT_TRUE(has(r.err, "[Uncaught JavaException] java.lang.OutOfMemoryError: heap budget 32 MB; the game "
                                 "ran on the short save file " + sav + " laid over its data (" +
                                     std::to_string(c.length) + " of the " + std::to_string(own.size()) +
                                     " bytes of the ScratchPad's data area): another game's save cut short, or a "
                                     "damaged one\n"))
              << r.err;
        }
      }
      // Random bytes, and this game's own save, of the same length.
      for (const bool random : {true, false}) {
        const std::string bytes = random ? noise.substr(0, c.length) : own.substr(0, c.length);
        ASSERT_TRUE(tovra::platform::write_file_atomic(work + "/" + sav, bytes.data(), bytes.size(), false));
        const Outcome o = run_limited(work, p.path, {"--max-frames", "30"}, {}, seconds);
        EXPECT_FALSE(has(o.err, "save, not")) << (random ? "random bytes: " : "its own: ") << o.err;
        if (!random) {
          EXPECT_EQ(o.code, 0) << o.err;
        }
      }
    }
  }
  // The same cut save named with --sav, and in the collection's data folder.
  const std::string vyr_image_path = std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/installed/assets/VyR_jp/sp/VyR.sp";
  std::string vyr_image;
  ASSERT_TRUE(tovra::platform::read_file(vyr_image_path, vyr_image));
  const std::string cut = vyr_image.substr(0, 20000);
  const std::string said = " is " + vyr + " save, not " + qeb +
                           ": cut short at 20000 bytes, it holds no application argument, but its system block "
                           "begins with the 42 data block sizes the second game keeps at 3496\n";
  for (const bool collection : {false, true}) {
    SCOPED_TRACE(collection ? "the collection's --data-dir" : "--sav");
    const std::string work = prepared("qeb");
    const std::string sav = collection ? work + "/data/QeB.sp.sav" : "mine.sav";
    fs::create_directories(work + "/data");
    ASSERT_TRUE(tovra::platform::write_file_atomic(collection ? sav : work + "/" + sav, cut.data(), cut.size(), false));
    const Snapshot before = snapshot(work);
    const Outcome r =
        collection ? start(work, TOVRA_COLLECTION,
                           {"--data-dir", work + "/data", "--headless", "--fast-forward", "--max-frames", "30", "--game",
                            "qeb_jp"},
                           {}, 60000)
                   : start(work, kSinglePrograms.front().path,
                           {"--sav", sav, "--config", work + "/controls.cfg", "--headless", "--fast-forward",
                            "--max-frames", "30"},
                           {}, 60000);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(has(r.err, "The save file " + sav + said)) << r.err;
    EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
  }
}

// ---- game files that cannot be used ----

// A run as root reads every file and folder: to see what a user who may not
// read one sees, such a run drops to the unprivileged user through setpriv.
// Empty when that cannot be done here (the case is then passed over).
std::vector<std::string> user_who_cannot_read(const char* program) {
  if (::geteuid() != 0) return {program};
  if (!fs::exists("/usr/bin/setpriv")) return {};
  const std::vector<std::string> drop = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  std::vector<std::string> probe(drop.begin() + 1, drop.end());
  probe.insert(probe.end(), {"/usr/bin/test", "-x", program});
  const pid_t pid = tovra::test::spawn_program("/usr/bin/setpriv", probe, {}, "/", "/dev/null", "/dev/null");
  if (tovra::test::wait_exit(pid, 60000) != 0) return {};
  std::vector<std::string> cmd = drop;
  cmd.push_back(program);
  return cmd;
}

// Every game file a start cannot use ends it with exit code 1 and the file
// and why, before anything is written: missing (with where it was looked
// for), a folder, unreadable, behind a loop of links or a folder that may not
// be searched, cut short, the other game's, or with a header its size does
// not show. A folder --asset-dir names without the build's files is said
// and the run goes on from where the search found them.
TEST_F(HostileRun, AGameFileTheStartCannotUseIsSaidWithTheFileAndWhy) {
  struct Case {
    const char* what;
    const char* game;  // only the programs of this game ("" every one)
    // Changes the run's folder; `sp` is the .sp's path in it.
    std::function<void(const std::string& work, const std::string& sp)> spoil;
    std::vector<std::string> args;
    int code;
    // The lines, with {sp}, {jar}, {work} and {bin} (the program's folder) filled in.
    std::string lines;
    bool unprivileged = false;
  };
  const std::string qeb_sp = std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets/QeB_jp/sp/QeB.sp";
  const std::string vyr_sp = std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/installed/assets/VyR_jp/sp/VyR.sp";
  auto replace_by = [](const std::string& from) {
    return [from](const std::string& work, const std::string& sp) {
      fs::copy_file(from, work + "/" + sp, fs::copy_options::overwrite_existing);
    };
  };
  const std::vector<Case> cases = {
      {"missing", "", [](const std::string& w, const std::string& sp) { fs::remove(w + "/" + sp); }, {}, 1,
       "Failed to open ScratchPad file: {sp}\nnot found: {sp}\nlooked in: the working folder {work}, {bin}\n"},
      {"missing, named by its whole path", "", [](const std::string&, const std::string&) {},
       {"--sp", "{work}/none.sp"}, 1,
       "Failed to open ScratchPad file: {work}/none.sp\nnot found: {work}/none.sp\nlooked in: the working folder "
       "{work}, {bin}\n"},
      {"missing with the JAR", "",
       [](const std::string& w, const std::string&) { fs::remove_all(w + "/assets"); }, {}, 1,
       "Failed to open ScratchPad file: {sp}\nnot found: {jar}\nnot found: {sp}\nlooked in: the working folder "
       "{work}, {bin}\n"},
      {"a folder", "",
       [](const std::string& w, const std::string& sp) {
         fs::remove(w + "/" + sp);
         fs::create_directories(w + "/" + sp);
       },
       {}, 1, "Failed to open ScratchPad file: {sp}: it is a folder\n"},
      {"unreadable", "", [](const std::string& w, const std::string& sp) { ::chmod((w + "/" + sp).c_str(), 0); }, {}, 1,
       "Failed to open ScratchPad file: {sp}: Permission denied\n", true},
      {"a loop of links", "",
       [](const std::string& w, const std::string& sp) {
         const fs::path build = fs::path(w) / fs::path(sp).parent_path().parent_path();
         fs::remove_all(build);
         fs::create_directory_symlink(build.filename().string() + "_loop", build);
         fs::create_directory_symlink(build.filename(), build.string() + "_loop");
       },
       {}, 1, "Failed to open ScratchPad file: {sp}: Too many levels of symbolic links\n"},
      {"a folder on the way that may not be searched", "",
       [](const std::string& w, const std::string&) {
         fs::create_directories(w + "/named");
         fs::rename(w + "/assets", w + "/named/assets");
         ::chmod((w + "/named/assets").c_str(), 0);
       },
       {"--asset-dir", "named"}, 1, "Failed to open ScratchPad file: named/{sp}: Permission denied\n", true},
      {"an --asset-dir whose assets/ may not be searched, beside the working folder's", "",
       [](const std::string& w, const std::string&) {
         fs::create_directories(w + "/named/assets");
         ::chmod((w + "/named/assets").c_str(), 0);
       },
       {"--asset-dir", "named", "--max-frames", "20"}, 0,
       "--asset-dir named does not hold {jar} (named/{jar}: Permission denied) and {sp} (named/{sp}: Permission "
       "denied): they are taken from the working folder {work}\n",
       true},
      {"the second game's in the first game's place", "qeb", replace_by(vyr_sp), {}, 1,
       "The ScratchPad file {sp} is the second game's (Valdrenne's) ScratchPad, not the first game's (Ombrasil's): "
       "its application argument is 10001\n"},
      {"the second game's, ending with its argument, in the first game's place", "qeb",
       [vyr_sp](const std::string& w, const std::string& sp) {
         fs::copy_file(vyr_sp, w + "/" + sp, fs::copy_options::overwrite_existing);
         fs::resize_file(w + "/" + sp, 410629);
       },
       {}, 1,
       "The ScratchPad file {sp} is the second game's (Valdrenne's) ScratchPad, not the first game's (Ombrasil's): "
       "its application argument is 10001\n"},
      {"the first game's in the second game's place", "vyr", replace_by(qeb_sp), {}, 1,
       "The ScratchPad file {sp} is the first game's (Ombrasil's) ScratchPad, not the second game's (Valdrenne's): "
       "its application argument is 10000\n"},
      {"the second game's cut to one byte", "vyr",
       [](const std::string& w, const std::string& sp) { fs::resize_file(w + "/" + sp, 1); }, {}, 1,
       "The ScratchPad file {sp} is cut short: it holds 1 bytes, fewer than the 410639 the second game's data need\n"},
      {"the second game's one byte short of its last text slot", "vyr",
       [](const std::string& w, const std::string& sp) { fs::resize_file(w + "/" + sp, 410638); }, {}, 1,
       "The ScratchPad file {sp} is cut short: it holds 410638 bytes, fewer than the 410639 the second game's data "
       "need\n"},
      {"a header its size does not show", "",
       [](const std::string& w, const std::string& sp) {
         std::string image;
         ASSERT_TRUE(tovra::platform::read_file(w + "/" + sp, image));
         image.insert(0, std::string(64, '\0'));
         std::ofstream(w + "/" + sp, std::ios::binary | std::ios::trunc) << image;
       },
       {}, 1, ""},
      {"an --asset-dir without the build's files", "",
       [](const std::string& w, const std::string&) { fs::create_directories(w + "/empty"); },
       {"--asset-dir", "empty", "--max-frames", "20"}, 0,
       "--asset-dir empty does not hold {jar} and {sp}: they are taken from the working folder {work}\n"},
      {"an --asset-dir with the .sp alone", "",
       [](const std::string& w, const std::string& sp) {
         fs::create_directories(fs::path(w + "/half/" + sp).parent_path());
         fs::copy_file(w + "/" + sp, w + "/half/" + sp);
       },
       {"--asset-dir", "half", "--max-frames", "20"}, 0,
       "--asset-dir half does not hold {jar}: it is taken from the working folder {work}\n"},
  };
  for (const Program& p : kSinglePrograms) {
    const std::string sp = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp";
    const std::string jar = std::string("assets/") + p.folder + "/bin/" + p.file + ".jar";
    const std::string bin = fs::path(p.path).parent_path().string() + "/";
    for (const Case& c : cases) {
      if (*c.game && std::string(c.game) != p.game) continue;
      SCOPED_TRACE(std::string(p.name) + ": " + c.what);
      std::vector<std::string> cmd = {p.path};
      if (c.unprivileged) {
        cmd = user_who_cannot_read(p.path);
        if (cmd.empty()) continue;
      }
      const std::string work = prepared(p.game);
      if (c.unprivileged) {
        // The unprivileged user may enter the run's folder and read its settings.
        for (const fs::path& d : {fs::path(work).parent_path(), fs::path(work)}) ::chmod(d.c_str(), 0755);
        ::chmod((work + "/controls.cfg").c_str(), 0666);
      }
      c.spoil(work, sp);
      const Snapshot before = snapshot(work);
      std::vector<std::string> args(cmd.begin() + 1, cmd.end());
      args.insert(args.end(), {"--config", work + "/controls.cfg", "--headless", "--fast-forward"});
      for (std::string a : c.args) {
        if (a.rfind("{work}", 0) == 0) a.replace(0, 6, work);
        args.push_back(a);
      }
      const Outcome r = start(work, cmd.front().c_str(), args, {}, 60000);
      for (fs::path d : {fs::path(work) / sp, fs::path(work) / "named/assets"}) ::chmod(d.c_str(), 0755);
      EXPECT_EQ(r.code, c.code) << r.err;
      std::string want = c.lines;
      if (want.empty()) {
        const uint64_t size = fs::file_size(work + "/" + sp);
        want = "The ScratchPad file " + sp + " carries a 64-byte header before its data, but its size of " +
               std::to_string(size) +
               " bytes is not a whole hundred and 64, as such an image's is: its data would be read from its first "
               "byte\n";
      }
      for (const auto& [key, value] : {std::pair<std::string, std::string>{"{sp}", sp}, {"{jar}", jar},
                                       {"{work}", work}, {"{bin}", bin}})
        for (size_t at; (at = want.find(key)) != std::string::npos;) want.replace(at, key.size(), value);
      if (c.code != 0) {
        EXPECT_EQ(r.err, want);
        EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
      } else {
        EXPECT_TRUE(has(r.err, want)) << r.err;
        EXPECT_EQ(r.err.find(want), r.err.rfind(want)) << "said once: " << r.err;
      }
    }
  }
  // The collection starts a build it was told to play as a game program
  // does, with the folders it searched.
  const std::string work = prepared("vyr");
  fs::remove(work + "/assets/VyR/sp/VyR.sp");
  const Outcome r = start(work, TOVRA_COLLECTION, {"--data-dir", work, "--headless", "--game", "vyr_en"}, {}, 60000);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_TRUE(has(r.err, "Failed to open ScratchPad file: assets/VyR/sp/VyR.sp\nnot found: assets/VyR/sp/VyR.sp\n"
                         "looked in: " + fs::path(TOVRA_COLLECTION).parent_path().string() + "/, the working folder " +
                         work + "\n"))
      << r.err;
}

// ---- files a run writes that are the build's own ----

// The ways a path can name the build's .sp or .jar: as the run finds it, a
// symbolic link to it, a path through a folder and back, a hard link. Each
// makes `at` (a path in `work`) name `file`; the value handed to the option
// is returned.
struct Naming {
  const char* what;
  std::function<std::string(const std::string& work, const std::string& file, const std::string& at)> make;
};
const std::vector<Naming> kNamings = {
    {"as found", [](const std::string&, const std::string& file, const std::string&) { return file; }},
    {"through a link",
     [](const std::string& work, const std::string& file, const std::string& at) {
       fs::create_directories(fs::path(at).parent_path());
       fs::create_symlink(work + "/" + file, at);
       return at;
     }},
    {"by another path",
     [](const std::string& work, const std::string& file, const std::string&) {
       const fs::path f(file);
       return work + "/" + (f.parent_path() / ".." / f.parent_path().filename() / f.filename()).string();
     }},
    {"through a hard link",
     [](const std::string& work, const std::string& file, const std::string& at) {
       fs::create_directories(fs::path(at).parent_path());
       fs::create_hard_link(work + "/" + file, at);
       return at;
     }},
};

std::string refusal(const std::string& named_by, const std::string& file, const std::string& as = "") {
  return named_by + " names the game's own file " + file + (as.empty() ? "" : " as the " + as) +
         ": it is refused, so that the game data are not written over\n";
}

// An option that names a file the run writes (the save, the settings, the
// frame's picture) and names the build's .sp or .jar, however it gets
// there, ends the start with exit code 1 and its line, and nothing is
// written. A copy of the file, or a path that does not exist yet, is no
// file of the build.
TEST_F(HostileRun, AnOptionNamingTheBuildsOwnFileForAWriteIsRefused) {
  ASSERT_FALSE(kSinglePrograms.empty());
  for (const Program& p : kSinglePrograms) {
    const std::string sp = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp";
    const std::string jar = std::string("assets/") + p.folder + "/bin/" + p.file + ".jar";
    // Every naming of every file for the first program; one for each of the others.
    const bool whole = &p == &kSinglePrograms.front();
    for (const char* option : {"--sav", "--config", "--dump-ppm"}) {
      for (const std::string* file : {&sp, &jar}) {
        for (const Naming& n : kNamings) {
          if (!whole && &n != &kNamings.front()) continue;
          SCOPED_TRACE(std::string(p.name) + " " + option + " " + *file + " " + n.what);
          const std::string work = prepared(p.game);
          const std::string value = n.make(work, *file, work + "/elsewhere/named");
          const Snapshot before = snapshot(work);
          std::vector<std::string> args = {option, value, "--max-frames", "30"};
          double seconds = 0;
          const Outcome r = run_limited(work, p.path, args, {}, seconds);
          EXPECT_EQ(r.code, 1) << r.err;
          EXPECT_EQ(r.err, refusal(std::string(option) + " " + value, *file));
          EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
        }
      }
    }
  }
  // The files the run places by itself beside a named or derived one: the
  // autosave beside --sav, the save beside the .sp.
  const Program& p = kSinglePrograms.front();
  const std::string sp = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp";
  const std::string jar = std::string("assets/") + p.folder + "/bin/" + p.file + ".jar";
  {
    const std::string work = prepared(p.game);
    fs::create_symlink(work + "/" + sp, work + "/mine.sav.autosave");
    const Snapshot before = snapshot(work);
    double seconds = 0;
    const Outcome r = run_limited(work, p.path, {"--sav", "mine.sav", "--max-frames", "30"}, {}, seconds);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, refusal("--sav mine.sav", sp, "autosave file mine.sav.autosave"));
    EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
  }
  {
    const std::string work = prepared(p.game);
    fs::create_symlink(work + "/" + jar, work + "/" + sp + ".sav");
    const Snapshot before = snapshot(work);
    double seconds = 0;
    const Outcome r = run_limited(work, p.path, {"--max-frames", "30"}, {}, seconds);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, "The save file " + sp + ".sav is the game's own file " + jar +
                         ": it is refused, so that the game data are not written over\n");
    EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
  }
  // A copy of the .sp, and a path where nothing is yet, are written as any.
  for (const bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "a copy of the .sp" : "a new path");
    const std::string work = prepared(p.game);
    if (copy) fs::copy_file(work + "/" + sp, work + "/copy.sav");
    const std::string sav = copy ? "copy.sav" : "new.sav";
    double seconds = 0;
    const Outcome r = run_limited(work, p.path, {"--sav", sav, "--dump-ppm", "end.ppm", "--max-frames", "30"}, {},
                                  seconds);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(has(r.err, "the game's own file")) << r.err;
    EXPECT_TRUE(fs::exists(work + "/" + sav));
    EXPECT_GT(r.frame.width, 0) << "the picture is written";
  }
}

// The collection's data folder holding, under the name of a file the run
// writes there (the build's save and autosave, the settings, the service
// state), a link to the build's .sp or .jar ends the start the same way.
TEST_F(HostileRun, ACollectionDataFolderNamingTheBuildsOwnFileIsRefused) {
  const std::string sp = "assets/QeB_jp/sp/QeB.sp", jar = "assets/QeB_jp/bin/QeB.jar";
  struct Written {
    const char* name;  // in the data folder
    const char* what;
  };
  for (const Written& w : {Written{"QeB.sp.sav", "save file"}, Written{"QeB.sp.sav.autosave", "autosave file"},
                           Written{"controls.cfg", "settings file"},
                           Written{"helvar_local.db", "service state file"}}) {
    for (const std::string* file : {&sp, &jar}) {
      for (const Naming& n : kNamings) {
        if (std::string(n.what) == "as found" || std::string(n.what) == "by another path") continue;
        SCOPED_TRACE(std::string(w.name) + " " + *file + " " + n.what);
        const std::string work = prepared("qeb");
        const std::string data = work + "/data";
        fs::create_directories(data);
        n.make(work, *file, data + "/" + w.name);
        const Snapshot before = snapshot(work);
        const Outcome r = start_on_data_folder(work, data);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_TRUE(has(r.err, refusal("--data-dir " + data, *file, std::string(w.what) + " " + data + "/" + w.name)))
            << r.err;
        EXPECT_EQ(snapshot(work), before) << "the run changed or added files";
      }
    }
  }
}

// ---- files a run writes that are one file ----

// The files added, removed or changed between two snapshots, by name.
std::string changed(const Snapshot& before, const Snapshot& after) {
  std::string names;
  for (const auto& [name, v] : after) {
    const auto it = before.find(name);
    if (it == before.end()) names += " added " + name;
    else if (it->second != v) names += " changed " + name;
  }
  for (const auto& [name, v] : before)
    if (!after.count(name)) names += " removed " + name;
  return names;
}

// The files a game program's run writes, in the order the start looks at
// them: each on a path of its own in the run's folder unless a case puts it
// elsewhere. The autosave is the --sav file's with ".autosave" added; the
// service state file is the working folder's helvar_local.db when there is
// one (else the one beside the program, which no case here touches).
enum Written { kSave, kAutosave, kConfigFile, kState, kPicture };
struct Output {
  const char* what;  // as the line names it
  const char* own;   // its own path
};
const Output kOutputs[] = {{"save file", "a.sav"},
                           {"autosave file", "b.sav.autosave"},
                           {"settings file", "c.cfg"},
                           {"service state file", "helvar_local.db"},
                           {"picture", "d.ppm"}};

std::string one_file_refusal(const std::string& first, const std::string& second, const std::string& file,
                             const char* first_what, const char* second_what) {
  return first + " and " + second + " name one file, " + file + ": they are refused, so that the " + first_what +
         " and the " + second_what + " are not written over each other\n";
}

// Two files a run would write that are one file (named alike, a symbolic
// link to the other, to where the other is still to be made, or a hard
// link) end the start with exit code 1 and one line naming both and the
// file, and nothing is written: a picture never replaces the save, the
// settings never take the save's place. Every pair for the first program,
// the issue's own pair for the others.
TEST_F(HostileRun, FilesARunWritesThatAreOneFileAreRefusedTogether) {
  ASSERT_FALSE(kSinglePrograms.empty());
  enum Way { kNamedAlike, kLink, kLinkToNone, kHardLink };
  const char* const way_names[] = {"named alike", "through a link", "through a link to a file not there yet",
                                   "through a hard link"};
  for (const Program& p : kSinglePrograms) {
    const bool whole = &p == &kSinglePrograms.front();
    for (int a = kSave; a <= kPicture; ++a) {
      for (int b = a + 1; b <= kPicture; ++b) {
        if (!whole && !(a == kSave && b == kPicture)) continue;
        for (int way = kNamedAlike; way <= kHardLink; ++way) {
          // Named alike takes an option whose value is the path itself.
          auto free_path = [](int k) { return k == kSave || k == kConfigFile || k == kPicture; };
          // (The autosave's name is the save's with ".autosave" added.)
          if (way == kNamedAlike && ((!free_path(a) && !free_path(b)) || (a == kSave && b == kAutosave))) continue;
          // A service state file not in the working folder is the one beside the program.
          if (way == kLinkToNone && a == kState) continue;
          if (!whole && way != kNamedAlike) continue;
          SCOPED_TRACE(std::string(p.name) + ": the " + kOutputs[a].what + " and the " + kOutputs[b].what + " " +
                       way_names[way]);
          const std::string work = prepared(p.game);
          std::string path[5];
          for (int k = kSave; k <= kPicture; ++k) path[k] = kOutputs[k].own;
          if (a == kSave && b == kAutosave) path[kAutosave] = path[kSave] + ".autosave";
          if (way == kNamedAlike) {
            if (free_path(b)) path[b] = path[a];
            else path[a] = path[b];
          }
          // The first file is there, but where a case would make it anew.
          if (way != kLinkToNone) std::ofstream(work + "/" + path[a]) << "kept";
          if (way == kLink || way == kLinkToNone) fs::create_symlink(path[a], work + "/" + path[b]);
          if (way == kHardLink) fs::create_hard_link(work + "/" + path[a], work + "/" + path[b]);
          const std::string sav_value = path[kAutosave].substr(0, path[kAutosave].size() - std::string(".autosave").size());
          const bool sav_in_pair = a == kSave || b == kSave;
          std::vector<std::string> args = {"--sav", sav_in_pair ? path[kSave] : sav_value};
          if (a == kConfigFile || b == kConfigFile) args.insert(args.end(), {"--config", path[kConfigFile]});
          if (a == kPicture || b == kPicture) args.insert(args.end(), {"--dump-ppm", path[kPicture]});
          args.insert(args.end(), {"--max-frames", "30"});
          auto named = [&](int k) {
            switch (k) {
              case kSave: return "--sav " + path[kSave];
              case kAutosave: return "--sav " + sav_value + " as the autosave file " + path[kAutosave];
              case kConfigFile: return "--config " + path[kConfigFile];
              case kState: return std::string("the service state file helvar_local.db");
              default: return "--dump-ppm " + path[kPicture];
            }
          };
          const Snapshot before = snapshot(work);
          double seconds = 0;
          const Outcome r = run_limited(work, p.path, args, {}, seconds);
          EXPECT_EQ(r.code, 1) << r.err;
          EXPECT_EQ(r.err, one_file_refusal(named(a), named(b), path[a], kOutputs[a].what, kOutputs[b].what));
          EXPECT_EQ(changed(before, snapshot(work)), "");
          EXPECT_EQ(fs::symlink_status(work + "/" + path[a]).type(),
                    way == kLinkToNone ? fs::file_type::not_found : fs::file_type::regular);
        }
      }
    }
  }
  // Files of one name in two folders, one there and one still to be made,
  // are two, and each is written.
  const Program& p = kSinglePrograms.front();
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there ? "the save there" : "neither there");
    const std::string work = prepared(p.game);
    fs::create_directories(work + "/one");
    fs::create_directories(work + "/two");
    if (there) std::ofstream(work + "/one/same") << "";
    double seconds = 0;
    const Outcome r = run_limited(work, p.path, {"--sav", "one/same", "--dump-ppm", "two/same", "--max-frames", "30"},
                                  {}, seconds);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(work + "/one/same"));
    EXPECT_TRUE(fs::is_regular_file(work + "/two/same"));
  }
}

// In the collection's data folder the files are the run's own by their
// names; one that is a link to another there ends the start the same way.
TEST_F(HostileRun, ACollectionDataFolderWhoseFilesAreOneFileIsRefused) {
  const char* const names[] = {"QeB.sp.sav", "QeB.sp.sav.autosave", "controls.cfg", "helvar_local.db"};
  const char* const whats[] = {"save file", "autosave file", "settings file", "service state file"};
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) {
      for (const bool hard : {false, true}) {
        SCOPED_TRACE(std::string(names[a]) + " and " + names[b] + (hard ? " through a hard link" : " through a link"));
        const std::string work = prepared("qeb");
        const std::string data = work + "/data";
        fs::create_directories(data);
        std::ofstream(data + "/" + names[a]) << "kept";
        if (hard) fs::create_hard_link(data + "/" + names[a], data + "/" + names[b]);
        else fs::create_symlink(names[a], data + "/" + names[b]);
        const Snapshot before = snapshot(work);
        const Outcome r = start_on_data_folder(work, data);
        EXPECT_EQ(r.code, 1) << r.err;
        auto named = [&](int k) { return "--data-dir " + data + " as the " + whats[k] + " " + data + "/" + names[k]; };
        EXPECT_TRUE(has(r.err, one_file_refusal(named(a), named(b), data + "/" + names[a], whats[a], whats[b])))
            << r.err;
        EXPECT_EQ(changed(before, snapshot(work)), "");
      }
    }
  }
}

// ---- files a run writes that are another build's data ----

namespace {
// The four builds' files, by the build names the lines use.
struct BuildFiles {
  const char* build;
  const char* sp;
  const char* jar;
};
const BuildFiles kBuildFiles[] = {
    {"qeb_jp", "assets/QeB_jp/sp/QeB.sp", "assets/QeB_jp/bin/QeB.jar"},
    {"qeb_en", "assets/QeB/sp/QeB.sp", "assets/QeB/bin/QeB.jar"},
    {"vyr_jp", "assets/VyR_jp/sp/VyR.sp", "assets/VyR_jp/bin/VyR.jar"},
    {"vyr_en", "assets/VyR/sp/VyR.sp", "assets/VyR/bin/VyR.jar"},
};

std::string other_build_refusal(const std::string& named_by, const char* build, const std::string& file,
                                const std::string& as = "") {
  return named_by + " names the " + build + " build's file " + file + (as.empty() ? "" : " as the " + as) +
         ": it is refused, so that the game data are not written over\n";
}
}  // namespace

// Where all four builds stand side by side (the collection's folder), a file
// a game program would write that is another build's .sp or .jar ends the
// start as its own build's does: named directly, through a link, or found in
// the --asset-dir folder the program searches first. The file is unchanged.
TEST_F(HostileRun, AnOptionNamingAnotherBuildsFileForAWriteIsRefused) {
  auto four_builds = [&](const std::string& into) {
    fs::create_directories(into + "/assets");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/installed/assets", into + "/assets",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets", into + "/assets",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
  };
  const char* const options[] = {"--sav", "--config", "--dump-ppm"};
  int n = 0;
  for (const Program& p : kSinglePrograms) {
    const bool whole = &p == &kSinglePrograms.front();
    for (const BuildFiles& other : kBuildFiles) {
      if (std::string(p.name) == std::string("tovra_") + other.build) continue;
      for (const char* file : {other.sp, other.jar}) {
        const char* option = options[n++ % 3];
        for (const bool link : {false, true}) {
          if (link && !whole) continue;
          SCOPED_TRACE(std::string(p.name) + " " + option + " " + file + (link ? " through a link" : ""));
          const std::string work = prepared(p.game);
          four_builds(work);
          std::string value = file;
          if (link) {
            value = work + "/elsewhere/named";
            fs::create_directories(work + "/elsewhere");
            fs::create_symlink(work + "/" + file, value);
          }
          const Snapshot before = snapshot(work);
          double seconds = 0;
          const Outcome r = run_limited(work, p.path, {option, value, "--max-frames", "30"}, {}, seconds);
          EXPECT_EQ(r.code, 1) << r.err;
          EXPECT_EQ(r.err, other_build_refusal(std::string(option) + " " + value, other.build, file));
          EXPECT_EQ(changed(before, snapshot(work)), "");
        }
      }
    }
  }
  // The builds in the --asset-dir folder, none in the working folder; the
  // save placed by itself beside the .sp is no option's.
  const Program& p = kSinglePrograms.front();
  for (const BuildFiles& other : kBuildFiles) {
    if (std::string(p.name) == std::string("tovra_") + other.build) continue;
    SCOPED_TRACE(std::string("--asset-dir lib, the ") + other.build + " build's .jar");
    const std::string work = fresh_work(p.game);
    fs::remove_all(work + "/assets");
    four_builds(work + "/lib");
    std::ofstream(work + "/controls.cfg") << kSettings;
    const std::string jar = std::string("lib/") + other.jar;
    const Snapshot before = snapshot(work);
    double seconds = 0;
    const Outcome r = run_limited(work, p.path, {"--asset-dir", "lib", "--dump-ppm", jar, "--max-frames", "30"}, {},
                                  seconds);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, other_build_refusal("--dump-ppm " + jar, other.build, jar));
    EXPECT_EQ(changed(before, snapshot(work)), "");
  }
}

// The collection's data folder whose files are links to another build's
// .sp or .jar, beside the collection or in the working folder, is refused
// the same way.
TEST_F(HostileRun, ACollectionDataFolderNamingAnotherBuildsFileIsRefused) {
  // A program folder of its own, with all four builds beside the program.
  const std::string prog = fresh_work("qeb");
  fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/installed/assets", prog + "/assets",
           fs::copy_options::recursive | fs::copy_options::skip_existing);
  const std::string exe = prog + "/tovra_collection";
  std::error_code ec;
  fs::create_hard_link(TOVRA_COLLECTION, exe, ec);
  if (ec) fs::copy_file(TOVRA_COLLECTION, exe);
  const char* const names[] = {"QeB.sp.sav", "controls.cfg", "helvar_local.db"};
  const char* const whats[] = {"save file", "settings file", "service state file"};
  int n = 0;
  for (const bool beside_program : {false, true}) {
    for (const BuildFiles& other : kBuildFiles) {
      if (std::string(other.build) == "qeb_jp") continue;
      for (const char* file : {other.sp, other.jar}) {
        const int k = n++ % 3;
        SCOPED_TRACE(std::string(beside_program ? "beside the program: " : "in the working folder: ") + names[k] +
                     " linked to " + file);
        std::string work = prepared("vyr");
        if (beside_program) {
          work += "/away";
          fs::create_directories(work);
        } else {
          fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets", work + "/assets",
                   fs::copy_options::recursive | fs::copy_options::skip_existing);
        }
        const std::string found = beside_program ? prog + "/" + file : file;
        const std::string data = work + "/data";
        fs::create_directories(data);
        fs::create_symlink(beside_program ? found : work + "/" + found, data + "/" + names[k]);
        const Snapshot before = snapshot(beside_program ? prog : work);
        const Outcome r =
            start_on_data_folder(work, data, {"--lang", "jp"}, beside_program ? exe.c_str() : TOVRA_COLLECTION);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_TRUE(has(r.err, other_build_refusal("--data-dir " + data, other.build, found,
                                                   std::string(whats[k]) + " " + data + "/" + names[k])))
            << r.err;
        EXPECT_EQ(changed(before, snapshot(beside_program ? prog : work)), "");
      }
    }
  }
}

// The collection started with an --asset-dir that lacks the build's files
// plays the build from where its search found them, beside the program or
// in the working folder, and says so once, as a game program does.
TEST_F(HostileRun, TheCollectionSaysWhichFilesItsAssetDirDidNotHold) {
  const std::string sp = "assets/QeB_jp/sp/QeB.sp", jar = "assets/QeB_jp/bin/QeB.jar";
  // A program folder of its own, with the build's files beside the program.
  const std::string prog = fresh_work("qeb");
  const std::string exe = prog + "/tovra_collection";
  std::error_code ec;
  fs::create_hard_link(TOVRA_COLLECTION, exe, ec);
  if (ec) fs::copy_file(TOVRA_COLLECTION, exe);
  struct Case {
    bool beside_program;  // else in the working folder
    bool sp_in_asset_dir;
  };
  for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.beside_program ? "beside the program" : "in the working folder") +
                 (c.sp_in_asset_dir ? ", the .sp alone in the folder" : ", an empty folder"));
    std::string work = prepared("qeb");
    if (c.beside_program) {
      work += "/away";
      fs::create_directories(work);
    }
    fs::create_directories(work + "/named");
    if (c.sp_in_asset_dir) {
      fs::create_directories(fs::path(work + "/named/" + sp).parent_path());
      fs::copy_file(prog + "/" + sp, work + "/named/" + sp);
    }
    const Outcome r = start(work, c.beside_program ? exe.c_str() : TOVRA_COLLECTION,
                            {"--headless", "--fast-forward", "--max-frames", "30", "--game", "qeb_jp", "--lang", "jp",
                             "--asset-dir", "named", "--data-dir", work + "/data"},
                            {}, 60000);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string from = c.beside_program ? prog + "/" : "the working folder " + work;
    const std::string said = c.sp_in_asset_dir ? "--asset-dir named does not hold " + jar + ": it is taken from " + from
                                               : "--asset-dir named does not hold " + jar + " and " + sp +
                                                     ": they are taken from " + from;
    EXPECT_TRUE(has(r.err, said + "\n")) << r.err;
    EXPECT_EQ(r.err.find("--asset-dir"), r.err.rfind("--asset-dir")) << "said once: " << r.err;
  }
}

// A .sav shorter than the data area (a copy cut short) is laid over as far
// as it reaches, said at the start with its size and the size expected, and
// kept aside, numbered when the name is taken, before the start's own save
// replaces it whole. A whole one is said nothing of.
TEST_F(HostileRun, AShortSaveIsSaidAndKeptAsideBeforeItIsReplaced) {
  for (const Program& p : kSinglePrograms) {
    const std::string sp = std::string("assets/") + p.folder + "/sp/" + p.file + ".sp";
    const std::string sav = sp + ".sav";
    struct Case {
      int64_t size;  // -1: half the data area, -2: the whole of it
      bool aside_taken;
      bool read_only = false;  // its folder, for a user who may not write there
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{1000, true}, Case{-1, false}, Case{-2, false},
                          Case{1000, false, true}}) {
      std::vector<std::string> cmd = {p.path};
      if (c.read_only) {
        cmd = user_who_cannot_read(p.path);
        if (cmd.empty()) continue;
      }
      const std::string work = prepared(p.game);
      std::string image;
      ASSERT_TRUE(tovra::platform::read_file(work + "/" + sp, image));
      const uint64_t area = image.size();  // the generated images carry no header
      const uint64_t size = c.size == -1 ? area / 2 : c.size == -2 ? area : static_cast<uint64_t>(c.size);
      SCOPED_TRACE(std::string(p.name) + ": " + std::to_string(size) + " bytes");
      const std::string short_sav = image.substr(0, size);
      ASSERT_TRUE(tovra::platform::write_file_atomic(work + "/" + sav, short_sav.data(), short_sav.size(), false));
      if (c.aside_taken) std::ofstream(work + "/" + sav + ".short") << "an earlier one";
      if (c.read_only) {
        for (const fs::path& d : {fs::path(work).parent_path(), fs::path(work)}) ::chmod(d.c_str(), 0755);
        ::chmod((work + "/controls.cfg").c_str(), 0666);
        ::chmod(fs::path(work + "/" + sav).parent_path().c_str(), 0555);
      }
      std::vector<std::string> args(cmd.begin() + 1, cmd.end());
      args.insert(args.end(), {"--config", work + "/controls.cfg", "--headless", "--fast-forward", "--max-frames", "30"});
      const Outcome r = start(work, cmd.front().c_str(), args, {}, 60000);
      EXPECT_EQ(r.code, 0) << r.err;
      std::string now;
      ASSERT_TRUE(tovra::platform::read_file(work + "/" + sav, now));
      const std::string said =
          (size == 0 ? "The save file " + sav + " is empty, where the ScratchPad's data area holds " +
                           std::to_string(area) + " bytes: nothing of it is laid over the ScratchPad"
                     : "The save file " + sav + " holds " + std::to_string(size) + " bytes, fewer than the " +
                           std::to_string(area) + " of the ScratchPad's data area: only those are laid over the "
                           "ScratchPad") +
          ", and the file is kept as " + sav + ".short before the first save replaces it\n";
      if (c.read_only) {
        // Neither kept aside nor replaced: the save fails as any save there does.
        EXPECT_EQ(r.err, said + "Cannot write the save file " + sav + ": Permission denied\n");
        EXPECT_EQ(now, short_sav);
        EXPECT_FALSE(fs::exists(work + "/" + sav + ".short"));
        continue;
      }
      EXPECT_EQ(now.size(), area) << "the start's save writes the data area whole";
      if (size == area) {
        EXPECT_FALSE(has(r.err, sav)) << r.err;
        EXPECT_FALSE(fs::exists(work + "/" + sav + ".short"));
        continue;
      }
      const std::string aside = sav + (c.aside_taken ? ".short.1" : ".short");
      EXPECT_EQ(r.err, said + "The short save file " + sav + " is kept as " + aside + "\n");
      std::string kept;
      ASSERT_TRUE(tovra::platform::read_file(work + "/" + aside, kept));
      EXPECT_EQ(kept, short_sav);
      if (c.aside_taken) {
        ASSERT_TRUE(tovra::platform::read_file(work + "/" + sav + ".short", kept));
        EXPECT_EQ(kept, "an earlier one");
      }
    }
  }
}

// A JAR whose entries are written as ZIP64 entries plays as the plain one
// does; an entry the game reads that inflates past the limit for one entry
// is cut there with one line naming the JAR, the entry and the limit.
TEST_F(HostileRun, AZip64JarPlaysAsThePlainOneAndAnEntryPastTheLimitIsSaid) {
  if (!fs::exists("/usr/bin/unzip")) GTEST_SKIP() << "unzip is not installed";
  auto output_of = [](const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
      char buf[65536];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
      ::pclose(f);
    }
    return out;
  };
  for (const Program& p : kSinglePrograms) {
    SCOPED_TRACE(p.name);
    const std::string jar = std::string("assets/") + p.folder + "/bin/" + p.file + ".jar";
    const std::vector<std::string> args = {"--max-frames", "300", "--dump-ppm"};
    const std::string plain_work = prepared(p.game);
    double seconds = 0;
    std::vector<std::string> plain_args = args;
    plain_args.push_back(plain_work + "/end.ppm");
    const Outcome plain = run_limited(plain_work, p.path, plain_args, {}, seconds);
    ASSERT_EQ(plain.code, 0) << plain.err;

    const std::string work = prepared(p.game);
    const std::string path = work + "/" + jar;
    tovra::fixtures::ZipWriter w;
    const std::string names = output_of("unzip -Z1 '" + path + "'");
    size_t entries = 0;
    for (size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string name = names.substr(at, end - at);
      if (name.empty() || name.back() == '/') continue;
      const std::string bytes = output_of("unzip -p '" + path + "' '" + name + "'");
      tovra::fixtures::ZipEntry e;
      e.name = name;
      e.data.assign(bytes.begin(), bytes.end());
      // Read at every start: the EN build is told by its first bytes only.
      if (name == "data/new/sys_mes2.dat") e.data.resize((16u << 20) + 1, 0);
      e.zip64 = true;
      w.add(std::move(e));
      ++entries;
    }
    ASSERT_GT(entries, 10u);
    ASSERT_TRUE(w.write(path));
    std::vector<std::string> zip64_args = args;
    zip64_args.push_back(work + "/end.ppm");
    const Outcome r = run_limited(work, p.path, zip64_args, {}, seconds);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "The entry data/new/sys_mes2.dat of the JAR file " + jar +
                         " inflates past the limit of 16777216 bytes for one entry: it is cut there\n");
    EXPECT_TRUE(r.frame.rgb == plain.frame.rgb) << "the title differs from the plain JAR's";
    EXPECT_GT(r.frame.rgb.size(), 0u);
  }
}

// A JAR whose local header gives an entry half the packed size its
// directory does (the second game's quest table, an entry in the middle of
// the first game's) plays as the whole one: the header is said once at the
// start, with the JAR, the entry and both sizes, and no entry after it is
// lost or misread. The collection says it the same way.
TEST_F(HostileRun, ALocalHeaderAtOddsWithItsDirectoryIsSaidOnceAndThePlayIsTheWholeJars) {
  auto u16_at = [](const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
  };
  auto u32_at = [&](const std::string& b, size_t at) { return u16_at(b, at) | u16_at(b, at + 2) << 16; };
  // Halves the packed size the named entry's local header gives; that size
  // before, or 0 when no header names it.
  auto halve_local_size = [&](std::string& b, const std::string& name) -> uint32_t {
    for (size_t g = 0; g + 30 <= b.size() && u32_at(b, g) == 0x04034B50u;) {
      const uint32_t c = u32_at(b, g + 18), n = u16_at(b, g + 26), x = u16_at(b, g + 28);
      if (b.compare(g + 30, n, name) == 0) {
        for (int i = 0; i < 4; ++i) b[g + 18 + static_cast<size_t>(i)] = static_cast<char>((c / 2) >> (8 * i));
        return c;
      }
      g += 30 + n + x + c;
    }
    return 0;
  };
  struct Run {
    const Program* program;  // null: the collection
    const char* game;
    const char* jar;
    const char* entry;
  };
  std::vector<Run> runs;
  for (const Program& p : kSinglePrograms)
    runs.push_back({&p, p.game, nullptr,
                    std::string(p.game) == "vyr" ? "data/quest/quest.dat" : "data/new/sina_mes2.dat"});
  runs.push_back({nullptr, "vyr", "assets/VyR/bin/VyR.jar", "data/quest/quest.dat"});
  for (const Run& run : runs) {
    const std::string jar = run.program ? std::string("assets/") + run.program->folder + "/bin/" +
                                              run.program->file + ".jar"
                                        : run.jar;
    SCOPED_TRACE((run.program ? run.program->name : "tovra_collection --game vyr_en") + std::string(": ") + jar);
    std::vector<std::string> args = {"--max-frames", "300"};
    if (!run.program) args.insert(args.end(), {"--game", "vyr_en"});
    const char* exe = run.program ? run.program->path : TOVRA_COLLECTION;
    Outcome plain;
    if (run.program) {
      const std::string plain_work = prepared(run.game);
      std::vector<std::string> plain_args = args;
      plain_args.insert(plain_args.end(), {"--dump-ppm", plain_work + "/end.ppm"});
      double seconds = 0;
      plain = run_limited(plain_work, exe, plain_args, {}, seconds);
      ASSERT_EQ(plain.code, 0) << plain.err;
    }
    const std::string work = prepared(run.game);
    std::string bytes;
    ASSERT_TRUE(tovra::platform::read_file(work + "/" + jar, bytes));
    const uint32_t packed = halve_local_size(bytes, run.entry);
    ASSERT_GT(packed, 1u) << run.entry;
    ASSERT_TRUE(tovra::platform::write_file_atomic(work + "/" + jar, bytes, false));
    if (run.program) args.insert(args.end(), {"--dump-ppm", work + "/end.ppm"});
    double seconds = 0;
    const Outcome r = run_limited(work, exe, args, {}, seconds);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string line = std::string("The entry ") + run.entry + " of the JAR file " + jar +
                             " is damaged: its local header gives " + std::to_string(packed / 2) +
                             " packed bytes where its directory gives " + std::to_string(packed) +
                             ": it is read as its directory gives it\n";
    if (run.program) {
      EXPECT_EQ(r.err, line);
      EXPECT_GT(r.frame.rgb.size(), 0u);
      EXPECT_TRUE(r.frame.rgb == plain.frame.rgb) << "the frame differs from the whole JAR's";
    } else {
      EXPECT_TRUE(has(r.err, line)) << r.err;
      EXPECT_EQ(r.err.find("The entry "), r.err.rfind("The entry ")) << "said once: " << r.err;
      EXPECT_FALSE(has(r.err, "Exception")) << r.err;
    }
  }
}

// ---- memory the machine refuses ----

class HostileStandIn : public HostileRun {
 protected:
  std::string stand_in_work() {
    const std::string work = fresh_work("qeb");
    fs::create_directories(work + "/assets/Test/bin");
    fs::create_directories(work + "/assets/Test/sp");
    std::ofstream(work + "/assets/Test/bin/Test.jar") << std::string("PK\x05\x06") + std::string(18, '\0');
    std::ofstream(work + "/assets/Test/sp/Test.sp") << std::string(1000, '\0');
    std::ofstream(work + "/controls.cfg") << kSettings;
    return work;
  }
};

TEST_F(HostileStandIn, MemoryTheBudgetAllowsButTheMachineRefusesIsOutOfMemoryError) {
  if (kSanitized) GTEST_SKIP() << "needs a limited address space, which the sanitizer's shadow memory rules out";
  const std::string work = stand_in_work();
  double seconds = 0;
  Outcome r = run_limited(work, TOVRA_TEST_SINGLE, {},
                          {{"TOVRA_SINGLE_TEST_GAME", "alloc"}, {"TOVRA_HEAP_BUDGET_MB", "100000"}}, seconds);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_EQ(r.err,
            "[Uncaught JavaException] java.lang.OutOfMemoryError: the machine refused memory within the heap budget "
            "100000 MB\n");
  EXPECT_FALSE(fs::exists(work + "/assets/Test/sp/Test.sp.sav"));
}

TEST_F(HostileStandIn, AnAllocationPastTheBudgetIsOutOfMemoryErrorToo) {
  const std::string work = stand_in_work();
  double seconds = 0;
  Outcome r = run_limited(work, TOVRA_TEST_SINGLE, {},
                          {{"TOVRA_SINGLE_TEST_GAME", "alloc"}, {"TOVRA_HEAP_BUDGET_MB", "1"}}, seconds);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_EQ(r.err, "[Uncaught JavaException] java.lang.OutOfMemoryError: heap budget 1 MB\n");
}

}  // namespace
