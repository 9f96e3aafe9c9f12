// A chip on the screen: its picture on a class-coloured card, name, code
// letter, attack power, element, icon and capacity; the navi's hand above its
// head with the battle chip line; the masked line of a pending trap chip.
#include <algorithm>

#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {

// The chip with no attack power in lists: its power follows the navi's lost HP.
constexpr int32_t kLostHpChip = 131;

}  // namespace

void TipCardDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y, int32_t inset, int32_t coloured) {
  const int32_t id = Tip_tid(rt, tip);
  const int32_t sx = tovra::java::rem_i32(id, 15) * 16 + inset;
  const int32_t sy = tovra::java::div_i32(id, 15) * 16 + inset;
  const int32_t s = 16 - 2 * inset;
  const int32_t g = sf_app_HvCanvas_scr_g;
  if (coloured == 0) {
    set_rgb(rt, g, 184, 184, 176);
  } else if (id < 125) {
    set_rgb(rt, g, 232, 216, 128);
  } else if (id < 177) {
    set_rgb(rt, g, 184, 220, 222);
  } else {
    set_rgb(rt, g, 206, 145, 172);
  }
  fill_rect(rt, g, x, y, s, s);
  draw_region(rt, g, at(rt, sf_app_HvCanvas_spr_img, 56), x, y, sx, sy, s, s);
}

void TipNameDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) { StrDraw(rt, Tip_name(rt, tip), x, y); }

// The chip record and the last argument are not read: callers pass them for
// the other painters' sake.
void TipCodeDraw(DojaRuntime& rt, int32_t, int32_t code, int32_t x, int32_t y, int32_t) {
  // Code 1 is the letter A; 100 is the wildcard.
  StrDraw(rt, code == 100 ? tovra::new_string_literal(rt, "*") : string_of_byte(rt, static_cast<int8_t>(code + 64)), x,
          y);
}

void TipAtkDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) {
  const int32_t p = Tip_power(rt, tip);
  if (p <= 0 || Tip_tid(rt, tip) == kLostHpChip) return;
  NumDraw(rt, p, x, y, 24, 1, 0);
}

void TipAtkDrawR(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) {
  const int32_t p = Tip_power(rt, tip);
  if (p <= 0 || Tip_t_kind(rt, tip) > 3 || Tip_tid(rt, tip) == kLostHpChip) return;
  NumDraw(rt, p, x, y, 24, 1, 1);
}

void TipIconDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) { SprDraw(rt, 44, 70 + Tip_icon(rt, tip), x, y, 0); }

void TipElemDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) { SprDraw(rt, 44, 25 + Tip_elem(rt, tip), x, y, 0); }

void TipMbDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y) {
  NumDraw(rt, Tip_mb(rt, tip), x, y, 16, 1, 2);
  SprDraw(rt, 44, 17, x + 3, y + 7, 0);
}

// The chip record is not read: the caller loaded the description. The
// message window takes no canvas.
int32_t MesWinDraw2(DojaRuntime& rt, int32_t) { return MesWinDraw(rt, 0, 2); }

void TipNowDraw(DojaRuntime& rt, int32_t delv) {
  const int32_t top = sf_app_Delv_tip_no;
  if (top < 0) return;
  const int32_t hand = Delv_hand(rt, delv);
  for (int32_t i = 0; i <= top; ++i) {
    if (sf_app_Delv_pose == 21) break;
    const int32_t t = at(rt, sf_app_HvCanvas_tip, Tip_tid(rt, at(rt, hand, i)));
    TipCardDraw(rt, t, 40 * sf_app_Delv_pos_x + 16 + 2 * i - 2 * top, 24 * sf_app_Delv_pos_y + 60 + 2 * i - 2 * top, 0, 1);
  }
  const int32_t chip = at(rt, hand, top);
  const int32_t g = sf_app_HvCanvas_scr_g;
  const int32_t name = Tip_name(rt, chip);
  set_rgb(rt, g, 255, 255, 255);
  StrDraw(rt, name, 5, 215);
  if (Tip_t_kind(rt, chip) > 2) return;
  Tip_power(rt, at(rt, sf_app_HvCanvas_tip, kLostHpChip)) = std::min(999, sf_app_HvCanvas_max_hp - sf_app_Delv_hp);
  // The hand entry's own power is shown, not the table's.
  const int32_t power = JavaStringBuffer(rt).lit(" ").num(Tip_power(rt, chip)).to_string();
  set_rgb(rt, g, 255, 255, 0);
  StrDraw(rt, power, 5 + string_width(rt, sf_app_HvCanvas_font, name), 215);
  const int32_t bonus = at(rt, sf_app_Delv_atk_bonus, 0);
  if (bonus == 0) return;
  const int32_t shown = JavaStringBuffer(rt).str(name).lit(" ").num(Tip_power(rt, chip)).to_string();
  const int32_t plus = JavaStringBuffer(rt).lit("+").num(bonus).to_string();
  StrDraw(rt, plus, 5 + string_width(rt, sf_app_HvCanvas_font, shown), 215);
}

void HideNameDraw(DojaRuntime& rt, int32_t) {
  if (sf_app_Delv_wana == 0) return;
  set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
  StrDraw(rt, tovra::new_string_literal(rt, "????"), 5, 75);
}

}  // namespace qeb::QEB_NS::HvCanvas
