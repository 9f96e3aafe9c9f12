// An install either completes or leaves the ScratchPad (and its .sav
// overlay) byte for byte as it found it: the guard keeps a copy of the image
// and puts it back, and writes it out, unless the install commits.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/doja_runtime.h"

namespace tovra::games {

class InstallGuard {
 public:
  explicit InstallGuard(DojaRuntime& rt) : rt_(rt), before_(rt.scratchpad) {}
  InstallGuard(const InstallGuard&) = delete;
  InstallGuard& operator=(const InstallGuard&) = delete;
  ~InstallGuard() {
    if (committed_ || rt_.scratchpad == before_) return;
    rt_.scratchpad = before_;
    rt_.dirty = 1;
    rt_.flush_scratchpad();
  }
  void commit() { committed_ = true; }

 private:
  DojaRuntime& rt_;
  std::vector<uint8_t> before_;
  bool committed_ = false;
};

}  // namespace tovra::games
