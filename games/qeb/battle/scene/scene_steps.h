// The branches of the battle scene's frame that live in their own files (the
// time freeze, the results), and the drawing steps they share with it.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS::battle {

// The black bars over and under the field on the screen.
void black_bars(tovra::DojaRuntime& rt);

// Busy-waits until `ms` have passed since the win fanfare started. It polls
// the runtime's clock, so in fast-forward runs it follows the virtual clock.
void wait_after_fanfare(tovra::DojaRuntime& rt, int64_t ms);

// Back to the field after the result window: the field's music, the town's
// pictures, the navi's HP carried out of the battle.
void return_after_results(tovra::DojaRuntime& rt, int32_t canvas);

// Freeze triggers of the fight frame; true when a freeze starts and the
// frame ends there.
bool freeze_after_enemies(tovra::DojaRuntime& rt);
bool freeze_after_navi(tovra::DojaRuntime& rt);
// One frame with the clock stopped.
void frozen_frame(tovra::DojaRuntime& rt, int32_t canvas);

// The won battle's rank, reward and result window; the chain's totals.
void single_win(tovra::DojaRuntime& rt, int32_t canvas);
void chain_totals(tovra::DojaRuntime& rt);
void result_frame(tovra::DojaRuntime& rt, int32_t canvas);

}  // namespace qeb::QEB_NS::battle
