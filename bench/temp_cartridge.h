// A game's generated installed cartridge in a private folder, removed again
// when the holder goes: the benchmarks play on it without touching the tree.
#pragma once
#include <string>

#include "platform/platform.h"

namespace bench {

struct TempCartridge {
  std::string dir;
  // `write` is the game's cartridge writer (fixtures' `write`).
  template <typename Form>
  TempCartridge(const char* prefix, bool (*write)(Form, const std::string&), Form installed)
      : dir(tovra::platform::make_private_temp_dir(prefix)) {
    write(installed, dir);
  }
  ~TempCartridge() { tovra::platform::remove_tree(dir); }
  TempCartridge(const TempCartridge&) = delete;
  TempCartridge& operator=(const TempCartridge&) = delete;
};

}  // namespace bench
