// Frame dumps of the single-game programs: reading and writing the PPM
// pictures and their compressed expected copies, and counting the pixels two
// pictures differ in.
#pragma once
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::string rgb;
};

inline bool parse_ppm(const std::string& bytes, Picture& p) {
  size_t at = 0;
  auto token = [&]() {
    while (at < bytes.size() && isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    size_t from = at;
    while (at < bytes.size() && !isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(from, at - from);
  };
  if (token() != "P6") return false;
  p.width = std::stoi(token());
  p.height = std::stoi(token());
  if (token() != "255") return false;
  ++at;
  p.rgb = bytes.substr(at);
  return p.rgb.size() == static_cast<size_t>(p.width) * p.height * 3;
}

inline bool read_gz(const std::string& path, std::string& out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  gzclose(f);
  return n == 0;
}

inline bool write_gz(const std::string& path, const std::string& bytes) {
  gzFile f = gzopen(path.c_str(), "wb9");
  if (!f) return false;
  bool ok = gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size());
  return gzclose(f) == Z_OK && ok;
}

// Game-area rectangle in 240 x 240 coordinates, scaled to the dump.
struct Box {
  int x0, y0, x1, y1;  // half-open
};

// Pixels that differ, leaving out the pixels inside `skip` (if given).
inline size_t differing(const Picture& a, const Picture& b, const Box* skip, int scale) {
  size_t n = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (skip && x >= skip->x0 * scale && x < skip->x1 * scale && y >= skip->y0 * scale && y < skip->y1 * scale)
        continue;
      const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
      if (a.rgb.compare(i, 3, b.rgb, i, 3) != 0) ++n;
    }
  }
  return n;
}

// Text is drawn with the machine's fonts; allow a few edge pixels to differ.
constexpr double kGoldenTolerance = 0.002;

// Compares a frame with <folder>/<name>.ppm.gz (written anew first when
// TOVRA_UPDATE_GOLDENS is 1); a mismatch keeps the frame in the build folder.
inline void expect_golden(const std::string& name, const Picture& actual,
                          const std::string& folder = "tests/single/programs/golden") {
  const std::string path = std::string(TOVRA_SOURCE_DIR) + "/" + folder + "/" + name + ".ppm.gz";
  const std::string header = "P6\n" + std::to_string(actual.width) + " " + std::to_string(actual.height) + "\n255\n";
  if (tovra::platform::env_var("TOVRA_UPDATE_GOLDENS") == "1") {
    EXPECT_TRUE(write_gz(path, header + actual.rgb));
  }
  std::string bytes;
  Picture want;
  ASSERT_TRUE(read_gz(path, bytes) && parse_ppm(bytes, want)) << path;
  ASSERT_EQ(actual.width, want.width) << name;
  ASSERT_EQ(actual.height, want.height) << name;
  const size_t n = differing(actual, want, nullptr, 3);
  if (static_cast<double>(n) > kGoldenTolerance * actual.width * actual.height) {
    const std::string keep = std::string(TOVRA_BINARY_DIR) + "/" + name + ".ppm";
    tovra::platform::write_file_atomic(keep, header + actual.rgb);
    ADD_FAILURE() << name << ": " << n << " pixels differ; the frame is in " << keep;
  }
}

// The expected picture golden/<name>.ppm.gz.
inline Picture read_golden(const std::string& name) {
  const std::string path = std::string(TOVRA_SOURCE_DIR) + "/tests/single/programs/golden/" + name + ".ppm.gz";
  std::string bytes;
  Picture p;
  EXPECT_TRUE(read_gz(path, bytes) && parse_ppm(bytes, p)) << path;
  return p;
}

// The share of the soft-key bar's pixels (the picture's rows below the
// square game area) in which two frames differ; 1 for pictures of another
// size.
inline double bar_difference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.height <= a.width) return 1.0;
  const int top = a.width;
  size_t n = 0, all = 0;
  for (int y = top; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
      ++all;
      if (a.rgb.compare(i, 3, b.rgb, i, 3) != 0) ++n;
    }
  }
  return all == 0 ? 1.0 : static_cast<double>(n) / static_cast<double>(all);
}

}  // namespace
