// The folder editor's changes: exchanging, taking out and putting in chips
// between the edited folder and the pack, and the backup taken when editing
// begins.
#include <utility>

#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/menus/vod.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS {

using tovra::games::at;
using tovra::DojaRuntime;

namespace HvCanvas {

namespace {

int32_t edited_folder(DojaRuntime& rt) { return at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_vod_sel); }

int32_t& slot(DojaRuntime& rt, int32_t f, int32_t i) { return at(rt, vyr::Folder_tip_ent(rt, f), i); }

// The refusal message of a folder check code.
void refusal_message(DojaRuntime& rt, int32_t code) {
  switch (code) {
    case 1:
      mes(rt, 120, 0, 3);
      break;
    case 2:
      mes(rt, 115, 0, 3);
      break;
    case 3:
      mes(rt, 116, 0, 3);
      break;
    case 4:
    case 5: {
      const int32_t limit = code == 4 ? sf_app_HvCanvas_stat_c : sf_app_HvCanvas_stat_b;
      sf_app_HvCanvas_mes_ins = tovra::games::JavaStringBuffer(rt).lit("").num(limit).to_string();
      mes(rt, code == 4 ? 113 : 114, tovra::games::get_bytes(rt, sf_app_HvCanvas_mes_ins), 3);
      break;
    }
    default:
      break;
  }
}

// After a take that emptied a pack entry: keep the 7-row window and the
// cursor inside the shorter list.
void pull_list_back() {
  const int32_t n = sf_app_HvCanvas_pack_cnt;
  if (n >= 7 && n - sf_app_HvCanvas_list_top <= 6) {
    sf_app_HvCanvas_list_top -= 1;
    sf_app_HvCanvas_list_cur -= 1;
  }
  if (sf_app_HvCanvas_list_cur >= n) sf_app_HvCanvas_list_cur -= 1;
}

}  // namespace

bool pack_position_valid(int32_t p) { return p >= 0 && p < sf_app_HvCanvas_pack_cnt; }

void FlagClear(DojaRuntime& rt, int32_t object, int32_t i) { slot(rt, object, i) = 0; }

int32_t FolderEdit(DojaRuntime& rt, int32_t a, int32_t b, int32_t op) {
  const int32_t f = edited_folder(rt);
  switch (op) {
    case 0: {
      std::swap(slot(rt, f, a), slot(rt, f, b));
      int32_t& mark = vyr::Folder_reg_no(rt, f);
      if (a == mark) {
        mark = b;
      } else if (mark == b) {
        mark = a;
      }
      break;
    }
    case 1: {
      const int32_t e = slot(rt, f, a);
      if (e == 0) return 0;
      FlagClear(rt, f, a);
      sf_app_HvCanvas_folder_cnt_edit -= 1;
      GetItem(rt, 0, 0, e);
      if (vyr::Folder_reg_no(rt, f) == a) vyr::Folder_reg_flg(rt, f) = 0;
      break;
    }
    case 2:
      // Only owned pack positions move: a position past the list holds no chip.
      if (!pack_position_valid(a) || !pack_position_valid(b - 100)) return 0;
      std::swap(at(rt, sf_app_HvCanvas_pack, a), at(rt, sf_app_HvCanvas_pack, b - 100));
      break;
    case 3: {
      if (sf_app_HvCanvas_folder_cnt_edit >= 30) {
        bgmPlay(rt, 1, 23);
        return -1;
      }
      if (!pack_position_valid(a)) return 0;
      const int32_t e = at(rt, sf_app_HvCanvas_pack, a);
      for (int32_t i = 0; i < 30; ++i) {
        if (slot(rt, f, i) != 0) continue;
        const int32_t r = TipAdd(rt, f, i, e);
        if (r != 0) {
          refusal_message(rt, r);
          bgmPlay(rt, 1, 23);
          return r;
        }
        const int32_t took = GetItem(rt, 0, 1, e);
        if (took < 0) {
          // The pack did not hold the chip after all: it must not stay.
          FlagClear(rt, f, i);
          bgmPlay(rt, 1, 23);
          return 0;
        }
        if (took == 1) pull_list_back();
        sf_app_HvCanvas_folder_cnt_edit += 1;
        break;
      }
      break;
    }
    case 4: {
      if (!pack_position_valid(b)) return 0;
      const int32_t old = slot(rt, f, a);
      if (old != 0) {
        FlagClear(rt, f, a);
        GetItem(rt, 0, 0, old);
      } else {
        sf_app_HvCanvas_folder_cnt_edit += 1;
      }
      const int32_t e = at(rt, sf_app_HvCanvas_pack, b);
      const int32_t r = TipAdd(rt, f, a, e);
      if (r != 0) {
        // The old chip goes back as it was: put back through the folder
        // check it would be refused too when the folder already breaks a
        // rule (a lowered class limit), and be lost.
        slot(rt, f, a) = old;
        if (old != 0) GetItem(rt, 0, 1, old);
        refusal_message(rt, r);
        if (old == 0) sf_app_HvCanvas_folder_cnt_edit -= 1;
        return r;
      }
      if (a == vyr::Folder_reg_no(rt, f)) vyr::Folder_reg_flg(rt, f) = 0;
      const int32_t took = GetItem(rt, 0, 1, e);
      if (took < 0) {
        // Not owned: put the old chip back as it was.
        slot(rt, f, a) = old;
        if (old != 0) {
          GetItem(rt, 0, 1, old);
        } else {
          sf_app_HvCanvas_folder_cnt_edit -= 1;
        }
        bgmPlay(rt, 1, 23);
        return 0;
      }
      if (took == 1) pull_list_back();
      break;
    }
    default:
      break;
  }
  bgmPlay(rt, 1, 22);
  return 0;
}

void FolderBackup(DojaRuntime& rt, int32_t mode) {
  const int32_t f = edited_folder(rt);
  const int32_t bak = sf_app_HvCanvas_pack_tmp;
  if (mode == 0) {
    sf_app_HvCanvas_pack_cnt_bak = sf_app_HvCanvas_pack_cnt;
    for (int32_t i = 29; i >= 0; --i) at(rt, sf_app_HvCanvas_pack_work, i) = slot(rt, f, i);
    for (int32_t h = 584; h >= 0; --h)
      at(rt, bak, h) = at(rt, sf_app_HvCanvas_pack, h) + (at(rt, sf_app_HvCanvas_tip_list, h) & ~0xFFFF);
    at(rt, bak, 585) = vyr::Folder_reg_no(rt, f);
    at(rt, bak, 586) = vyr::Folder_reg_flg(rt, f);
    return;
  }
  sf_app_HvCanvas_pack_cnt = sf_app_HvCanvas_pack_cnt_bak;
  for (int32_t i = 29; i >= 0; --i) slot(rt, f, i) = at(rt, sf_app_HvCanvas_pack_work, i);
  for (int32_t h = 584; h >= 0; --h) {
    at(rt, sf_app_HvCanvas_pack, h) = at(rt, bak, h) & 0xFFFF;
    int32_t& word = at(rt, sf_app_HvCanvas_tip_list, h);
    word = (word & 0xFFFF) + (at(rt, bak, h) & ~0xFFFF);
  }
  vyr::Folder_reg_no(rt, f) = at(rt, bak, 585);
  vyr::Folder_reg_flg(rt, f) = at(rt, bak, 586);
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
