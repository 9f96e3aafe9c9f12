// For the readers that take a path: each input is written to one file in a
// private temporary folder of the fuzzing process, then read back by the
// reader under test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace tovra::fuzz {

// Never destroyed: the folder is removed at exit, after static destructors.
inline const std::string& input_dir() {
  static const std::string* dir = [] {
    auto* d = new std::string(platform::make_private_temp_dir("tovra_fuzz_"));
    if (d->empty()) std::abort();
    std::atexit([] { platform::remove_tree(input_dir()); });
    return d;
  }();
  return *dir;
}

// Writes the input to the named file of the folder and returns its path;
// aborts when it cannot (a broken set-up, not a finding).
inline std::string write_input(const char* name, const uint8_t* data, size_t size) {
  const std::string path = input_dir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) std::abort();
  return path;
}

}  // namespace tovra::fuzz
