// Shorthands of the second game's data code: the stream calls of
// games/common/jio.h and the element access of jl.h.
#pragma once
#include <cstdint>

#include "games/common/jio.h"
#include "games/vyr/jl.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "runtime/doja_runtime.h"

namespace vyr::VYR_NS::data {

using jl::at;
using tovra::DojaRuntime;
using tovra::JavaException;
using namespace tovra::games;

inline int32_t& sys(DojaRuntime& rt, int32_t i) { return at(rt, sf_app_HvCanvas_sys_data, i); }

// One 4-byte read into buf, then its big-endian value.
inline int32_t read_be32(DojaRuntime& rt, int32_t in, int32_t buf) {
  read_array(rt, in, buf);
  return be32(rt, buf);
}

// Replaces a packed block's stream by its "data.dat" entry. `stream` holds at
// each step what the game's variable holds (null between the close and the
// entry), so a caller that catches a failure keeps the same value.
inline void open_data_entry(DojaRuntime& rt, int32_t& stream) {
  int32_t inf = jar_inflater(rt, stream);
  gc(rt);
  close_input(rt, stream);
  gc(rt);
  stream = jar_entry(rt, inf, "data.dat");
  jar_close(rt, inf);
  gc(rt);
}

// The String of the bytes of a before its first zero (at most its length).
inline int32_t zero_ended_string(DojaRuntime& rt, int32_t a) { return string_before_zero(rt, a); }

}  // namespace vyr::VYR_NS::data
