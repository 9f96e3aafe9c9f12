// The frame end, presentation, the PPM dump, screenshots, the launcher and
// the pieces of runtime initialisation.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/app_descriptor.h"
#include "host/config/host_settings.h"
#include "host/present/overlay.h"
#include "host/present/present.h"
#include "host/shell/game_host.h"
#include "host/shell/runtime_init.h"
#include "host/shell/variants.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/scratchpad.h"
#include "tests/common/file_nodes.h"
#include "tests/common/held_temporaries.h"
#include "tests/host/sdl_test_window.h"

namespace fs = std::filesystem;
using namespace tovra;

namespace {

// Used as the process exit hook, it turns an exit into an exception, so the test program goes on
// and the test can read the code.
[[noreturn]] void throw_exit(int code) { throw ProgramExit(code); }

// Gives each test default settings, a private folder and a runtime joined to the game host, with
// SDL on its dummy video driver. No window is open at first, because some tests check the
// windowless path; the others call open_window themselves.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before SDL_Init, which picks the video driver.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    host_settings() = HostSettings();
    // A path in a folder that should not exist keeps the tests away from a real controls file.
    host_settings().config.config_path = "/nonexistent-dir/controls.cfg";
    set_process_exit(throw_exit);
    dir_ = platform::make_private_temp_dir("tovra_host_frame");
    rt_ = std::make_unique<DojaRuntime>();
    rt_->set_host(&game_host());
  }
  void open_window() { testing_sdl::attach_window(*rt_, 240, 260); }
  void TearDown() override {
    // The runtime goes first, while the exit hook, the settings and the folder it may refer to are
    // still in place.
    rt_.reset();
    set_process_exit(nullptr);
    host_settings() = HostSettings();
    platform::remove_tree(dir_);
  }
  std::unique_ptr<DojaRuntime> rt_;
  std::string dir_;
};

// SDL calls an event watch as an event is added to the queue, so this counts pushes whether or not
// anything later reads them. counts points to two ints, F5 first and Down second; the return value
// of a watch is ignored.
int count_pushed_keys(void* counts, SDL_Event* ev) {
  if (ev->type == SDL_KEYDOWN) {
    auto* c = static_cast<int*>(counts);
    if (ev->key.keysym.sym == SDLK_F5) ++c[0];
    if (ev->key.keysym.sym == SDLK_DOWN) ++c[1];
  }
  return 0;
}

TEST_F(WindowTest, ScriptedHostKeysArePushedOnTheirFrame) {
  open_window();
  // Each entry is first frame, last frame and key, with frames counted from 1. Key 106 is due at
  // the 3rd frame end, 102 and 120 both at the 4th.
  rt_->scripted_keys = {{3, 3, 106}, {4, 4, 102}, {4, 4, 120}};
  int counts[2] = {0, 0};
  SDL_AddEventWatch(count_pushed_keys, counts);
  rt_->end_frame();
  rt_->end_frame();
  EXPECT_EQ(counts[0] + counts[1], 0);
  rt_->end_frame();
  EXPECT_EQ(counts[0], 1) << "one F5 at the 3rd frame end";
  EXPECT_EQ(counts[1], 0);
  // F5 is a host key, so it must leave the program's key bits alone.
  EXPECT_EQ(rt_->key_bits, 0);
  rt_->end_frame();
  SDL_DelEventWatch(count_pushed_keys, counts);
  EXPECT_EQ(counts[1], 2) << "keys 102 and 120 both push Down";
  EXPECT_EQ(rt_->key_bits, 1 << 19) << "the frame end's own pump handled them as the Down key";
}

TEST_F(WindowTest, ScriptedDojaKeysPressAndReleaseOnTheirFrames) {
  // Static because the lambdas below capture nothing and can only reach a variable of static
  // storage. For the same reason it is cleared here, as it would keep its contents if the test ran
  // again.
  static std::vector<std::pair<int, int>> calls;
  calls.clear();
  static const AppDescriptor rec{[](DojaRuntime&) {}, [](DojaRuntime&) { return 0; }, [](DojaRuntime&, int32_t) {},
                                 [](DojaRuntime&, int32_t, int32_t type, int32_t key) {
                                   calls.push_back({type, key});
                                 }};
  rt_->app_descriptor = &rec;
  rt_->current_frame = 9;
  rt_->fast_forward = 1;
  // Both ends are included: key 19 is down after frames 10, 11 and 12 and up again after frame 13.
  rt_->scripted_keys = {{10, 12, 19}};
  for (int i = 1; i <= 13; ++i) {
    rt_->end_frame();
    const bool held = rt_->key_bits & (1 << 19);
    EXPECT_EQ(held, i >= 10 && i <= 12) << "after frame " << i;
  }
  // One press (type 0) and one release (type 1) over thirteen frames: holding the key sends no
  // repeats.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 19}, {1, 19}}));
}

TEST_F(WindowTest, FrameLimitDumpsThePictureAndExits) {
  open_window();
  host_settings().config.hd_font_mode = false;
  // The first frame end must return normally and the second must end the run, so the limit counts
  // finished frames.
  rt_->max_frames = 2;
  rt_->window_scale = 3;
  rt_->dump_ppm_path = dir_ + "/last.ppm";
  std::fill(rt_->canvas.begin(), rt_->canvas.end(), 0xFF102030u);
  rt_->end_frame();
  try {
    rt_->end_frame();
    FAIL() << "the frame limit did not end the run";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  std::vector<uint8_t> ppm;
  ASSERT_TRUE(platform::read_file(dir_ + "/last.ppm", ppm));
  // The dump has the window's size, not the canvas's: 240 × 3 = 720 wide and 260 × 3 = 780 high,
  // the 20 extra rows being the soft-key bar. The header takes 15 bytes and 720 × 780 × 3 =
  // 1684800 bytes of pixels follow.
  const std::string header = "P6\n720 780\n255\n";
  ASSERT_EQ(ppm.size(), header.size() + 720u * 780u * 3u);
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + static_cast<long>(header.size())), header);
  // PPM stores red, green, blue with no alpha, so 0xFF102030 is written as 10 20 30.
  EXPECT_EQ(ppm[header.size()], 0x10);
  EXPECT_EQ(ppm[header.size() + 1], 0x20);
  EXPECT_EQ(ppm[header.size() + 2], 0x30);
  // The window is closed before the exit hook is called, so it is already gone when the exception
  // gets here.
  EXPECT_EQ(host_display().window, nullptr);
}

TEST_F(WindowTest, PresentedPictureAndScreenshotAgree) {
  open_window();
  host_settings().config.hd_font_mode = false;
  host_settings().config.data_dir = dir_;
  // Every pixel gets its own index as its colour. The highest, 57599, fits in the 24 colour bits,
  // so a shifted or swapped pixel would show.
  for (int i = 0; i < 240 * 240; ++i) rt_->canvas[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i);
  rt_->text_layer[0] = 0x80404040u;  // premultiplied grey at alpha 128
  rt_->end_frame();
  // The overlay frame holds the game rows and the soft-key bar's top line.
  const auto& shown = host_settings().frames.overlay;
  EXPECT_EQ(shown[1], 0xFF000001u);
  // Index 240 * 240 is the first pixel below the game picture.
  EXPECT_EQ(shown[240 * 240], 0xFF445684u);
  EXPECT_EQ(shown[0], blend_text_over(0x80404040u, 0xFF000000u));

  save_screenshot(host_settings(), rt_->canvas.data(), rt_->text_layer.data(), rt_->hd_text_layer.data(),
                  rt_->hd_scale);
  std::string file;
  // The folder was empty before, so the one entry found is the screenshot.
  for (const auto& e : fs::directory_iterator(dir_)) file = e.path().string();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(host_settings().overlay.notice_text, "已保存截图: " + fs::path(file).filename().string());
  EXPECT_TRUE(fs::path(file).filename().string().rfind("screenshot_", 0) == 0);
  SDL_Surface* loaded = SDL_LoadBMP(file.c_str());
  ASSERT_NE(loaded, nullptr) << SDL_GetError();
  // The loaded bitmap may use another pixel layout; converting it lets the loop below read each
  // pixel as one 32-bit ARGB value.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(argb->w, 240);
  ASSERT_EQ(argb->h, 240);
  // Steps of 7 and 5 take a sample spread over the picture. It includes (0, 0), the one pixel with
  // text, so the screenshot must contain the blended text too.
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 240; x += 5) {
      // pitch is the row length in bytes, so it is divided by 4 to count pixels.
      const uint32_t px = static_cast<uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x];
      // Alpha is forced to full so that only the colour channels are compared.
      ASSERT_EQ(px | 0xFF000000u, shown[static_cast<size_t>(y * 240 + x)]) << x << "," << y;
    }
  SDL_FreeSurface(argb);
}

TEST_F(WindowTest, HdScreenshotIsScaled) {
  host_settings().config.hd_font_mode = true;
  host_settings().config.data_dir = dir_;
  // The text layers are null here, and the size still follows the scale: 240 × 3 = 720 each way.
  save_screenshot(host_settings(), rt_->canvas.data(), nullptr, nullptr, 3);
  std::string file;
  for (const auto& e : fs::directory_iterator(dir_)) file = e.path().string();
  SDL_Surface* loaded = SDL_LoadBMP(file.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->w, 720);
  EXPECT_EQ(loaded->h, 720);
  SDL_FreeSurface(loaded);
}

// A screenshot never replaces anything: with an earlier picture of the
// same second, a file of the user's, a FIFO, a device node (the test's
// own), a folder or a link at its name, it takes the next free name
// ("screenshot_<time>_1.bmp"), the notice names the file it went to, and
// what stood there is left as it is. Nothing is said on standard error.
TEST_F(WindowTest, AScreenshotTakesTheNextFreeName) {
  host_settings().config.hd_font_mode = false;
  struct Case {
    const char* name;
    mode_t kind;  // what stands at the names of the coming seconds (S_IFLNK: a link to a file)
  };
  const std::vector<Case> cases = {{"a file of the user's", S_IFREG}, {"a fifo", S_IFIFO}, {"a device", S_IFCHR},
                                   {"a folder", S_IFDIR},             {"a link", S_IFLNK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir_ + "/" + std::to_string(c.kind);
    ASSERT_TRUE(fs::create_directory(folder));
    host_settings().config.data_dir = folder;
    // The file is named by the second it is taken in: every name it may get.
    const int64_t now = platform::unix_time_seconds();
    std::vector<std::string> taken;
    bool made = true;
    // Fills the names of this second and the next two, so the first choice is taken even if the
    // clock moves on before the picture is saved.
    for (int64_t t = now; t <= now + 2 && made; ++t) {
      const std::string name = folder + "/screenshot_" + std::to_string(t) + ".bmp";
      if (c.kind == S_IFLNK) {
        // The link's target ends in .mine, which also keeps it out of the search for .bmp files
        // below. The link names it relative to its own folder.
        made = tovra::test::make_node(name + ".mine", S_IFREG);
        fs::create_symlink(fs::path(name + ".mine").filename(), name);
      } else {
        made = tovra::test::make_node(name, c.kind);
      }
      taken.push_back(name);
    }
    // Some kinds cannot be made everywhere; a device node, for one, usually needs extra
    // privileges. Such a kind is passed over without a failure.
    if (!made) continue;
    host_settings().overlay.notice_text.clear();
    ::testing::internal::CaptureStderr();
    save_screenshot(host_settings(), rt_->canvas.data(), nullptr, nullptr, 3);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    // Collects the .bmp entries that were not put there beforehand; exactly one must remain, the
    // new picture.
    std::vector<std::string> pictures;
    for (const auto& e : fs::directory_iterator(folder))
      if (std::find(taken.begin(), taken.end(), e.path().string()) == taken.end() &&
          e.path().extension() == ".bmp")
        pictures.push_back(e.path().filename().string());
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].rfind("screenshot_", 0), 0u) << pictures[0];
    EXPECT_NE(pictures[0].find("_1.bmp"), std::string::npos) << pictures[0];
    EXPECT_EQ(host_settings().overlay.notice_text, "已保存截图: " + pictures[0]);
    SDL_Surface* loaded = SDL_LoadBMP((folder + "/" + pictures[0]).c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_FreeSurface(loaded);
    for (const std::string& name : taken) {
      tovra::test::expect_node_kept(name, c.kind);
      // Only plain files and links have contents to compare. Opening a FIFO to read would wait for
      // a writer.
      if (c.kind == S_IFREG || c.kind == S_IFLNK) {
        std::string back;
        ASSERT_TRUE(platform::read_file(name, back));
        EXPECT_EQ(back, "old") << name;
      }
    }
    tovra::test::expect_no_temporaries(folder);
  }
}

// F12 pressed twice in one second keeps both pictures, each under its own
// name, each named by its notice; a picture that cannot be written (its
// folder is gone) keeps the line that says so, and claims no picture.
TEST_F(WindowTest, TwoScreenshotsInOneSecondAreBothKept) {
  host_settings().config.hd_font_mode = false;
  host_settings().config.data_dir = dir_;
  std::vector<std::string> notices;
  int64_t first_second = 0;
  for (int i = 0; i < 2; ++i) {
    // Read before the first picture is taken, so that the check further down can tell whether the
    // whole test stayed within one second.
    if (i == 0) first_second = platform::unix_time_seconds();
    // The size is unchanged and the two fills differ, so each file can later be matched to its own
    // call by colour.
    rt_->canvas.assign(rt_->canvas.size(), i == 0 ? 0xFF112233u : 0xFF445566u);
    save_screenshot(host_settings(), rt_->canvas.data(), nullptr, nullptr, 3);
    notices.push_back(host_settings().overlay.notice_text);
  }
  const std::string prefix = "已保存截图: ";
  ASSERT_EQ(notices[0].rfind(prefix, 0), 0u) << notices[0];
  ASSERT_EQ(notices[1].rfind(prefix, 0), 0u) << notices[1];
  const std::string first = notices[0].substr(prefix.size()), second = notices[1].substr(prefix.size());
  EXPECT_NE(first, second);
  // Within one second the second takes the first's name with _1; across a
  // second's turn it has its own second.
  if (platform::unix_time_seconds() == first_second) {
    EXPECT_EQ(second, "screenshot_" + std::to_string(first_second) + "_1.bmp");
  }
  const uint32_t colours[2] = {0xFF112233u, 0xFF445566u};
  const std::string names[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    SDL_Surface* loaded = SDL_LoadBMP((dir_ + "/" + names[i]).c_str());
    ASSERT_NE(loaded, nullptr) << names[i];
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(static_cast<uint32_t*>(argb->pixels)[0] | 0xFF000000u, colours[i]) << names[i];
    SDL_FreeSurface(argb);
  }

  // The folder is never created, so the write fails with "No such file or directory", and saving
  // must not create the folder either.
  const std::string gone = dir_ + "/gone";
  host_settings().config.data_dir = gone;
  // Cleared first, so an empty notice afterwards proves that the failed save set none.
  host_settings().overlay.notice_text.clear();
  ::testing::internal::CaptureStderr();
  save_screenshot(host_settings(), rt_->canvas.data(), nullptr, nullptr, 3);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Cannot write the screenshot file " + gone + "/screenshot_", 0), 0u) << err;
  EXPECT_NE(err.find(".bmp: No such file or directory\n"), std::string::npos) << err;
  EXPECT_EQ(host_settings().overlay.notice_text, "");
  EXPECT_FALSE(fs::exists(gone));
}

// A screenshot's temporary is its own: a link (to a file of the user's), a
// FIFO or a file at "<picture>.tmp<pid>" is passed over and left as it is,
// and the picture is written under its own name.
TEST_F(WindowTest, AScreenshotsTemporaryIsMadeAnew) {
  host_settings().config.hd_font_mode = false;
  for (const mode_t kind : {S_IFLNK, S_IFIFO, S_IFREG}) {
    SCOPED_TRACE(kind);
    const std::string folder = dir_ + "/tmp" + std::to_string(kind);
    ASSERT_TRUE(fs::create_directory(folder));
    host_settings().config.data_dir = folder;
    const std::string outside = folder + "/outside.txt";
    ASSERT_TRUE(platform::write_file_atomic(outside, std::string("mine"), false));
    const int64_t now = platform::unix_time_seconds();
    std::vector<std::string> taken;
    for (int64_t t = now; t <= now + 2; ++t) {
      // The picture is saved by this same process, so getpid gives the number its temporary would
      // carry. As above, three seconds' worth of names are occupied.
      const std::string at = folder + "/screenshot_" + std::to_string(t) + ".bmp.tmp" + std::to_string(::getpid());
      if (kind == S_IFLNK) {
        // The target is relative and resolves inside the folder to outside.txt, so a write that
        // followed the link would change the text "mine".
        ASSERT_EQ(::symlink("outside.txt", at.c_str()), 0);
      } else {
        ASSERT_TRUE(tovra::test::make_node(at, kind));
      }
      taken.push_back(at);
    }
    host_settings().overlay.notice_text.clear();
    save_screenshot(host_settings(), rt_->canvas.data(), nullptr, nullptr, 3);
    const std::string notice = host_settings().overlay.notice_text;
    const std::string prefix = "已保存截图: ";
    ASSERT_EQ(notice.rfind(prefix, 0), 0u) << notice;
    const std::string picture = folder + "/" + notice.substr(prefix.size());
    // Only the temporary's name was taken, not the picture's, so no _1 may appear.
    EXPECT_EQ(picture.find("_1.bmp"), std::string::npos) << "the picture keeps its first name: " << picture;
    SDL_Surface* loaded = SDL_LoadBMP(picture.c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_FreeSurface(loaded);
    std::string back;
    ASSERT_TRUE(platform::read_file(outside, back));
    EXPECT_EQ(back, "mine") << "nothing written through the link";
    for (const std::string& at : taken) tovra::test::expect_node_kept(at, kind);
  }
}

// At a start the temporaries of screenshots whose writes were killed go from
// the folder screenshots are written to: only a screenshot's own name, held
// by no live writer (whatever pid it is named with); one a live writer
// holds, other names and other folders stay.
TEST_F(WindowTest, KilledScreenshotWritesTemporariesGo) {
  const tovra::test::WriterIds writers;
  ASSERT_TRUE(writers.made());
  // One pid belongs to a running process and one to a process that has ended, so the rows can show
  // that the number in a name does not decide.
  const pid_t running = writers.running, gone = writers.ended;
  const std::string g = std::to_string(gone), r = std::to_string(running);
  fs::create_directories(dir_ + "/pictures");
  fs::create_directories(dir_ + "/elsewhere");
  struct Row {
    std::string name;
    bool removed;
  };
  // The first three go: a plain name, one with a further .1 after the pid, and one that carries
  // the running pid but is held by nobody. The others each miss the pattern in one way: a _1
  // before .bmp, no digits, a letter among the digits, another stem, another extension, or another
  // folder.
  const Row rows[] = {
      {"pictures/screenshot_1700000000.bmp.tmp" + g, true},
      {"pictures/screenshot_1700000000.bmp.tmp" + g + ".1", true},
      {"pictures/screenshot_1700000001.bmp.tmp" + r, true},
      {"pictures/screenshot_1700000000_1.bmp.tmp" + g, false},
      {"pictures/screenshot_.bmp.tmp" + g, false},
      {"pictures/screenshot_17x.bmp.tmp" + g, false},
      {"pictures/holiday.bmp.tmp" + g, false},
      {"pictures/screenshot_1700000000.png.tmp" + g, false},
      {"elsewhere/screenshot_1700000000.bmp.tmp" + g, false},
  };
  for (const Row& row : rows) ASSERT_TRUE(platform::write_file_atomic(dir_ + "/" + row.name, std::string("x"), false));
  const std::string held = dir_ + "/pictures/screenshot_1700000002.bmp";
  // Held by a live writer although its name carries the ended pid, so only the hold can save it
  // from removal. The object must stay in scope until the last check.
  const tovra::test::OwnTemporaries live({{held, held + ".tmp" + g}});
  ASSERT_TRUE(live.made());
  remove_killed_screenshot_temporaries(dir_ + "/pictures");
  for (const Row& row : rows) EXPECT_EQ(fs::exists(dir_ + "/" + row.name), !row.removed) << row.name;
  EXPECT_TRUE(fs::exists(live.names()[0])) << "a live writer's copy stays";
}

TEST_F(WindowTest, IdleFrameWithoutAWindowIsAFrameEnd) {
  rt_->fast_forward = 1;
  rt_->idle_frame();
  rt_->idle_frame();
  // Without a window each idle call counts as a whole frame, so two calls give 2.
  EXPECT_EQ(rt_->frame_count, 2);
  open_window();
  host_settings().overlay.notice_text = "x";
  host_settings().overlay.notice_frames = 5;
  rt_->idle_frame();
  EXPECT_EQ(rt_->frame_count, 2) << "with a window an idle frame is no game frame";
  EXPECT_EQ(host_settings().overlay.notice_frames, 5) << "and does not count the notice down";
  // Only a real frame end shortens the notice, from 5 to 4.
  rt_->end_frame();
  EXPECT_EQ(host_settings().overlay.notice_frames, 4);
}

TEST_F(WindowTest, ShutdownFlushesOnceAndReleasesEverything) {
  open_window();
  // The flush happens once per process, not once per runtime, so an earlier test could have used
  // it up.
  reset_shutdown_flush_for_tests();
  rt_->sav_path = dir_ + "/x.sav";
  rt_->scratchpad.assign(10, 7);
  // Marks the pad as changed, so that the shutdown has something to write.
  rt_->dirty = 1;
  rt_->shutdown();
  EXPECT_TRUE(fs::exists(dir_ + "/x.sav"));
  EXPECT_EQ(host_display().renderer, nullptr);
  EXPECT_EQ(host_display().base_texture, nullptr);
  // With the file removed and the pad marked changed again, a second flush would show as a new
  // file.
  fs::remove(dir_ + "/x.sav");
  rt_->dirty = 1;
  rt_->shutdown();
  EXPECT_FALSE(fs::exists(dir_ + "/x.sav")) << "the second call does not flush again";
}

TEST(LauncherTest, PicksABuildFromPushedKeys) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::vector<GameVariant> table = make_variant_table({});
  for (GameVariant& v : table) v.jp.compiled = v.en.compiled = true;
  // Only two picks are possible now: the second title in EN and the first in JP.
  table[1].en.ready = true;
  table[0].jp.ready = true;
  // Starting the event part is enough to queue keys before the launcher opens its window;
  // run_launcher then finds them waiting.
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
  auto push = [](SDL_Keycode k) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = k;
    SDL_PushEvent(&ev);
  };
  push(SDLK_RETURN);  // ZH is not available for the first title (no pack): nothing
  push(SDLK_s);       // second title
  push(SDLK_LEFT);    // ZH -> EN
  push(SDLK_RETURN);
  // The launcher starts from these values and writes the choice back. Languages are 0 for ZH, 1
  // for JP and 2 for EN, so Left from 0 wraps to 2.
  int32_t title = 0, language = 0;
  SDL_Window* w = nullptr;
  SDL_Renderer* r = nullptr;
  ASSERT_TRUE(run_launcher(table, title, language, w, r));
  EXPECT_EQ(title, 1);
  EXPECT_EQ(language, 2);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(r, nullptr);
  // After a pick the window and renderer belong to the caller, which has to destroy them.
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);

  SDL_Init(SDL_INIT_EVENTS);
  push(SDLK_RIGHT);  // EN wraps to ZH
  push(SDLK_ESCAPE);
  title = 1;
  language = 2;
  EXPECT_FALSE(run_launcher(table, title, language, w, r));
  // The changed language is written back even though Escape closed the launcher without a pick.
  EXPECT_EQ(language, 0);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "without a pick the launcher shuts SDL down";

  // Nobody answers: the frame limit ends the wait as closing it does; a key
  // before the limit still picks.
  EXPECT_FALSE(run_launcher(table, title, language, w, r, {}, 3));
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  // The launcher shut SDL down, so events must be started again before a key can be queued.
  SDL_Init(SDL_INIT_EVENTS);
  push(SDLK_RETURN);
  // JP of the first title is ready, so the waiting Return picks it even with a limit of one frame.
  title = 0;
  language = 1;
  ASSERT_TRUE(run_launcher(table, title, language, w, r, {}, 1));
  EXPECT_EQ(title, 0);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
}

TEST(VariantTest, StatusAvailabilityAndSearch) {
  std::vector<GameVariant> table = make_variant_table({});
  EXPECT_FALSE(table[0].jp.compiled);
  GameVariant v = table[0];
  v.jp.compiled = v.en.compiled = true;
  EXPECT_EQ(variant_status_text(v, 0), "MISSING JP ROM IN ASSETS");
  EXPECT_EQ(variant_status_text(v, 2), "MISSING EN ROM IN ASSETS");
  v.jp.ready = true;
  // ZH needs both the JP ROM and the patch, and the ROM is reported first: once the ROM is there
  // the message moves on to the patch.
  EXPECT_EQ(variant_status_text(v, 0), "MISSING ZH PATCH IN ASSETS");
  EXPECT_EQ(variant_status_text(v, 1), "READY - OFFICIAL JP ROM");
  EXPECT_FALSE(variant_available(v, 0));
  v.zh_ready = true;
  EXPECT_EQ(variant_status_text(v, 0), "READY - JP ROM + ZH PATCH");
  EXPECT_EQ(variant_window_title(v, 0), "DELVARO QUN QEB (ZH)");
  EXPECT_EQ(variant_window_title(v, 2), "SORVENT ZT QEB (EN)");

  const std::string dir = platform::make_private_temp_dir("tovra_host_var");
  fs::create_directories(dir + "/b/assets/translations");
  fs::create_directories(dir + "/a/assets/QeB.jar");  // a folder is no asset
  std::ofstream(dir + "/b/assets/QeB.jar") << "x";
  std::ofstream(dir + "/b/assets/translations/qeb_zh.json");  // empty: missing
  std::ofstream(dir + "/b/translations/vyr_zh.json");
  fs::create_directories(dir + "/b/translations");
  std::ofstream(dir + "/b/translations/vyr_zh.json") << "{}";
  // The search goes in order: in the first folder the name is a directory and is passed over, the
  // empty entry gives nothing, and the last folder has the file.
  const std::vector<std::string> dirs = {dir + "/a", "", dir + "/b"};
  EXPECT_EQ(find_asset_in_search_dirs("assets/QeB.jar", dirs), (fs::path(dir + "/b") / "assets/QeB.jar").string());
  // A name found nowhere comes back unchanged, so the result alone does not prove that the file
  // exists.
  EXPECT_EQ(find_asset_in_search_dirs("assets/none.jar", dirs), "assets/none.jar");
  EXPECT_FALSE(probe_zh_pack("qeb_zh.json", dirs));
  EXPECT_TRUE(probe_zh_pack("vyr_zh.json", dirs));

  // A build whose files are symbolic links to files is there; links to
  // nothing, to a folder or in a loop are not.
  struct LinkCase {
    const char* name;
    std::string jar_to, sp_to;  // what the links name, "" for a plain file
    bool ready;
  };
  fs::create_directories(dir + "/kept");
  std::ofstream(dir + "/kept/QeB.jar") << "x";
  std::ofstream(dir + "/kept/QeB.sp") << "x";
  // The relative target counts from the folder that holds the link: four steps up from
  // <root>/assets/QeB_jp/sp lead to dir, then into kept. In the loop case the link names itself.
  const std::vector<LinkCase> links = {
      {"plain files", "", "", true},
      {"both linked", dir + "/kept/QeB.jar", "../../../../kept/QeB.sp", true},
      {"jar linked", dir + "/kept/QeB.jar", "", true},
      {"dangling sp", "", dir + "/kept/none.sp", false},
      {"sp to a folder", "", dir + "/kept", false},
      {"sp in a loop", "", "QeB.sp", false},
  };
  for (const LinkCase& c : links) {
    SCOPED_TRACE(c.name);
    const std::string root = dir + "/" + c.name;
    fs::create_directories(root + "/assets/QeB_jp/bin");
    fs::create_directories(root + "/assets/QeB_jp/sp");
    const std::string jar = root + "/assets/QeB_jp/bin/QeB.jar", sp = root + "/assets/QeB_jp/sp/QeB.sp";
    if (c.jar_to.empty()) std::ofstream(jar) << "x";
    else fs::create_symlink(c.jar_to, jar);
    if (c.sp_to.empty()) std::ofstream(sp) << "x";
    else fs::create_symlink(c.sp_to, sp);
    GameVariant row = make_variant_table({})[0];
    row.jp.compiled = true;
    probe_variant_build(row.jp, "qeb_jp", {root});
    EXPECT_EQ(row.jp.ready, c.ready);
    EXPECT_EQ(variant_status_text(row, 1), c.ready ? "READY - OFFICIAL JP ROM" : "MISSING JP ROM IN ASSETS");
    // The list of missing files must agree with the status: empty exactly when the build is ready.
    EXPECT_EQ(variant_missing_files(row, 1, {root}).empty(), c.ready);
  }
  platform::remove_tree(dir);
}

TEST(RuntimeInitTest, BuildFactsAndOverlayNames) {
  // Both builds call their file QeB.sp, so the flag adds a prefix that keeps their overlays apart
  // in one data folder.
  EXPECT_EQ(overlay_path_in_data_dir("/d", "/x/assets/QeB_jp/sp/QeB.sp", false), "/d/QeB.sp.sav");
  EXPECT_EQ(overlay_path_in_data_dir("/d", "/x/assets/QeB/sp/QeB.sp", true), "/d/QeB_QeB.sp.sav");
  EXPECT_NE(overlay_path_in_data_dir("/d", "assets/VyR/sp/VyR.sp", true),
            overlay_path_in_data_dir("/d", "assets/VyR_jp/sp/VyR.sp", false));

  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  EXPECT_TRUE(is_en_build_text(bytes("Hello, NetNavi")));
  // Plain ASCII is not enough; without letters the text does not count as English.
  EXPECT_FALSE(is_en_build_text(bytes("12345 !!")));
  EXPECT_FALSE(is_en_build_text({}));
  std::vector<uint8_t> sjis = bytes("ab");
  // 0x82 is a Shift-JIS lead byte, and one such byte within the tested range outweighs the letters
  // before it.
  sjis.push_back(0x82);
  EXPECT_FALSE(is_en_build_text(sjis));
  std::vector<uint8_t> late(100, 'a');
  late[95] = 0x90;  // beyond the first 90 bytes
  EXPECT_TRUE(is_en_build_text(late));

  // Just long enough to hold the five marker characters at 0x64400 past the offset.
  std::vector<uint8_t> image(64 + 0x64400 + 5, 0);
  EXPECT_FALSE(is_second_game_image(image, 64, "QeB.sp"));
  EXPECT_TRUE(is_second_game_image(image, 64, "assets/VyR_jp/sp/VyR.sp")) << "no marker: the path decides";
  // With the marker "10001" in place the contents win over a path that names the first game.
  std::copy_n("10001", 5, image.begin() + 64 + 0x64400);
  EXPECT_TRUE(is_second_game_image(image, 64, "QeB.sp"));
  // An image too short to hold the marker is no error; it counts as having none.
  EXPECT_FALSE(is_second_game_image(std::vector<uint8_t>(10), 0, "QeB.sp"));
}

TEST(RuntimeInitTest, HeadlessInitSettlesPathsWithoutSdl) {
  const std::string dir = platform::make_private_temp_dir("tovra_host_init");
  fs::create_directories(dir + "/assets/QeB_jp/sp");
  // The data offset is found from the pad's size: 500064 bytes are a 64-byte header and 500000
  // bytes of data.
  std::ofstream(dir + "/assets/QeB_jp/sp/QeB.sp") << std::string(500064, '\0');
  // A short overlay is enough: its first byte must appear at scratchpad[64], just after the
  // header.
  std::ofstream(dir + "/QeB.sp.sav") << std::string(3, '\x11');
  host_settings() = HostSettings();
  {
    DojaRuntime rt;
    rt.set_host(&game_host());
    rt.headless = 1;
    rt.asset_dir = dir;
    rt.data_dir = dir;
    EXPECT_FALSE(init_runtime(rt, "assets/QeB_jp/bin/QeB.jar", "assets/QeB_jp/sp/QeB.sp", 1, "")) << "no JAR";
  }
  host_settings() = HostSettings();
  // The smallest zip archive: its end-of-directory record alone.
  fs::create_directories(dir + "/assets/QeB_jp/bin");
  // A 4-byte signature and 18 zero bytes make the 22 bytes of an archive with no entries.
  std::ofstream(dir + "/assets/QeB_jp/bin/QeB.jar") << std::string("PK\x05\x06") + std::string(18, '\0');
  {
    DojaRuntime rt;
    rt.set_host(&game_host());
    rt.headless = 1;
    rt.asset_dir = dir;
    rt.data_dir = dir;
    // A failed start must leave the runtime usable, as the next call starts the same object.
    EXPECT_FALSE(init_runtime(rt, "assets/nope.jar", "assets/QeB_jp/sp/none.sp", 1, ""));
    ASSERT_TRUE(init_runtime(rt, "assets/QeB_jp/bin/QeB.jar", "assets/QeB_jp/sp/QeB.sp", 6, ""));
    EXPECT_EQ(rt.sp_path, (fs::path(dir) / "assets/QeB_jp/sp/QeB.sp").string());
    EXPECT_EQ(rt.sav_path, (fs::path(dir) / "QeB.sp.sav").string());
    EXPECT_EQ(rt.autosave_path, rt.sav_path + ".autosave");
    EXPECT_EQ(host_settings().config.config_path, (fs::path(dir) / "controls.cfg").string());
    EXPECT_EQ(rt.data_offset, 64u);
    EXPECT_EQ(rt.scratchpad[64], 0x11) << "the overlay was applied";
    EXPECT_EQ(rt.window_scale, 6);
    // The text scale does not follow the window all the way: 6 for the window gives 4 here, and
    // the layer's side is 240 × 4 = 960.
    EXPECT_EQ(rt.hd_scale, 4);
    EXPECT_EQ(rt.hd_text_layer.size(), 960u * 960u);
    // Handles are plain indices into heap.
    EXPECT_EQ(rt.heap[static_cast<size_t>(rt.screen_graphics)].kind, ObjectKind::Graphics);
    EXPECT_EQ(rt.heap[static_cast<size_t>(rt.default_font)].kind, ObjectKind::Font);
    EXPECT_EQ(rt.save_offset, 300u);
    EXPECT_EQ(host_display().window, nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(fs::exists(dir + "/controls.cfg")) << "headless runs write no settings";
  }
  host_settings() = HostSettings();
  // Puts back the default action for both signals, so that no handler set during the start
  // outlives this test.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  platform::remove_tree(dir);
}

}  // namespace
