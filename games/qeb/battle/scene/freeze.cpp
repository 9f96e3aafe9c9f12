// The time freeze: its triggers in the fight frame and the frozen frames, in
// which only the attack objects move while the field darkens, the freezing
// chip's name shows, and the field brightens again.
//
// Which statics hold what: stop_len is the freeze length (a request while no
// freeze runs) and stop_tip the attack slot of the freezing technique, both
// written by the enemy's and the navi's launch code. The trap chip that waits
// to strike every enemy at once is wana_hit (the element of the enemy
// technique that sprang the navi's trap: 1 to 3, plus 100 while its strike
// runs), and its powers are wana_pow ([0] the strike on each enemy, [1] the
// freeze object on the navi's panel), which the trap-arming attacks set.
#include "games/common/battle_limits.h"
#include "games/common/jlib.h"
#include "games/qeb/battle/scene/scene_steps.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {

int32_t enemy(DojaRuntime& rt, int32_t i) { return at(rt, sf_app_HvCanvas_ene, i); }

// A waiting trap strikes only while the first enemy does not hold it back.
bool trap_ready(DojaRuntime& rt) { return sf_app_HvCanvas_wana_hit != 0 && Ene_nohit(rt, enemy(rt, 0)) == 0; }

int32_t trap_name(DojaRuntime& rt, int32_t n) { return Tip_name(rt, at(rt, sf_app_HvCanvas_tip, 114 + n)); }

// The flash that goes with a freeze object, ended with the freeze.
void freeze_flash(DojaRuntime& rt, int32_t x, int32_t y) {
  const int32_t a = at(rt, sf_app_HvCanvas_ata, HvCanvas::AtaGet(rt, 0));
  HvCanvas::AtaSet(rt, a, 52, x, y, 0, 2);
  Ata_stop_flg(rt, a) = 1;
}

bool start_requested(DojaRuntime&) {
  if (sf_app_HvCanvas_stop_len == 0) return false;
  sf_app_HvCanvas_stop_len += 20;
  sf_app_HvCanvas_stop_cnt = 1;
  return true;
}

void for_each_active(DojaRuntime& rt, void (*f)(DojaRuntime&, int32_t, int32_t), int32_t mode) {
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = at(rt, sf_app_HvCanvas_ata, i);
    if (Ata_layer(rt, a) != 0) f(rt, a, mode);
  }
}

// The trap's strike on every enemy, on the frozen frame where the counter
// reaches 16.
void trap_strike(DojaRuntime& rt) {
  const int32_t n = sf_app_HvCanvas_wana_hit - 100;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = enemy(rt, i);
    if (Ene_live(rt, e) == 0) continue;
    const int32_t p = at(rt, sf_app_HvCanvas_panel, Ene_y(rt, e), Ene_x(rt, e));
    const int32_t jou = BtPanel_jou(rt, p);
    // The doubled power stays for the enemies after this one.
    if ((n == 1 && jou == 4) || (n == 3 && jou == 5)) at(rt, sf_app_HvCanvas_wana_pow, 0) *= 2;
    if ((n == 1 && jou == 4) || (n == 2 && jou == 3)) HvCanvas::PanelSet(rt, p, 1, 0);
    HvCanvas::EneHitChk(rt, e, 1, at(rt, sf_app_HvCanvas_wana_pow, 0), n);
    Ene_hit_flg(rt, e) = 0;
  }
  sf_app_HvCanvas_wana_hit = 0;
}

void end_freeze(DojaRuntime& rt) {
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = at(rt, sf_app_HvCanvas_ata, i);
    if (Ata_layer(rt, a) != 0 && Ata_stop_flg(rt, a) > 0) HvCanvas::AtaEnd(rt, a);
  }
  sf_app_Delv_muteki = sf_app_Delv_tmp_muteki_cnt;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = enemy(rt, i);
    Ene_muteki(rt, e) = Ene_tmp_muteki(rt, e);
    Ene_tmp_muteki(rt, e) = 0;
  }
  sf_app_HvCanvas_stop_cnt = 0;
  sf_app_HvCanvas_stop_len = 0;
}

}  // namespace

namespace battle {

bool freeze_after_enemies(DojaRuntime& rt) {
  if (start_requested(rt)) return true;
  if (!trap_ready(rt)) return false;
  const int32_t n = sf_app_HvCanvas_wana_hit;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t e = enemy(rt, i);
    if (Ene_live(rt, e) == 0) continue;
    const int32_t a = at(rt, sf_app_HvCanvas_ata, HvCanvas::AtaGet(rt, 0));
    HvCanvas::AtaSet(rt, a, 94 + n, Ene_x(rt, e), Ene_y(rt, e), 1, -2);
    sf_app_HvCanvas_stop_len = Ata_stop_flg(rt, a) + 20;
    freeze_flash(rt, Ene_x(rt, e), Ene_y(rt, e));
  }
  sf_app_HvCanvas_stop_cnt = 1;
  sf_app_HvCanvas_stop_name = trap_name(rt, n);
  sf_app_HvCanvas_wana_hit = n + 100;
  return true;
}

bool freeze_after_navi(DojaRuntime& rt) {
  if (trap_ready(rt)) {
    const int32_t n = sf_app_HvCanvas_wana_hit;
    const int32_t a = at(rt, sf_app_HvCanvas_ata, HvCanvas::AtaGet(rt, 0));
    HvCanvas::AtaSet(rt, a, 94 + n, sf_app_Delv_pos_x, sf_app_Delv_pos_y, 0, -2);
    Ata_mode(rt, a) = 1;
    Ata_power(rt, a) = at(rt, sf_app_HvCanvas_wana_pow, 1);
    Ata_elem(rt, a) = n;
    sf_app_HvCanvas_stop_len = Ata_stop_flg(rt, a);
    sf_app_HvCanvas_stop_cnt = 1;
    sf_app_HvCanvas_stop_name = trap_name(rt, n);
    freeze_flash(rt, sf_app_Delv_pos_x, sf_app_Delv_pos_y);
    sf_app_HvCanvas_wana_hit = 0;
    return true;
  }
  return start_requested(rt);
}

void frozen_frame(DojaRuntime& rt, int32_t canvas) {
  const int32_t c = sf_app_HvCanvas_stop_cnt;
  if (c == 1) {
    HvCanvas::DelvLoad(rt, canvas);
    sf_app_Delv_tmp_muteki_cnt = sf_app_Delv_muteki;
    for (int32_t i = 0; i < 3; ++i) Ene_tmp_muteki(rt, enemy(rt, i)) = Ene_muteki(rt, enemy(rt, i));
  }
  if (c < 4) HvCanvas::FieldDraw(rt, 0, c - 1);
  sf_app_HvCanvas_stop_cnt = c + 1;
  draw_image(rt, sf_app_HvCanvas_sub_g, sf_app_HvCanvas_buf_img, 0, 0);
  draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_sub_img, 0, 0);
  for_each_active(rt, HvCanvas::AtaAction, 0);
  for_each_active(rt, HvCanvas::AtaHit, 0);
  HvCanvas::BattleDraw(rt, canvas, 0);
  HvCanvas::SprDraw(rt, 43, 0, 48, 40, 0);
  HvCanvas::HpDraw(rt, sf_app_HvCanvas_delv, 0, 0);
  HvCanvas::TipNowDraw(rt, sf_app_HvCanvas_delv);
  if (sf_app_HvCanvas_stop_cnt < 15) {
    // Centred in the half of the screen of the freeze's user.
    set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
    const int32_t w = string_width(rt, sf_app_HvCanvas_font, sf_app_HvCanvas_stop_name);
    HvCanvas::StrDraw(rt, sf_app_HvCanvas_stop_name, (120 - w) / 2 + 120 * sf_app_HvCanvas_stop_side, 80);
  }
  if (sf_app_HvCanvas_wana_hit >= 100 && sf_app_HvCanvas_stop_cnt == 16) trap_strike(rt);
  HvCanvas::HideNameDraw(rt, sf_app_HvCanvas_delv);
  black_bars(rt);
  if (sf_app_HvCanvas_stop_cnt >= sf_app_HvCanvas_stop_len) {
    const int32_t g = sf_app_HvCanvas_stop_cnt - sf_app_HvCanvas_stop_len;
    HvCanvas::FieldDraw(rt, 1, 4 - g);
    if (g == 4) end_freeze(rt);
  }
  sf_app_HvCanvas_key_push = 0;
}

}  // namespace battle

}  // namespace qeb::QEB_NS
