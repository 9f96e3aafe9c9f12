// The chip folder: its object, its reset before a battle, the folder rules,
// and the check of the town picture slots.
#include "games/qeb/classes.h"
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"


namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;

namespace Folder {

void init(DojaRuntime& rt, int32_t self) {
  int32_t a = tovra::new_int_array(rt, 30);
  Folder_ent(rt, self) = a;
  a = tovra::new_int_array(rt, 30);
  Folder_dealt(rt, self) = a;
  a = tovra::new_int_array(rt, 510);
  Folder_num(rt, self) = a;
  a = tovra::new_int_array(rt, 200);
  Folder_spare(rt, self) = a;
}

}  // namespace Folder

namespace HvCanvas {

void FolderReset(DojaRuntime& rt, int32_t folder) {
  const int32_t dealt = Folder_dealt(rt, folder);
  for (int32_t i = 0; i < 30; ++i) *iaload(rt, dealt, i) = 0;
  for (int32_t i = 0; i < 10; ++i) *iaload(rt, sf_app_HvCanvas_cus_tip, i) = -1;
  Folder_left(rt, folder) = 30;
}

int32_t TipCount(DojaRuntime& rt, int32_t folder) {
  Folder_mega_n(rt, folder) = 0;
  Folder_giga_n(rt, folder) = 0;
  const int32_t num = Folder_num(rt, folder);
  for (int32_t i = 0; i < 200; ++i) *iaload(rt, num, i) = 0;
  const int32_t ent = Folder_ent(rt, folder);
  for (int32_t i = 0; i < 30; ++i) {
    const int32_t id = (*iaload(rt, sf_app_HvCanvas_tip_tbl, *iaload(rt, ent, i)) >> 8) & 0xFF;
    int32_t* copies = iaload(rt, num, id);
    *copies += 1;
    if (id > 176) {
      Folder_giga_n(rt, folder) += 1;
      if (*copies > 1) return 3;
      if (Folder_giga_n(rt, folder) > sf_app_HvCanvas_giga_max) return 5;
    } else if (id >= 125) {
      Folder_mega_n(rt, folder) += 1;
      if (*copies > 1) return 2;
      if (Folder_mega_n(rt, folder) > sf_app_HvCanvas_mega_max) return 4;
    } else if (id >= 1) {
      if (*copies > 4) return 1;
    }
  }
  return 0;
}

int32_t TipAdd(DojaRuntime& rt, int32_t folder, int32_t pos, int32_t entry) {
  const int32_t ent = Folder_ent(rt, folder);
  const int32_t old = *iaload(rt, ent, pos);
  *iaload(rt, ent, pos) = entry;
  TipCollect(rt, (*iaload(rt, sf_app_HvCanvas_tip_tbl, entry) >> 8) & 0xFF);
  const int32_t code = TipCount(rt, folder);
  if (code == 0) return 0;
  *iaload(rt, ent, pos) = old;
  return code;
}

// The object's first field is an int array (for a folder its chip entries).
void FlagClear(DojaRuntime& rt, int32_t object, int32_t i) { *iaload(rt, Folder_ent(rt, object), i) = 0; }

// The three picture rows are pic_chk, the per-town selections machi_ev and the
// flag hito_ex (the names the picture screens use for them are pic_tbl,
// pic_sel and pic_flg).
int32_t PicChk(DojaRuntime& rt) {
  sf_app_HvCanvas_hito_ex = 0;
  int32_t n = 0;
  const int32_t sel = *iaload(rt, sf_app_HvCanvas_machi_ev, sf_app_HvCanvas_machi_no);
  for (int32_t k = 0; k < 2; ++k) {
    if (at(rt, sf_app_HvCanvas_pic_chk, k, *iaload(rt, sel, k)) < 31) n += 1;
  }
  if (at(rt, sf_app_HvCanvas_pic_chk, 2, *iaload(rt, sel, 2)) % 100 < 31) sf_app_HvCanvas_hito_ex = 1;
  return n;
}

}  // namespace HvCanvas

}  // namespace qeb::QEB_NS
