// The assist options' rules that do not depend on a game: whether the assists
// act at all, and the arithmetic of each multiplier. The per-game hooks
// (assist/common/game_hooks.h) and the shared battle hooks are built on these.
#pragma once
#include <cstdint>
#include <string>

namespace tovra {
class DojaRuntime;
struct AssistSettings;
}  // namespace tovra

namespace tovra::assist {

// False during an online battle and for the whole online-battle self-test run;
// otherwise the F6 hold state in hold mode, else the master switch.
bool assist_active(DojaRuntime& rt);
// The same rule over explicit inputs (the tables of cases use it).
bool assist_active_rule(const AssistSettings& a, bool match_running, bool suites_driving, bool hotkey_held);

// ---- arithmetic (64-bit, truncating, clamped) ----
// The Buster power p times m, 1..99999.
int32_t boosted_power(int32_t p, int32_t m);
// Damage d at pct percent: unchanged at 100 or for d <= 0, 0 at pct <= 0,
// else rounded half up into 1..9999.
int32_t scaled_damage(int32_t d, int32_t pct);
// A zenny amount at pct percent, 0..9,999,999 (unchanged at 100 or amount <= 0).
int32_t scaled_zenny(int32_t amount, int32_t pct);
// The remainder of the scaled gauge steps (0..99) of one game. A gauge that
// has been emptied (above 0 at the previous step, 0 now: a new turn's fill)
// drops the remainder of the old fill; while it stays empty the part-steps of
// a low percentage add up, so that it still starts to fill.
struct GaugeCarry {
  int32_t carry = 0;
  int32_t last_gauge = 0;
};
// One frame's gauge step at pct percent, 0..128.
int32_t scaled_gauge_step(GaugeCarry& c, int32_t gauge_now, int32_t step, int32_t pct);
// The walking distance of one frame at pct percent of step, with the carry.
int32_t scaled_walk(int32_t& carry, int32_t step, int32_t pct);

// With assists active: r <= 0 never; r >= 10000 at the first step; r = 100 the
// game's rule (threshold < walked); otherwise walked > max(threshold*100/r, 1).
bool scaled_encounter(int32_t threshold, int32_t walked, int32_t rate);

// ---- the boss-radar line ----
struct RadarInput {
  bool stealth = false;     // wild_boss_only
  int32_t show_ex_boss = 0;
  bool has_boss = false;    // the map has a wild boss
  int32_t unlock_chapter = 99;
  int32_t chapter = 0;
  std::string name;         // the boss's name in the form met now
};
// The radar text and colour; empty text when there is nothing to say.
void radar_line(const RadarInput& in, std::string& text, uint32_t& color);

// ---- the custom-screen tap ----
struct TapState {
  int32_t x = 0, y = 0;
  int32_t max_sel = 0;
  int32_t sel_cnt = 0;
  bool slot_selectable = false;  // filled in by the caller for the slot it asks about
  // The button below OK: first game offered and nothing selected; second game
  // offered and not locked. The third choice (second game only) in its place.
  bool lower_button = false;
  bool third_button = false;
};
struct TapAction {
  int32_t area = -1;   // new cur_area, -1 unchanged
  int32_t slot = -1;   // new cur_no, -1 unchanged
  bool select = false; // press SELECT (bit 20)
  bool soft1 = false;  // press soft key 1 (bit 21)
};
// The grid slot a tap lands on, -1 outside the grid.
int32_t tap_grid_slot(int32_t x, int32_t y);
TapAction custom_tap(const TapState& s);

}  // namespace tovra::assist
