// Suite A: the board seen from either side. The opponent, shown through
// the game's enemy object, and a stolen panel land on their mirrored places
// when the view switches sides, and a rendered combat frame shows the local
// side's red panels on the left, the opponent's blue ones on the right, the
// backdrop band drawn and no transparent-key colour left over.
#include <string>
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

// The panel at row y, column x; 0 when the grid or the panel is missing.
int32_t panel_at(DojaRuntime& rt, int32_t y, int32_t x) {
  return entry_or_0(rt, entry_or_0(rt, sf_app_HvCanvas_panel, y), x);
}

void check_proxy(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  const int32_t e = entry_or_0(rt, sf_app_HvCanvas_ene, 0);
  expect_self_test(f, e > 0 && Ene_x(rt, e) == 5 && Ene_y(rt, e) == 2, "SuiteA-ProxyMirror",
                   "Opponent Ene[0] not mirrored to (5, 2)");
}

// A panel taken by the right-hand side must belong to the left-hand side
// once the view turns.
void check_stolen_panel(const Fixtures& f, int loc) {
  DojaRuntime& rt = f.rt;
  VyrCombatState& c = pvp_match().combat;
  const int32_t stolen = panel_at(rt, 0, 2);
  const int32_t kept = stolen > 0 ? BtPanel_jin(rt, stolen) : 0;
  if (stolen > 0) BtPanel_jin(rt, stolen) = 1;
  if (c.board_orient != 1 - loc) mirror_board(rt);
  const int32_t across = panel_at(rt, 0, 3);
  expect_self_test(f, across > 0 && BtPanel_jin(rt, across) == 0, "SuiteA-BoardOrient",
                   "ensure_board_orient did not mirror stolen tile jin cleanly");
  if (c.board_orient != loc) mirror_board(rt);
  if (stolen > 0) BtPanel_jin(rt, stolen) = kept;
  load_side_context(rt, loc);
  apply_side_panel_marks(rt, loc);
}

// The local side's red panels on the left, the opponent's blue ones on the
// right, whichever side is local.
void check_panel_signature(const Fixtures& f, int loc, const std::vector<uint32_t>& v) {
  const auto blue = [](uint32_t p) { return ch_b(p) > ch_r(p) + 15 && ch_b(p) >= ch_g(p); };
  const auto red = [](uint32_t p) { return ch_r(p) > ch_b(p) + 15 && ch_r(p) >= ch_g(p); };
  const int left_blue = count_pixels(v, 4, 36, 122, 178, blue), left_red = count_pixels(v, 4, 36, 122, 178, red);
  const int right_blue = count_pixels(v, 204, 236, 122, 178, blue);
  const int right_red = count_pixels(v, 204, 236, 122, 178, red);
  expect_self_test(f, left_red >= 80 && left_red > left_blue && right_blue >= 80 && right_blue > right_red,
                   "SuiteA-PanelSignature",
                   "loc=" + std::to_string(loc) + " L(B=" + std::to_string(left_blue) + ",R=" +
                       std::to_string(left_red) + ")" + " R(B=" + std::to_string(right_blue) + ",R=" +
                       std::to_string(right_red) + ")");
}

void check_frame(const Fixtures& f, int loc) {
  DojaRuntime& rt = f.rt;
  render_pvp_view(rt, f.canvas);
  const std::vector<uint32_t>& v = rt.canvas;
  const int green = count_pixels(v, 0, 239, 40, 199, [](uint32_t p) { return p == 0x00FF00u; });
  const int magenta = count_pixels(v, 0, 239, 40, 199, [](uint32_t p) { return p == 0xBA00FFu; });
  const int band = count_pixels(v, 0, 239, 62, 92, [](uint32_t p) { return p != 0; });
  const std::string at = "loc=" + std::to_string(loc);
  expect_self_test(f, green == 0 && magenta == 0, "SuiteA-ChromaBleed",
                   at + " green=" + std::to_string(green) + " magenta=" + std::to_string(magenta));
  expect_self_test(f, band >= 500, "SuiteA-BackdropBlank", at + " backdrop_non_black=" + std::to_string(band));
  check_panel_signature(f, loc, v);
}

}  // namespace

void vyr_pvp_suite_a(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  for (int loc = 0; loc < 2; ++loc) {
    start_self_match(f, 500, 500, 0xA0001u + static_cast<uint32_t>(loc), loc);
    VyrCombatState& c = pvp_match().combat;
    c.sides[loc].delv_x = 1;
    c.sides[loc].delv_y = 0;
    c.sides[1 - loc].delv_x = 0;
    c.sides[1 - loc].delv_y = 2;
    switch_to_side(rt, loc);
    check_proxy(f);
    check_stolen_panel(f, loc);
    check_frame(f, loc);
  }
}

}  // namespace vyr::VYR_NS::verify
