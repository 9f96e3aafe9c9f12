// Between turns: the deal into the custom window, the rule of which window
// chips may still be picked, the escape draw, and the commit of the chosen
// chips into the navi's hand with the program advances.
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {
// A packed entry holds the id in bits 8 to 15 and the code in the low byte: 0x0564 gives id 5 and
// code 100.
int32_t id_of(DojaRuntime& rt, int32_t e) { return (at(rt, sf_app_HvCanvas_tip_tbl, e) >> 8) & 0xFF; }
int32_t code_of(DojaRuntime& rt, int32_t e) { return at(rt, sf_app_HvCanvas_tip_tbl, e) & 0xFF; }
// The entry of the j-th selected chip (the window slots are in cus_sel).
int32_t selected_entry(DojaRuntime& rt, int32_t j) { return at(rt, sf_app_HvCanvas_cus_tip, at(rt, sf_app_HvCanvas_cus_sel, j)); }
}  // namespace

// Fills the empty slots among the first n; a slot still holding a chip keeps its entry and flag.
// Kept chips were moved to the front by compact_window, so slots the folder cannot fill lie at the
// end and max_sel (n minus those) also bounds the cursor.
void TipDeal(DojaRuntime& rt, int32_t folder, int32_t n) {
  int32_t miss = 0;
  for (int32_t c = 0; c < n; ++c) {
    if (at(rt, sf_app_HvCanvas_cus_tip, c) >= 0) continue;
    if (Folder_left(rt, folder) > 0) {
      int32_t p;
      const int32_t dealt = Folder_dealt(rt, folder);
      // One-shot: the first slot filled while the flag is set takes the folder's regu position,
      // and later slots are drawn at random.
      if (sf_app_HvCanvas_regu_flg != 0) {
        p = Folder_regu_pos(rt, folder);
        sf_app_HvCanvas_regu_flg = 0;
      } else {
        // Redraws until an undealt position comes up. This ends only while Folder_left agrees with
        // the zero marks in dealt, so both must change together.
        do {
          p = draw_random(rt, sf_app_HvCanvas_rnd, 30);
        } while (at(rt, dealt, p) != 0);
      }
      at(rt, dealt, p) = 1;
      at(rt, sf_app_HvCanvas_cus_tip, c) = at(rt, Folder_ent(rt, folder), p);
      // Remembers the folder position so that redeal can clear its dealt mark.
      at(rt, sf_app_HvCanvas_cus_code, c) = p;
      Folder_left(rt, folder) -= 1;
      at(rt, sf_app_HvCanvas_cus_flg, c) = 1;
    } else {
      at(rt, sf_app_HvCanvas_cus_flg, c) = 0;
      miss += 1;
    }
  }
  sf_app_HvCanvas_list_cnt = 0;
  sf_app_HvCanvas_sel_cnt = 0;
  sf_app_HvCanvas_sel_mode = 0;
  sf_app_HvCanvas_sel_pos = 0;
  // Starts the opening slide; redeal sets this back to 0 after its call to skip the slide.
  sf_app_HvCanvas_cas_cnt = -3;
  if (n - miss == 0) sf_app_HvCanvas_sel_mode = 1;
  sf_app_HvCanvas_max_sel = n - miss;
}

// Rebuilds what the picks have in common, for TipSelChk. In either static 0 means no limit yet and
// -1 means the picks differ: id 5 code 3 with id 5 code 7 leaves sel_id 5 and sel_code -1.
void TipSelCalc(DojaRuntime& rt, int32_t) {
  const int32_t n = sf_app_HvCanvas_sel_cnt;
  if (n == 0) {
    sf_app_HvCanvas_sel_code = 0;
    sf_app_HvCanvas_sel_id = 0;
    return;
  }
  sf_app_HvCanvas_sel_id = id_of(rt, selected_entry(rt, 0));
  // Code 100 is the wildcard, so the first other code becomes the reference: 100, 7, 100 gives 7.
  int32_t code = 100;
  for (int32_t j = 0; j < n; ++j) {
    const int32_t c = code_of(rt, selected_entry(rt, j));
    if (c != 100) {
      code = c;
      break;
    }
  }
  sf_app_HvCanvas_sel_code = code;
  int32_t wild = 1;
  for (int32_t i = 1; i < n; ++i) {
    const int32_t e = selected_entry(rt, i);
    const int32_t c = code_of(rt, e);
    if (c == 100) {
      wild += 1;
    } else if (c != sf_app_HvCanvas_sel_code) {
      sf_app_HvCanvas_sel_code = -1;
    }
    if (id_of(rt, e) != sf_app_HvCanvas_sel_id) sf_app_HvCanvas_sel_id = -1;
  }
  // Wildcards alone fix no code, so the next pick stays free.
  if (sf_app_HvCanvas_sel_code == 100 && wild == n) sf_app_HvCanvas_sel_code = 0;
}

int32_t TipSelChk(DojaRuntime& rt, int32_t, int32_t e) {
  if (sf_app_HvCanvas_sel_id == 0 || sf_app_HvCanvas_sel_code == 0) return 1;
  if (id_of(rt, e) == sf_app_HvCanvas_sel_id) return 1;
  const int32_t code = code_of(rt, e);
  // A wildcard needs a shared code. Once the codes differ (-1), it passes only through the id test
  // above.
  if (sf_app_HvCanvas_sel_code > 0 && code == 100) return 1;
  return code == sf_app_HvCanvas_sel_code ? 1 : 0;
}

int32_t EscCh(DojaRuntime& rt, int32_t) {
  if (assist_always_escape(rt)) return 1;
  // Starting at 1 keeps the divisor above zero when no enemy is live. With max_hp 100 and two live
  // enemies at 60, 3000 / 121 gives 24, so a draw below 24 escapes.
  int32_t sum = 1;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = at(rt, sf_app_HvCanvas_ene, i);
    if (Ene_live(rt, e) != 0) sum += Ene_hp(rt, e);
  }
  return draw_random(rt, sf_app_HvCanvas_rnd, 100) < tovra::java::div_i32(sf_app_HvCanvas_max_hp * 30, sum) ? 1 : 0;
}

// Tests one pick against one recipe step and returns the recipe number or -1. A row holds ids in
// columns 0 to 3, codes in 4 to 7 and the result in 8; a zero id or code accepts anything.
int32_t PaStepChk(DojaRuntime& rt, int32_t, int32_t id, int32_t code, int32_t recipe, int32_t step) {
  const int32_t row = at(rt, sf_app_HvCanvas_pa_tbl, recipe);
  const int32_t need = at(rt, row, step);
  if (need == 0) return recipe;
  if (need != id) return -1;
  const int32_t want = at(rt, row, step + 4);
  if (want == 0 || want == code) return recipe;
  // One wildcard may replace a required code per attempt; pa_ast records that it is spent.
  if (code == 100 && sf_app_HvCanvas_pa_ast == 0) {
    sf_app_HvCanvas_pa_ast = 1;
    return recipe;
  }
  return -1;
}

// Looks for consecutive picks that follow a recipe in order. The earliest start wins, then the
// lowest recipe number; pa_st and pa_cnt describe the run only when a result is returned.
int32_t PaSearch(DojaRuntime& rt, int32_t canvas) {
  const int32_t n = sf_app_HvCanvas_sel_cnt;
  if (n <= 2) return -1;
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t k = 0; k < 34; ++k) {
      // Cleared per attempt, or a wildcard spent on a failed recipe would spoil the next.
      sf_app_HvCanvas_pa_ast = 0;
      const int32_t first = selected_entry(rt, j);
      const int32_t t = PaStepChk(rt, canvas, id_of(rt, first), code_of(rt, first), k, 0);
      if (t == -1) continue;
      sf_app_HvCanvas_pa_st = j;
      int32_t v = 1;
      for (;;) {
        // Must precede the bounds test: a three-step recipe ending on the last pick has j + v
        // equal to n here and would be rejected. Setting v to 4 marks success.
        if (v == 3 && at(rt, sf_app_HvCanvas_pa_tbl, t, 3) == 0) {
          sf_app_HvCanvas_pa_cnt = 3;
          at(rt, sf_app_HvCanvas_cus_pa, 3) = 0;
          v = 4;
          break;
        }
        if (j + v >= n) {
          sf_app_HvCanvas_pa_cnt = -1;
          break;
        }
        const int32_t e = selected_entry(rt, j + v);
        if (PaStepChk(rt, canvas, id_of(rt, e), code_of(rt, e), t, v) != t) break;
        sf_app_HvCanvas_pa_cnt = 4;
        v += 1;
        if (v == 4) break;
      }
      if (v == 4) return at(rt, sf_app_HvCanvas_pa_tbl, t, 8);
    }
  }
  return -1;
}

void CustomCommit(DojaRuntime& rt, int32_t canvas) {
  const int32_t n = sf_app_HvCanvas_sel_cnt;
  if (n == 0) return;
  // Searched before the loop, which empties the window slots that selected_entry reads.
  sf_app_HvCanvas_pa_no = PaSearch(rt, canvas);
  const int32_t hand = Delv_hand(rt, sf_app_HvCanvas_delv);
  for (int32_t d = 0; d < n; ++d) {
    const int32_t e = selected_entry(rt, d);
    // Keeps the entry after its slot is emptied, for the second pass below and for advance_show.
    at(rt, sf_app_HvCanvas_cus_pa, d) = e;
    // The hand is filled backwards, so the first pick lands at the highest index, the one tip_no
    // holds.
    if (sf_app_HvCanvas_pa_no < 0) at(rt, hand, n - d - 1) = at(rt, sf_app_HvCanvas_tip, id_of(rt, e));
    const int32_t slot = at(rt, sf_app_HvCanvas_cus_sel, d);
    at(rt, sf_app_HvCanvas_cus_tip, slot) = -1;
    if (slot == 0) sf_app_HvCanvas_regu_flg = 0;
  }
  sf_app_Delv_tip_no = n - 1;
  if (sf_app_HvCanvas_pa_no > 0) {
    TipCollect(rt, sf_app_HvCanvas_pa_no);
    const int32_t pos = sf_app_HvCanvas_pa_st;
    const int32_t len = sf_app_HvCanvas_pa_cnt;
    // The run shrinks to one hand place. With n 5, pos 1 and len 3, pick 0 goes to index 2, picks
    // 1 to 3 all write the result to index 1, pick 4 goes to index 0, and tip_no drops from 4 to
    // 2.
    for (int32_t j = 0; j < n; ++j) {
      const int32_t c = id_of(rt, at(rt, sf_app_HvCanvas_cus_pa, j));
      if (j < pos) {
        at(rt, hand, n - j - len) = at(rt, sf_app_HvCanvas_tip, c);
      } else if (j >= pos + len) {
        at(rt, hand, n - j - 1) = at(rt, sf_app_HvCanvas_tip, c);
      } else {
        at(rt, hand, n - pos - len) = at(rt, sf_app_HvCanvas_tip, sf_app_HvCanvas_pa_no);
      }
    }
    sf_app_Delv_tip_no += 1 - len;
    // CustomMain plays the merge while this is positive, ahead of the closing banner.
    sf_app_HvCanvas_pa_anm = 1;
  }
  TipNext(rt, sf_app_HvCanvas_delv);
}

}  // namespace qeb::QEB_NS::HvCanvas
