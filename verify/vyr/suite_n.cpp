// Suite N: the chip that fills the custom gauge. After its time freeze the
// gauge is full in every copy, the bar is drawn full and green from both
// views and a soft key then asks for the custom screen; the gauge is full
// too when the chip is used while the other side's freeze runs (a second
// freeze stacked on the first), also after a rollback over that use; on
// turn 15 the chip neither fills the gauge nor opens the custom screen.
#include <algorithm>
#include <string>
#include <vector>

#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/combat_util.h"
#include "verify/vyr/canvas_checks.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

namespace {

using namespace vyr::VYR_NS::pvp;
using namespace vyr::pvp_util;

// The panel-effect codes of the two chips the suite needs.
constexpr int32_t kFullGaugeEffect = 20, kGrabEffect = 15;
constexpr int kFreezeTicks = 80, kCounterTicks = 112;

std::string num(int64_t v) { return std::to_string(v); }
VyrCombatState& combat() { return pvp_match().combat; }

struct Chips {
  int32_t full = -1;  // fills the gauge
  int32_t dim = -1;   // stops time and takes panels
};

// Each chip's attack set up on a scratch object: the first chip whose
// effect fills the gauge, and the first other one that stops time and
// takes panels.
Chips discover(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0xCA600u, 0);
  const int32_t probe = tovra::new_object(rt, kClass_Ata, kFields_Ata, 0);
  Ata::init(rt, probe, 29);
  Chips c;
  const int32_t last = std::min(f.probes.tip_count - 1, 270);
  for (int32_t i = 2; i <= last; ++i) {
    const int32_t tip = entry_or_0(rt, sf_app_HvCanvas_tip, i);
    if (tip <= 0) continue;
    const int32_t kind = Tip_act(rt, tip);
    if (kind <= 0) continue;
    const int32_t rec = entry_or_0(rt, sf_app_HvCanvas_waza, kind);
    const int32_t freeze = rec > 0 ? TblRec_w2_b21(rt, rec) : 0;
    HvCanvas::AtaSet(rt, probe, kind, 1, 1, 0, 1);
    const int32_t prm = Ata_prm(rt, probe);
    const int32_t effect = length_of(rt, prm) > 7 ? elem(rt, prm, 7) : 0;
    if (c.full < 0 && effect == kFullGaugeEffect) {
      c.full = i;
    } else if (c.dim < 0 && freeze > 0 && effect == kGrabEffect) {
      c.dim = i;
    }
  }
  return c;
}

void set_gauge(int32_t v) {
  VyrCombatState& c = combat();
  c.custom_gauge = c.sides[0].cus_gauge = c.sides[1].cus_gauge = v;
  sf_app_HvCanvas_cus_gage = v;
}

struct Freeze {
  bool entered = false, ended = false;
};

// Up to 80 ticks from the actor's chip use until its freeze has run out.
Freeze use_freezing_chip(DojaRuntime& rt, int actor) {
  Freeze z;
  for (int k = 0; k < kFreezeTicks && !z.ended; ++k) {
    const uint32_t in = k == 0 ? kKeySelect : 0;
    step_combat_tick(rt, actor == 0 ? in : 0, actor == 1 ? in : 0);
    if (combat().freeze_state != 0) z.entered = true;
    if (z.entered && combat().freeze_state == 0) z.ended = true;
  }
  return z;
}

int live_attacks() {
  int n = 0;
  for (const VyrSideContext& s : combat().sides)
    for (const auto& a : s.ata_fields)
      if (a[37] != 0) ++n;
  return n;
}

// The full bar, green, on row 52 from both views (the blink held at its
// green phase).
bool green_bar(const Fixtures& f) {
  const int32_t blink = sf_app_HvCanvas_frame_cnt;
  sf_app_HvCanvas_frame_cnt = 0;
  bool green = true;
  for (int view = 0; view < 2; ++view) {
    pvp_match().local_idx = view;
    render_pvp_view(f.rt, f.canvas);
    green = green && count_pixels(f.rt.canvas, 60, 179, 52, 52, [](uint32_t p) {
                       return ch_g(p) >= 0xF0 && ch_r(p) < 0x20 && ch_b(p) < 0x20;
                     }) == 120;
  }
  pvp_match().local_idx = 0;
  sf_app_HvCanvas_frame_cnt = blink;
  return green;
}

void full_gauge_fill(const Fixtures& f, int32_t full, int actor) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0xCA610u + static_cast<uint32_t>(actor), 0);
  combat().custom_round = 1;
  set_gauge(10);
  inject_custom_selection(rt, actor, {static_cast<uint16_t>(full)});
  const Freeze z = use_freezing_chip(rt, actor);
  const int left = live_attacks();
  const bool green = green_bar(f);
  const VyrCombatState& c = combat();
  const int32_t gauge = c.custom_gauge, copy0 = c.sides[0].cus_gauge, copy1 = c.sides[1].cus_gauge;
  const int32_t shown = sf_app_HvCanvas_cus_gage;
  const bool state = z.entered && z.ended && left == 0 && c.sides[actor].hand_idx == -1 && gauge == 128 &&
                     copy0 == 128 && copy1 == 128 && shown == 128;
  step_combat_tick(rt, actor == 0 ? kKeySoft1 : 0, actor == 1 ? kKeySoft2 : 0);
  const bool open = c.custom_requested != 0;
  expect_self_test(f, state && green && open, "SuiteN1-FullCustFill",
                   "actor=" + num(actor) + " tid=" + num(full) + " state=" + num(state) + " tf=(" + num(z.entered) +
                       "," + num(z.ended) + ") cus=(" + num(gauge) + "," + num(copy0) + "," + num(copy1) + "," +
                       num(shown) + ") left=" + num(left) + " green=" + num(green) + " open=" + num(open));
}

void start_counter_match(const Fixtures& f, const Chips& chips) {
  start_self_match(f, 1000, 1000, 0xCA620u, 0);
  combat().custom_round = 1;
  set_gauge(5);
  inject_custom_selection(f.rt, 0, {static_cast<uint16_t>(chips.dim)});
  inject_custom_selection(f.rt, 1, {static_cast<uint16_t>(chips.full)});
}

uint32_t script0(int t) { return t == 0 ? kKeySelect : 0; }
uint32_t script1(int t) { return t == 2 ? kKeySelect : 0; }

void counter_rollback(const Fixtures& f, const Chips& chips) {
  DojaRuntime& rt = f.rt;
  start_counter_match(f, chips);
  bool d2 = false, ex = false;
  for (int t = 0; t < kCounterTicks; ++t) {
    step_combat_tick(rt, script0(t), script1(t));
    if (combat().freeze_depth == 2) d2 = true;
    if (d2 && combat().freeze_state == 0) ex = true;
  }
  const int32_t g0 = combat().custom_gauge;
  const uint16_t h0 = live_state_hash();

  // Side 1's inputs first predicted as none, corrected from tick 2 after
  // tick 12.
  start_counter_match(f, chips);
  const bool rb = run_with_late_inputs(rt, kCounterTicks, script0, script1, {{12, 2}}) < 0;
  const int32_t gauge = combat().custom_gauge;
  const uint16_t h = live_state_hash();
  expect_self_test(f, d2 && ex && rb && g0 == 128 && gauge == 128 && h == h0, "SuiteN2-FullCustCounterRollback",
                   "d2=" + num(d2) + " ex=" + num(ex) + " cus=(" + num(g0) + "," + num(gauge) + ") rb=" + num(rb) +
                       " h=(" + num(h0) + "," + num(h) + ")");
}

void final_turn_immunity(const Fixtures& f, int32_t full) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 1000, 1000, 0xCA630u, 0);
  VyrCombatState& c = combat();
  c.custom_round = 15;
  c.final_turn_ticks_left = 80;
  set_gauge(64);
  inject_custom_selection(rt, 0, {static_cast<uint16_t>(full)});
  const Freeze z = use_freezing_chip(rt, 0);
  step_combat_tick(rt, kKeySoft1, 0);
  const bool open = c.custom_requested != 0;
  const int32_t left = c.final_turn_ticks_left;
  expect_self_test(f, z.entered && z.ended && left == 79 && c.custom_gauge == 63 && sf_app_HvCanvas_cus_gage == 63 && !open,
                   "SuiteN3-Turn15FullCustImmunity",
                   "tf=(" + num(z.entered) + "," + num(z.ended) + ") left=" + num(left) + " cus=(" +
                       num(c.custom_gauge) + "," + num(sf_app_HvCanvas_cus_gage) + ") exp=63 open=" + num(open));
}

}  // namespace

void vyr_pvp_suite_n(const Fixtures& f) {
  const Chips chips = discover(f);
  if (chips.full <= 0 || chips.dim <= 0) {
    report_self_test_failure(f, "SuiteN-Discover", "fullcust=" + num(chips.full) + " dim_other=" + num(chips.dim));
    return;
  }
  full_gauge_fill(f, chips.full, 0);
  full_gauge_fill(f, chips.full, 1);
  counter_rollback(f, chips);
  final_turn_immunity(f, chips.full);
}

}  // namespace vyr::VYR_NS::verify
