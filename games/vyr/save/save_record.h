// The save record: 548 ints that HvCanvas.Save builds from the statics and
// HvCanvas.Load applies back, described once as a table of field groups so
// that both directions share every position, shift and width.
#pragma once
#include <array>
#include <cstdint>

#include "games/vyr/build.h"

namespace tovra {
class DojaRuntime;
}

namespace vyr::VYR_NS::save_record {

inline constexpr int32_t kInts = 548;
inline constexpr int32_t kBytes = 4 * kInts;
using Record = std::array<int32_t, kInts>;

// One group of the record: the ints [first, last] and the statics they carry.
struct Group {
  const char* name;
  int32_t first;
  int32_t last;
  // Packs the statics into the record (store) or applies the record back.
  void (*move)(tovra::DojaRuntime& rt, Record& r, bool store);
};

// Every group in record order; the ints no group names stay 0.
const Group* groups(int32_t& count);

// The whole record from the statics, and the record back into them.
Record pack(tovra::DojaRuntime& rt);
void unpack(tovra::DojaRuntime& rt, const Record& r);

}  // namespace vyr::VYR_NS::save_record
