#include <gtest/gtest.h>

#include <random>

#include "tests/gfx/gif_test_util.h"
#include "tools/fixtures/gif_encoder.h"

using namespace gfxtest;
using tovra::fixtures::GifFrame;
using tovra::fixtures::GifFile;
using tovra::fixtures::encode_gif;
using tovra::fixtures::pattern_frame;

namespace {

std::vector<uint32_t> ramp(int n, uint32_t seed) {
  std::vector<uint32_t> t;
  for (int i = 0; i < n; ++i) t.push_back((static_cast<uint32_t>(i) * 0x010305u + seed * 0x3F1Du) & 0xFFFFFFu);
  return t;
}

void expect_same(const Decoded& want, const Decoded& got, const std::string& what) {
  ASSERT_TRUE(want.ok) << what << ": giflib could not read it";
  ASSERT_TRUE(got.ok) << what;
  EXPECT_EQ(got.width, want.width) << what;
  EXPECT_EQ(got.height, want.height) << what;
  EXPECT_EQ(got.count, want.count) << what;
  EXPECT_EQ(got.transparent, want.transparent) << what;
  ASSERT_EQ(got.indices.size(), want.indices.size()) << what;
  size_t bad = 0;
  for (size_t i = 0; i < want.indices.size(); ++i)
    if (got.indices[i] != want.indices[i] && bad++ == 0)
      ADD_FAILURE() << what << ": first differing pixel " << i << " got " << int(got.indices[i]) << " want "
                    << int(want.indices[i]);
  EXPECT_EQ(bad, 0u) << what;
  EXPECT_EQ(got.palette, want.palette) << what;
}

struct Case {
  const char* name;
  int bits;
  bool global, local, interlaced, gif87a, deferred;
  int transparent;
  int w, h;
  int frames;
  int sub_block;
  bool offset;  // first frame smaller than the screen, at an offset
};

GifFile make_file(const Case& c, uint32_t seed) {
  GifFile s;
  s.width = c.w;
  s.height = c.h;
  s.gif87a = c.gif87a;
  s.deferred_clear = c.deferred;
  s.sub_block = c.sub_block;
  s.comment = !c.gif87a;
  if (c.global) {
    s.global_bits = c.bits;
    s.global_table = ramp(1 << c.bits, seed);
  }
  for (int f = 0; f < c.frames; ++f) {
    int fw = c.offset ? c.w / 2 + 1 : c.w, fh = c.offset ? c.h / 2 + 1 : c.h;
    GifFrame fr = pattern_frame(fw, fh, 1 << c.bits, seed + static_cast<uint32_t>(f));
    if (c.offset) {
      fr.left = c.w / 3;
      fr.top = c.h / 4;
    }
    if (c.local) {
      fr.local_bits = c.bits;
      fr.local_table = ramp(1 << c.bits, seed + 99 + static_cast<uint32_t>(f));
    }
    fr.interlaced = c.interlaced;
    fr.transparent = f == 0 ? c.transparent : (c.transparent >= 0 ? 0 : 1);
    s.frames.push_back(std::move(fr));
  }
  return s;
}

}  // namespace

// Every bit depth with global and local tables, interlace, transparency,
// offsets, several frames, both versions and both table-full strategies.
TEST(GifDecode, AgreesWithGiflibOnEncoderCorpus) {
  const Case cases[] = {
      {"1-bit global", 1, true, false, false, false, false, -1, 17, 9, 1, 255, false},
      {"2-bit local", 2, false, true, false, false, false, 1, 40, 31, 1, 255, false},
      {"3-bit both", 3, true, true, true, false, false, 5, 33, 10, 2, 7, false},
      {"4-bit interlaced", 4, true, false, true, true, false, -1, 64, 37, 1, 255, false},
      {"5-bit offset", 5, true, false, false, false, false, 3, 50, 40, 3, 255, true},
      {"6-bit offset interlaced", 6, true, true, true, false, false, -1, 61, 23, 1, 100, true},
      {"7-bit deferred clear", 7, true, false, false, false, true, 127, 200, 150, 1, 255, false},
      {"8-bit big", 8, true, false, false, false, false, 0, 240, 240, 2, 255, false},
      {"8-bit local interlaced", 8, false, true, true, false, true, 200, 123, 77, 1, 1, false},
      {"2-bit tall interlaced", 2, true, false, true, false, false, -1, 3, 29, 1, 255, false},
      {"1-bit one row", 1, true, false, true, false, false, -1, 300, 1, 1, 255, false},
  };
  uint32_t seed = 1;
  for (const Case& c : cases) {
    std::vector<uint8_t> gif = encode_gif(make_file(c, seed++));
    expect_same(decode_with_giflib(gif), decode_with_runtime(gif), c.name);
  }
}

// Files written by other encoders: ImageMagick from random and smooth pictures,
// and giflib's own encoder through gifbuild and giftool.
TEST(GifDecode, AgreesWithGiflibOnImageMagickAndGiflibTools) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string d = dir.path + "/";
  std::mt19937 rng(7);
  // A picture with noise and flat areas.
  auto write_ppm = [&](const std::string& name, int w, int h) {
    std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<uint8_t> ppm(head.begin(), head.end());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool flat = (x / 16 + y / 16) % 2 == 0;
        for (int k = 0; k < 3; ++k) ppm.push_back(flat ? static_cast<uint8_t>(40 * k + x) : static_cast<uint8_t>(rng()));
      }
    ASSERT_TRUE(write_bytes(d + name, ppm));
  };
  write_ppm("a.ppm", 97, 61);
  write_ppm("b.ppm", 240, 240);
  struct Conv {
    const char* src;
    const char* args;
  } convs[] = {
      {"a.ppm", "-colors 2"},          {"a.ppm", "-colors 4"},
      {"a.ppm", "-colors 8 -interlace GIF"}, {"a.ppm", "-colors 16"},
      {"a.ppm", "-fuzz 30% -transparent black -colors 32"}, {"a.ppm", "-colors 64 -interlace GIF"},
      {"b.ppm", "-colors 128"},        {"b.ppm", "-colors 256"},
      {"b.ppm", "-colors 256 -interlace GIF -fuzz 20% -transparent white"},
  };
  int n = 0, transparent = 0;
  for (const Conv& c : convs) {
    std::string out = d + "im" + std::to_string(n++) + ".gif";
    ASSERT_TRUE(run(std::string("/usr/bin/convert ") + d + c.src + " " + c.args + " " + out)) << c.args;
    std::vector<uint8_t> gif = read_bytes(out);
    const Decoded want = decode_with_giflib(gif);
    expect_same(want, decode_with_runtime(gif), std::string("convert ") + c.args);
    if (want.transparent >= 0) ++transparent;
  }
  EXPECT_EQ(transparent, 2);  // the corpus really has transparent files
  // An animation: only its first frame counts.
  ASSERT_TRUE(run("/usr/bin/convert -delay 10 " + d + "a.ppm -colors 16 " + d + "b.ppm -resize 50x50 -colors 64 " + d +
                  "anim.gif"));
  {
    std::vector<uint8_t> gif = read_bytes(d + "anim.gif");
    expect_same(decode_with_giflib(gif), decode_with_runtime(gif), "convert animation");
  }

  // giflib's encoder: dump our file to text and build it again; then
  // interlace it with giftool.
  for (int bits : {1, 3, 8}) {
    Case c{"src", bits, true, bits == 3, false, false, false, bits == 8 ? 9 : -1, 45, 30, 2, 255, bits == 1};
    const std::string base = d + "g" + std::to_string(bits);
    ASSERT_TRUE(write_bytes(base + ".gif", encode_gif(make_file(c, 40u + static_cast<uint32_t>(bits)))));
    ASSERT_TRUE(run("gifbuild -d " + base + ".gif > " + base + ".txt"));
    ASSERT_TRUE(run("gifbuild " + base + ".txt > " + base + "_built.gif"));
    ASSERT_TRUE(run("giftool -i 1 < " + base + "_built.gif > " + base + "_il.gif"));
    for (const char* suffix : {"_built.gif", "_il.gif"}) {
      std::vector<uint8_t> gif = read_bytes(base + suffix);
      ASSERT_GT(gif.size(), 13u);
      expect_same(decode_with_giflib(gif), decode_with_runtime(gif), base + suffix);
    }
    // giftool really interlaced it.
    std::vector<uint8_t> il = read_bytes(base + "_il.gif");
    EXPECT_NE(il, read_bytes(base + "_built.gif"));
  }
}

TEST(GifDecode, SignatureAndShortInputAreRefused) {
  tovra::ImageData img;
  tovra::PaletteData pal;
  std::vector<uint8_t> gif = encode_gif(make_file({"x", 2, true, false, false, false, false, -1, 4, 4, 1, 255, false}, 3));
  std::vector<uint8_t> bad = gif;
  bad[3] = '9';
  EXPECT_FALSE(tovra::decode_gif(bad.data(), bad.size(), img, pal));
  EXPECT_FALSE(tovra::decode_gif(gif.data(), 12, img, pal));
  EXPECT_EQ(img.width, 0);  // nothing changed
  EXPECT_EQ(pal.count, 256);
  // The version letters are not checked.
  bad = gif;
  bad[4] = 'x';
  bad[5] = 'y';
  EXPECT_TRUE(tovra::decode_gif(bad.data(), bad.size(), img, pal));
  EXPECT_EQ(decode_with_runtime(bad).indices, decode_with_runtime(gif).indices);
}

// Cutting a file anywhere never fails after the header: the image keeps the
// screen size, and the rows decoded before the cut are in place.
TEST(GifDecode, TruncatedFilesKeepDecodedRows) {
  for (bool interlaced : {false, true}) {
    std::vector<uint8_t> gif =
        encode_gif(make_file({"t", 4, true, false, interlaced, false, false, 2, 30, 20, 1, 255, false}, 11));
    const Decoded full = decode_with_runtime(gif);
    for (size_t cut = 13; cut < gif.size(); ++cut) {
      std::vector<uint8_t> part(gif.begin(), gif.begin() + static_cast<long>(cut));
      Decoded d = decode_with_runtime(part);
      ASSERT_TRUE(d.ok);
      ASSERT_EQ(d.indices.size(), 600u);
      // Decoded pixels agree with the full decode; non-interlaced, they form a prefix.
      size_t agree = 0;
      while (agree < 600 && d.indices[agree] == full.indices[agree]) ++agree;
      if (!interlaced) {
        for (size_t i = agree; i < 600; ++i) ASSERT_EQ(d.indices[i], 0) << "cut " << cut << " pixel " << i;
      } else {
        for (size_t i = 0; i < 600; ++i) ASSERT_TRUE(d.indices[i] == full.indices[i] || d.indices[i] == 0);
      }
      if (cut == gif.size() - 1) {
        EXPECT_EQ(d.indices, full.indices);  // only the trailer is missing
      }
    }
  }
}

TEST(GifDecode, MalformedStructures) {
  GifFile s = make_file({"m", 3, true, false, false, false, false, -1, 8, 8, 1, 255, false}, 5);
  const std::vector<uint8_t> gif = encode_gif(s);
  const Decoded good = decode_with_runtime(gif);
  // Find the image descriptor: header 13 + table 24, then the comment.
  size_t desc = 13 + 24;
  while (gif[desc] != 0x2C) ++desc;
  struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    bool all_zero;
  } cases[] = {
      {"code size 1", [&](std::vector<uint8_t>& g) { g[desc + 10] = 1; }, true},
      {"code size 9", [&](std::vector<uint8_t>& g) { g[desc + 10] = 9; }, true},
      {"unknown block", [&](std::vector<uint8_t>& g) { g[desc] = 0x2D; }, true},
      {"descriptor cut", [&](std::vector<uint8_t>& g) { g.resize(desc + 9); }, true},
      {"trailer first", [&](std::vector<uint8_t>& g) { g[13 + 24] = 0x3B; }, true},
  };
  for (auto& c : cases) {
    std::vector<uint8_t> g = gif;
    c.edit(g);
    Decoded d = decode_with_runtime(g);
    EXPECT_TRUE(d.ok) << c.what;
    EXPECT_EQ(d.indices, std::vector<uint8_t>(64, 0)) << c.what;
    EXPECT_EQ(d.palette, good.palette) << c.what;
  }
  // A global table that does not fit is not read: the palette keeps its values
  // and parsing goes on at offset 13, where it meets table bytes and stops.
  {
    std::vector<uint8_t> g(gif.begin(), gif.begin() + 20);
    tovra::ImageData img;
    tovra::PaletteData pal;
    pal.entries[0] = 0x12345678;
    pal.count = 77;
    EXPECT_TRUE(tovra::decode_gif(g.data(), g.size(), img, pal));
    EXPECT_EQ(pal.entries[0], 0x12345678);
    EXPECT_EQ(pal.count, 77);
    EXPECT_EQ(img.indices.size(), 64u);
  }
}

// A frame reaching past the screen keeps the pixels that land on it: past
// the right or bottom edge, wholly outside it, interlaced, with the table
// filling and held full, and with strings that run across row ends.
TEST(GifDecode, FramesPastTheScreenAreClipped) {
  struct Clip {
    const char* name;
    int bits;
    bool interlaced, deferred;
    int left, top, fw, fh;
  } cases[] = {
      {"past right and bottom", 4, false, false, 10, 5, 60, 50},
      {"past right and bottom interlaced", 4, true, false, 10, 5, 60, 50},
      {"tall interlaced, few rows on screen", 3, true, false, 2, 21, 17, 97},
      {"tall interlaced, one row on screen", 2, true, false, 0, 29, 40, 33},
      {"narrow and tall", 1, false, false, 39, 0, 1, 300},
      {"below the screen", 5, false, false, 0, 30, 40, 10},
      {"right of the screen", 5, true, false, 40, 0, 10, 30},
      {"wide, table held full", 8, false, true, 3, 2, 500, 40},
      {"wide interlaced, table held full", 8, true, true, 0, 7, 300, 90},
  };
  uint32_t seed = 40;
  for (const Clip& c : cases) {
    GifFile s;
    s.width = 40;
    s.height = 30;
    s.deferred_clear = c.deferred;
    s.global_bits = c.bits;
    s.global_table = ramp(1 << c.bits, seed);
    GifFrame fr = pattern_frame(c.fw, c.fh, 1 << c.bits, seed++);
    fr.left = c.left;
    fr.top = c.top;
    fr.interlaced = c.interlaced;
    s.frames.push_back(std::move(fr));
    const std::vector<uint8_t> gif = encode_gif(s);
    expect_same(decode_with_giflib(gif), decode_with_runtime(gif), c.name);
  }
}

// Frames so wide that their visible rows are too many bytes to decode in one
// buffer stream through the rows instead, with the same pixels.
TEST(GifDecode, VeryWideFramesStreamThroughTheRows) {
  struct Wide {
    const char* name;
    int bits;
    bool interlaced, deferred;
    int screen_w, screen_h, fh;
  } cases[] = {
      {"wide, table held full", 8, false, true, 8, 70, 70},
      {"wide interlaced", 4, true, false, 9, 40, 100},
  };
  uint32_t seed = 70;
  for (const Wide& c : cases) {
    GifFile s;
    s.width = c.screen_w;
    s.height = c.screen_h;
    s.deferred_clear = c.deferred;
    s.global_bits = c.bits;
    s.global_table = ramp(1 << c.bits, seed);
    GifFrame fr = pattern_frame(65535, c.fh, 1 << c.bits, seed++);
    fr.left = 1;
    fr.interlaced = c.interlaced;
    s.frames.push_back(std::move(fr));
    const std::vector<uint8_t> gif = encode_gif(s);
    expect_same(decode_with_giflib(gif), decode_with_runtime(gif), c.name);
  }
}

// Random damage under the sanitizers: never reads or writes out of bounds.
TEST(GifDecode, RandomDamageIsHarmless) {
  std::mt19937 rng(99);
  const std::vector<uint8_t> files[] = {
      encode_gif(make_file({"f", 5, true, true, true, false, false, 3, 40, 30, 2, 30, true}, 8)),
      encode_gif(make_file({"g", 1, true, false, false, false, true, -1, 90, 70, 1, 255, false}, 9)),
      encode_gif(make_file({"h", 8, false, true, false, false, false, 7, 64, 64, 1, 255, false}, 10)),
  };
  for (int round = 0; round < 15000; ++round) {
    const std::vector<uint8_t>& gif = files[round % 3];
    std::vector<uint8_t> g = gif;
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) g[13 + rng() % (g.size() - 13)] = static_cast<uint8_t>(rng());
    if (rng() % 3 == 0) g.resize(13 + rng() % (g.size() - 13));
    tovra::ImageData img;
    tovra::PaletteData pal;
    ASSERT_TRUE(tovra::decode_gif(g.data(), g.size(), img, pal));
    ASSERT_EQ(img.indices.size(), static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
  }
}

// Hand-made LZW streams for the rules that encoders rarely exercise.
TEST(GifDecode, LzwEdgeRules) {
  // 4x1 image, K=2: codes are 3 bits until the table reaches 8.
  auto build = [](std::vector<std::pair<int, int>> codes, int w, int h, uint8_t packed = 0) {
    std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(w), 0, static_cast<uint8_t>(h), 0,
                              0x81, 0, 0};
    for (int i = 0; i < 4; ++i) g.insert(g.end(), {static_cast<uint8_t>(i * 60), 0, 0});
    g.insert(g.end(), {0x2C, 0, 0, 0, 0, static_cast<uint8_t>(w), 0, static_cast<uint8_t>(h), 0, packed, 2});
    std::vector<uint8_t> data;
    uint32_t acc = 0;
    int n = 0;
    for (auto [code, width] : codes) {
      acc |= static_cast<uint32_t>(code) << n;
      n += width;
      while (n >= 8) {
        data.push_back(static_cast<uint8_t>(acc));
        acc >>= 8;
        n -= 8;
      }
    }
    if (n) data.push_back(static_cast<uint8_t>(acc));
    g.push_back(static_cast<uint8_t>(data.size()));
    g.insert(g.end(), data.begin(), data.end());
    g.insert(g.end(), {0, 0x3B});
    return g;
  };
  // KwKwK: 1, then code 6 (= next free) gives 1 1 1 -> 1 1 1 1.
  EXPECT_EQ(decode_with_runtime(build({{4, 3}, {1, 3}, {6, 3}, {5, 3}}, 4, 1)).indices,
            (std::vector<uint8_t>{1, 1, 1, 0}));
  // A code beyond the next free one is read as the KwKwK form too.
  EXPECT_EQ(decode_with_runtime(build({{4, 3}, {2, 3}, {7, 3}, {5, 3}}, 4, 1)).indices,
            (std::vector<uint8_t>{2, 2, 2, 0}));
  // ... and the following code sees the string just output as the previous one.
  EXPECT_EQ(decode_with_runtime(build({{4, 3}, {2, 3}, {7, 3}, {7, 3}}, 6, 1)).indices,
            (std::vector<uint8_t>{2, 2, 2, 2, 2, 2}));
  // Such a code right after a clear stops decoding.
  EXPECT_EQ(decode_with_runtime(build({{4, 3}, {6, 3}, {1, 3}}, 4, 1)).indices, (std::vector<uint8_t>(4, 0)));
  // The end code stops; output beyond the image is dropped.
  EXPECT_EQ(decode_with_runtime(build({{3, 3}, {5, 3}, {2, 3}}, 4, 1)).indices, (std::vector<uint8_t>{3, 0, 0, 0}));
  EXPECT_EQ(decode_with_runtime(build({{1, 3}, {2, 3}, {3, 3}, {1, 3}, {2, 3}}, 2, 1)).indices,
            (std::vector<uint8_t>{1, 2}));
  // A clear in the middle resets the width and forgets the previous code.
  EXPECT_EQ(decode_with_runtime(build({{1, 3}, {2, 3}, {4, 3}, {3, 3}, {0, 3}}, 3, 1)).indices,
            (std::vector<uint8_t>{1, 2, 3}));
  // Interlaced 10 rows of one pixel: decoded rows go to 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  std::vector<std::pair<int, int>> codes;
  for (int i = 0; i < 10; ++i) codes.push_back({4, 3}), codes.push_back({i % 4, 3});
  std::vector<uint8_t> order = decode_with_runtime(build(codes, 1, 10, 0x40)).indices;
  const int rows[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  for (int j = 0; j < 10; ++j) EXPECT_EQ(order[static_cast<size_t>(rows[j])], j % 4) << "decoded row " << j;
}

TEST(GifDecode, GraphicControlExtensions) {
  auto with_gces = [](std::vector<std::vector<uint8_t>> gces) {
    GifFile s = make_file({"g", 2, true, false, false, false, false, -1, 4, 4, 2, 255, false}, 1);
    s.frames[1].transparent = 3;  // the second frame's extension is never read
    std::vector<uint8_t> g = encode_gif(s);
    size_t at = 13 + 12;
    for (auto it = gces.rbegin(); it != gces.rend(); ++it) g.insert(g.begin() + static_cast<long>(at), it->begin(), it->end());
    return decode_with_runtime(g).transparent;
  };
  const std::vector<uint8_t> t1 = {0x21, 0xF9, 4, 1, 0, 0, 1, 0};
  const std::vector<uint8_t> t2 = {0x21, 0xF9, 4, 1, 0, 0, 2, 0};
  const std::vector<uint8_t> none = {0x21, 0xF9, 4, 0, 0, 0, 2, 0};
  const std::vector<uint8_t> small = {0x21, 0xF9, 3, 1, 0, 0, 0};
  EXPECT_EQ(with_gces({}), -1);
  EXPECT_EQ(with_gces({t1}), 1);
  EXPECT_EQ(with_gces({t1, t2}), 2);     // a later one overrides
  EXPECT_EQ(with_gces({t1, none}), 1);   // one without the flag leaves it
  EXPECT_EQ(with_gces({small}), -1);     // block size below 4 is ignored
}
