// Runs the first game's programs on the generated cartridge up to the title
// and compares the frame they dump with the expected pictures in golden/.
//
// After a deliberate change of the title picture, write the pictures anew:
//   TOVRA_UPDATE_GOLDENS=1 build/tests/single/programs/single_program_tests --gtest_filter='QebTitle*'
// A mismatch leaves the frame the program dumped as build/qeb_title_<build>.ppm.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/single/programs/pictures.h"
#include "tests/common/child_process.h"
#include "tools/fixtures/qeb_cartridge.h"
#include "tools/fixtures/zip_writer.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace fs = std::filesystem;
namespace cart = tovra::fixtures::qeb_cartridge;
using tovra::platform::read_file;

namespace {

struct Build {
  const char* name;
  const char* program;
  const char* folder;
};
const Build kBuilds[] = {{"jp", TOVRA_QEB_JP, "QeB_jp"}, {"en", TOVRA_QEB_EN, "QeB"}};

// The title's glow shows through the picture's window: its colour depends on
// the frame counter, which a start-up download moves on.
constexpr Box kGlow = {64, 32, 166, 128};

// The line of a run whose start-up download or install failed.
const std::string kStartUpFailed = "[Start-up failed] the game could not download or install its data (exit code 1)\n";

// Text is drawn with the machine's fonts; allow a few edge pixels to differ.
constexpr double kTolerance = 0.001;

class QebTitle : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tovra::platform::make_private_temp_dir("tovra_qeb_title");
    ASSERT_FALSE(dir_.empty());
    fs::create_directories(dir_ + "/tmp");
  }
  void TearDown() override { tovra::platform::remove_tree(dir_); }

  // A fresh copy of one form of the cartridge as the work folder of `run`.
  std::string copy_cartridge(cart::Form form, const std::string& name) {
    const std::string work = dir_ + "/" + name;
    const std::string from = std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/" +
                             (form == cart::Form::Installed ? "installed" : "fresh") + "/assets";
    fs::create_directories(work + "/assets");
    fs::copy(from, work + "/assets", fs::copy_options::recursive);
    return work;
  }

  // Takes an entry out of the JP build's JAR of `work`, keeping the whole JAR
  // for put_jar_back.
  void drop_from_jar(const std::string& work, const std::string& entry) {
    const std::string jar = work + "/assets/QeB_jp/bin/QeB.jar";
    fs::copy_file(jar, dir_ + "/whole.jar", fs::copy_options::overwrite_existing);
    ASSERT_EQ(std::system(("zip -q -d '" + jar + "' " + entry).c_str()), 0);
  }
  void put_jar_back(const std::string& work) {
    fs::copy_file(dir_ + "/whole.jar", work + "/assets/QeB_jp/bin/QeB.jar", fs::copy_options::overwrite_existing);
  }

  static std::string sav_of(const std::string& work) { return work + "/QeB.sp.sav"; }

  // One run of a program in `work`; its outputs are `base`.out and .err.
  struct Outcome {
    int code = -1;
    std::string err;
    Picture frame;
  };
  Outcome launch(const char* program, const std::vector<std::string>& args, const std::string& work,
                 std::string base = "") {
    if (base.empty()) base = dir_ + "/run" + std::to_string(runs_++);
    const std::map<std::string, std::string> env = {{"TMPDIR", dir_ + "/tmp"}, {"SDL_VIDEODRIVER", "dummy"}};
    const pid_t pid = tovra::test::spawn_program(program, args, env, work, base + ".out", base + ".err");
    Outcome r;
    r.code = tovra::test::wait_exit(pid, 60000);
    read_file(base + ".err", r.err);
    return r;
  }

  Outcome run(const Build& b, const std::string& work, std::vector<std::string> extra = {}, bool window = false) {
    const std::string base = dir_ + "/run" + std::to_string(runs_++);
    // The run's settings and save lie in its own work folder.
    std::vector<std::string> args = {"--fast-forward", "--max-frames", "600", "--dump-ppm", base + ".ppm",
                                     "--config", work + "/controls.cfg", "--sav", sav_of(work)};
    if (!window) args.insert(args.begin(), "--headless");
    args.insert(args.end(), extra.begin(), extra.end());
    Outcome r = launch(b.program, args, work, base);
    std::string ppm;
    if (read_file(base + ".ppm", ppm)) {
      EXPECT_TRUE(parse_ppm(ppm, r.frame)) << b.name;
    }
    return r;
  }

  // The expected title of a build (written anew from `actual` when asked to).
  Picture golden(const Build& b, const Picture& actual = {}) {
    const std::string path = std::string(TOVRA_SOURCE_DIR) + "/tests/single/programs/golden/qeb_title_" + b.name + ".ppm.gz";
    if (actual.width > 0 && tovra::platform::env_var("TOVRA_UPDATE_GOLDENS") == "1") {
      fs::create_directories(fs::path(path).parent_path());
      const std::string ppm = "P6\n" + std::to_string(actual.width) + " " + std::to_string(actual.height) + "\n255\n";
      EXPECT_TRUE(write_gz(path, ppm + actual.rgb)) << path;
    }
    std::string bytes;
    Picture p;
    EXPECT_TRUE(read_gz(path, bytes) && parse_ppm(bytes, p)) << path;
    return p;
  }

  void expect_like(const Build& b, const Picture& actual, const Picture& want, const Box* skip, const char* what) {
    ASSERT_EQ(actual.width, want.width) << b.name << " " << what;
    ASSERT_EQ(actual.height, want.height) << b.name << " " << what;
    const size_t n = differing(actual, want, skip, actual.width / 240);
    if (static_cast<double>(n) > kTolerance * actual.width * actual.height) {
      const std::string keep = std::string(TOVRA_BINARY_DIR) + "/qeb_title_" + b.name + ".ppm";
      tovra::platform::write_file_atomic(keep, "P6\n" + std::to_string(actual.width) + " " +
                                                   std::to_string(actual.height) + "\n255\n" + actual.rgb);
      ADD_FAILURE() << b.name << " " << what << ": " << n << " pixels differ from the expected title; the frame is in "
                    << keep;
    }
  }

  std::string dir_;
  int runs_ = 0;
};

TEST_F(QebTitle, InstalledCartridgeReachesTheTitleHeadlessAndInAWindow) {
  for (const Build& b : kBuilds) {
    Outcome r = run(b, copy_cartridge(cart::Form::Installed, std::string("inst_") + b.name));
    ASSERT_EQ(r.code, 0) << b.name << "\n" << r.err;
    const Picture want = golden(b, r.frame);
    // 720 x 780: the game area at the HD scale 3 and the soft-key bar.
    EXPECT_EQ(r.frame.width, 720);
    EXPECT_EQ(r.frame.height, 780);
    expect_like(b, r.frame, want, nullptr, "headless");
    // The same start-up with a window (SDL's dummy video driver here).
    Outcome w = run(b, copy_cartridge(cart::Form::Installed, std::string("win_") + b.name), {}, true);
    ASSERT_EQ(w.code, 0) << b.name << "\n" << w.err;
    expect_like(b, w.frame, want, nullptr, "window");
  }
}

TEST_F(QebTitle, FreshCartridgeDownloadsOnceAndThenStartsInstalled) {
  std::string installed_sp;
  ASSERT_TRUE(read_file(std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets/QeB_jp/sp/QeB.sp", installed_sp));
  for (const Build& b : kBuilds) {
    const std::string work = copy_cartridge(cart::Form::Fresh, std::string("fresh_") + b.name);
    const std::string sav = sav_of(work);
    Outcome first = run(b, work);
    ASSERT_EQ(first.code, 0) << b.name << "\n" << first.err;
    const Picture want = golden(b);
    // The title, its glow at another step: the download took frames.
    expect_like(b, first.frame, want, &kGlow, "after the download");
    EXPECT_GT(differing(first.frame, want, nullptr, 3), 0u) << b.name << ": no download seems to have run";

    // The overlay holds the installed state: the data file and the melody
    // archive as the service cut them, chapter 1's scenario, the flag set.
    std::string overlay;
    ASSERT_TRUE(read_file(sav, overlay)) << sav;
    ASSERT_EQ(overlay.size(), installed_sp.size());
    auto word = [&](const std::string& s, size_t at) {
      return static_cast<int32_t>(static_cast<uint8_t>(s[at]) << 24 | static_cast<uint8_t>(s[at + 1]) << 16 |
                                  static_cast<uint8_t>(s[at + 2]) << 8 | static_cast<uint8_t>(s[at + 3]));
    };
    EXPECT_EQ(word(overlay, 49 * 4), 1) << b.name;
    for (int e = 0; e <= 48; ++e) EXPECT_EQ(word(overlay, 4 * e), word(installed_sp, 4 * e)) << b.name << " entry " << e;
    EXPECT_EQ(overlay.compare(cart::kDataFilePos, cart::kDataFileSize, installed_sp, cart::kDataFilePos,
                              cart::kDataFileSize),
              0)
        << b.name;
    EXPECT_EQ(overlay.compare(cart::kScenarioBase, 34120, installed_sp, cart::kScenarioBase, 34120), 0) << b.name;
    EXPECT_EQ(overlay.compare(cart::kMelodyPos, cart::kMelodySize, installed_sp, cart::kMelodyPos, cart::kMelodySize), 0)
        << b.name;

    // A second start reads the installed state and downloads nothing: it
    // reaches the title on the same frame as the installed cartridge does.
    Outcome second = run(b, work);
    ASSERT_EQ(second.code, 0) << b.name << "\n" << second.err;
    expect_like(b, second.frame, want, nullptr, "second start");
    std::string again;
    ASSERT_TRUE(read_file(sav, again));
    EXPECT_TRUE(again == overlay) << b.name << ": the second start changed the overlay";
  }
}

TEST_F(QebTitle, FailedStartUpDownloadEndsAsAStartUpFailureAndTheNextStartInstalls) {
  // A cartridge whose chapter 1 lacks its event archive: the download's
  // scenario install fails.
  const Build& b = kBuilds[0];
  const std::string work = copy_cartridge(cart::Form::Fresh, "broken");
  const std::string sav = sav_of(work);
  drop_from_jar(work, "data/scenario/1/e.jar");
  // Headless: nobody can press a key, the run ends at once after the screen.
  Outcome r = run(b, work);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.err, kStartUpFailed);
  // In a window the screen waits for a key: a key ends it as a failure...
  r = run(b, work, {"--inject-key", "300:20"}, true);
  EXPECT_EQ(r.code, 1) << r.err;
  // ...and so does the frame limit, on the screen.
  r = run(b, work, {}, true);
  EXPECT_EQ(r.code, 1) << r.err;
  ASSERT_EQ(r.frame.width, 720);
  size_t red = 0;  // the "ERROR!" of the download row
  for (size_t i = 0; i + 2 < r.frame.rgb.size(); i += 3)
    if (static_cast<uint8_t>(r.frame.rgb[i]) == 255 && r.frame.rgb[i + 1] == 0 && r.frame.rgb[i + 2] == 0) ++red;
  EXPECT_GT(red, 100u);
  // Nothing was stored (the start-up rewrites its argument slots with the
  // same bytes): the next start, with the archive back, downloads and
  // installs everything and reaches the title.
  std::string fresh_sp, after;
  ASSERT_TRUE(read_file(work + "/assets/QeB_jp/sp/QeB.sp", fresh_sp));
  if (read_file(sav, after)) {
    EXPECT_TRUE(after == fresh_sp) << "the failed start-ups changed the overlay";
  }
  put_jar_back(work);
  r = run(b, work);
  ASSERT_EQ(r.code, 0) << r.err;
  expect_like(b, r.frame, golden(b), &kGlow, "after the failed start");
  std::string overlay;
  ASSERT_TRUE(read_file(sav, overlay));
  EXPECT_EQ(overlay.compare(49 * 4, 4, std::string("\0\0\0\1", 4)), 0);
}

TEST_F(QebTitle, SelectOnTheTitleStartsANewGameInTheRealWorld) {
  // A new game opens in the real world (the town scene), which runs on to
  // the frame limit.
  for (const Build& b : kBuilds) {
    Outcome r = run(b, copy_cartridge(cart::Form::Installed, std::string("sel_") + b.name), {"--inject-key", "500:20"});
    EXPECT_EQ(r.code, 0) << b.name << "\n" << r.err;
    EXPECT_EQ(r.err.find("is not built"), std::string::npos) << r.err;
  }
}

// ---- the chapter update ----

int32_t be_word(const std::string& s, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(s.at(at))) << 24 |
                              static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 |
                              static_cast<uint8_t>(s[at + 3]));
}
constexpr size_t kSaveRecord = 300;
constexpr size_t kChapterWord = 355;  // chap_no; chap_st follows it
size_t save_word(size_t w) { return kSaveRecord + 4 * w; }

// UP to the update row, SELECT, SELECT on the first answer, SELECT on the
// message that closes the update.
const std::vector<std::string> kUpdateKeys = {"--inject-key", "450:17", "--inject-key", "470:20",
                                              "--inject-key", "490:20", "--inject-key", "530:20"};

// The scenario area and system block of an overlay hold chapter 2 over the
// cartridge's chapter 1: blocks 0..2 and block-3 bytes 32..43 from chapter
// 2's m.dat with the words the game keeps, blocks 7..12 from its files.
void expect_chapter_two(const std::string& overlay, const std::string& what) {
  const auto m2 = cart::chapter_file(2, "m.dat");
  const auto m1 = cart::chapter_file(1, "m.dat");
  const auto e2 = cart::chapter_file(2, "e.jar");
  const auto s2 = cart::chapter_file(2, "s.dat");
  const size_t base = cart::kScenarioBase;
  ASSERT_EQ(be_word(overlay, 48 * 4), cart::kScenarioBase) << what;
  EXPECT_EQ(be_word(overlay, 39 * 4), 0) << what;
  EXPECT_EQ(be_word(overlay, 42 * 4), static_cast<int32_t>(e2.size())) << what;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(be_word(overlay, (43 + i) * 4), be_word(std::string(s2.begin(), s2.end()), 4 * i)) << what;
  size_t wrong = 0;
  for (size_t i = 0; i < 836; ++i) {
    const size_t in_record = (i + 24) % 36;
    const bool kept = i >= 12 && i < 12 + 720 && (in_record < 4 || (in_record >= 16 && in_record < 20));
    wrong += static_cast<uint8_t>(overlay[base + i]) != (kept ? m1[i] : m2[i]);
  }
  for (size_t r = 0; r < 69; ++r)
    for (size_t b = 0; b < 48; ++b) {
      const uint8_t want = b >= 32 && b < 44 ? m2[836 + 12 * r + b - 32] : m1[836 + 48 * r + b];
      wrong += static_cast<uint8_t>(overlay[base + 836 + 48 * r + b]) != want;
    }
  for (size_t i = 0; i < e2.size(); ++i) wrong += static_cast<uint8_t>(overlay[base + 8520 + i]) != e2[i];
  for (size_t i = 20; i < s2.size(); ++i) wrong += static_cast<uint8_t>(overlay[base + 13640 + i - 20]) != s2[i];
  EXPECT_EQ(wrong, 0u) << what << ": scenario bytes differ from chapter 2's";
  EXPECT_EQ(be_word(overlay, save_word(kChapterWord)), 2) << what;
  EXPECT_EQ(be_word(overlay, save_word(kChapterWord + 1)), -1) << what;  // the new chapter not started yet
}

// The save of a new game at chapter 1, its chapter completed: a first start
// on the installed cartridge saves the new game, then its chap_st becomes 1.
std::string chapter_one_done(const std::string& sav) {
  std::string overlay;
  EXPECT_TRUE(read_file(sav, overlay)) << sav;
  EXPECT_EQ(be_word(overlay, save_word(kChapterWord)), 1);
  overlay.replace(save_word(kChapterWord + 1), 4, std::string("\0\0\0\1", 4));
  EXPECT_TRUE(tovra::platform::write_file_atomic(sav, overlay));
  return overlay;
}

TEST_F(QebTitle, UpdateFromTheTitleInstallsChapterTwoFromTheCartridge) {
  for (const Build& b : kBuilds) {
    const std::string work = copy_cartridge(cart::Form::Installed, std::string("upd_") + b.name);
    const std::string sav = sav_of(work);
    ASSERT_EQ(run(b, work).code, 0) << b.name;
    chapter_one_done(sav);
    Outcome r = run(b, work, kUpdateKeys);
    ASSERT_EQ(r.code, 0) << b.name << "\n" << r.err;
    std::string overlay;
    ASSERT_TRUE(read_file(sav, overlay));
    expect_chapter_two(overlay, b.name);
    // Back on the title menu, which names chapter 2: only the chapter label
    // (and the glow) differ from the chapter-1 title.
    const Picture want = golden(b);
    const Box label = {176, 136, 240, 152};
    ASSERT_EQ(r.frame.width, want.width);
    Picture masked = r.frame;
    for (int y = label.y0 * 3; y < label.y1 * 3; ++y)
      for (int x = label.x0 * 3; x < label.x1 * 3; ++x)
        masked.rgb.replace((static_cast<size_t>(y) * masked.width + x) * 3, 3, want.rgb, (static_cast<size_t>(y) * want.width + x) * 3, 3);
    expect_like(b, masked, want, &kGlow, "after the update");
    EXPECT_GT(differing(r.frame, masked, nullptr, 3), 0u) << b.name << ": the chapter label did not change";
  }
}

TEST_F(QebTitle, FailedUpdateChangesNothingAndTheNextStartInstallsChapterTwo) {
  const Build& b = kBuilds[0];
  const std::string work = copy_cartridge(cart::Form::Installed, "upd_fail");
  const std::string sav = sav_of(work);
  ASSERT_EQ(run(b, work).code, 0);
  const std::string before = chapter_one_done(sav);
  drop_from_jar(work, "data/scenario/2/s.dat");
  Outcome r = run(b, work, kUpdateKeys);
  ASSERT_EQ(r.code, 0) << r.err;
  // Only the marker of the begun update is stored.
  std::string after;
  ASSERT_TRUE(read_file(sav, after));
  std::string want = before;
  want.replace(39 * 4, 4, std::string("\0\0\0\1", 4));
  EXPECT_TRUE(after == want) << "the failed update changed the overlay";
  // With the file back, the next start finishes the update before the title.
  put_jar_back(work);
  r = run(b, work);
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(read_file(sav, after));
  expect_chapter_two(after, "installed at the next start");
}

// ---- the files a user has: saves, settings, data folders, damaged files ----

bool same_file(const std::string& path, const std::string& bytes) {
  std::string now;
  return read_file(path, now) && now == bytes;
}

TEST_F(QebTitle, SharedDataFolderKeepsEachBuildsSaveApart) {
  // Both builds of the collection in one data folder, which does not exist
  // yet: the fresh cartridge's download writes each build's overlay.
  const std::string work = copy_cartridge(cart::Form::Fresh, "shared");
  const std::string data = dir_ + "/shared_data/sub";
  const std::string jp_sav = data + "/QeB.sp.sav", en_sav = data + "/QeB_QeB.sp.sav";
  auto collection = [&](const char* game) {
    return launch(TOVRA_COLLECTION, {"--game", game, "--headless", "--fast-forward", "--max-frames", "600",
                                     "--asset-dir", work, "--data-dir", data},
                  work);
  };
  Outcome r = collection("qeb_jp");
  ASSERT_EQ(r.code, 0) << r.err;
  std::string jp;
  ASSERT_TRUE(read_file(jp_sav, jp)) << "the missing folder is made: " << r.err;
  EXPECT_FALSE(fs::exists(en_sav));
  r = collection("qeb_en");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(en_sav)) << r.err;
  EXPECT_TRUE(same_file(jp_sav, jp)) << "the EN build left the JP build's save alone";
  std::string en;
  read_file(en_sav, en);

  // The EN build without its JAR stops before anything is written.
  const std::string en_jar = work + "/assets/QeB/bin/QeB.jar", jp_jar = work + "/assets/QeB_jp/bin/QeB.jar";
  fs::remove(en_jar);
  r = collection("qeb_en");
  EXPECT_EQ(r.code, 1);
  // The JAR is looked for in the asset folder, then tried as given.
  EXPECT_NE(r.err.find("Failed to open JAR file: assets/QeB/bin/QeB.jar: No such file or directory\n"), std::string::npos)
      << r.err;
  EXPECT_TRUE(same_file(jp_sav, jp));
  EXPECT_TRUE(same_file(en_sav, en));

  // The JP build's JAR in the EN build's place: the build still is the EN
  // one, says so, and keeps to its own save.
  fs::copy_file(jp_jar, en_jar);
  fs::remove(en_sav);
  r = collection("qeb_en");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("warning: " + en_jar + " reads like the JP build's JAR; this is the EN build"), std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(en_sav));
  EXPECT_TRUE(same_file(jp_sav, jp));

  // And the JP build without its JAR.
  fs::remove(jp_jar);
  r = collection("qeb_jp");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Failed to open JAR file: assets/QeB_jp/bin/QeB.jar"), std::string::npos) << r.err;
  EXPECT_TRUE(same_file(jp_sav, jp));
}

TEST_F(QebTitle, DataFolderThatCannotBeMadeOrWrittenEndsTheStartUp) {
  const std::string work = copy_cartridge(cart::Form::Installed, "nofolder");
  const std::string plain = dir_ + "/plain";
  tovra::platform::write_file_atomic(plain, std::string("not a folder"));
  struct Case {
    std::string dir, line;
  };
  // Running as root, a folder's permissions do not stop writing; a regular
  // file where a folder should be does.
  const std::vector<Case> cases = {
      {plain + "/sub", "Cannot create the data folder " + plain + "/sub: Not a directory\n"},
      {plain, "Cannot use the data folder " + plain + ": Not a directory\n"},
  };
  for (const Case& c : cases) {
    Outcome r = launch(TOVRA_COLLECTION,
                       {"--game", "qeb_jp", "--headless", "--fast-forward", "--max-frames", "5", "--asset-dir", work,
                        "--data-dir", c.dir},
                       work);
    EXPECT_EQ(r.code, 1) << c.dir;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("TOVRA DojaRuntime::init FAILED for qeb"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("TOVRA_GAME"), std::string::npos);
  }
  EXPECT_TRUE(same_file(plain, "not a folder"));
  EXPECT_FALSE(fs::exists(work + "/assets/QeB_jp/sp/QeB.sp.sav"));
}

TEST_F(QebTitle, SaveThatCannotBeWrittenIsSaidOnceAndFailsTheGamesSave) {
  // The download stores what it got in the ScratchPad; with the overlay's
  // folder missing each store fails, the game takes it as a failed download.
  const std::string work = copy_cartridge(cart::Form::Fresh, "nosave");
  const std::string sav = dir_ + "/nowhere/QeB.sp.sav";
  Outcome r = run(kBuilds[0], work, {"--sav", sav});
  EXPECT_EQ(r.code, 1) << r.err;
  const std::string line = "Cannot write the save file " + sav + ": No such file or directory\n";
  const size_t at = r.err.find(line);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << "said once: " << r.err;
  EXPECT_NE(r.err.find(kStartUpFailed), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ + "/nowhere"));
}

TEST_F(QebTitle, DamagedFilesAreNamedAndLeftAsTheyWere) {
  std::string noise(cart::kImageSize, '\0');
  uint32_t x = 12345;
  for (char& c : noise) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  struct Case {
    const char* name;
    std::function<void(const std::string& work)> damage;
    int code;
    std::vector<std::string> lines;  // in the standard error, with the work folder for "@"
  };
  const std::vector<Case> cases = {
      {"long sav",
       [](const std::string& w) { tovra::platform::write_file_atomic(sav_of(w), std::string(cart::kImageSize + 1, 'S')); },
       1,
       {"The save file @/QeB.sp.sav is damaged: it holds 440466 bytes, more than the ScratchPad's 440465\n"}},
      {"noise sav", [&](const std::string& w) { tovra::platform::write_file_atomic(sav_of(w), noise); }, 1,
       {"[QeB] The save file @/QeB.sp.sav is damaged or is not this game's save: the ScratchPad's system block it "
        "holds is refused: "}},
      {"short sp",
       [](const std::string& w) { fs::resize_file(w + "/assets/QeB_jp/sp/QeB.sp", 1000); },
       1,
       {"The ScratchPad file assets/QeB_jp/sp/QeB.sp is cut short: it holds 1000 bytes, fewer than the 410629 the first "
        "game's data need\n"}},
      {"no jar", [](const std::string& w) { fs::remove(w + "/assets/QeB_jp/bin/QeB.jar"); }, 1,
       {"Failed to open JAR file: assets/QeB_jp/bin/QeB.jar: No such file or directory\n"}},
      {"not a zip",
       [](const std::string& w) { tovra::platform::write_file_atomic(w + "/assets/QeB_jp/bin/QeB.jar", std::string("PK")); },
       1,
       {"The JAR file assets/QeB_jp/bin/QeB.jar is damaged: it is not a zip archive (2 bytes)\n"}},
  };
  for (const Case& c : cases) {
    const std::string work = copy_cartridge(cart::Form::Installed, std::string("damaged_") + c.name);
    c.damage(work);
    std::map<std::string, std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(work))
      if (e.is_regular_file()) read_file(e.path().string(), before[e.path().string()]);
    Outcome r = run(kBuilds[0], work);
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
    for (std::string line : c.lines) {
      const size_t at = line.find('@');
      if (at != std::string::npos) line.replace(at, 1, work);
      EXPECT_NE(r.err.find(line), std::string::npos) << c.name << " lacks " << line << "\n" << r.err;
    }
    // One line says why (beside the host's line that the start failed), and
    // no file of the run is changed, made or removed.
    std::string why = r.err;
    if (const size_t at = why.find(kStartUpFailed); at != std::string::npos) why.erase(at, kStartUpFailed.size());
    EXPECT_EQ(std::count(why.begin(), why.end(), '\n'), 1) << c.name << "\n" << r.err;
    std::map<std::string, std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(work))
      if (e.is_regular_file()) read_file(e.path().string(), after[e.path().string()]);
    EXPECT_TRUE(after == before) << c.name;
  }
}

// The sound block states sizes no phone could hold: the loader's allocation
// passes the heap budget and the run ends as an uncaught OutOfMemoryError.
TEST_F(QebTitle, ASoundBlockPastTheHeapBudgetEndsTheRunAsOutOfMemory) {
  const Build& b = kBuilds[0];
  const std::string work = copy_cartridge(cart::Form::Installed, "oom");
  const std::string sp_path = work + "/assets/QeB_jp/sp/QeB.sp";
  std::string sp;
  ASSERT_TRUE(read_file(sp_path, sp));
  size_t pos = cart::kDataBlockPos;
  for (int32_t i = 0; i < 5; ++i) pos += cart::data_block_stored(i).size();
  std::vector<uint8_t> sizes;
  for (int i = 0; i < 16; ++i) sizes.insert(sizes.end(), {0x7F, 0xFF, 0xFF, 0xF0});
  tovra::fixtures::ZipWriter z;
  z.add_stored("data.dat", sizes);
  const std::vector<uint8_t> archive = z.finish();
  ASSERT_LE(archive.size(), cart::data_block_stored(5).size());
  sp.replace(pos, archive.size(), reinterpret_cast<const char*>(archive.data()), archive.size());
  ASSERT_TRUE(tovra::platform::write_file_atomic(sp_path, sp));
  Outcome r = run(b, work);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("[Uncaught JavaException] java.lang.OutOfMemoryError"), std::string::npos) << r.err;
}

}  // namespace

#endif
