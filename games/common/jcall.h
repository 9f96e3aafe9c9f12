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

// Tests may watch the library calls translated code makes; nothing is
// installed in the programs.
class CallTap {
 public:
  virtual ~CallTap() = default;
  virtual void call(const char* cls, const char* method, const char* desc, const uint64_t* args, int argc) = 0;
};
inline CallTap*& call_tap() {
  static CallTap* tap = nullptr;
  return tap;
}

template <typename... A>
inline uint64_t jcall(DojaRuntime& rt, const char* cls, const char* method, const char* desc, A... args) {
  uint64_t slots[sizeof...(A) + 1] = {to_slot(args)...};
  uint64_t out = 0;
  if (CallTap* tap = call_tap()) tap->call(cls, method, desc, slots, static_cast<int>(sizeof...(A)));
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
