// What happens when game code reaches a hook that passes the game's own value
// through (no assist, battle engine or suite filled it in). Tests that drive
// a frame past such hooks install a probe that records each call and may
// answer in its place.
#pragma once
#include <cstdint>

namespace tovra::games {

class HookProbe {
 public:
  virtual ~HookProbe() = default;
  // A hook still passing through was called; return true to answer `value`
  // in place of the pass-through value.
  virtual bool hook(const char* build, const char* name, int64_t& value) = 0;
};

// Installs the probe (null removes it). Defined only in the test seam
// (library tovra_hook_probe, games/common/probe/), which the shipped
// programs do not link: calling it there does not link.
void set_hook_probe(HookProbe* probe);

// The pass-through value, or the probe's answer when it gives one.
int64_t pass_through_hook(const char* build, const char* name, int64_t pass_through);

}  // namespace tovra::games
