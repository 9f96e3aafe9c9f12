// Field objects: the six records in three slot pairs, placing one on a
// panel, breaking it, and the panel choice they aim with.
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace Okimono {
// Keeps the field object records in step with the board. init gives each record its slot number,
// which ObjSet needs already in place, since it writes that number plus 10 into the panel as
// occupant. ObjBreak undoes a placement, and PanelPick chooses a target panel, returned as column
// + 6 * row, or 100 when there is none.
void init(DojaRuntime& rt, int32_t self, int32_t slot) { Okimono_no(rt, self) = slot; }
}  // namespace Okimono

namespace HvCanvas {

void ObjSet(DojaRuntime& rt, int32_t obj, int32_t kind, int32_t x, int32_t y, int32_t aim, int32_t power) {
  Okimono_kind(rt, obj) = kind;
  Okimono_on(rt, obj) = 1;
  Okimono_ofs_x(rt, obj) = 0;
  Okimono_ofs_y(rt, obj) = 0;
  Okimono_x(rt, obj) = x;
  Okimono_y(rt, obj) = y;
  Okimono_flash(rt, obj) = 0;
  Okimono_aim(rt, obj) = aim;
  // The packed word gives hp and life in tens: a low byte of 20 means 200 hp.
  const int32_t w = at(rt, sf_app_HvCanvas_hit_flags, kind);
  Okimono_hp(rt, obj) = (w & 255) * 10;
  Okimono_spr(rt, obj) = (w >> 8) & 63;
  Okimono_ani(rt, obj) = (w >> 14) & 31;
  Okimono_life(rt, obj) = ((w >> 19) & 255) * 10;
  Okimono_hit_p(rt, obj) = (w >> 27) & 1;
  Okimono_hit_e(rt, obj) = (w >> 28) & 1;
  Okimono_crush(rt, obj) = (w >> 29) & 1;
  Okimono_excl(rt, obj) = (w >> 30) & 1;
  BtPanel_occ_no(rt, at(rt, sf_app_HvCanvas_panel, y, x)) = Okimono_no(rt, obj) + 10;
  Okimono_frm(rt, obj) = 0;
  Okimono_cnt(rt, obj) = 0;
  ObjPair(rt, obj);
  Okimono_fast(rt, obj) = 0;
  Okimono_power(rt, obj) = power;
}

// The answer is kept in the even record of the pair and names the slot placed first: with slot 2
// in use, placing slot 3 stores 2 there.
void ObjPair(DojaRuntime& rt, int32_t obj) {
  const int32_t n = Okimono_no(rt, obj);
  if (n % 2 == 0) {
    const int32_t p = at(rt, sf_app_HvCanvas_okimono, n + 1);
    Okimono_old_no(rt, obj) = Okimono_on(rt, p) == 1 ? n + 1 : n;
  } else {
    const int32_t p = at(rt, sf_app_HvCanvas_okimono, n - 1);
    Okimono_old_no(rt, p) = Okimono_on(rt, p) == 1 ? n - 1 : n;
  }
}

void ObjBreak(DojaRuntime& rt, int32_t obj) {
  Okimono_on(rt, obj) = 0;
  const int32_t s = AtaGet(rt, 0);
  AtaSet(rt, at(rt, sf_app_HvCanvas_ata, s), 4, Okimono_x(rt, obj), Okimono_y(rt, obj), 0, 3);
  PanelLeave(rt, at(rt, sf_app_HvCanvas_panel, Okimono_y(rt, obj), Okimono_x(rt, obj)), 0);
}

int32_t PanelPick(DojaRuntime& rt, int32_t side) {
  int32_t list[18];
  int32_t n = 0;
  for (int32_t i = 0; i < 18; ++i) {
    const int32_t p = at(rt, sf_app_HvCanvas_panel, i / 6, i % 6);
    if (BtPanel_jin(rt, p) == side && BtPanel_jou(rt, p) > 0) list[n++] = i;
  }
  if (n == 0) return 100;
  // A draw below 3 aims at a fighter: for side 1 it is the enemy slot, for side 0 just 0 means the
  // navi. A slot that is not live or a higher draw falls back to the list.
  const int32_t r1 = draw_random(rt, sf_app_HvCanvas_rnd, sf_app_HvCanvas_ene_cnt + 3);
  if (r1 < 3) {
    if (side == 0) {
      if (r1 == 0) return sf_app_Delv_pos_x + sf_app_Delv_pos_y * 6;
    } else {
      const int32_t e = at(rt, sf_app_HvCanvas_ene, r1);
      if (Ene_live(rt, e) != 0) return Ene_x(rt, e) + Ene_y(rt, e) * 6;
    }
  }
  return list[draw_random(rt, sf_app_HvCanvas_rnd, n)];
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
