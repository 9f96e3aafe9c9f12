// Holding the current game frame until some time after its start: the
// town's arrival and the wipes between the town and the net map.
#pragma once
#include <cstdint>

#include "games/common/jlib.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

// Sleeps in steps of 100 ms until n ms have passed since the frame began; a
// sleep that throws does not end the hold.
inline void hold_frame(tovra::DojaRuntime& rt, int64_t n) {
  while (tovra::games::java_current_time_millis(rt) - sf_app_HvCanvas_mill < n) {
    try {
      tovra::games::thread_sleep(rt, int64_t{100});
    } catch (const tovra::JavaException&) {
    }
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
