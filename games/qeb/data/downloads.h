// The melody archive download in its two halves, so that the first-run
// download can fetch it before it stores anything.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS::data {

// The archive's request into buffer (128,000 bytes): the count, negative on
// failure (HvCanvas.DataGet).
int32_t melody_fetch(tovra::DojaRuntime& rt, int32_t buffer);
// mld_flg[0..1] = position and count, then the archive into the ScratchPad.
void melody_store(tovra::DojaRuntime& rt, int32_t buffer, int32_t n);

}  // namespace qeb::QEB_NS::data
