// Programs sharing one settings file, as real processes: several writers
// each changing its own setting at once, many times over, some of them
// killed at any moment, and two windowed runs ended by one SIGHUP, as a
// closing terminal ends every program in it. Every change of every program
// that ended is in the file afterwards; a killed one never tears or empties
// it, and the temporary it left goes at the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/common/child_process.h"

namespace fs = std::filesystem;
using tovra::platform::read_file;

namespace {

// The file the writers start from: a note and a key none of them sets,
// which must stand as they are.
const std::string kStart = "# mine\nplayer_name=P\n";

struct Writer {
  const char* key;
  int first;  // the values it writes are first, first + 1 …
};
// The buster multiplier also moves the one F7 switches back to.
const Writer kWriters[] = {
    {"assist_damage_pct", 0},      {"assist_encounter_pct", 1000},   {"assist_zenny_pct", 2000},
    {"assist_run_speed_pct", 50},  {"assist_custom_gauge_pct", 3000}, {"assist_buster_mult", 2},
};

class SharedSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tovra::platform::make_private_temp_dir("tovra_shared_cfg");
    ASSERT_FALSE(dir_.empty());
    fs::create_directories(dir_ + "/cfg");
    fs::create_directories(dir_ + "/out");
    cfg_ = dir_ + "/cfg/controls.cfg";
  }
  void TearDown() override { tovra::platform::remove_tree(dir_); }

  std::string out_of(size_t i) const { return dir_ + "/out/writer" + std::to_string(i) + ".txt"; }
  std::string output(size_t i) const {
    std::string s;
    read_file(out_of(i), s);
    return s;
  }

  // Starts one writer per row, waits until each has read the file, then
  // lets them all go at once.
  std::vector<pid_t> start_writers(int rounds) {
    const std::string go = dir_ + "/go";
    fs::remove(go);
    for (size_t i = 0; i < std::size(kWriters); ++i) fs::remove(out_of(i));
    std::vector<pid_t> pids;
    for (size_t i = 0; i < std::size(kWriters); ++i)
      pids.push_back(tovra::test::spawn_program(
          TOVRA_SETTINGS_WRITER,
          {cfg_, kWriters[i].key, std::to_string(kWriters[i].first), std::to_string(rounds), go}, {}, "", out_of(i),
          out_of(i)));
    for (size_t i = 0; i < pids.size(); ++i)
      for (int waited = 0; output(i).find("READY") == std::string::npos && waited < 60000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ofstream(go) << "go";
    return pids;
  }

  // The file's lines as key -> value; a line of no known form fails the
  // test, as a torn or mixed-up file would.
  std::map<std::string, std::string> read_settings() {
    std::string text;
    EXPECT_TRUE(read_file(cfg_, text));
    EXPECT_EQ(text.compare(0, kStart.size(), kStart), 0) << "the note and the other key stand first:\n" << text;
    EXPECT_EQ(text.back(), '\n') << text;
    std::set<std::string> keys = {"player_name", "assist_last_buster_mult"};
    for (const Writer& w : kWriters) keys.insert(w.key);
    std::map<std::string, std::string> values;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      at = end == std::string::npos ? text.size() : end + 1;
      if (line == "# mine") continue;
      const size_t eq = line.find('=');
      const std::string key = line.substr(0, eq);
      EXPECT_TRUE(eq != std::string::npos && keys.count(key)) << "a line no writer writes: " << line;
      EXPECT_TRUE(values.emplace(key, line.substr(eq + 1)).second) << "a key written twice: " << line;
    }
    EXPECT_EQ(values["player_name"], "P");
    return values;
  }

  // Two windowed runs of the collection on one data folder, each with a
  // change of its own, ended by `hangups` SIGHUPs each, 2 ms apart, in four
  // rounds: every round ends both with code 0, and both changes are in the
  // file, over its own line.
  void hang_up_windowed_runs(int hangups) {
    const std::string assets = dir_ + "/cart", data = dir_ + "/data";
    fs::create_directories(assets + "/assets/QeB_jp/bin");
    fs::create_directories(assets + "/assets/QeB_jp/sp");
    fs::create_directories(data);
    std::ofstream(assets + "/assets/QeB_jp/bin/QeB.jar") << std::string("PK\x05\x06") + std::string(18, '\0');
    std::ofstream(assets + "/assets/QeB_jp/sp/QeB.sp") << std::string(1000, '\0');
    const std::map<std::string, std::string> env = {
        {"TOVRA_TEST_LOOP", "1"}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    const std::vector<std::vector<std::string>> changes = {{"--fps", "20"}, {"--lang", "zh"}};
    constexpr int kRuns = 4;
    for (int run = 0; run < kRuns; ++run) {
      SCOPED_TRACE(run);
      ASSERT_TRUE(tovra::platform::write_file_atomic(data + "/controls.cfg", std::string("player_name=SHARED\n")));
      std::vector<pid_t> pids;
      for (size_t i = 0; i < changes.size(); ++i) {
        // The last round's output is gone first: its "FRAME 2" would end this
        // round's program before its start.
        fs::remove(out_of(i));
        std::vector<std::string> args = {"--game", "qeb_jp", "--asset-dir", assets, "--data-dir", data};
        args.insert(args.end(), changes[i].begin(), changes[i].end());
        pids.push_back(tovra::test::spawn_program(TOVRA_TEST_APP, args, env, dir_, out_of(i), out_of(i)));
      }
      for (size_t i = 0; i < pids.size(); ++i)
        for (int waited = 0; output(i).find("FRAME 2") == std::string::npos && waited < 60000; waited += 10)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (int n = 0; n < hangups; ++n) {
        if (n > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (const pid_t pid : pids) ::kill(pid, SIGHUP);
      }
      for (size_t i = 0; i < pids.size(); ++i) EXPECT_EQ(tovra::test::wait_exit(pids[i], 60000), 0) << output(i);
      std::string cfg;
      ASSERT_TRUE(read_file(data + "/controls.cfg", cfg));
      EXPECT_EQ(cfg, "high_fps_mode=0\nplayer_name=SHARED\nlanguage_mode=zh\n");
    }
  }

  std::string dir_, cfg_;
};

// Six programs, each writing its own key after each of its changes, all at
// once, again and again: the file ends with every program's last value.
TEST_F(SharedSettings, WritersAtOnceKeepEveryChange) {
  constexpr int kRuns = 3, kRounds = 30;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(tovra::platform::write_file_atomic(cfg_, kStart));
    const std::vector<pid_t> pids = start_writers(kRounds);
    for (size_t i = 0; i < pids.size(); ++i) {
      EXPECT_EQ(tovra::test::wait_exit(pids[i], 120000), 0) << output(i);
      EXPECT_NE(output(i).find("DONE"), std::string::npos) << output(i);
    }
    std::map<std::string, std::string> values = read_settings();
    for (const Writer& w : kWriters) EXPECT_EQ(values[w.key], std::to_string(w.first + kRounds - 1)) << w.key;
    for (const auto& e : fs::directory_iterator(dir_ + "/cfg"))
      EXPECT_EQ(e.path().filename(), "controls.cfg") << "left beside the file";
  }
}

// The same while another program keeps removing the copies no writer
// holds, as every start does: no writer's save fails, every last value is
// in the file and nothing is left beside it.
TEST_F(SharedSettings, WritersBesideAStartRemovingLeftCopiesKeepEveryChange) {
  constexpr int kRounds = 30;
  ASSERT_TRUE(tovra::platform::write_file_atomic(cfg_, kStart));
  const std::vector<pid_t> pids = start_writers(kRounds);
  // This test is the start, again and again until every writer has ended
  // (two minutes at most).
  std::vector<int> codes(pids.size(), -1);
  size_t ended = 0;
  for (const int64_t until = tovra::platform::steady_ms() + 120000;
       ended < pids.size() && tovra::platform::steady_ms() < until;) {
    tovra::platform::remove_killed_temporaries(cfg_);
    for (size_t i = 0; i < pids.size(); ++i) {
      int status = 0;
      if (codes[i] != -1 || ::waitpid(pids[i], &status, WNOHANG) != pids[i]) continue;
      codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      ++ended;
    }
  }
  for (size_t i = 0; i < pids.size(); ++i) {
    if (codes[i] == -1) codes[i] = tovra::test::wait_exit(pids[i], 0);
    EXPECT_EQ(codes[i], 0) << "exit 4 is a save that failed\n" << output(i);
  }
  std::map<std::string, std::string> values = read_settings();
  for (const Writer& w : kWriters) EXPECT_EQ(values[w.key], std::to_string(w.first + kRounds - 1)) << w.key;
  for (const auto& e : fs::directory_iterator(dir_ + "/cfg"))
    EXPECT_EQ(e.path().filename(), "controls.cfg") << "left beside the file";
}

// The same with two of the six killed at a random moment of their writes
// (holding the lock, mid-write or between writes): the file is whole, holds
// every last value of the four that ended and one of its own for each killed
// one; the temporaries the killed ones left go when the next program reads
// the file.
TEST_F(SharedSettings, WritersKilledAtAnyMomentNeverTearTheFile) {
  constexpr int kRuns = 5, kRounds = 40;
  std::mt19937 random(103);
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(tovra::platform::write_file_atomic(cfg_, kStart));
    std::vector<size_t> order(std::size(kWriters));
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    const std::set<size_t> killed = {order[0], order[1]};
    const std::vector<pid_t> pids = start_writers(kRounds);
    for (const size_t k : killed) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 100000));
      ::kill(pids[k], SIGKILL);
    }
    for (size_t i = 0; i < pids.size(); ++i) {
      const int code = tovra::test::wait_exit(pids[i], 120000);
      if (killed.count(i)) {
        EXPECT_TRUE(code == 128 + SIGKILL || code == 0) << code << " " << output(i);
      } else {
        EXPECT_EQ(code, 0) << output(i);
      }
    }
    std::map<std::string, std::string> values = read_settings();
    for (size_t i = 0; i < std::size(kWriters); ++i) {
      const Writer& w = kWriters[i];
      if (!killed.count(i)) {
        EXPECT_EQ(values[w.key], std::to_string(w.first + kRounds - 1)) << w.key;
        continue;
      }
      // Never written, or one of the values it wrote.
      const auto v = values.find(w.key);
      if (v == values.end()) continue;
      const int n = std::atoi(v->second.c_str());
      EXPECT_TRUE(std::to_string(n) == v->second && n >= w.first && n < w.first + kRounds) << w.key << "=" << v->second;
    }
    // The next program to read the file removes what the killed writes left.
    const std::string go = dir_ + "/go";
    const pid_t next = tovra::test::spawn_program(TOVRA_SETTINGS_WRITER, {cfg_, kWriters[0].key, "0", "0", go}, {},
                                                  "", out_of(9), out_of(9));
    EXPECT_EQ(tovra::test::wait_exit(next, 60000), 0);
    for (const auto& e : fs::directory_iterator(dir_ + "/cfg"))
      EXPECT_EQ(e.path().filename(), "controls.cfg") << "left beside the file";
  }
}

// Two windowed runs of the collection with one data folder, one started
// with --fps 20 and the other with --lang zh, ended by one SIGHUP each sent
// together: both changes are in the settings file, over its own line.
TEST_F(SharedSettings, TwoWindowedRunsEndedByOneHangupKeepBothChanges) { hang_up_windowed_runs(1); }

// The same ended as a closing terminal ends them: a second SIGHUP comes a
// moment after the first (the shell passes one to its jobs, then the system
// sends the foreground group one), while the ends write the file.
TEST_F(SharedSettings, TwoWindowedRunsSentTwoHangupsKeepBothChanges) { hang_up_windowed_runs(2); }

}  // namespace
