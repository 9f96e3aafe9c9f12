#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/save_slots.h"
#include "runtime/io/scratchpad.h"
#include "runtime/translation.h"
#include "tests/common/held_temporaries.h"

using namespace tovra;
namespace fs = std::filesystem;

namespace {

struct TempDir {
  std::string path = platform::make_private_temp_dir("tovra-slots-");
  ~TempDir() { platform::remove_tree(path); }
};

void put_be(std::vector<uint8_t>& r, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}

// A save record: word 3 the maximum HP (what makes it a save), word 4 the HP.
std::vector<uint8_t> record(bool second, int32_t max_hp, int32_t map_no = 4, int32_t scene = 3) {
  std::vector<uint8_t> r(second ? 2192 : 1748, 0);
  put_be(r, 0, map_no);
  put_be(r, 12, max_hp);
  put_be(r, 16, 40);
  put_be(r, 20, 12345);
  put_be(r, 64, scene);
  put_be(r, second ? 1772 : 1416, 6);
  put_be(r, second ? 1776 : 1420, 2);
  return r;
}

// A first-game runtime with an image that holds a save record and paths in dir.
void setup(DojaRuntime& rt, const std::string& dir, bool second = false) {
  rt.scratchpad.assign(second ? 4000 : 3100, 0);
  rt.sp_path = second ? "VyR.sp" : "QeB.sp";
  configure_scratchpad(rt);
  rt.sav_path = dir + "/game.sp.sav";
  rt.autosave_path = rt.sav_path + ".autosave";
  rt.headless = 1;
}

void put_manual(DojaRuntime& rt, const std::vector<uint8_t>& r) {
  std::copy(r.begin(), r.end(), rt.scratchpad.begin() + static_cast<long>(rt.data_offset + rt.save_offset));
}

bool autosave(DojaRuntime& rt, const std::vector<uint8_t>& r) {
  rt.begin_save_capture();
  rt.capture_buffer = r;  // what the game's Save would have written
  SaveSlotSummary s;
  s.valid = 1;
  s.is_auto = 1;
  bool ok = write_autosave_file(rt, s);
  rt.end_save_capture();
  return ok;
}

}  // namespace

TEST(SaveSlots, ParseSummaryReadsTheRecordWords) {
  SaveSlotSummary s;
  auto r = record(false, 50);
  ASSERT_TRUE(parse_save_summary(r.data(), r.size(), false, s));
  EXPECT_EQ(s.valid, 1);
  EXPECT_EQ(s.map_no, 4);
  EXPECT_EQ(s.max_hp, 50);
  EXPECT_EQ(s.now_hp, 40);
  EXPECT_EQ(s.zenny, 12345);
  EXPECT_EQ(s.scene, 3);
  EXPECT_EQ(s.machi_no, 6);
  EXPECT_EQ(s.chapter_no, 2);
  auto v = record(true, 9);
  SaveSlotSummary t;
  ASSERT_TRUE(parse_save_summary(v.data(), v.size(), true, t));
  EXPECT_EQ(t.machi_no, 6);
  EXPECT_EQ(t.chapter_no, 2);

  SaveSlotSummary u;
  auto zero = record(false, 0), neg = record(false, -3);
  EXPECT_FALSE(parse_save_summary(zero.data(), zero.size(), false, u));
  EXPECT_FALSE(parse_save_summary(neg.data(), neg.size(), false, u));
  EXPECT_FALSE(parse_save_summary(r.data(), r.size() - 1, false, u));
  EXPECT_FALSE(parse_save_summary(r.data(), r.size(), true, u));  // too short for the second game
  EXPECT_FALSE(parse_save_summary(nullptr, 0, false, u));
  EXPECT_EQ(u.valid, 0);
}

TEST(SaveSlots, AutosaveRoundTripsAndLeavesTheManualSlotAlone) {
  TempDir dir;
  DojaRuntime rt;
  setup(rt, dir.path);
  put_manual(rt, record(false, 80));
  rt.flush_scratchpad();
  auto image_before = rt.scratchpad;
  std::vector<uint8_t> sav_before;
  platform::read_file(rt.sav_path, sav_before);

  auto rec = record(false, 33, 9);
  ASSERT_TRUE(autosave(rt, rec));
  ASSERT_TRUE(autosave(rt, rec));  // twice: one file, no temporary left behind
  int files = 0;
  for (auto& e : fs::directory_iterator(dir.path)) {
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    ++files;
  }
  EXPECT_EQ(files, 2);  // the .sav and the .autosave
  EXPECT_EQ(rt.scratchpad, image_before);
  std::vector<uint8_t> sav_after;
  platform::read_file(rt.sav_path, sav_after);
  EXPECT_EQ(sav_after, sav_before);
  EXPECT_TRUE(rt.capture_buffer.empty());
  EXPECT_TRUE(auto_slot_valid(rt));

  DojaRuntime again;
  setup(again, dir.path);
  ASSERT_TRUE(read_autosave_file(again));
  EXPECT_EQ(again.auto_record, rec);
  EXPECT_EQ(again.auto_time, rt.auto_time);
  EXPECT_EQ(again.auto_manual_hash, fnv1a32(image_before.data() + 300, 1748));
  SaveSlotSummary a = read_auto_slot_summary(again);
  EXPECT_EQ(a.valid, 1);
  EXPECT_EQ(a.is_auto, 1);
  EXPECT_EQ(a.map_no, 9);
  EXPECT_EQ(a.save_time, rt.auto_time);
}

TEST(SaveSlots, ReaderRejectsEveryInconsistentFile) {
  TempDir dir;
  DojaRuntime rt;
  setup(rt, dir.path);
  ASSERT_TRUE(autosave(rt, record(false, 33)));
  std::vector<uint8_t> good;
  ASSERT_TRUE(platform::read_file(rt.autosave_path, good));
  ASSERT_EQ(good.size(), 72u + 1748u);

  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string reason;  // in the line that says the file was not read
  };
  const Case cases[] = {
      {"one byte longer", [](std::vector<uint8_t>& f) { f.push_back(0); },
       "it holds 1821 bytes, not the 1820 of this game's autosave"},
      {"one byte shorter", [](std::vector<uint8_t>& f) { f.pop_back(); },
       "it holds 1819 bytes, not the 1820 of this game's autosave"},
      {"magic", [](std::vector<uint8_t>& f) { f[7] = '2'; }, "it does not begin with TOVRAS01"},
      {"version", [](std::vector<uint8_t>& f) { f[8] = 2; }, "it is of version 2, not 1"},
      {"written by the other game", [](std::vector<uint8_t>& f) { f[12] = 1; }, "it is the other game's autosave"},
      {"payload length", [](std::vector<uint8_t>& f) { f[64] ^= 1; }, "its record length 1749 is not this game's 1748"},
      {"payload altered", [](std::vector<uint8_t>& f) { f[72 + 100] ^= 0x40; }, "its record does not match its checksum"},
      {"payload hash", [](std::vector<uint8_t>& f) { f[68] ^= 1; }, "its record does not match its checksum"},
      {"hp zero with a matching hash",
       [](std::vector<uint8_t>& f) {
         for (int i = 0; i < 4; ++i) f[72 + 12 + i] = 0;
         uint32_t h = fnv1a32(f.data() + 72, 1748);
         for (int i = 0; i < 4; ++i) f[68 + i] = static_cast<uint8_t>(h >> (8 * i));
       },
       "the record it holds is no save"},
  };
  const std::string kept_path = rt.autosave_path;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A file of its own per case: each refused file is said once a run.
    rt.autosave_path = dir.path + "/case" + std::to_string(n++) + ".autosave";
    std::vector<uint8_t> bad = good;
    c.damage(bad);
    ASSERT_TRUE(platform::write_file_atomic(rt.autosave_path, bad));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(read_autosave_file(rt));
    EXPECT_FALSE(read_autosave_file(rt));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The autosave file " + rt.autosave_path + " was not read: " + c.reason +
                  "; the auto slot stays empty, and the file is kept as " + rt.autosave_path +
                  ".unreadable before the next autosave\n");
    EXPECT_EQ(rt.auto_loaded, 0);
    EXPECT_TRUE(rt.auto_record.empty());
    EXPECT_FALSE(rt.arm_auto_slot_load());
  }
  rt.autosave_path = kept_path;
  platform::write_file_atomic(rt.autosave_path, good);
  EXPECT_TRUE(read_autosave_file(rt));
  fs::remove(rt.autosave_path);
  EXPECT_FALSE(read_autosave_file(rt));
}

// What stands at the autosave path and is no autosave is moved aside (to a
// numbered name when the first is taken) before an autosave replaces it; an
// autosave of the game's own is replaced in place, and a FIFO is never read
// nor replaced.
TEST(SaveSlots, AFileThatIsNoAutosaveIsKeptAsideBeforeTheNextAutosave) {
  TempDir dir;
  DojaRuntime rt;
  setup(rt, dir.path);
  const std::string path = rt.autosave_path;
  const std::vector<std::pair<std::string, std::string>> junk = {{std::string(1820, 'x'), ".unreadable"},
                                                                 {"short", ".unreadable.1"}};
  for (const auto& [bytes, kept] : junk) {
    SCOPED_TRACE(kept);
    ASSERT_TRUE(platform::write_file_atomic(path, bytes));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(autosave(rt, record(false, 33)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The unreadable autosave file " + path + " is kept as " + path + kept + "\n");
    std::string aside;
    ASSERT_TRUE(platform::read_file(path + kept, aside));
    EXPECT_EQ(aside, bytes);
    EXPECT_TRUE(read_autosave_file(rt)) << "the new autosave in its place";
  }
  testing::internal::CaptureStderr();
  ASSERT_TRUE(autosave(rt, record(false, 34)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(platform::path_exists(path + ".unreadable.2"));

  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(read_autosave_file(rt));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The autosave file " + path + " was not read: it is not a regular file; the auto slot stays empty\n");
  // Nor is it replaced: the autosave fails, said once, and the FIFO stays.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(autosave(rt, record(false, 35)));
  EXPECT_FALSE(autosave(rt, record(false, 36)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot write the save file " + path + ": it is not a regular file\n");
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(platform::path_exists(path + ".unreadable.2")) << "a FIFO holds nothing to keep";
}

namespace {

// A host that keeps the notices shown in the window.
struct NoticeHost : HostInterface {
  std::vector<std::string> notices;
  void show_notice(DojaRuntime&, const std::string& text, int32_t) override { notices.push_back(text); }
};

}  // namespace

// A .sav or an .autosave its owner made read-only (or a link to one) is
// left as it is, bytes and mode, though its folder would let a rename
// replace it: the save fails, is said once on standard error and at every
// failure in the window, with the system's reason, and play goes on (the
// .sav stays to be written, the auto slot as it was).
TEST(SaveSlots, ReadOnlySavesAreLeftAsTheyAre) {
  struct Case {
    const char* name;
    bool autosave;  // else the .sav
    bool through_link;
    mode_t mode;
  };
  const std::vector<Case> cases = {
      {".sav 0444", false, false, 0444},     {".sav 0400", false, false, 0400},
      {".sav through a link", false, true, 0444}, {".autosave 0444", true, false, 0444},
      {".autosave 0400", true, false, 0400}, {".autosave through a link", true, true, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    NoticeHost host;  // outlives the runtime, which may call it at its end
    DojaRuntime rt;
    setup(rt, dir.path);
    rt.set_host(&host);
    const std::string file = dir.path + (c.autosave ? "/kept.autosave" : "/kept.sav");
    std::string& path = c.autosave ? rt.autosave_path : rt.sav_path;
    if (c.through_link) {
      path = dir.path + (c.autosave ? "/linked.autosave" : "/linked.sav");
      fs::create_symlink(file, path);
    } else {
      path = file;
    }
    // A whole autosave of an earlier place, so that only its mode keeps it.
    if (c.autosave) {
      ASSERT_TRUE(autosave(rt, record(false, 20)));
    } else {
      ASSERT_TRUE(platform::write_file_atomic(file, std::vector<uint8_t>(7, 0x11)));
    }
    std::vector<uint8_t> old;
    ASSERT_TRUE(platform::read_file(file, old));
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
      if (c.autosave) {
        EXPECT_FALSE(autosave(rt, record(false, 33)));
        EXPECT_EQ(rt.auto_record, record(false, 20)) << "the auto slot stays as it was";
      } else {
        rt.dirty = 1;
        rt.flush_scratchpad();
        EXPECT_EQ(rt.dirty, 1) << "not counted as saved";
      }
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Cannot write the save file " + path + ": Permission denied\n");
    EXPECT_EQ(host.notices, std::vector<std::string>(2, "存档写入失败: Permission denied"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    ::chmod(file.c_str(), 0644);
    std::vector<uint8_t> back;
    ASSERT_TRUE(platform::read_file(file, back));
    EXPECT_EQ(back, old);
    if (c.through_link) {
      EXPECT_TRUE(fs::is_symlink(path));
    }
    for (const auto& e : fs::directory_iterator(dir.path))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// An unusable .autosave made read-only is not moved aside either: it stays
// where it is, and the autosave says it cannot be written.
TEST(SaveSlots, AReadOnlyUnusableAutosaveIsNotMovedAside) {
  TempDir dir;
  NoticeHost host;
  DojaRuntime rt;
  setup(rt, dir.path);
  rt.set_host(&host);
  const std::vector<uint8_t> noise(40, 0x5C);
  ASSERT_TRUE(platform::write_file_atomic(rt.autosave_path, noise));
  ASSERT_EQ(::chmod(rt.autosave_path.c_str(), 0444), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(autosave(rt, record(false, 33)));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Cannot write the save file " + rt.autosave_path + ": Permission denied\n");
  EXPECT_EQ(host.notices, std::vector<std::string>{"存档写入失败: Permission denied"});
  EXPECT_FALSE(fs::exists(rt.autosave_path + ".unreadable"));
  ::chmod(rt.autosave_path.c_str(), 0644);
  std::vector<uint8_t> back;
  ASSERT_TRUE(platform::read_file(rt.autosave_path, back));
  EXPECT_EQ(back, noise);
}

// The temporary an autosave writes is its process's own; at the read of the
// autosave, before this program writes one, the copies killed writes left
// go, whatever pid they are named with (a gone process's, this process's, a
// running one's). A copy a live writer holds (another program on the same
// folder) and other names stay.
TEST(SaveSlots, StaleCopiesOfTheAutosaveGoAtItsRead) {
  TempDir dir;
  DojaRuntime rt;
  setup(rt, dir.path);
  const pid_t gone = ::fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(gone, &status, 0), gone);
  const std::string& a = rt.autosave_path;
  const std::vector<std::string> removed = {a + ".tmp" + std::to_string(gone),
                                            a + ".tmp" + std::to_string(::getpid()),
                                            a + ".tmp" + std::to_string(::getppid()) + ".1"};
  const std::vector<std::string> kept = {a + ".tmp", a + ".tmp" + std::to_string(gone) + "b",
                                         rt.sav_path + ".tmp" + std::to_string(gone)};
  for (const std::string& f : removed) ASSERT_TRUE(platform::write_file_atomic(f, std::string("torn"), false));
  for (const std::string& f : kept) ASSERT_TRUE(platform::write_file_atomic(f, std::string("torn"), false));
  const tovra::test::OwnTemporaries live({{a, a + ".tmp" + std::to_string(gone) + ".2"}});
  ASSERT_TRUE(live.made());
  EXPECT_FALSE(read_autosave_file(rt));
  for (const std::string& f : removed) EXPECT_FALSE(fs::exists(f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::exists(live.names()[0])) << "a live writer's copy stays, whatever pid it is named with";
}

TEST(SaveSlots, WriterRefusesImplausibleCaptures) {
  TempDir dir;
  DojaRuntime rt;
  setup(rt, dir.path);
  EXPECT_FALSE(autosave(rt, record(false, 0)));
  EXPECT_FALSE(autosave(rt, std::vector<uint8_t>(100, 1)));
  EXPECT_FALSE(platform::path_exists(rt.autosave_path));
  rt.autosave_path.clear();
  EXPECT_FALSE(autosave(rt, record(false, 5)));
  // An unwritable place keeps the previous slot and reports failure.
  setup(rt, dir.path);
  ASSERT_TRUE(autosave(rt, record(false, 5)));
  rt.autosave_path = dir.path + "/missing/x.autosave";
  EXPECT_FALSE(autosave(rt, record(false, 6)));
  EXPECT_EQ(rt.auto_record, record(false, 5));
}

TEST(SaveSlots, ManualSlotTimeComesFromTheAutosaveWhileTheRecordIsUnchanged) {
  TempDir dir;
  DojaRuntime rt;
  setup(rt, dir.path);
  EXPECT_FALSE(manual_slot_valid(rt));
  SaveSlotSummary none = read_manual_slot_summary(rt);
  EXPECT_EQ(none.valid, 0);
  EXPECT_EQ(none.scene, 5);

  put_manual(rt, record(false, 70, 2, 3));
  rt.flush_scratchpad();
  EXPECT_TRUE(manual_slot_valid(rt));
  rt.last_save_time = 1000;
  EXPECT_EQ(read_manual_slot_summary(rt).save_time, 1000);
  rt.last_save_time = 0;
  EXPECT_EQ(read_manual_slot_summary(rt).save_time, platform::file_mtime_seconds(rt.sav_path));

  rt.last_save_time = 5000;
  ASSERT_TRUE(autosave(rt, record(false, 33)));
  EXPECT_EQ(rt.auto_manual_time, 5000);
  rt.last_save_time = 0;
  EXPECT_EQ(read_manual_slot_summary(rt).save_time, 5000);  // hash still matches
  put_manual(rt, record(false, 71, 2, 3));                      // a new manual save changes the hash
  rt.last_save_time = 6000;
  EXPECT_EQ(read_manual_slot_summary(rt).save_time, 6000);
}

TEST(SaveSlots, PlaceNamesAndTimes) {
  DojaRuntime rt;
  std::vector<std::string> cyber{"", "ネット1"}, real{"秋原町"};
  rt.set_location_names(cyber, real);
  EXPECT_TRUE(cyber.empty());
  EXPECT_TRUE(real.empty());
  EXPECT_EQ(area_label(rt, 3, 1, 0), "ネット1");
  EXPECT_EQ(area_label(rt, 3, 0, 0), "电脑世界 #0");
  EXPECT_EQ(area_label(rt, 3, -2, 0), "电脑世界 #-2");
  EXPECT_EQ(area_label(rt, 5, 9, 0), "秋原町");
  EXPECT_EQ(area_label(rt, 5, 0, 7), "现实区域 #7");
  EXPECT_EQ(format_slot_time(0), "--:--");
  EXPECT_EQ(format_slot_time(-5), "--:--");
  EXPECT_EQ(format_slot_time(86400 * 200).size(), 11u);
}

TEST(SaveSlots, ArmingAndLoadRequests) {
  TempDir dir;
  DojaRuntime rt;
  setup(rt, dir.path);
  EXPECT_FALSE(rt.arm_auto_slot_load());
  ASSERT_TRUE(autosave(rt, record(false, 12)));
  EXPECT_TRUE(rt.arm_auto_slot_load());
  EXPECT_EQ(rt.auto_armed, 1);
  rt.disarm_auto_slot_load();
  EXPECT_EQ(rt.auto_armed, 0);
  rt.load_request = 2;
  EXPECT_EQ(rt.take_load_request(), 2);
  EXPECT_EQ(rt.take_load_request(), 0);
}
