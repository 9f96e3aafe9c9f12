#pragma once
#include <cstdint>
#include <exception>
#include <new>
// The native forms of Java's exceptions and of its out-of-memory error.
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

// The heap budget would be exceeded: Java's OutOfMemoryError. It is no
// JavaException on purpose: the games' handlers catch Exception, which in Java
// does not take in an Error, so it reaches the program entry and ends the run
// as an uncaught Java exception does.
class JavaOutOfMemoryError : public std::bad_alloc {
 public:
  JavaOutOfMemoryError(uint64_t requested_, uint64_t in_use_, uint64_t budget_) noexcept
      : requested(requested_), in_use(in_use_), budget(budget_) {}
  const char* what() const noexcept override { return "java.lang.OutOfMemoryError"; }

  uint64_t requested;  // bytes the failed allocation asked for
  uint64_t in_use;     // bytes charged before it
  uint64_t budget;
};

}  // namespace tovra
