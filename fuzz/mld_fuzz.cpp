// MLD parsing and the timing derived from the score (what getSound and the
// presenters compute before any synthesis).
#include "runtime/sound/mld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovra::MldScore score;
  if (!tovra::parse_mld(data, size, score)) return 0;
  const tovra::MldTiming t = tovra::mld_timing(score);
  (void)t;
  return 0;
}
