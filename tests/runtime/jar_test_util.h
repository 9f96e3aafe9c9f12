// Helpers shared by the JAR and stream tests: temporary folders and running
// reference tools with their output captured.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tovra::testing_util {

struct TempDir {
  std::string path;
  explicit TempDir(const char* prefix = "tovra_io_") : path(platform::make_private_temp_dir(prefix)) {}
  ~TempDir() {
    if (!path.empty()) platform::remove_tree(path);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

// Runs a shell command and collects its standard output; false when it could
// not be started or exited with a non-zero status.
inline bool run_capture(const std::string& cmd, std::vector<uint8_t>& out) {
  out.clear();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
  return pclose(p) == 0;
}

inline bool run(const std::string& cmd) {
  std::vector<uint8_t> ignored;
  return run_capture(cmd, ignored);
}

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

inline std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return v;
}

}  // namespace tovra::testing_util
