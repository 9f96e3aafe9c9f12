// Shorthands of the first game's data code: the statics by their short names
// and the stream calls of games/common/jio.h.
#pragma once
#include <cstdint>

#include "games/common/jio.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::data {

using tovra::DojaRuntime;
using tovra::JavaException;
using namespace tovra::games;

// Element i of an int or reference array, read or written.
inline int32_t& at(DojaRuntime& rt, int32_t array, int32_t i) { return *tovra::iaload(rt, array, i); }
inline int32_t& at(DojaRuntime& rt, int32_t array, int32_t i, int32_t j) {
  return *tovra::iaload(rt, *tovra::iaload(rt, array, i), j);
}
inline int32_t& sys(DojaRuntime& rt, int32_t i) { return at(rt, sf_app_HvCanvas_sys_blk, i); }

// One 4-byte read into buf, then its big-endian value.
inline int32_t read_be32(DojaRuntime& rt, int32_t in, int32_t buf) {
  read_array(rt, in, buf);
  return be32(rt, buf);
}

// Replaces a packed block's stream by its "data.dat" entry. `stream` always
// holds what the game's variable holds at each step (0 between the close and
// the entry), so a caller that catches a failure sees the same value.
inline void open_data_entry(DojaRuntime& rt, int32_t& stream) {
  int32_t inf = jar_inflater(rt, stream);
  gc(rt);
  close_input(rt, stream);
  stream = 0;
  gc(rt);
  stream = jar_entry(rt, inf, "data.dat");
  jar_close(rt, inf);
  gc(rt);
}

}  // namespace qeb::QEB_NS::data
