// Hostile input: every reader bounds what it allocates, and the heap budget
// turns a huge Java allocation into OutOfMemoryError.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "alloc_probe.h"
#include "host/config/host_settings.h"
#include "host/shell/runtime_init.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/heap_budget.h"
#include "runtime/gfx/images.h"
#include "runtime/io/jar.h"
#include "runtime/io/save_slots.h"
#include "runtime/io/scratchpad.h"
#include "runtime/sound/mld.h"
#include "runtime/translation.h"
#include "tools/fixtures/mld_writer.h"
#include "tools/fixtures/zip_writer.h"

using limits_test::AllocProbe;
using namespace tovra;

namespace {

constexpr size_t kMiB = 1u << 20;

// A GIF of 35 bytes whose screen and frame claim 65,535 x 65,535 pixels.
std::vector<uint8_t> hostile_gif(uint16_t w, uint16_t h) {
  // The fixed parts add up to 35 bytes whatever the size claimed: the width and height are only
  // numbers in the header, so a tiny file can ask for a huge picture.
  std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
  // GIF stores 16-bit numbers low byte first: 300, or 0x012C, is pushed as 0x2C, 0x01.
  auto u16 = [&](uint16_t v) {
    g.push_back(static_cast<uint8_t>(v));
    g.push_back(static_cast<uint8_t>(v >> 8));
  };
  u16(w);
  u16(h);
  g.insert(g.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});  // two-entry global table
  g.push_back(0x2C);
  // The frame sits at 0,0 and has the size of the screen, so both places where a decoder could
  // take its buffer size make the same claim.
  u16(0);
  u16(0);
  u16(w);
  u16(h);
  g.push_back(0);
  g.insert(g.end(), {2, 2, 0x44, 0x01, 0, 0x3B});
  return g;
}

TEST(HostileGif, AHugeScreenIsRefusedWithoutAllocatingIt) {
  const std::vector<uint8_t> gif = hostile_gif(65535, 65535);
  ASSERT_EQ(gif.size(), 35u);
  ImageData img;
  PaletteData pal;
  // Made after the input is built, so that the vector's own memory is not measured. 65,535 x
  // 65,535 is over four thousand million pixels, so an allocation made from the header would stand
  // far above the 64 KiB allowed below.
  AllocProbe probe;
  EXPECT_FALSE(decode_gif(gif.data(), gif.size(), img, pal));
  EXPECT_LT(probe.largest(), 64u << 10);
  EXPECT_EQ(img.width, 0);
  EXPECT_TRUE(img.indices.empty());

  // The cap itself decodes; one pixel more on either side does not.
  const uint16_t cap = static_cast<uint16_t>(kMaxGifSide);
  for (auto [w, h, ok] : {std::tuple{cap, uint16_t{1}, true}, std::tuple{uint16_t{1}, cap, true},
                          std::tuple{uint16_t(cap + 1), uint16_t{1}, false},
                          std::tuple{uint16_t{1}, uint16_t(cap + 1), false}}) {
    const std::vector<uint8_t> g = hostile_gif(w, h);
    ImageData i;
    EXPECT_EQ(decode_gif(g.data(), g.size(), i, pal), ok) << w << "x" << h;
    if (ok) {
      // Two bytes of picture data cannot fill these sizes, yet the index buffer must still have
      // one entry for each pixel.
      EXPECT_EQ(i.indices.size(), static_cast<size_t>(w) * h);
    }
  }
}

TEST(HostileJar, AnEntryClaimingFourGigabytesAllocatesNoMoreThanTheCap) {
  // Inflates to a little more than the cap; the header claims 0xFFFFFFFF.
  const std::vector<uint8_t> zeros(kMaxJarEntryBytes + kMiB, 0);
  fixtures::ZipEntry e;
  e.name = "big.dat";
  e.data = fixtures::raw_deflate(zeros);
  // Method 8 is deflate in the ZIP format. The data is deflated already, which leaves the test
  // free to put a false uncompressed size beside it.
  e.method = 8;
  e.raw = true;
  e.uncompressed_size = 0xFFFFFFFFu;
  fixtures::ZipWriter z;
  z.add(e);
  z.add_stored("after", std::string("still found"));
  const std::vector<uint8_t> archive = z.finish();

  StreamData s;
  {
    AllocProbe probe;
    ASSERT_TRUE(jar_inflate_entry(archive.data(), archive.size(), "big.dat", s));
    // Fails if the output buffer is sized from the header, and also if a growing buffer is allowed
    // to double past the cap.
    EXPECT_LE(probe.largest(), kMaxJarEntryBytes);
  }
  EXPECT_EQ(s.bytes.size(), kMaxJarEntryBytes);  // cut at the cap, as a damaged stream is
  EXPECT_EQ(std::count(s.bytes.begin(), s.bytes.end(), 0), static_cast<long>(s.bytes.size()));
  // The entry behind the false one must still be found, so the lookup cannot depend on the
  // uncompressed size claimed before it.
  ASSERT_TRUE(jar_inflate_entry(archive.data(), archive.size(), "after", s));
  EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.end()), "still found");

  // An honest size far above the first buffer still comes out whole.
  std::vector<uint8_t> ramp(3 * kMiB + 17);
  // i * 31 alone repeats every 256 bytes. The i >> 9 term shifts the pattern every 512, so a block
  // that is lost, repeated or misplaced while the buffer grows shows up in the comparison.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
  fixtures::ZipWriter honest;
  honest.add_deflated("r", ramp);
  const std::vector<uint8_t> a2 = honest.finish();
  ASSERT_TRUE(jar_inflate_entry(a2.data(), a2.size(), "r", s));
  EXPECT_EQ(s.bytes, ramp);
}

// Gives each test a private directory, removed afterwards, and a way to make a file of a given
// size filled with one byte.
class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = platform::make_private_temp_dir("tovra_limits_"); ASSERT_FALSE(dir_.empty()); }
  void TearDown() override { platform::remove_tree(dir_); }
  std::string write(const std::string& name, size_t size, uint8_t fill) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << std::string(size, static_cast<char>(fill));
    return path;
  }
  std::string dir_;
};

// An entry that would inflate past the cap is cut there with a line naming
// it and the limit, once; one of exactly the cap comes out whole, unsaid.
TEST_F(TempFiles, AnEntryCutAtTheCapIsSaidWithItsNameAndTheLimit) {
  fixtures::ZipWriter z;
  z.add_deflated("exact.dat", std::vector<uint8_t>(kMaxJarEntryBytes, 0));
  z.add_deflated("over.dat", std::vector<uint8_t>(kMaxJarEntryBytes + 1, 0));
  const std::vector<uint8_t> archive = z.finish();
  // 16777216 is 16 x 1,048,576. The text is spelled out here, so a change to kMaxJarEntryBytes
  // needs a change to this line too.
  const std::string limit = " inflates past the limit of 16777216 bytes for one entry: it is cut there\n";
  StreamData s;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(jar_inflate_entry(archive.data(), archive.size(), "exact.dat", s));
  EXPECT_EQ(s.bytes.size(), kMaxJarEntryBytes);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  // Two reads, both cut at the cap, but the captured text below holds the line a single time.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(jar_inflate_entry(archive.data(), archive.size(), "over.dat", s));
    EXPECT_EQ(s.bytes.size(), kMaxJarEntryBytes);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "The entry over.dat of an archive the game opened" + limit);

  // From the game's JAR file the line names the file too.
  const std::string path = dir_ + "/game.jar";
  ASSERT_TRUE(platform::write_file_atomic(path, archive, false));
  const std::shared_ptr<JarArchive> jar = JarArchive::open(path);
  ASSERT_TRUE(jar);
  std::vector<uint8_t> out;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(jar->read("exact.dat", out));
  EXPECT_EQ(out.size(), kMaxJarEntryBytes);
  // The leading slash is accepted in the lookup and left out of the message. The line appears
  // again although the same entry name was reported above, because this one comes from an opened
  // JAR file.
  ASSERT_TRUE(jar->read("/over.dat", out));
  EXPECT_EQ(out.size(), kMaxJarEntryBytes);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "The entry over.dat of the JAR file " + path + limit);
}

TEST_F(TempFiles, OversizedSaveFilesAreNeverReadWhole) {
  DojaRuntime rt;
  // The 3,164 bytes are the 64 before the data area and its 3,100 bytes, so index 64 is the first
  // byte a .sav may replace.
  rt.scratchpad.assign(3164, 0x11);  // data offset 64, a 3,100-byte data area
  configure_scratchpad(rt);
  ASSERT_EQ(rt.data_offset, 64u);

  rt.sav_path = write("g.sp.sav", 8 * kMiB, 0x22);
  {
    // The probe starts after write(), which itself builds an 8 MiB string. From here the limit of
    // 1 MiB only holds if the file's size is checked before its content is read.
    AllocProbe probe;
    rt.load_sav_overlay();
    EXPECT_LT(probe.largest(), kMiB);
  }
  EXPECT_EQ(rt.scratchpad[64], 0x11) << "a .sav larger than the data area is ignored whole";
  // Exactly the size of the data area, the largest that is accepted: the first and the last data
  // byte both change.
  rt.sav_path = write("g.sp.sav", 3100, 0x33);
  rt.load_sav_overlay();
  EXPECT_EQ(rt.scratchpad[64], 0x33);
  EXPECT_EQ(rt.scratchpad.back(), 0x33);

  rt.autosave_path = write("g.sp.sav.autosave", 8 * kMiB, 0x44);
  {
    AllocProbe probe;
    // The autosave has its own reader, which has to refuse by size as well and leave auto_loaded
    // at 0.
    EXPECT_FALSE(read_autosave_file(rt));
    EXPECT_LT(probe.largest(), kMiB);
  }
  EXPECT_EQ(rt.auto_loaded, 0);
}

// A stream replaces one resource: never more than a JAR entry, and a pack's
// streams together stay under 64 MB whatever sizes the pack asks for.
TEST_F(TempFiles, TranslationPackStreamsAreBounded) {
  // Each stream holds one character but asks through orig_len to be padded to a great length. The
  // key is written in decimal and read as hexadecimal, which agrees for the keys 1 to 6 used here.
  auto stream = [](int key, uint64_t orig_len) {
    return "{\"jp_fnv1a\":\"" + std::to_string(key) + "\",\"orig_len\":" + std::to_string(orig_len) +
           ",\"entries\":[{\"zh\":\"x\"}]}";
  };
  std::string pack = "{\"streams\":[" + stream(1, kMaxJarEntryBytes + 1);
  // Five streams of 16 MiB ask for 80 MiB. Streams 2 to 5 reach 64 MiB exactly and are kept;
  // stream 6 would pass it and is dropped, while the load as a whole still succeeds.
  for (int k = 2; k <= 6; ++k) pack += "," + stream(k, kMaxJarEntryBytes);
  pack += "]}";
  const std::string path = dir_ + "/qeb_zh.json";
  std::ofstream(path, std::ios::binary) << pack;
  TranslationTable t;
  ASSERT_TRUE(t.load_json(path));
  EXPECT_EQ(t.find(1), nullptr) << "larger than any resource";
  for (int k = 2; k <= 5; ++k) {
    ASSERT_NE(t.find(static_cast<uint64_t>(k)), nullptr) << k;
    EXPECT_EQ(t.find(static_cast<uint64_t>(k))->size(), kMaxJarEntryBytes);
  }
  EXPECT_EQ(t.find(6), nullptr) << "past the pack's total";
  // Refused streams are not charged: had stream 1 counted towards the total, stream 5 would no
  // longer fit.
  EXPECT_EQ(t.stream_bytes, 4 * kMaxJarEntryBytes);
}

TEST_F(TempFiles, AnOversizedControlsFileIsTreatedAsMissing) {
  for (size_t padding : {size_t{0}, size_t{1} << 20}) {
    const std::string path = dir_ + "/controls.cfg";
    // The name stands on the first line and the padding in a comment after it. A reader that
    // merely stopped at a limit would still pick up the name, so the second round shows that the
    // file is ignored whole.
    std::ofstream(path, std::ios::binary) << "player_name=Hostile\n#" << std::string(padding, 'x') << "\n";
    HostSettings s;
    s.config.config_path = path;
    s.load();
    EXPECT_EQ(s.config.player_name == "Hostile", padding == 0) << padding;
  }
}

TEST(HostileMld, LongScoresStopAtTheirBounds) {
  fixtures::MldTrack t;
  // 70,000 notes against a bound of 65,536. parse_mld() still returns true: a long score is cut
  // and what was read before the bound is kept.
  for (int i = 0; i < 70000; ++i) t.note(1, 0, 60, 1);
  fixtures::MldTrack cues;
  for (int i = 0; i < 3000; ++i) cues.cue(1, true);
  // Cues and tempo changes share a track but have separate bounds, so filling up the cues does not
  // stop the tempo list from growing to its own limit.
  for (int i = 0; i < 6000; ++i) cues.tempo(1, 2, 100);
  const std::vector<uint8_t> notes = fixtures::MldWriter().track(t).build();
  const std::vector<uint8_t> timed = fixtures::MldWriter().track(cues).adpcm(std::vector<uint8_t>(64, 0x17)).build();
  MldScore a, b;
  ASSERT_TRUE(parse_mld(notes.data(), notes.size(), a));
  EXPECT_EQ(a.notes.size(), 65536u);
  ASSERT_TRUE(parse_mld(timed.data(), timed.size(), b));
  EXPECT_EQ(b.cues.size(), 1024u);
  EXPECT_EQ(b.tempo.size(), 4096u);  // the start tempo and 4,095 read
  // The timing must still work out a length from lists that were cut.
  EXPECT_GT(mld_timing(b).frame_count, 0u);
}

TEST(HeapBudget, AnAllocationPastTheBudgetIsOutOfMemory) {
  DojaRuntime rt;
  EXPECT_EQ(rt.heap_budget, kDefaultHeapBudget);
  const uint64_t records = rt.object_count();
  EXPECT_THROW(new_byte_array(rt, 0x40000000), JavaOutOfMemoryError);
  // At four bytes an element this is 0x1FFFFFFC0 bytes, which does not fit in 32 bits, so the size
  // has to be worked out in a wider type before it is compared with the budget.
  EXPECT_THROW(new_int_array(rt, 0x7FFFFFF0), JavaOutOfMemoryError);
  EXPECT_THROW(new_ref_array(rt, 0x7FFFFFF0), JavaOutOfMemoryError);
  EXPECT_THROW(new_object(rt, 0, 0x7FFFFFFF, 0x7FFFFFFF), JavaOutOfMemoryError);
  EXPECT_THROW(new_byte_array_2d(rt, 16, 0x7FFFFFF0), JavaOutOfMemoryError);
  // Nothing was charged or appended by the refused ones, bar the outer array.
  EXPECT_EQ(rt.heap_charged, 16u * 4u);
  EXPECT_EQ(rt.object_count(), records + 1);
  // The budget holds for many arrays together, exactly at its edge.
  rt.heap_budget = rt.heap_charged + 3000;
  new_byte_array(rt, 1000);
  new_int_array(rt, 500);
  EXPECT_THROW(new_byte_array(rt, 1), JavaOutOfMemoryError);
  EXPECT_THROW(new_byte_array(rt, -1), JavaException) << "a negative size stays the Java error it was";
  try {
    new_byte_array(rt, 0x7FFFFFF0);
  } catch (const JavaOutOfMemoryError& e) {
    EXPECT_STREQ(e.what(), "java.lang.OutOfMemoryError");
    // requested is the size of this one allocation, without what is already charged.
    EXPECT_EQ(e.requested, 0x7FFFFFF0u);
    EXPECT_EQ(e.budget, rt.heap_budget);
  }
}

TEST(HeapBudget, TheProgramsRefuseASettingThatIsNoPositiveNumber) {
  struct Case {
    const char* text;  // nullptr: not set
    bool ok;
    uint64_t budget;
  };
  // The edges are 1 and 1,048,576 MB, which is 2^20 MB or 2^40 bytes, with 0 and 1,048,577 just
  // outside. An empty text is refused, unlike a variable that is not set, which gives the default.
  // Signs, spaces, trailing letters and hexadecimal are refused too.
  const Case cases[] = {
      {nullptr, true, kDefaultHeapBudget}, {"1", true, uint64_t{1} << 20}, {"512", true, uint64_t{512} << 20},
      {"1048576", true, uint64_t{1} << 40}, {"0", false, 0},      {"1048577", false, 0},
      {"-4", false, 0},                     {"+4", false, 0},      {"12x", false, 0},
      {" 8", false, 0},                     {"abc", false, 0},     {"", false, 0},
      {"99999999999", false, 0},            {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    if (c.text) ::setenv("TOVRA_HEAP_BUDGET_MB", c.text, 1);
    else ::unsetenv("TOVRA_HEAP_BUDGET_MB");
    // No accepted setting gives 7, so a success that forgot to store the budget would be noticed.
    uint64_t budget = 7;
    std::string refusal;
    const bool ok = heap_budget_setting(budget, refusal);
    const std::string shown = c.text ? c.text : "(unset)";
    EXPECT_EQ(ok, c.ok) << shown;
    if (c.ok) {
      EXPECT_EQ(budget, c.budget) << shown;
      EXPECT_EQ(refusal, "") << shown;
    } else {
      // text is not null here, because the only case without a text is one that is accepted.
      EXPECT_EQ(refusal, std::string("TOVRA_HEAP_BUDGET_MB: refused: '") + c.text +
                             "' is not a whole number of MB from 1 to 1048576")
          << shown;
    }
  }
  ::unsetenv("TOVRA_HEAP_BUDGET_MB");
}

TEST(FileLimits, AFileIsJudgedByItsSizeBeforeItIsRead) {
  const std::string dir = platform::make_private_temp_dir("tovra_limits_");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/f.bin";
  std::ofstream(path, std::ios::binary) << std::string(1000, 'x');
  testing::internal::CaptureStderr();
  // The limit is inclusive: 1,000 bytes pass a limit of 1,000 and fail one of 999.
  EXPECT_TRUE(file_within_limit(path, 1000, "test file"));
  // True only means not too large, so a caller must still handle a file that cannot be opened.
  // Nothing is printed in these cases either.
  EXPECT_TRUE(file_within_limit(dir + "/missing", 1, "test file")) << "a missing file is its reader's to report";
  EXPECT_TRUE(file_within_limit(dir, 1, "test file")) << "so is a folder";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(file_within_limit(path, 999, "test file"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The test file " + path + " is too large: 1000 bytes, more than the limit of 999 bytes\n");
  // This test has no fixture to clean up for it. The checks above are EXPECTs, which carry on
  // after a failure, so the directory is still removed.
  platform::remove_tree(dir);
}

TEST(HeapBudget, TheSettingSetsTheBudget) {
  for (auto [text, want] : {std::pair{"3", uint64_t{3} << 20}, std::pair{"0", kDefaultHeapBudget},
                            std::pair{"-4", kDefaultHeapBudget}, std::pair{"12x", kDefaultHeapBudget},
                            std::pair{"99999999999", kDefaultHeapBudget}}) {
    ::setenv("TOVRA_HEAP_BUDGET_MB", text, 1);
    // The runtime takes its budget from the environment when it is constructed, so the variable
    // has to be set before this line. It has no way to refuse here: a bad text leaves the default
    // budget, where heap_budget_setting() returns false with a message.
    DojaRuntime rt;
    EXPECT_EQ(rt.heap_budget, want) << text;
  }
  ::unsetenv("TOVRA_HEAP_BUDGET_MB");
}

}  // namespace
