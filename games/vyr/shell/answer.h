// Where the answer hand of an open yes/no question stands.
#pragma once

#include <cstdint>

#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS::shell {

// The left answer at x 55, the right one 96 pixels further (the EN build
// measures its font's tab instead), wobbling by 0..2 pixels with the frame.
inline int32_t answer_x(tovra::DojaRuntime& rt) {
#if VYR_BUILD_EN
  return 55 + HvCanvas::EnTabX(rt, sf_app_HvCanvas_yes_no - 1) + (sf_app_HvCanvas_frame_cnt / 2) % 3;
#else
  (void)rt;
  return 55 + 96 * (sf_app_HvCanvas_yes_no - 1) + (sf_app_HvCanvas_frame_cnt / 2) % 3;
#endif
}

}  // namespace vyr::VYR_NS::shell
