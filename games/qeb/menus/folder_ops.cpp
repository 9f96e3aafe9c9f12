// The folder editor's operations on the folder being edited (folder[fol_no])
// and the pack: the edit backup, the folder sort, and the single moves.
#include <utility>

#include "games/qeb/classes.h"
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "games/qeb/menus/folder_rules.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;

namespace {

// Moves chips between the edited folder and the pack and can take the whole edit back. TipMove
// changes the folder side through TipAdd and FlagClear and the pack side through GetItem, and
// keeps fol_fill equal to the number of filled slots as it goes. FolderInit copies folder, pack
// counts and pack list aside before an edit, and writes them back when asked to restore.
// TipListMake closes gaps in a folder, recounts it and sorts it, with the marked chip followed to
// its new slot.
int32_t chip_id(DojaRuntime& rt, int32_t entry) { return (at(rt, sf_app_HvCanvas_tip_tbl, entry) >> 8) & 0xFF; }
int32_t record(DojaRuntime& rt, int32_t entry) { return at(rt, sf_app_HvCanvas_tip, chip_id(rt, entry)); }

// The sort value of an entry under keys 1 to 6.
int32_t sort_value(DojaRuntime& rt, int32_t folder, int32_t key, int32_t entry) {
  switch (key) {
    case 1: return Tip_rank(rt, record(rt, entry));
    case 2: return at(rt, sf_app_HvCanvas_tip_tbl, entry) & 0xFF;
    case 3: return Tip_power(rt, record(rt, entry));
    case 4: return (Tip_elem(rt, record(rt, entry)) + 4) % 5;  // element 0 sorts last
    // Counts copies in the folder, not in the pack, so TipListMake has to recount Folder_num
    // before it sorts.
    case 5: return at(rt, Folder_num(rt, folder), entry);
    case 6: return Tip_mb(rt, record(rt, entry));
    default: return 0;
  }
}

}  // namespace

// The rule's refusal message; the limits of codes 4 and 5 are inserted.
void rule_message(DojaRuntime& rt, int32_t code) {
  static constexpr int32_t kMessage[6] = {0, 120, 115, 116, 113, 114};
  if (code < 1 || code > 5) return;
  int32_t ins = 0;
  if (code >= 4) {
    JavaStringBuffer sb(rt);
    sf_app_HvCanvas_ins_str = sb.lit("").num(code == 4 ? sf_app_HvCanvas_mega_max : sf_app_HvCanvas_giga_max).to_string();
    ins = get_bytes(rt, sf_app_HvCanvas_ins_str);
  }
  mes(rt, kMessage[code], ins, 3);
}

namespace {

// Keeps the pack cursor on screen after an entry left the pack list.
void fix_list_window() {
  const int32_t n = sf_app_HvCanvas_tip_num;
  // The pack list shows seven rows. When fewer are left from the top to the end, top and cursor
  // both step up one; the second test catches a cursor that stood on the removed last row.
  if (n >= 7 && n - sf_app_HvCanvas_tip_top <= 6) {
    sf_app_HvCanvas_tip_top -= 1;
    sf_app_HvCanvas_tip_cur -= 1;
  }
  if (sf_app_HvCanvas_tip_cur >= n) sf_app_HvCanvas_tip_cur -= 1;
}

void take_from_pack(DojaRuntime& rt, int32_t entry) {
  // GetItem answers 1 only when the last copy of the entry went and the pack still has rows. With
  // copies left the list has not changed, and in an empty pack there is no row to move to.
  if (GetItem(rt, 0, 0, 1, entry) == 1) fix_list_window();
}

}  // namespace

void FolderInit(DojaRuntime& rt, int32_t restore) {
  const int32_t f = at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_fol_no);
  const int32_t ent = Folder_ent(rt, f);
  if (restore == 0) {
    sf_app_HvCanvas_tip_num_bak = sf_app_HvCanvas_tip_num;
    for (int32_t i = 0; i < 30; ++i) at(rt, sf_app_HvCanvas_fol_wk, i) = at(rt, ent, i);
    // Each word packs two things: the copies of entry e in the high half and row e of the pack
    // list in the low half. Three copies and a list row of 42 give 3 * 65536 + 42 = 196650.
    // Restoring splits them again and leaves the low half of the tip_tbl word, with chip and code,
    // untouched.
    for (int32_t e = 0; e < 509; ++e)
      at(rt, sf_app_HvCanvas_fol_cnt, e) = (at(rt, sf_app_HvCanvas_tip_tbl, e) & static_cast<int32_t>(0xFFFF0000u)) + at(rt, sf_app_HvCanvas_tip_list, e);
    // The mark is kept in the two slots behind the packed words, so the loops over e must end at
    // 508.
    at(rt, sf_app_HvCanvas_fol_cnt, 509) = Folder_regu_pos(rt, f);
    at(rt, sf_app_HvCanvas_fol_cnt, 510) = Folder_regu(rt, f);
    return;
  }
  sf_app_HvCanvas_tip_num = sf_app_HvCanvas_tip_num_bak;
  for (int32_t i = 0; i < 30; ++i) at(rt, ent, i) = at(rt, sf_app_HvCanvas_fol_wk, i);
  for (int32_t e = 0; e < 509; ++e) {
    const int32_t saved = at(rt, sf_app_HvCanvas_fol_cnt, e);
    at(rt, sf_app_HvCanvas_tip_list, e) = saved & 0xFFFF;
    int32_t& word = at(rt, sf_app_HvCanvas_tip_tbl, e);
    word = (saved & static_cast<int32_t>(0xFFFF0000u)) | (word & 0xFFFF);
  }
  Folder_regu_pos(rt, f) = at(rt, sf_app_HvCanvas_fol_cnt, 509);
  Folder_regu(rt, f) = at(rt, sf_app_HvCanvas_fol_cnt, 510);
}

int32_t TipListMake(DojaRuntime& rt, int32_t folder, int32_t key, int32_t last) {
  const int32_t f0 = Folder_ent(rt, folder);
  const int32_t f5 = Folder_num(rt, folder);
  // The chip is remembered by its entry, because packing and sorting move it; the last loop finds
  // its new slot. Copies of one entry are alike, so the first match will do.
  const int32_t marked = at(rt, f0, Folder_regu_pos(rt, folder));
  int32_t n = 0;
  for (int32_t i = 0; i < 30; ++i) {
    const int32_t e = at(rt, f0, i);
    if (e != 0) at(rt, f0, n++) = e;
  }
  for (int32_t i = n; i < 30; ++i) at(rt, f0, i) = 0;
  auto swap = [&](int32_t a, int32_t b) { std::swap(at(rt, f0, a), at(rt, f0, b)); };
  // Stable bubble passes: neighbours swap only when strictly out of order.
  auto bubble = [&](auto out_of_order) {
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= n - 2 - i; ++j)
        if (out_of_order(at(rt, f0, j), at(rt, f0, j + 1))) swap(j, j + 1);
  };
  // Ordering by entry first settles the order of ties, since the later bubble pass does not swap
  // equal values.
  bubble([](int32_t a, int32_t b) { return b < a; });
  for (int32_t e = 0; e < 510; ++e) at(rt, f5, e) = 0;
  for (int32_t i = 0; i < n; ++i) at(rt, f5, at(rt, f0, i)) += 1;
  const bool again = key == last;
  if (key == 0 && again) {
    // Chips by descending id; the codes of one chip stay ascending.
    auto value = [&](int32_t e) { return (at(rt, sf_app_HvCanvas_tip_tbl, e) & 0xFF00) | (255 - (at(rt, sf_app_HvCanvas_tip_tbl, e) & 0xFF)); };
    for (int32_t i = 0; i < n; ++i) {
      int32_t best = i;
      for (int32_t j = i + 1; j < n; ++j)
        if (value(at(rt, f0, j)) > value(at(rt, f0, best))) best = j;
      swap(i, best);
    }
  } else if (key >= 1 && key <= 6) {
    // Attack and copies sort strongest or most first.
    const bool descending = (key == 3 || key == 5) ? !again : again;
    bubble([&](int32_t a, int32_t b) {
      const int32_t va = sort_value(rt, folder, key, a);
      const int32_t vb = sort_value(rt, folder, key, b);
      return descending ? vb > va : vb < va;
    });
  }
  for (int32_t i = 0; i < 30; ++i) {
    if (at(rt, f0, i) == marked) {
      Folder_regu_pos(rt, folder) = i;
      break;
    }
  }
  // Handed back as last, -1 makes the next call with this key count as a first pick again.
  return again ? -1 : key;
}

int32_t TipMove(DojaRuntime& rt, int32_t a, int32_t b, int32_t mode) {
  const int32_t f = at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_fol_no);
  const int32_t ent = Folder_ent(rt, f);
  switch (mode) {
    case 0: {
      std::swap(at(rt, ent, a), at(rt, ent, b));
      // The mark belongs to the chip, not to the slot, so it moves along with the swap.
      int32_t& mark = Folder_regu_pos(rt, f);
      if (mark == a) {
        mark = b;
      } else if (mark == b) {
        mark = a;
      }
      bgmPlay(rt, 1, 11);
      return 0;
    }
    case 1: {
      const int32_t e = at(rt, ent, a);
      if (e == 0) return 0;
      FlagClear(rt, f, a);
      sf_app_HvCanvas_fol_fill -= 1;
      GetItem(rt, 0, 0, 0, e);
      if (Folder_regu_pos(rt, f) == a) Folder_regu(rt, f) = 0;
      bgmPlay(rt, 1, 11);
      return 0;
    }
    case 2:
      // Pack rows arrive in b with 100 added: b = 103 means row 3.
      std::swap(at(rt, sf_app_HvCanvas_tip_list, a), at(rt, sf_app_HvCanvas_tip_list, b - 100));
      bgmPlay(rt, 1, 11);
      return 0;
    case 3: {
      if (sf_app_HvCanvas_fol_fill > 29) {
        bgmPlay(rt, 1, 12);
        return -1;
      }
      const int32_t e = at(rt, sf_app_HvCanvas_tip_list, a);
      for (int32_t i = 0; i < 30; ++i) {
        if (at(rt, ent, i) != 0) continue;
        // The folder side comes first: a refused chip returns before take_from_pack, and the pack
        // keeps its copy.
        const int32_t r = TipAdd(rt, f, i, e);
        if (r != 0) {
          rule_message(rt, r);
          bgmPlay(rt, 1, 12);
          return r;
        }
        take_from_pack(rt, e);
        sf_app_HvCanvas_fol_fill += 1;
        break;
      }
      bgmPlay(rt, 1, 11);
      return 0;
    }
    case 4: {
      const int32_t old = at(rt, ent, a);
      if (old != 0) {
        // The old chip goes back to the pack before the new one is tried. Row b holds still only
        // while scene is 4, where give_chip appends; in other scenes it inserts a new entry at the
        // front and shifts the rows.
        FlagClear(rt, f, a);
        GetItem(rt, 0, 0, 0, old);
      } else {
        sf_app_HvCanvas_fol_fill += 1;
      }
      // A returned chip new to the pack is appended, so row b is unchanged.
      const int32_t e = at(rt, sf_app_HvCanvas_tip_list, b);
      const int32_t r = TipAdd(rt, f, a, e);
      if (r != 0) {
        // Puts the old chip back in its slot and takes it out of the pack again. Plain GetItem is
        // enough here, as the list is then as long as before the move and its window needs no
        // correction.
        TipAdd(rt, f, a, old);
        if (old != 0) GetItem(rt, 0, 0, 1, old);
        rule_message(rt, r);
        if (old == 0) sf_app_HvCanvas_fol_fill -= 1;
        return r;
      }
      if (Folder_regu_pos(rt, f) == a) Folder_regu(rt, f) = 0;
      take_from_pack(rt, e);
      bgmPlay(rt, 1, 11);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
