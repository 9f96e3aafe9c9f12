// The first game's save record: 437 big-endian words (1,748 bytes) built from
// the statics and written back into them.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS::save_record {

inline constexpr int32_t kWords = 437;
inline constexpr int32_t kBytes = kWords * 4;
inline constexpr const char* kScratchpadUrl = "scratchpad:///0;pos=300,length=3096";

// A new int[437] filled from the statics as they are now.
int32_t build(tovra::DojaRuntime& rt);
// Writes every static of the record (an int[] of at least 437 words) back, in
// word order; the chip id and code bits of tip_tbl and item_tbl stay.
void apply(tovra::DojaRuntime& rt, int32_t record);

}  // namespace qeb::QEB_NS::save_record
