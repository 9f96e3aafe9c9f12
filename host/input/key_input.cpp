// Key events into the running game: an action held or let go, the DoJa key
// event it gives, and turbo.
#include "host/input/key_input.h"

#include "host/config/host_settings.h"
#include "host/links/wiring.h"
#include "runtime/app_descriptor.h"
#include "runtime/doja_runtime.h"
#include "runtime/online_battle.h"

namespace tovra {

bool turbo_held(const HostConfig& config) { return config.actions[kActionTurbo].active && !battle_session_active(); }

void deliver_key_event(DojaRuntime& rt, int32_t type, int32_t key) {
  if (rt.current_frame < 1 || online_match_running()) return;
  if (rt.app_descriptor && rt.app_descriptor->process_event)
    rt.app_descriptor->process_event(rt, rt.current_frame, type, key);
}

void apply_action_state(DojaRuntime& rt, int index) {
  KeyAction& a = host_settings().config.actions[static_cast<size_t>(index)];
  const uint8_t active = (a.key1_held || a.key2_held || a.pad_held || a.axis_held || a.touch_held) ? 1 : 0;
  if (active == a.active) return;
  a.active = active;
  if (a.doja_key < 0) return;  // turbo only records its state
  if (active) rt.key_bits |= 1 << a.doja_key;
  else rt.key_bits &= ~(1 << a.doja_key);
  deliver_key_event(rt, active ? 0 : 1, a.doja_key);
}

}  // namespace tovra
