// Suite P: the attack warning of the battle panels. A warned panel is drawn
// with its warning rectangle, alike in every frame drawn while the mark
// stays, drawing does not clear the mark, the next combat tick does and the
// rectangle goes with it, and a chip that raises warnings leaves none
// behind once its attack is over.
#include <vector>

#include "games/vyr/classes.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/combat_util.h"
#include "verify/vyr/canvas_checks.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

namespace {

using namespace vyr::VYR_NS::pvp;
using namespace vyr::pvp_util;

// The probed panel: row 1, column 4.
constexpr int32_t kRow = 1, kColumn = 4;
constexpr int32_t kLastChip = 270;
constexpr int kUseTicks = 48, kSettleTicks = 180;

int32_t panel_at(DojaRuntime& rt, int32_t row, int32_t column) {
  return entry_or_0(rt, entry_or_0(rt, sf_app_HvCanvas_panel, row), column);
}

// The inner picture of a panel: 36 x 20 pixels inside its cell.
std::vector<uint32_t> capture_panel_pixels(const DojaRuntime& rt, int32_t column, int32_t row) {
  return capture_canvas_rect(rt, 40 * column + 2, 40 * column + 37, 24 * row + 107, 24 * row + 126);
}

// A missing row or panel counts as clear.
bool all_yokoku_clear(DojaRuntime& rt) {
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      const int32_t p = panel_at(rt, y, x);
      if (p > 0 && BtPanel_yokoku(rt, p) != 0) return false;
    }
  return true;
}

void check_warning_frames(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 500, 500, 0x100001u, 0);
  render_pvp_view(rt, f.canvas);
  const std::vector<uint32_t> base = capture_panel_pixels(rt, kColumn, kRow);
  const int32_t warned = panel_at(rt, kRow, kColumn);
  if (warned > 0) BtPanel_yokoku(rt, warned) = 1;
  render_pvp_view(rt, f.canvas);
  const std::vector<uint32_t> w1 = capture_panel_pixels(rt, kColumn, kRow);
  render_pvp_view(rt, f.canvas);
  const std::vector<uint32_t> w2 = capture_panel_pixels(rt, kColumn, kRow);
  expect_self_test(f, warned > 0 && w1 != base && w2 == w1 && BtPanel_yokoku(rt, warned) == 1,
                   "SuiteP-WarnRenderPersist",
                   "yokoku warning rect did not render consistently across interpolated frames");
  step_combat_tick(rt, 0, 0);
  expect_self_test(f, all_yokoku_clear(rt), "SuiteP-NextTickClear",
                   "BtPanel.yokoku remained non-zero after next combat tick");
  render_pvp_view(rt, f.canvas);
  expect_self_test(f, capture_panel_pixels(rt, kColumn, kRow) == base, "SuiteP-NoStaleYellowRect",
                   "Yellow warning rect remained on panel after yokoku cleared");
}

}  // namespace

int64_t vyr_pvp_suite_p_sweep(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  int64_t ticks = 0;
  for (int32_t i = 1; i <= kLastChip; ++i) {
    ChipInfo info;
    if (lookup_chip_info(rt, i, info)) continue;
    start_self_match(f, 500, 500, 0x100100u + static_cast<uint32_t>(i), 0);
    inject_custom_selection(rt, 0, {static_cast<uint16_t>(i)});
    bool found = false;
    for (int k = 0; k < kUseTicks && !found; ++k) {
      step_combat_tick(rt, k == 0 ? kKeySelect : 0, 0);
      ++ticks;
      found = !all_yokoku_clear(rt);
    }
    if (!found) continue;
    for (int k = 0; k < kSettleTicks; ++k) step_combat_tick(rt, 0, 0);
    ticks += kSettleTicks;
    expect_self_test(f, all_yokoku_clear(rt), "SuiteP-ChipYokokuStuck",
                     "chip=" + std::to_string(i) + " left BtPanel.yokoku non-zero after finishing");
    return ticks;
  }
  report_self_test_failure(f, "SuiteP-NoYokokuChipFound", "No chip in 1..270 triggered BtPanel.yokoku");
  return ticks;
}

void vyr_pvp_suite_p(const Fixtures& f) {
  check_warning_frames(f);
  vyr_pvp_suite_p_sweep(f);
}

}  // namespace vyr::VYR_NS::verify
