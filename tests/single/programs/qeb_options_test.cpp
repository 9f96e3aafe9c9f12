// Runs the first game's programs on the generated cartridge into the options
// menu from the title: a sound level step and the reset to a new game, and a
// server save then a server load through a running server, seen in the
// ScratchPad overlay the runs leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/child_process.h"
#include "tests/server/process.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace fs = std::filesystem;

namespace {

int32_t word_at(const std::string& s, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(s.at(at))) << 24 |
                              static_cast<uint32_t>(static_cast<uint8_t>(s.at(at + 1))) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(s.at(at + 2))) << 8 |
                              static_cast<uint8_t>(s.at(at + 3)));
}

std::vector<std::string> keys(const std::vector<std::pair<int, int>>& presses) {
  std::vector<std::string> out;
  for (const auto& [frame, code] : presses) {
    out.push_back("--inject-key");
    out.push_back(std::to_string(frame) + ":" + std::to_string(code));
  }
  return out;
}

struct OptionsBuild {
  const char* name;
  const char* program;
  bool en;
};
const OptionsBuild kOptionsBuilds[] = {{"jp", TOVRA_QEB_JP, false}, {"en", TOVRA_QEB_EN, true}};
constexpr int kDown = 19, kLeft = 16, kSelect = 20;

// A private folder with the installed cartridge; the overlay at `sav`.
struct OptionsRun {
  const OptionsBuild& b;
  std::string dir = tovra::platform::make_private_temp_dir("tovra_qeb_options");
  std::string sav = dir + "/QeB.sp.sav";
  explicit OptionsRun(const OptionsBuild& build) : b(build) {
    fs::create_directories(dir + "/tmp");
    fs::create_directories(dir + "/assets");
    fs::copy(std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets", dir + "/assets",
             fs::copy_options::recursive);
  }
  ~OptionsRun() { tovra::platform::remove_tree(dir); }
  // `service`: "--offline", or "--server" and an address with an identity.
  void run(int frames, const std::vector<std::string>& extra, const std::vector<std::string>& service = {"--offline"}) {
    std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", std::to_string(frames),
                                     "--config", dir + "/controls.cfg", "--sav", sav};
    args.insert(args.end(), service.begin(), service.end());
    args.insert(args.end(), extra.begin(), extra.end());
    const std::map<std::string, std::string> env = {{"TMPDIR", dir + "/tmp"}, {"SDL_VIDEODRIVER", "dummy"}};
    const pid_t pid = tovra::test::spawn_program(b.program, args, env, dir, dir + "/run.out", dir + "/run.err");
    const int code = tovra::test::wait_exit(pid, 60000);
    std::string err;
    tovra::platform::read_file(dir + "/run.err", err);
    EXPECT_EQ(code, 0) << b.name << "\n" << err;
  }
  std::string overlay() {
    std::string o;
    EXPECT_TRUE(tovra::platform::read_file(sav, o)) << b.name;
    return o;
  }
  // A first start saves a new game; it is then played on: chapter 1
  // started, some money.
  void game_in_play(int32_t zenny, const std::vector<std::string>& service = {"--offline"}) {
    run(440, {}, service);
    std::string o = overlay();
    ASSERT_NE(word_at(o, 300 + 4 * 3), 0) << b.name << ": no saved game";
    o.replace(300 + 4 * 356, 4, std::string("\0\0\0\1", 4));
    set_zenny(o, zenny);
  }
  void set_zenny(std::string o, int32_t zenny) {
    const uint32_t z = static_cast<uint32_t>(zenny);
    const char bytes[4] = {static_cast<char>(z >> 24), static_cast<char>(z >> 16), static_cast<char>(z >> 8),
                           static_cast<char>(z)};
    o.replace(300 + 4 * 5, 4, std::string(bytes, 4));
    ASSERT_TRUE(tovra::platform::write_file_atomic(sav, o));
  }
};

TEST(QebOptions, SoundLevelAndResetToANewGameReachTheOverlay) {
  for (const OptionsBuild& b : kOptionsBuilds) {
    OptionsRun r(b);
    // The title's second row opens the menu; the sound row (the EN build's
    // second) steps from "medium" to "small"; four rows down the reset is
    // confirmed twice.
    std::vector<std::pair<int, int>> presses = {{450, kDown}, {470, kSelect}};
    int f = 490;
    if (b.en) presses.push_back({f += 10, kDown});
    presses.push_back({f += 20, kLeft});
    for (int i = 0; i < 4; ++i) presses.push_back({f += 10, kDown});
    for (int k : {kSelect, kSelect, kLeft, kSelect, kLeft, kSelect}) presses.push_back({f += 20, k});
    r.game_in_play(0x1092);
    r.run(f + 60, keys(presses));
    const std::string overlay = r.overlay();
    EXPECT_NE(word_at(overlay, 300 + 4 * 5), 0x1092) << b.name;  // the money is gone
    EXPECT_EQ(word_at(overlay, 4 * 53), 2) << b.name;    // the sound level
    EXPECT_EQ(word_at(overlay, 4 * 39), 0) << b.name;    // no install left marked
    EXPECT_EQ(word_at(overlay, 300 + 4 * 355), 1) << b.name;   // chapter 1 ...
    EXPECT_EQ(word_at(overlay, 300 + 4 * 356), -1) << b.name;  // ... not started
    EXPECT_NE(word_at(overlay, 300 + 4 * 3), 0) << b.name;     // a player in the record
  }
}

// The menu's third row saves the game on the server, its fourth loads it
// back over a game played on since; once the server is gone a load shows
// its failure and the game on the phone stays as it was.
TEST(QebOptions, ServerSaveThenLoadThroughTheServer) {
  for (const OptionsBuild& b : kOptionsBuilds) {
    tovra::test::TempDir data;
    auto server = std::make_unique<tovra::test::LoopbackServer>(data.file("data"), data.path());
    ASSERT_TRUE(server->listening()) << server->err();
    const uint16_t port = server->port();
    const std::vector<std::string> service = {"--server", "127.0.0.1:" + std::to_string(port), "--uid",
                                              std::string("QEBOPT") + b.name, "--name", "SAVER"};
    OptionsRun r(b);
    const int shift = b.en ? 1 : 0;
    // rows: the row to choose; confirms: the yes answers the dialogue asks.
    auto dialogue = [&](int rows, int confirms, int& f) {
      std::vector<std::pair<int, int>> presses = {{450, kDown}, {470, kSelect}};
      f = 480;
      for (int i = 0; i < rows + shift; ++i) presses.push_back({f += 10, kDown});
      presses.push_back({f += 20, kSelect});
      presses.push_back({f += 20, kSelect});
      for (int i = 0; i < confirms; ++i) {
        presses.push_back({f += 20, kLeft});
        presses.push_back({f += 20, kSelect});
      }
      // The transfer's outcome, then its closing message.
      presses.push_back({f += 40, kSelect});
      presses.push_back({f += 20, kSelect});
      return keys(presses);
    };
    r.game_in_play(0x1092, service);
    int f = 0;
    std::vector<std::string> save = dialogue(2, 1, f);
    r.run(f + 40, save, service);
    const std::string saved = r.overlay();
    ASSERT_EQ(word_at(saved, 300 + 4 * 5), 0x1092) << b.name;
    EXPECT_NE(server->out().find("&ty=save&"), std::string::npos) << b.name << "\n" << server->out();

    // Played on: the money spent. The load brings the saved record back.
    r.set_zenny(saved, 5);
    std::vector<std::string> load = dialogue(3, 2, f);
    r.run(f + 40, load, service);
    const std::string loaded = r.overlay();
    EXPECT_EQ(word_at(loaded, 300 + 4 * 5), 0x1092) << b.name;
    EXPECT_EQ(loaded.substr(300, 3096), saved.substr(300, 3096)) << b.name << ": the record differs";
    EXPECT_NE(server->out().find("&ty=load&"), std::string::npos) << b.name << "\n" << server->out();

    // The server stops: the load fails and the overlay stays as it was.
    server.reset();
    r.set_zenny(loaded, 7);
    const std::string before = r.overlay();
    r.run(f + 40, load, service);
    const std::string after = r.overlay();
    // The local service answers in its place and holds no save for this
    // player (140).
    std::string log;
    tovra::platform::read_file(r.dir + "/run.out", log);
    EXPECT_NE(log.find("load http_error:140"), std::string::npos) << b.name << "\n" << log;
    EXPECT_EQ(word_at(after, 300 + 4 * 5), 7) << b.name;
    EXPECT_EQ(after.substr(300, 3096), before.substr(300, 3096)) << b.name;
  }
}

}  // namespace

#endif
