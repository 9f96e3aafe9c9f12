// Calls into the Java and DoJa class library from translated code: the
// arguments become 8-byte slots (an int in the low 32 bits, a long whole)
// and the result slot comes back.
#pragma once
#include <cstdint>

#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"

namespace tovra::games {

inline uint64_t to_slot(int32_t v) { return slot_from_int(v); }
inline uint64_t to_slot(int64_t v) { return static_cast<uint64_t>(v); }

template <typename... A>
inline uint64_t jcall(DojaRuntime& rt, const char* cls, const char* method, const char* desc, A... args) {
  uint64_t slots[sizeof...(A) + 1] = {to_slot(args)...};
  uint64_t out = 0;
  invoke_native(rt, &out, cls, method, desc, slots, static_cast<int>(sizeof...(A)));
  return out;
}

template <typename... A>
inline int32_t jcall_int(DojaRuntime& rt, const char* cls, const char* method, const char* desc, A... args) {
  return slot_int(jcall(rt, cls, method, desc, args...));
}

inline int64_t java_current_time_millis(DojaRuntime& rt) {
  return slot_long(jcall(rt, "java/lang/System", "currentTimeMillis", "()J"));
}

}  // namespace tovra::games
