// Helpers shared by the font tests: the generated test fonts, a temporary
// folder, and guards for the working folder and WINDIR.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tovra::fonts_test {

namespace fs = std::filesystem;

inline std::string test_font(const char* name) { return std::string(TOVRA_TEST_FONT_DIR) + "/" + name; }

inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::vector<uint8_t> b;
  EXPECT_TRUE(platform::read_file(path, b)) << path;
  return b;
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& b) {
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(platform::write_file_atomic(path, b, false)) << path;
}

struct TempDir {
  std::string path = platform::make_private_temp_dir("tovra_fonts_");
  TempDir() { EXPECT_FALSE(path.empty()); }
  ~TempDir() { platform::remove_tree(path); }
  std::string operator/(const std::string& rel) const { return path + "/" + rel; }
  // Copies a file to rel (creating folders).
  void copy(const std::string& from, const std::string& rel) const { write_bytes(*this / rel, read_bytes(from)); }
  void link(const std::string& target, const std::string& rel) const {
    fs::create_directories(fs::path(*this / rel).parent_path());
    fs::create_symlink(target, *this / rel);
  }
};

// Runs the test in another working folder, so that the relative font folders
// of the search see nothing stray.
struct CwdGuard {
  fs::path old = fs::current_path();
  explicit CwdGuard(const std::string& dir) { fs::current_path(dir); }
  ~CwdGuard() { fs::current_path(old); }
};

struct EnvGuard {
  std::string name, old;
  bool had;
  EnvGuard(const char* n, const char* value) : name(n) {
    const char* v = std::getenv(n);
    had = v != nullptr;
    if (had) old = v;
    if (value) setenv(n, value, 1);
    else unsetenv(n);
  }
  ~EnvGuard() {
    if (had) setenv(name.c_str(), old.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

}  // namespace tovra::fonts_test
