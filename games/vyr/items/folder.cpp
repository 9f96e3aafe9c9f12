// The chip folders (Folder.<init>, HvCanvas.FolderChk, TipAdd, FolderReset),
// the chip collection (TipCollect), the program-advance table (PaTblLoad),
// the owned-skill list (ItemListMake) and the pack list's sort (TipSort).
#include "games/common/object_init.h"
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/menus/vod.h"

namespace vyr::VYR_NS {

using namespace data;

namespace Folder {

// Both arrays hold 30 slots and start as zeros, so a new folder has entry 0, the empty slot,
// everywhere.
void init(DojaRuntime& rt, int32_t folder) {
  tovra::games::DataObj_init(rt, folder);
  Folder_tip_ent(rt, folder) = tovra::new_int_array(rt, 30);
  Folder_use_flg(rt, folder) = tovra::new_int_array(rt, 30);
}

}  // namespace Folder

namespace HvCanvas {

namespace {

// An entry word packs three bytes: bits 16-23 the owned count, bits 8-15 the chip id, bits 0-7 the
// value sort key 2 compares. 0x032A05 is three owned of chip 42 with low byte 5.
int32_t chip_id(DojaRuntime& rt, int32_t entry) { return (at(rt, sf_app_HvCanvas_tip_list, entry) >> 8) & 255; }


// The value that key k compares for a pack entry, and whether its first
// direction is descending.
int32_t sort_value(DojaRuntime& rt, int32_t key, int32_t entry) {
  const int32_t w = at(rt, sf_app_HvCanvas_tip_list, entry);
  const int32_t t = at(rt, sf_app_HvCanvas_tip, (w >> 8) & 255);
  switch (key) {
    case 1: return Tip_sort_key(rt, t);
    case 2: return w & 255;
    case 3: return Tip_power(rt, t);
    // Rotates the element order so that 0 sorts last: element 1 gives 0, element 6 gives 5 and
    // element 0 gives 6.
    case 4: return (Tip_elem(rt, t) + 6) % 7;
    case 5: return (w >> 16) & 255;
    default: return Tip_capacity(rt, t);
  }
}
constexpr bool first_descending(int32_t key) { return key == 3 || key == 5; }

}  // namespace

// Recounts the whole folder and returns at the first broken rule: 1 for a fifth copy of a chip up
// to id 165, 2 or 3 for a second copy in the 166-221 or 222 and up class, 4 or 5 for too many
// chips of those classes. After a nonzero return the counters cover only the slots read so far.
int32_t FolderChk(DojaRuntime& rt, int32_t folder) {
  Folder_mega_cnt(rt, folder) = 0;
  Folder_giga_cnt(rt, folder) = 0;
  for (int32_t i = 0; i <= 227; ++i) at(rt, sf_app_HvCanvas_tip_work, i) = 0;
  for (int32_t slot = 0; slot < 30; ++slot) {
    const int32_t id = chip_id(rt, at(rt, Folder_tip_ent(rt, folder), slot));
    const int32_t n = ++at(rt, sf_app_HvCanvas_tip_work, id);
    if (id > 221) {
      Folder_giga_cnt(rt, folder) += 1;
      // The copy test comes before the class limit, so a duplicate that breaks both reports 3, not
      // 5.
      if (n > 1) return 3;
      if (Folder_giga_cnt(rt, folder) > sf_app_HvCanvas_stat_b) return 5;
    } else if (id > 165) {
      Folder_mega_cnt(rt, folder) += 1;
      if (n > 1) return 2;
      if (Folder_mega_cnt(rt, folder) > sf_app_HvCanvas_stat_c) return 4;
    } else if (id != 0) {
      if (n > 4) return 1;
    }
  }
  return 0;
}

// The entry is written first because FolderChk judges the folder as it stands; a refusal restores
// the old entry and passes the code on. The chip stays registered as collected even when refused.
int32_t TipAdd(DojaRuntime& rt, int32_t folder, int32_t slot, int32_t entry) {
  const int32_t slots = Folder_tip_ent(rt, folder);
  const int32_t old = at(rt, slots, slot);
  at(rt, slots, slot) = entry;
  TipCollect(rt, chip_id(rt, entry));
  const int32_t r = FolderChk(rt, folder);
  if (r != 0) at(rt, slots, slot) = old;
  return r;
}

void FolderReset(DojaRuntime& rt, int32_t folder) {
  for (int32_t i = 0; i < 30; ++i) at(rt, Folder_use_flg(rt, folder), i) = 0;
  for (int32_t i = 0; i < 8; ++i) at(rt, sf_app_HvCanvas_cus_sel, i) = -1;
  Folder_rest_cnt(rt, folder) = 30;
}

// Only the first sighting of an id gets past the flag test, so a repeat neither counts twice nor
// saves again. Ids 0 and 1 are ignored.
void TipCollect(DojaRuntime& rt, int32_t id) {
  if (id < 2) return;
  if (at(rt, sf_app_HvCanvas_lib_flg, id) != 0) return;
  at(rt, sf_app_HvCanvas_lib_flg, id) = 1;
  const int32_t c = id < 166 ? 0 : id < 222 ? 1 : id < 228 ? 2 : 3;
  at(rt, sf_app_HvCanvas_lib_cnt, c) += 1;
  // Class 0 is recounted from the flags, replacing the increment above; the other classes rely on
  // the increment alone.
  if (c == 0) {
    int32_t n = 0;
    for (int32_t i = 2; i <= 165; ++i) n += at(rt, sf_app_HvCanvas_lib_flg, i) != 0 ? 1 : 0;
    at(rt, sf_app_HvCanvas_lib_cnt, 0) = n;
  }
  // Reaching the class total caps the count, sets that class's sys entry and saves. Chip 200 is
  // class 1, so it sets entry 60.
  if (at(rt, sf_app_HvCanvas_lib_cnt, c) < at(rt, sf_app_HvCanvas_lib_tbl, c)) return;
  at(rt, sf_app_HvCanvas_lib_cnt, c) = at(rt, sf_app_HvCanvas_lib_tbl, c);
  sys(rt, 59 + c) = 1;
  SysSave(rt);
}

void PaTblLoad(DojaRuntime& rt) {
  try {
    const int32_t s = DataOpen(rt, 20);
    const int32_t buf = tovra::new_byte_array(rt, 4);
    for (int32_t c = 0; c <= 40; ++c) {
      read_array(rt, s, buf);
      // Each group of four bytes is stored in reverse: 10 20 30 40 in the data becomes 40 30 20 10
      // in the row.
      for (int32_t k = 0; k < 4; ++k) at(rt, sf_app_HvCanvas_pa_tbl, c, k) = ubyte(rt, buf, 3 - k);
      read_array(rt, s, buf);
      for (int32_t k = 0; k < 4; ++k) at(rt, sf_app_HvCanvas_pa_tbl, c, 4 + k) = ubyte(rt, buf, 3 - k);
      read_array(rt, s, buf);
      at(rt, sf_app_HvCanvas_pa_tbl, c, 8) = be32(rt, buf);
    }
    close_input(rt, s);
    java_gc(rt);
  } catch (const JavaException&) {
    // Rows not read keep their values.
  }
}

// Kinds are listed in ascending order. Entries past item_num keep old values, so readers must stop
// at that count.
void ItemListMake(DojaRuntime& rt, int32_t fix) {
  int32_t n = 0;
  for (int32_t kind = 0; kind <= 30; ++kind)
    if (at(rt, sf_app_HvCanvas_skill_cnt, kind) > 0) at(rt, sf_app_HvCanvas_item_list, n++) = kind;
  sf_app_HvCanvas_item_num = n;
  if (fix != 0 && n > 0) keep_window(n, sf_app_HvCanvas_list_top2, sf_app_HvCanvas_list_cur2);
}

void ShopListMake(DojaRuntime& rt, int32_t) {
  const int32_t rows = sf_app_HvCanvas_shop_list;
  int32_t n = 0;
  if (sf_app_HvCanvas_shop_money == 2) {
    // The chip list: the collected chips 2..227, as chip id - 2.
    for (int32_t i = 0; i <= 225; ++i) {
      // Clearing row i cannot erase a listed row, since n never exceeds i here. With only i = 1
      // available, row 0 ends as 1 and row 1 as 0.
      at(rt, rows, i) = 0;
      if (at(rt, sf_app_HvCanvas_lib_flg, i + 2) > 0) at(rt, rows, n++) = i;
    }
  } else {
    for (int32_t i = 0; i <= 11; ++i) {
      at(rt, rows, i) = 0;
      if (at(rt, sf_app_HvCanvas_shop_stock, sf_app_HvCanvas_shop_no, i) > 0) at(rt, rows, n++) = i;
    }
  }
  sf_app_HvCanvas_shop_cnt = n;
  if (n > 0) keep_window(n, sf_app_HvCanvas_list_top, sf_app_HvCanvas_list_cur);
}

// Rebuilds the pack from the owned counts in entry order, then sorts it. Key 0 chosen once keeps
// that entry order; choosing the same key again reverses the direction.
void TipSort(DojaRuntime& rt, int32_t, int32_t key) {
  const int32_t scratch = tovra::new_int_array(rt, 585);
  int32_t n = 0;
  for (int32_t e = 2; e <= 584; ++e)
    if (((at(rt, sf_app_HvCanvas_tip_list, e) >> 16) & 255) > 0) at(rt, sf_app_HvCanvas_pack, n++) = e;
  const bool repeated = key == sf_app_HvCanvas_tip_sel;
  if (key == 0 && repeated) {
    for (int32_t k = 0; k < n; ++k) at(rt, scratch, k) = at(rt, sf_app_HvCanvas_pack, k);
    const int32_t b = tovra::new_int_array(rt, n);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t w = at(rt, sf_app_HvCanvas_tip_list, at(rt, scratch, k));
      // Inverting the low byte lets one descending sort put ids high to low but low bytes low to
      // high within an id: 0x2A05 becomes 0x2AFA and goes before 0x2A06, which becomes 0x2AF9.
      at(rt, b, k) = (w & 0xFF00) | (255 - (w & 255));
    }
    for (int32_t k = 0; k < n; ++k) {
      int32_t best = k;
      for (int32_t l = k + 1; l < n; ++l)
        if (at(rt, b, best) < at(rt, b, l)) best = l;
      std::swap(at(rt, b, k), at(rt, b, best));
      std::swap(at(rt, scratch, k), at(rt, scratch, best));
      at(rt, sf_app_HvCanvas_pack, k) = at(rt, scratch, k);
    }
  } else if (key >= 1 && key <= 6) {
    const bool descending = first_descending(key) != repeated;
    for (sf_app_HvCanvas_cnt_i = 0; sf_app_HvCanvas_cnt_i < n; ++sf_app_HvCanvas_cnt_i) {
      for (sf_app_HvCanvas_cnt_j = 0; sf_app_HvCanvas_cnt_j < n - sf_app_HvCanvas_cnt_i - 1; ++sf_app_HvCanvas_cnt_j) {
        int32_t& x = at(rt, sf_app_HvCanvas_pack, sf_app_HvCanvas_cnt_j);
        int32_t& y = at(rt, sf_app_HvCanvas_pack, sf_app_HvCanvas_cnt_j + 1);
        const int32_t vx = sort_value(rt, key, x), vy = sort_value(rt, key, y);
        // Strict comparisons leave equal neighbours alone, so ties stay in entry order in both
        // directions.
        if (descending ? vx < vy : vx > vy) std::swap(x, y);
      }
    }
  }
  // Forgetting the key after a repeat makes a third choice start again in the first direction.
  sf_app_HvCanvas_tip_sel = repeated ? -1 : key;
  sf_app_HvCanvas_sort_a = key;
  sf_app_HvCanvas_pack_cnt = n;
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
