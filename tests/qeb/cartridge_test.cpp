// The generated cartridge: both forms on disk match the builder, its GIFs
// decode with giflib to the pattern it promises, its archives open with
// Info-ZIP's unzip, and the service's slices of the fresh image are the
// bytes the installed image holds in place.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/jar.h"
#include "tests/qeb/cartridge_env.h"
#include "tools/fixtures/zip_writer.h"

namespace {

namespace cart = tovra::fixtures::qeb_cartridge;
namespace platform = tovra::platform;
using qeb_test::be32;

std::vector<uint8_t> file(const std::string& path) {
  std::vector<uint8_t> b;
  EXPECT_TRUE(platform::read_file(path, b)) << path;
  return b;
}

TEST(CartridgeFiles, BothFormsOnDiskMatchTheBuilder) {
  // The installed builds are kept for the messages' check below: building a
  // cartridge is the slow part of this test.
  std::vector<uint8_t> installed_jar[2];
  for (cart::Form form : {cart::Form::Installed, cart::Form::Fresh}) {
    for (const char* build : {"QeB_jp", "QeB"}) {
      const cart::Build b = build == std::string("QeB") ? cart::Build::En : cart::Build::Jp;
      const cart::Cartridge c = cart::build(form, b);
      const std::string dir = std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/" +
                              (form == cart::Form::Installed ? "installed" : "fresh") + "/assets/" + build;
      EXPECT_EQ(file(dir + "/bin/QeB.jar"), c.jar) << dir;
      EXPECT_EQ(file(dir + "/sp/QeB.sp"), c.sp) << dir;
      if (form == cart::Form::Installed) installed_jar[b == cart::Build::En] = c.jar;
    }
  }
  // Each build's system messages read as its own build's: Shift_JIS bytes
  // early in the JP build's, none in the EN build's.
  for (cart::Build b : {cart::Build::Jp, cart::Build::En}) {
    tovra::DojaRuntime rt;
    const std::string dir = platform::make_private_temp_dir("tovra_cart_build");
    rt.jar_path = dir + "/QeB.jar";
    ASSERT_TRUE(platform::write_file_atomic(rt.jar_path, installed_jar[b == cart::Build::En]));
    const std::vector<uint8_t> mes = tovra::read_jar_entry(rt, "data/new/sys_mes2.dat");
    ASSERT_GE(mes.size(), 90u);
    bool high = false;
    for (size_t i = 0; i < 90; ++i) high = high || mes[i] >= 0x80;
    EXPECT_EQ(high, b == cart::Build::Jp);
    platform::remove_tree(dir);
  }
}

TEST(CartridgeLayout, DataFileMelodyArchiveAndSystemBlock) {
  const cart::Cartridge installed = cart::build(cart::Form::Installed);
  const cart::Cartridge fresh = cart::build(cart::Form::Fresh);
  ASSERT_EQ(installed.sp.size(), static_cast<size_t>(cart::kImageSize));
  ASSERT_NE(installed.sp.size() % 100, 64u);  // no 64-byte header: positions are file offsets
  // The service's two slices are the same in both forms.
  auto slice = [](const std::vector<uint8_t>& sp, int32_t from, int32_t n) {
    return std::vector<uint8_t>(sp.begin() + from, sp.begin() + from + n);
  };
  EXPECT_EQ(slice(fresh.sp, cart::kDataFilePos, cart::kDataFileSize),
            slice(installed.sp, cart::kDataFilePos, cart::kDataFileSize));
  EXPECT_EQ(slice(fresh.sp, cart::kMelodyPos, cart::kMelodySize), slice(installed.sp, cart::kMelodyPos, cart::kMelodySize));
  // The data file's head lists the block sizes, which the installed system block repeats.
  const std::vector<int32_t> sys = cart::system_block(cart::Form::Installed);
  int32_t pos = cart::kDataBlockPos;
  for (int32_t n = 0; n < cart::kDataBlockCount; ++n) {
    const auto stored = cart::data_block_stored(n);
    EXPECT_EQ(be32(installed.sp, static_cast<size_t>(cart::kDataFilePos + 4 * n)), static_cast<int32_t>(stored.size()));
    EXPECT_EQ(sys[n], static_cast<int32_t>(stored.size()));
    EXPECT_EQ(slice(installed.sp, pos, static_cast<int32_t>(stored.size())), stored) << "block " << n;
    pos += static_cast<int32_t>(stored.size());
  }
  EXPECT_LE(pos, cart::kScenarioBase);
  EXPECT_EQ(sys[48], cart::kScenarioBase);
  EXPECT_EQ(sys[49], 1);
  for (int32_t i = 0; i < 75; ++i) EXPECT_EQ(be32(fresh.sp, static_cast<size_t>(4 * i)), 0);
  for (int32_t i = 0; i < 75; ++i) EXPECT_EQ(be32(installed.sp, static_cast<size_t>(4 * i)), sys[i]);
  EXPECT_EQ(be32(installed.sp, cart::kFlagPos), cart::kMelodyPos);
  EXPECT_EQ(be32(installed.sp, cart::kFlagPos + 4), cart::kMelodySize);
  EXPECT_EQ(std::string(installed.sp.begin() + cart::kAppArgPos, installed.sp.begin() + cart::kAppArgPos + 5), "10000");
  // The scenario area: block 7 and blocks 8..12 where their readers look.
  const int32_t b7 = cart::kScenarioBase + 8520;
  const auto s7 = cart::scenario_block_stored(7);
  EXPECT_EQ(slice(installed.sp, b7, static_cast<int32_t>(s7.size())), s7);
  EXPECT_EQ(sys[42], static_cast<int32_t>(s7.size()));
  EXPECT_LE(cart::kScenarioBase + 37120 + 240, cart::kFlagPos);  // the ranking file still fits
}

// giflib decodes every cartridge picture to the builder's pattern.
struct Memory {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};
int read_memory(GifFileType* gif, GifByteType* out, int n) {
  auto* m = static_cast<Memory*>(gif->UserData);
  const size_t k = std::min<size_t>(static_cast<size_t>(n), m->bytes->size() - m->pos);
  std::memcpy(out, m->bytes->data() + m->pos, k);
  m->pos += k;
  return static_cast<int>(k);
}

TEST(CartridgeImages, GifsDecodeWithGiflib) {
  struct Case {
    int32_t w, h, seed;
  } cases[] = {{180, 60, 100}, {64, 88, 44}, {64, 8, 0}, {24, 16, 39}, {240, 240, 7}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = cart::gif(c.w, c.h, c.seed);
    Memory m{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&m, read_memory, &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << c.w << "x" << c.h;
    ASSERT_EQ(gif->SWidth, c.w);
    ASSERT_EQ(gif->SHeight, c.h);
    ASSERT_EQ(gif->ImageCount, 1);
    const GifByteType* px = gif->SavedImages[0].RasterBits;
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x)
        ASSERT_EQ(px[y * c.w + x], (x / 4 + y / 4 + c.seed) % 16) << x << "," << y;
    const GifColorType col = gif->SColorMap->Colors[3];
    EXPECT_EQ(col.Red, (48 + c.seed) & 255);
    EXPECT_EQ(col.Green, 255 - 48);
    DGifCloseFile(gif, &error);
  }
}

TEST(CartridgeArchives, UnzipReadsTheBlockArchivesAndTheJar) {
  if (!platform::path_exists("/usr/bin/unzip")) GTEST_SKIP() << "unzip is not installed";
  const std::string dir = platform::make_private_temp_dir("qebcart");
  struct Case {
    std::string what;
    std::vector<uint8_t> archive;
    std::string entry;
    std::vector<uint8_t> want;
  };
  std::vector<Case> cases;
  for (int32_t n : {0, 4, 5, 21, 36})
    cases.push_back({"data block " + std::to_string(n), cart::data_block_stored(n), "data.dat", cart::data_block_content(n)});
  cases.push_back({"scenario block 7", cart::scenario_block_stored(7), "data.dat", cart::scenario_block_content(7)});
  const cart::Cartridge c = cart::build(cart::Form::Installed);
  cases.push_back({"jar", c.jar, "data/new/img/3.gif", cart::gif(24, 16, 33)});
  std::vector<uint8_t> archive(c.sp.begin() + cart::kMelodyPos, c.sp.begin() + cart::kMelodyPos + cart::kMelodySize);
  cases.push_back({"melody archive", archive, "data.dat", {}});
  for (const Case& k : cases) {
    const std::string path = dir + "/a.zip";
    ASSERT_TRUE(platform::write_file_atomic(path, k.archive));
    const std::string command = "unzip -p '" + path + "' '" + k.entry + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<uint8_t> out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
    const int status = pclose(p);
    // The melody slice carries zero padding after the archive, which unzip
    // only warns about (exit code 1).
    EXPECT_TRUE(status == 0 || (k.want.empty() && WEXITSTATUS(status) == 1)) << k.what << " " << status;
    if (k.want.empty()) {
      ASSERT_GE(out.size(), 124u) << k.what;
      for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(be32(out, 4 + 4 * static_cast<size_t>(i)), static_cast<int32_t>(cart::melody(i).size()));
    } else {
      EXPECT_EQ(out, k.want) << k.what;
    }
  }
  platform::remove_tree(dir);
}

TEST(CartridgeSounds, MelodiesAreMld) {
  for (int32_t i = 0; i < 30; ++i) {
    const auto m = cart::melody(i);
    ASSERT_GE(m.size(), 10u);
    EXPECT_EQ(std::string(m.begin(), m.begin() + 4), "melo");
    EXPECT_EQ(be32(m, 4), static_cast<int32_t>(m.size()) - 8);
  }
}

}  // namespace
