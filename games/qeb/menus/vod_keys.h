// The list keys' auto-repeat of the menu-like scenes: a list key acts on the
// frame it is pressed, rests three frames, then acts on every frame.
#pragma once
#include <cstdint>

#include "games/common/keys.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

class ListKeys {
 public:
  static constexpr int32_t kListKeys =
      tovra::games::keys::kUp | tovra::games::keys::kDown | tovra::games::keys::kKey1 | tovra::games::keys::kKey4;

  explicit ListKeys(int32_t held) : held_(held) {
    if ((held_ & kListKeys) != 0) {
      r_ = sf_app_HvCanvas_step_cnt;
    } else {
      sf_app_HvCanvas_step_cnt = 0;
    }
    if (r_ > 0) {
      if (r_ < 4) held_ = 0;
      sf_app_HvCanvas_step_cnt = r_ + 1;
    }
  }
  bool counts(int32_t bit) const { return sf_app_HvCanvas_key_push == bit || (held_ & bit) != 0; }
  // Every move a list key causes ends the same way.
  void moved() const {
    sf_app_HvCanvas_step_cnt = r_ + 1;
    sf_app_HvCanvas_key_push = 0;
  }

 private:
  int32_t held_;
  int32_t r_ = 0;
};

}  // namespace qeb::QEB_NS
