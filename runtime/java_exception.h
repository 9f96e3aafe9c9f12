#pragma once
#include <cstdint>
#include <exception>

namespace tovra {

// A Java exception travelling through native code. `ref` is the thrown
// object (1, the reserved exception object, for errors the runtime or the
// translated code detects); `where` names the failed check.
class JavaException : public std::exception {
 public:
  JavaException(int32_t ref_, const char* where_, int32_t index_, int32_t length_) noexcept
      : ref(ref_), where(where_), index(index_), length(length_) {}
  const char* what() const noexcept override { return "JavaException"; }

  int32_t ref;
  const char* where;
  int32_t index;
  int32_t length;
};

}  // namespace tovra
