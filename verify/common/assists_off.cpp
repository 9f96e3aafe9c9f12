#include "verify/common/assists_off.h"

namespace tovra::verify {

scope_assists_off::scope_assists_off(DojaRuntime& rt)
    : rt_(rt), saved_(get_assist_settings(rt)), saved_hotkey_(host_settings().assists.hotkey_down) {
  // The defaults are the game's own values; the master switch and the hold
  // key off keep every hook from acting at all.
  AssistSettings off;
  off.master = false;
  off.hotkey_mode = AssistSettings::kHotkeyTap;
  off.normalize();
  get_assist_settings(rt_) = off;
  host_settings().assists.hotkey_down = false;
}

scope_assists_off::~scope_assists_off() {
  get_assist_settings(rt_) = saved_;
  host_settings().assists.hotkey_down = saved_hotkey_;
}

}  // namespace tovra::verify
