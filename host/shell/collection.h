// The collection program's run once its options are read (apps/collection):
// the build table and the launcher, then the chosen build's runtime and game.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/shell/variants.h"

namespace tovra {

struct CollectionOptions {
  std::string game;  // lower-cased
  std::string data_dir, asset_dir;
  int32_t scale = 3;
  int32_t fps = 60;
  int32_t max_frames = 0;
  bool headless = false, fast_forward = false, touch = false;
  bool lang_given = false;
  int32_t lang = 0;       // 0 ZH, 1 JP, 2 EN
  std::string lang_text;  // lower-cased, any word
  std::string refused;    // the line of a refused value: the program ends with exit 1
  bool help = false;      // --help or -h: the usage, exit 0
};

struct CollectionChoice {
  int32_t title = 0;
  int32_t language = 0;
  bool proceed = false;
  bool exact = false;
  bool decided = false;  // false: the launcher decides
  bool default_found = false;
};

// The default choice, then what --game or --headless decide.
CollectionChoice choose_build(const std::vector<GameVariant>& table, const CollectionOptions& options);
// The lines of a headless run with nothing to run: why each build cannot
// start and where its files were looked for.
std::string nothing_to_run_text(const std::vector<GameVariant>& table, const CollectionOptions& options,
                                const std::vector<std::string>& dirs);
// Everything after the options; returns the program's exit code.
int run_collection(const CollectionOptions& options, const BuildDescriptors& builds);

}  // namespace tovra
