// What the second game's program runs share: both builds, a run of one
// program on a fresh copy of the generated installed cartridge with scripted
// keys (optionally on a given save file, with more options, with the
// developer switch, or with the save file made unwritable), its last frame
// and the save file it left.
#pragma once
#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/common/file_nodes.h"
#include "tests/single/programs/program_run.h"

#if defined(TOVRA_VYR_JP) && defined(TOVRA_VYR_EN)

namespace {

struct Build {
  const char* name;
  const char* program;
};
const Build kBuilds[] = {{"jp", TOVRA_VYR_JP}, {"en", TOVRA_VYR_EN}};

using Keys = std::vector<std::string>;

// The save record: 548 big-endian ints at byte 400 of the save file.
constexpr size_t kRecordAt = 400;
constexpr int kRecordInts = 548;

inline std::vector<int32_t> record_of(const std::string& sav) {
  std::vector<int32_t> r;
  for (int i = 0; i < kRecordInts && sav.size() >= kRecordAt + 4 * (i + 1); ++i) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<uint8_t>(sav[kRecordAt + 4 * i + k]);
    r.push_back(static_cast<int32_t>(v));
  }
  return r;
}

struct RunOptions {
  bool debug = false;       // the developer switch
  bool block_save = false;  // the save file's temporary file cannot be made
  std::vector<std::string> args;  // more options, after the frame and key options
};

class VyrProgram : public ProgramRun {
 protected:
  explicit VyrProgram(const char* prefix) : ProgramRun(prefix) {}

  struct Outcome : ProgramRun::Outcome {
    std::string sav;  // the save file after the run ("" when there is none)
  };

  static std::string save_file(const std::string& work, const Build& b) {
    return work + "/assets/" + (std::string(b.name) == "jp" ? "VyR_jp" : "VyR") + "/sp/VyR.sp.sav";
  }

  // The run up to frame `frames`, its save file `sav` when given.
  Outcome run_keys(const Build& b, int frames, const Keys& keys, const std::string& sav = "",
                   const RunOptions& o = RunOptions()) {
    const std::string work = fresh_work("vyr");
    const std::string save = save_file(work, b);
    if (!sav.empty()) {
      EXPECT_TRUE(tovra::platform::write_file_atomic(save, sav.data(), sav.size()));
    }
    std::vector<std::string> args = {"--headless", "--fast-forward", "--max-frames", std::to_string(frames),
                                     "--dump-ppm", work + "/end.ppm"};
    for (const std::string& k : keys) {
      args.push_back("--inject-key");
      args.push_back(k);
    }
    args.insert(args.end(), o.args.begin(), o.args.end());
    private_settings(args, work);
    std::map<std::string, std::string> env;
    if (o.debug) env["TOVRA_VYR_DEBUG"] = "1";
    // The save goes through a temporary file named after the process; a
    // folder in its place stops it also for root, which folder permissions
    // would not. The boot takes far longer than making the folder.
    std::function<void(pid_t)> block;
    if (o.block_save) {
      block = [&](pid_t pid) {
        EXPECT_TRUE(tovra::test::take_every_temporary_name(save, pid));
      };
    }
    Outcome r;
    static_cast<ProgramRun::Outcome&>(r) = start(work, b.program, args, env, 120000, block);
    tovra::platform::read_file(save, r.sav);
    return r;
  }
};

}  // namespace

#endif
