// The first game's cartridge form for the verification suites: the installed
// form with the few records the suites' checks name changed and nothing
// else, on disk as the builder makes it, beside a pixel font that draws every
// character of the suites' texts crisp.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/gfx/font_manager.h"
#include "tools/fixtures/qeb_cartridge.h"

namespace {

namespace cart = tovra::fixtures::qeb_cartridge;
using Bytes = std::vector<uint8_t>;

// The records of `size` bytes in which a and b differ.
std::set<int32_t> differing_records(const Bytes& a, const Bytes& b, size_t size) {
  std::set<int32_t> out;
  EXPECT_EQ(a.size(), b.size());
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) out.insert(static_cast<int32_t>(i / size));
  return out;
}

Bytes record(const Bytes& b, size_t size, int32_t r) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(size * r), b.begin() + static_cast<std::ptrdiff_t>(size * (r + 1)));
}

int32_t pattern_element(const Bytes& patterns, int32_t p, int32_t e) {
  return patterns.at(static_cast<size_t>(12 * p + 4 * (e / 4) + 3 - e % 4));
}

TEST(SuitesForm, ChangesOnlyTheRecordsTheSuitesName) {
  const int32_t bomb = cart::chip_technique(13), wind = cart::chip_technique(16), buster = 28;
  const int32_t barrier = cart::chip_technique(7), freeze_barrier = cart::chip_technique(35);
  for (int32_t n = 0; n < cart::kDataBlockCount; ++n) {
    const Bytes installed = cart::data_block_content(n), suites = cart::data_block_content(n, cart::Form::Suites);
    switch (n) {
      case 0:
        // Two more animations: set 0's of one frame, set 2's of three
        // (each a count and three ints a frame).
        EXPECT_EQ(suites.size(), installed.size() + 4 * (2 + 3 * (1 + 3))) << n;
        break;
      case 23: {
        EXPECT_EQ(differing_records(installed, suites, 8), (std::set<int32_t>{0, 137}));
        const Bytes buster_chip = record(suites, 8, 0), vena = record(suites, 8, 137);
        EXPECT_EQ(buster_chip[2] << 8 | buster_chip[3], 1);  // power 1
        EXPECT_EQ(buster_chip[7], buster);
        EXPECT_EQ(vena[0], 0);  // an attack chip, no plus chip
        Bytes vena_installed = record(installed, 8, 137);
        vena_installed[0] = 0;
        EXPECT_EQ(vena, vena_installed);
        break;
      }
      case 24: {
        EXPECT_EQ(differing_records(installed, suites, 8), (std::set<int32_t>{buster, bomb, wind, freeze_barrier}));
        // Chip 35 raises the Barrier's barrier under a freeze of its own.
        Bytes barrier_copy = record(installed, 8, barrier);
        barrier_copy[5] = 30;
        EXPECT_EQ(record(suites, 8, freeze_barrier), barrier_copy);
        EXPECT_EQ(record(suites, 8, barrier), record(installed, 8, barrier));
        // The Buster's copy of technique 0 with its firing pose and pattern.
        Bytes copy = record(installed, 8, 0);
        copy[3] = 20;
        copy[6] = static_cast<uint8_t>(buster);
        EXPECT_EQ(record(suites, 8, buster), copy);
        EXPECT_EQ(record(suites, 8, 0), record(installed, 8, 0));
        EXPECT_EQ(suites[8 * bomb + 2], 147);  // the bomb's graphic
        EXPECT_EQ(suites[8 * wind + 5], 30);   // NrthWind's freeze
        break;
      }
      case 25:
        EXPECT_EQ(differing_records(installed, suites, 12), (std::set<int32_t>{buster, wind}));
        EXPECT_EQ(pattern_element(suites, buster, 5), 2);  // strikes after its firing tick
        EXPECT_EQ(pattern_element(suites, buster, 8), 36);
        EXPECT_EQ(pattern_element(suites, wind, 5), 16);
        EXPECT_EQ(pattern_element(suites, wind, 7), 18);
        EXPECT_EQ(pattern_element(suites, wind, 8), 36);
        break;
      case 26: EXPECT_EQ(differing_records(installed, suites, 8), (std::set<int32_t>{20})); break;
      case 27: EXPECT_EQ(differing_records(installed, suites, 4), (std::set<int32_t>{147})); break;
      default: EXPECT_EQ(suites, installed) << "block " << n; break;
    }
  }
}

TEST(SuitesForm, LaidOutAsTheInstalledFormAndOnDiskAsBuilt) {
  const std::vector<int32_t> installed_sys = cart::system_block(cart::Form::Installed);
  const std::vector<int32_t> suites_sys = cart::system_block(cart::Form::Suites);
  for (size_t k = cart::kDataBlockCount; k < installed_sys.size(); ++k) EXPECT_EQ(suites_sys[k], installed_sys[k]) << k;
  for (int32_t n = 0; n < cart::kDataBlockCount; ++n)
    EXPECT_EQ(suites_sys[static_cast<size_t>(n)], static_cast<int32_t>(cart::data_block_stored(n, cart::Form::Suites).size()));
  for (const cart::Build b : {cart::Build::Jp, cart::Build::En}) {
    const cart::Cartridge installed = cart::build(cart::Form::Installed, b), suites = cart::build(cart::Form::Suites, b);
    EXPECT_EQ(suites.jar, installed.jar);
    ASSERT_EQ(suites.sp.size(), installed.sp.size());
    // Outside the system block and the data file the images are the same.
    for (size_t i = 75 * 4; i < suites.sp.size(); ++i) {
      if (i >= static_cast<size_t>(cart::kDataFilePos) && i < static_cast<size_t>(cart::kDataFilePos + cart::kDataFileSize))
        continue;
      ASSERT_EQ(suites.sp[i], installed.sp[i]) << i;
    }
    const std::string dir = std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/suites/assets/" +
                            (b == cart::Build::En ? "QeB" : "QeB_jp");
    Bytes jar, sp;
    ASSERT_TRUE(tovra::platform::read_file(dir + "/bin/QeB.jar", jar));
    ASSERT_TRUE(tovra::platform::read_file(dir + "/sp/QeB.sp", sp));
    EXPECT_EQ(jar, suites.jar);
    EXPECT_EQ(sp, suites.sp);
  }
}

// Every character the suites' texts draw comes from the form's pixel font, in
// exact pixels: ASCII (chip names, "????"), kana and the kanji of the second
// game's cartridge texts.
TEST(SuitesForm, PixelFontDrawsEveryCharacterOfTheSuitesTextsCrisp) {
  for (const char* game : {"qeb", "vyr"}) {
    tovra::FontManager fm;
    fm.load_fonts("", std::string(TOVRA_BINARY_DIR) + "/cartridges/" + game + "/suites/assets");
    ASSERT_FALSE(fm.entries(tovra::FontManager::kPixel).empty()) << game;
    const tovra::FontEntry& first = fm.entries(tovra::FontManager::kPixel)[fm.selected(tovra::FontManager::kPixel)];
    EXPECT_EQ(first.file_name, "pixel12.ttf") << game;
    EXPECT_TRUE(first.pixel_outline) << game;
    std::vector<uint32_t> chars;
    for (uint32_t c = 0x21; c <= 0x7E; ++c) chars.push_back(c);
    for (uint32_t c : {0x3042u, 0x3093u, 0x30A2u, 0x30C6u, 0x30ADu, 0x30B9u, 0x30C8u, 0x30FCu, 0x7B2Cu, 0x8A71u, 0x8AACu,
                       0x660Eu, 0xFF01u, 0x3001u})
      chars.push_back(c);
    for (uint32_t c : chars) {
      const tovra::GlyphBitmap* g = fm.glyph(c);
      ASSERT_NE(g, nullptr) << game << " U+" << std::hex << c;
      EXPECT_TRUE(g->crisp) << game << " U+" << std::hex << c;
      EXPECT_GT(g->width, 0) << game << " U+" << std::hex << c;
      EXPECT_LE(g->height, 12) << game << " U+" << std::hex << c;
      bool any = false;
      for (uint8_t v : g->coverage) {
        EXPECT_TRUE(v == 0 || v == 255) << game << " U+" << std::hex << c;
        any = any || v == 255;
      }
      EXPECT_TRUE(any) << game << " U+" << std::hex << c;
    }
  }
}

}  // namespace
