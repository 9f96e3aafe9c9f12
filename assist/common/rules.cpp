/*
 * Turns plain values into the assists' decisions and scaled numbers, so most of it works without a
 * running game. Only assist_active reads the runtime and the global battle state, which it hands
 * on to assist_active_rule. The gauge and walk functions keep their division remainder in storage
 * the caller owns, so the same carry has to come back on the next frame. radar_line and custom_tap
 * turn a filled input struct into a text line or key presses and keep no state.
 */
#include "assist/common/rules.h"

#include <algorithm>

#include "host/config/host_settings.h"
#include "runtime/doja_runtime.h"
#include "runtime/online_battle.h"

namespace tovra::assist {

bool assist_active_rule(const AssistSettings& a, bool match_running, bool suites_driving, bool hotkey_held) {
  if (match_running || suites_driving) return false;
  if (a.hotkey_mode == AssistSettings::kHotkeyHold) return hotkey_held;
  return a.master;
}

bool assist_active(DojaRuntime& rt) {
  return assist_active_rule(get_assist_settings(rt), online_match_running(), battle_suites_driving(),
                            assist_hotkey_held(rt));
}

int32_t boosted_power(int32_t p, int32_t m) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(p) * m, 1, 99999));
}

int32_t scaled_damage(int32_t d, int32_t pct) {
  if (d <= 0 || pct == 100) return d;
  if (pct <= 0) return 0;
  // Adding 50 rounds half up: 5 at 50 percent gives 300 / 100 = 3. The lower clamp keeps a hit
  // from vanishing: 1 at 10 percent gives 60 / 100 = 0, raised to 1.
  return static_cast<int32_t>(std::clamp<int64_t>((static_cast<int64_t>(d) * pct + 50) / 100, 1, 9999));
}

int32_t scaled_zenny(int32_t amount, int32_t pct) {
  if (amount <= 0 || pct == 100) return amount;
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(amount) * pct / 100, 0, 9999999));
}

int32_t scaled_gauge_step(GaugeCarry& c, int32_t gauge_now, int32_t step, int32_t pct) {
  if (gauge_now <= 0 && c.last_gauge > 0) c.carry = 0;
  c.last_gauge = gauge_now;
  // At 150 percent with steps of 1, the first call has total 150 and returns 1 with carry 50; the
  // second has total 200 and returns 2.
  const int32_t total = c.carry + std::max(step, 0) * pct;
  const int32_t q = total / 100;
  c.carry = total - q * 100;
  // The carry is already taken, so what this clamp cuts off is lost, not paid out later.
  return std::clamp(q, 0, 128);
}

int32_t scaled_walk(int32_t& carry, int32_t step, int32_t pct) {
  const int32_t total = std::max(step, 1) * pct + carry;
  const int32_t q = total / 100;
  carry = total - 100 * q;
  return q;
}

bool scaled_encounter(int32_t threshold, int32_t walked, int32_t rate) {
  if (rate <= 0) return false;
  if (rate >= 10000) return walked >= 1;
  if (rate == 100) return threshold < walked;
  // A higher rate shortens the walk: threshold 60 at rate 200 gives 30, so walked must reach 31.
  const int64_t t = static_cast<int64_t>(std::max(threshold, 1)) * 100 / rate;
  return walked > std::max<int64_t>(t, 1);
}

void radar_line(const RadarInput& in, std::string& text, uint32_t& color) {
  if (!in.has_boss) {
    if (in.stealth) {
      text = "潜行中: 本区无野生Boss";
      color = 0xFF74D8FFu;
    } else {
      text = "EX雷达: 本区无野生Boss";
      color = 0xFF90A4C8u;
    }
    return;
  }
  if (in.show_ex_boss == 2 || in.stealth || in.chapter >= in.unlock_chapter) {
    if (in.stealth) {
      text = "EX: " + in.name + " [潜行锁定]";
      color = 0xFF74F0FFu;
    } else {
      text = "EX: " + in.name + " [可遇]";
      color = 0xFFFFD874u;
    }
  } else {
    text = "EX: " + in.name + " (第" + std::to_string(in.unlock_chapter) + "章解锁)";
    color = 0xFFD0A870u;
  }
}

int32_t tap_grid_slot(int32_t x, int32_t y) {
  if (x < 6 || x >= 88 || y < 143 || y > 192) return -1;
  // The clamp matters at the right edge: x = 87 gives 80 / 16 = 5, brought back to column 4.
  const int32_t col = std::clamp((x - 7) / 16, 0, 4);
  return col + (y >= 168 ? 5 : 0);
}

TapAction custom_tap(const TapState& s) {
  TapAction act;
  const int32_t x = s.x, y = s.y;
  if (x >= 6 && x < 88) {
    if (y >= 143 && y <= 192) {
      const int32_t slot = tap_grid_slot(x, y);
      // Returns the empty action, so a tap on an unused slot does not fall through to soft key 1.
      if (slot >= s.max_sel) return act;
      act.area = 0;
      act.slot = slot;
      act.select = s.slot_selectable;
      return act;
    }
  } else if (x >= 88 && x < 115 && y >= 155 && y < 202) {
    if (y < 179) {
      act.area = 1;
      act.select = true;
      return act;
    }
    if (s.lower_button) {
      act.area = 2;
      act.select = true;
    } else if (s.third_button) {
      act.area = 3;
      act.select = true;
    }
    return act;
  }
  // Anywhere else: with chips picked, soft key 1 takes the last one back.
  if (s.sel_cnt > 0) act.soft1 = true;
  return act;
}

}  // namespace tovra::assist
