// What happens when game code reaches a translated method or hook whose body
// is not written yet. Without a probe a method throws std::logic_error naming
// it (the program entry turns that into exit code 3) and a hook passes the
// game's own value through. Tests that drive a frame past such methods install
// a probe that records each call and answers in its place.
#pragma once
#include <cstdint>

namespace tovra::games {

class UnbuiltProbe {
 public:
  virtual ~UnbuiltProbe() = default;
  // A method not built yet was called; the result stands for its return value.
  virtual int64_t method(const char* build, const char* name) = 0;
  // A hook still passing through was called; return true to answer `value`
  // in place of the pass-through value.
  virtual bool hook(const char* build, const char* name, int64_t& value) = 0;
};

// Installs the probe (null removes it). Defined only in the test seam
// (library tovra_unbuilt_probe, games/common/probe/), which the shipped
// programs do not link: calling it there does not link.
void set_unbuilt_probe(UnbuiltProbe* probe);

// Throws std::logic_error("<build> <name> is not built") unless a probe is
// installed, in which case it returns the probe's answer.
int64_t unbuilt_method(const char* build, const char* name);

// The pass-through value, or the probe's answer when it gives one.
int64_t unbuilt_hook(const char* build, const char* name, int64_t pass_through);

}  // namespace tovra::games
