// The sounds the second game plays, by their numbers: each melody presenter
// of `mld_audio` (and each effect presenter of `audio`) is made an object of
// its own, so that a recorded AudioPresenter.play names the sound it started.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "games/common/jlib.h"
#include "games/vyr/statics.h"
#include "runtime/doja_runtime.h"
#include "tests/common/call_tap.h"

namespace vyr_test {
// Compiled once per build (it names that build's statics): internal to
// each test file.
namespace {

class Cues {
 public:
  static constexpr int32_t kCount = 28;
  explicit Cues(tovra::DojaRuntime& rt) {
    using namespace vyr::VYR_NS;
    for (int32_t k = 0; k < kCount; ++k) {
      melody_[k] = tovra::new_object(rt, 0, 4, 0);
      effect_[k] = tovra::new_object(rt, 0, 4, 0);
      *tovra::iaload(rt, sf_app_HvCanvas_mld_audio, k) = melody_[k];
      *tovra::iaload(rt, sf_app_HvCanvas_audio, k) = effect_[k];
    }
  }
  // The numbers of the melodies started since the last call, in order; an
  // effect started through `audio` counts as 100 + its number, a stop of
  // every presenter (all sound off) as -1.
  std::vector<int32_t> take() {
    std::vector<int32_t> out;
    int stops = 0;
    for (const tovra::test::LibraryCall& c : tap_->calls) {
      if (c.cls != "com/nttdocomo/ui/AudioPresenter") continue;
      if (c.method == "stop") {
        if (++stops == 2 * kCount) out.push_back(-1);
        continue;
      }
      stops = 0;
      if (c.method != "play") continue;
      for (int32_t k = 0; k < kCount; ++k) {
        if (c.arg(0) == melody_[k]) out.push_back(k);
        if (c.arg(0) == effect_[k]) out.push_back(100 + k);
      }
    }
    // The old recorder uninstalls itself: it goes before the new one comes.
    tap_.reset();
    tap_ = std::make_unique<tovra::test::CallRecorder>();
    return out;
  }

 private:
  int32_t melody_[kCount] = {};
  int32_t effect_[kCount] = {};
  std::unique_ptr<tovra::test::CallRecorder> tap_ = std::make_unique<tovra::test::CallRecorder>();
};

}  // namespace
}  // namespace vyr_test
