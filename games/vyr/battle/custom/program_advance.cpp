// Program advances: the first combination of the table that consecutive
// picks of the commit form, in the order of picking.
#include "games/vyr/battle/battle_util.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace battle;

namespace {
// Walks the picks from left to right and tries the rows of the combination table at each starting
// pick, answering column 8 of the first row that fits, or -1. PaStepChk judges one pick against
// one step of a row, and PaSearch strings those checks together. Both share pa_wild, which
// PaSearch clears before each new attempt.
int32_t pa(DojaRuntime& rt, int32_t c, int32_t i) { return tovra::games::at(rt, sf_app_HvCanvas_pa_tbl, c, i); }
int32_t pick_entry(DojaRuntime& rt, int32_t k) {
  return tovra::games::at(rt, sf_app_HvCanvas_tip_list, tovra::games::at(rt, sf_app_HvCanvas_cus_sel, tovra::games::at(rt, sf_app_HvCanvas_cus_pa, k)));
}
}  // namespace

int32_t PaStepChk(DojaRuntime& rt, int32_t, int32_t id, int32_t code, int32_t c, int32_t step) {
  const int32_t need = pa(rt, c, step);
  if (need == 0) return c;
  if (need != id) return -1;
  const int32_t need_code = pa(rt, c, step + 4);
  if (need_code == 0 || need_code == code) return c;
  // One asterisk may stand in for a code in each attempt.
  if (code == 100 && sf_app_HvCanvas_pa_wild == 0) {
    sf_app_HvCanvas_pa_wild = 1;
    return c;
  }
  return -1;
}

int32_t PaSearch(DojaRuntime& rt, int32_t canvas) {
  const int32_t first = sf_app_HvCanvas_soul_tip != 0 ? 1 : 0;
  const int32_t n = sf_app_HvCanvas_cus_cnt;
  // With soul_tip set, pick 0 is left out of the search, so four picks are needed instead of
  // three.
  if (n < first + 3) return -1;
  for (int32_t i = first; i < n; ++i) {
    const int32_t w = pick_entry(rt, i);
    for (int32_t c = 0; c <= 40; ++c) {
      sf_app_HvCanvas_pa_wild = 0;
      if (PaStepChk(rt, canvas, (w >> 8) & 255, w & 255, c, 0) == -1) continue;
      // Failed attempts overwrite pa_start and pa_len too, so the pair describes a match only when
      // the answer is not -1.
      sf_app_HvCanvas_pa_start = i;
      bool formed = true;
      for (int32_t k = 1; k <= 3; ++k) {
        // Tested before the bounds check, so a three-part row can still end on the last pick.
        if (k == 3 && pa(rt, c, 3) == 0) {
          sf_app_HvCanvas_pa_len = 3;
          return pa(rt, c, 8);
        }
        if (i + k >= n) {
          sf_app_HvCanvas_pa_len = -1;
          formed = false;
          break;
        }
        const int32_t wk = pick_entry(rt, i + k);
        if (PaStepChk(rt, canvas, (wk >> 8) & 255, wk & 255, c, k) == -1) {
          formed = false;
          break;
        }
        sf_app_HvCanvas_pa_len = 4;
      }
      if (formed) return pa(rt, c, 8);
    }
  }
  return -1;
}

}  // namespace vyr::VYR_NS::HvCanvas
