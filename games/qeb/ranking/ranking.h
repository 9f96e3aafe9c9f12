// The parts of the ranking screen that its frame method calls.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS::ranking {

// Mode 3 of the ranking screen: the score of a finished ranking run counted
// row by row (rank_st 0), then kept on SELECT when it beats the month's best
// (rank_st 1).
void score_tally(tovra::DojaRuntime& rt, int32_t canvas);

}  // namespace qeb::QEB_NS::ranking
