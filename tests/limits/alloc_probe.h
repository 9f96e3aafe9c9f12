// Records the largest single allocation made through operator new while a
// probe is alive (this test program replaces the global operator new).
#pragma once
#include <cstddef>

namespace limits_test {

class AllocProbe {
 public:
  AllocProbe();
  ~AllocProbe();
  size_t largest() const;
};

}  // namespace limits_test
