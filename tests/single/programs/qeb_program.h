// What the first game's program runs share: both builds, a run of one program
// on a fresh copy of the generated installed cartridge with scripted keys,
// its last frame compared with an expected picture in golden/, and words of
// the save record the run left.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/single/programs/program_run.h"

#if defined(TOVRA_QEB_JP) && defined(TOVRA_QEB_EN)

namespace {

struct Build {
  const char* name;
  const char* program;
};
const Build kBuilds[] = {{"jp", TOVRA_QEB_JP}, {"en", TOVRA_QEB_EN}};

// The save file a run of this build leaves in its cartridge folder.
inline std::string save_file(const std::string& work, const Build& b) {
  return work + "/assets/" + (std::string(b.name) == "jp" ? "QeB_jp" : "QeB") + "/sp/QeB.sp.sav";
}

// The big-endian word at byte `at` of a ScratchPad file; -1 past its end.
inline int32_t sp_word(const std::string& sp, size_t at) {
  if (sp.size() < at + 4) return -1;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(sp[at + i]);
  return static_cast<int32_t>(v);
}

// A word of the save record the run left in its ScratchPad file.
inline int32_t saved_word(const std::string& sav, int32_t word) { return sp_word(sav, 300 + 4 * static_cast<size_t>(word)); }

// An entry of the ScratchPad's system block.
inline int32_t system_word(const std::string& sp, int32_t entry) { return sp_word(sp, 4 * static_cast<size_t>(entry)); }

class QebProgram : public ProgramRun {
 protected:
  explicit QebProgram(const char* prefix) : ProgramRun(prefix) {}

  // `keys` are the program's options after the frame count and the dump;
  // `prepare`, when given, sees the run's folder before the program starts.
  Outcome run_keys(const Build& b, int frames, bool window, const std::vector<std::string>& keys,
                   const std::function<void(const std::string&)>& prepare = {}) {
    const std::string work = fresh_work("qeb");
    if (prepare) prepare(work);
    std::vector<std::string> args = {"--fast-forward", "--max-frames", std::to_string(frames), "--dump-ppm",
                                     work + "/end.ppm"};
    if (!window) args.insert(args.begin(), "--headless");
    args.insert(args.end(), keys.begin(), keys.end());
    private_settings(args, work);
    return start(work, b.program, args, {}, 60000);
  }

  // The picture golden/qeb_<what>_<build>.ppm.gz.
  void expect_golden(const Build& b, const char* what, const Picture& actual) {
    ::expect_golden(std::string("qeb_") + what + "_" + b.name, actual);
  }

  // One run up to each shot's frame (`run`(frame) gives its outcome), each
  // ending well with the shot's expected picture.
  template <typename Run>
  void expect_shots(const Build& b, const std::vector<std::pair<int, const char*>>& shots, Run run) {
    for (const auto& [frame, what] : shots) {
      Outcome r = run(frame);
      ASSERT_EQ(r.code, 0) << what << "\n" << r.err;
      expect_golden(b, what, r.frame);
    }
  }
};

}  // namespace

#endif
