// The custom window's two ends: the deal from the battle folder, the rule
// that decides which dealt chips may still be picked, and the commit of the
// pick into the player's chip stack (with a program advance and a Soul).
#include "games/vyr/battle/scene/scene_steps.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace battle;

namespace {
// A chip with this code fits any single shared code, so the rule below skips it when it works out
// what the picks have in common.
constexpr int32_t kAnyCode = 100;
}  // namespace

// Fills the free slots among the first n and leaves filled ones alone, so the same routine serves
// both a new turn and a re-deal. Folder_rest_cnt has to match the number of clear use flags, or
// the random draw below could loop without finding an entry.
void TipDeal(DojaRuntime& rt, int32_t folder, int32_t n) {
  int32_t empty = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (cus_tip(rt, i) >= 0) continue;  // kept from the last turn
    if (Folder_rest_cnt(rt, folder) < 1) {
      cus_flg(rt, i) = 0;
      empty += 1;
      continue;
    }
    int32_t r;
    // The regular entry takes the first free slot while the flag is set; clearing the flag limits
    // this to one slot.
    if (sf_app_HvCanvas_regular_flg != 0) {
      r = Folder_reg_no(rt, folder);
      sf_app_HvCanvas_regular_flg = 0;
    } else {
      // rest_cnt > 0 guarantees a slot not dealt yet.
      do r = draw(rt, 30);
      while (tovra::games::at(rt, Folder_use_flg(rt, folder), r) != 0);
    }
    tovra::games::at(rt, Folder_use_flg(rt, folder), r) = 1;
    cus_tip(rt, i) = tovra::games::at(rt, Folder_tip_ent(rt, folder), r);
    folder_idx(rt, i) = r;
    Folder_rest_cnt(rt, folder) -= 1;
    cus_flg(rt, i) = 1;
  }
  sf_app_HvCanvas_list_cur2 = 0;
  sf_app_HvCanvas_cus_cnt = 0;
  sf_app_HvCanvas_cus_cur = 0;
  // A negative count makes CustomMain play slide_in for three frames. redeal overwrites it with 0
  // to skip that.
  sf_app_HvCanvas_cas_cnt = -3;
  sf_app_HvCanvas_cus_draw = n - empty;
  // With no chips to point at, the cursor starts on the commit button (area 1).
  sf_app_HvCanvas_cus_area = sf_app_HvCanvas_cus_draw == 0 ? 1 : 0;
}

// Reduces the picks to a shared code and a shared id: 0 means no limit yet, -1 means they differ.
// Picks with ids 7, 7, 9 and codes 3, any, 3 give id -1 and code 3.
void TipSelCalc(DojaRuntime& rt, int32_t) {
  // The chip given up for a Soul takes no part in the rule.
  const int32_t first = sf_app_HvCanvas_soul_sel != 0 ? 1 : 0;
  const int32_t n = sf_app_HvCanvas_cus_cnt;
  if (n <= first) {
    sf_app_HvCanvas_sel_code = 0;
    sf_app_HvCanvas_sel_tid = 0;
    return;
  }
  auto pick = [&](int32_t k) { return cus_tip(rt, sel_slot(rt, k)); };
  sf_app_HvCanvas_sel_tid = chip_id(rt, pick(first));
  sf_app_HvCanvas_sel_code = kAnyCode;
  for (int32_t k = first; k < n; ++k) {
    if (chip_code(rt, pick(k)) != kAnyCode) {
      sf_app_HvCanvas_sel_code = chip_code(rt, pick(k));
      break;
    }
  }
  for (int32_t k = first + 1; k < n; ++k) {
    const int32_t code = chip_code(rt, pick(k));
    if (code != kAnyCode && code != sf_app_HvCanvas_sel_code) sf_app_HvCanvas_sel_code = -1;
    if (chip_id(rt, pick(k)) != sf_app_HvCanvas_sel_tid) sf_app_HvCanvas_sel_tid = -1;
  }
  // When all the picks have the any code, 0 lifts the limit and TipSelChk accepts every chip.
  if (sf_app_HvCanvas_sel_code == kAnyCode) sf_app_HvCanvas_sel_code = 0;
}

int32_t TipSelChk(DojaRuntime& rt, int32_t e) {
  const int32_t code = chip_code(rt, e), id = chip_id(rt, e);
  // The first pick in Soul mode is the chip given up, so it is judged by element alone. Elements
  // count from 1, the table from 0.
  if (sf_app_HvCanvas_soul_sel != 0 && sf_app_HvCanvas_cus_cnt == 0) {
    const int32_t element = Tip_elem(rt, tip_rec(rt, id));
    return element >= 1 && tovra::games::at(rt, sf_app_HvCanvas_soul_tbl, element - 1) != 0 ? 1 : 0;
  }
  if (sf_app_HvCanvas_sel_tid == 0 || sf_app_HvCanvas_sel_code == 0) return 1;
  if (id == sf_app_HvCanvas_sel_tid) return 1;
  // Once the codes differ (-1), an any-code chip no longer passes, and the next pick must share
  // the id.
  if (sf_app_HvCanvas_sel_code > 0 && code == kAnyCode) return 1;
  return code == sf_app_HvCanvas_sel_code ? 1 : 0;
}

void CustomCommit(DojaRuntime& rt, int32_t canvas) {
  const int32_t n = sf_app_HvCanvas_cus_cnt;
  if (n == 0) return;
  int32_t soul = 0;
  if (sf_app_HvCanvas_soul_tip != 0) {
    soul = 1;
    tovra::games::at(rt, sf_app_HvCanvas_soul_tbl, Tip_elem(rt, tip_rec(rt, sf_app_HvCanvas_soul_tip)) - 1) = 0;
  }
  sf_app_HvCanvas_pa_no = PaSearch(rt, canvas);
  const int32_t stk = Delv_parts(rt, sf_app_HvCanvas_delv);
  for (int32_t d = 0; d < n; ++d) {
    const int32_t s = sel_slot(rt, d);
    tovra::games::at(rt, sf_app_HvCanvas_pa_sel, d) = cus_tip(rt, s);
    const int32_t id = chip_id(rt, cus_tip(rt, s));
    // The stack is filled in reverse, because its top index is tip_no: of three picks, the first
    // lands at 2 and the last at 0.
    if (sf_app_HvCanvas_pa_no < 0) tovra::games::at(rt, stk, n - d - 1) = tip_rec(rt, id);
    cus_tip(rt, s) = -1;
    if (s == 0) sf_app_HvCanvas_regular_flg = 0;
  }
  sf_app_Delv_tip_no = n - 1;
  if (sf_app_HvCanvas_pa_no > 0) {
    const int32_t start = sf_app_HvCanvas_pa_start, len = sf_app_HvCanvas_pa_len;
    TipCollect(rt, sf_app_HvCanvas_pa_no);
    // The advance takes one stack entry in the place of its first chip.
    for (int32_t d = 0; d < n; ++d) {
      const int32_t id = chip_id(rt, tovra::games::at(rt, sf_app_HvCanvas_pa_sel, d));
      // With n 5, start 1 and len 3, pick 0 goes to index 2, the advance to 1 and pick 4 to 0;
      // tip_no drops from 4 to 2.
      if (d < start) {
        tovra::games::at(rt, stk, n - d - len) = tip_rec(rt, id);
      } else if (d < start + len) {
        tovra::games::at(rt, stk, n - start - len) = tip_rec(rt, sf_app_HvCanvas_pa_no);
      } else {
        tovra::games::at(rt, stk, n - d - 1) = tip_rec(rt, id);
      }
    }
    sf_app_Delv_tip_no -= len - 1;
    sf_app_HvCanvas_pa_disp = 1;
  }
  // The chip given up for the Soul is the first pick and so lies on top; lowering the top index by
  // one drops it.
  sf_app_Delv_tip_no -= soul;
  TipNext(rt, sf_app_HvCanvas_delv);
}

}  // namespace vyr::VYR_NS::HvCanvas
