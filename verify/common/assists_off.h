// The verification suites run with every assist off, as online play does,
// whatever the settings file says: the suites' expected damage, gauges and
// timings are the game's own. The settings are held in memory only, so the
// file stays as it was.
#pragma once
#include "host/config/host_settings.h"

namespace tovra::verify {

class scope_assists_off {
 public:
  explicit scope_assists_off(DojaRuntime& rt);
  ~scope_assists_off();
  scope_assists_off(const scope_assists_off&) = delete;
  scope_assists_off& operator=(const scope_assists_off&) = delete;

 private:
  DojaRuntime& rt_;
  AssistSettings saved_;
  bool saved_hotkey_;
};

}  // namespace tovra::verify
