// The developer's screens behind debug_flg: HvCanvas.DebugMenu (scene 0),
// with its jumps and cheats, and HvCanvas.DispTest (scene -1), the sprite
// viewer.
#include "games/common/jlib.h"
#include "games/common/keys.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;
using namespace tovra::games::keys;

namespace {


bool take(int32_t bit) {
  if (HV(key_push) != bit) return false;
  HV(key_push) = 0;
  return true;
}
int32_t& at(DojaRuntime& rt, int32_t array, int32_t i) { return *iaload(rt, array, i); }

int32_t label(DojaRuntime& rt, const char* text, int32_t n, int32_t name = -1) {
  JavaStringBuffer sb(rt);
  sb.lit(text).num(n);
  if (name >= 0) sb.lit(" ").str(name);
  return sb.to_string();
}

const char* on_off(int32_t v) { return v != 0 ? "on" : "off"; }

void quest_cheat(DojaRuntime& rt, int32_t canvas) {
  at(rt, HV(quest_flg), 0) = 0;
  at(rt, HV(quest_flg), 1) = 0;
  for (int32_t s = 1; s <= HV(q_num); ++s) {
    at(rt, HV(quest_flg), (s - 1) / 32) |= tovra::java::ishl(1, 31 - (s - 1) % 32);
    HV(quest_clr) = 0;
    HV(quest_act) = 0;
  }
  if (at(rt, HV(quest_flg), 0) == -1 && at(rt, HV(quest_flg), 1) == -2) {
    sys(rt, 63) = 1;
    SysSave(rt);
  }
  Save(rt, canvas, 0);
  bgmPlay(rt, 1, 14);
}

void inventory_cheat(DojaRuntime& rt, int32_t canvas) {
  HV(max_hp) = 1000;
  HV(now_hp) = 1000;
  HV(zenny) = 990000;
  HV(money2) = 9900;
  HV(get5_val) = 99;
  HV(tip_num) = 400;
  for (int32_t i = 0; i < 4; ++i) at(rt, HV(lib_cnt), i) = at(rt, HV(lib_max), i);
  for (int32_t i = 59; i <= 62; ++i) sys(rt, i) = 1;
  HV(vod_slot_max) = 12;
  for (int32_t s = 0; s < 145; ++s) at(rt, HV(item_tbl), s) = 0x30000 + (s % 5) * 256 + s / 5;
  for (int32_t i = 0; i < 224; ++i) at(rt, HV(lib_flg), i) = 1;
  for (int32_t v = 2; v <= 508; ++v) at(rt, HV(tip_tbl), v) |= 0x30000;
  HV(sort_key) = -1;
  TipSort(rt, canvas, 0);
  ItemListMake(rt, 0);
  bgmPlay(rt, 1, 13);
  HV(ev_val_b) = 1;
}

}  // namespace

void DebugMenu(DojaRuntime& rt, int32_t canvas) {
  if (take(kUp)) HV(menu_cur) -= 1;
  if (take(kDown)) HV(menu_cur) += 1;
  int32_t& se_test = HvCanvas_se_test(rt, canvas);
  int32_t& bgm_test = HvCanvas_bgm_test(rt, canvas);
  // The value each row steps with LEFT/RIGHT (by 1) and keys 1/2 (by 10).
  int32_t* value = nullptr;
  bool tens = false;
  switch (HV(menu_cur)) {
    case 0: value = &HV(teki_pt); tens = true; break;
    case 2: value = &HV(map_no); tens = true; break;
    case 3: value = &HV(machi_no); break;
    case 5: value = &se_test; break;
    case 6: value = &bgm_test; break;
    default: break;
  }
  if (take(kKey2) && tens) *value += 10;
  if (take(kKey1) && tens) *value -= 10;
  if (take(kLeft) && value) *value -= 1;
  if (take(kRight) && value) *value += 1;
  if (take(kSelect)) {
    switch (HV(menu_cur)) {
      case 0:
        BattleInit(rt, canvas, HV(teki_pt));
        HV(scene) = 1;
        HV(wipe_cnt) = 1;
        break;
      case 1: HV(scene) = -1; break;
      case 2:
        HV(scene) = 3;
        MapLoad(rt, canvas, HV(map_no), 0);
        bgmPlay(rt, 1, HV(area_bgm));
        break;
      case 3:
        PicLoad(rt, canvas, HV(machi_no), 1);
        bgmPlay(rt, 1, 3);
        HV(scene) = 5;
        break;
      case 4:
        ImgLoad(rt, canvas, 20);
        bgmPlay(rt, 1, 0);
        HV(scene) = -2;
        break;
      case 5: sePlay(rt, se_test, 0); break;
      case 6: bgmPlay(rt, 1, bgm_test); break;
      default: break;
    }
    if (HV(menu_cur) >= 0 && HV(menu_cur) <= 4) HV(menu_cur) = 0;
  }
  const int32_t g = HV(scr_g);
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 240, 240);
  set_rgb(rt, g, 255, 255, 255);
  const bool en = kEnBuild;
  StrDraw(rt, label(rt, en ? "Battle" : "戦 ", HV(teki_pt)), 40, 30);
  StrDraw(rt, tovra::new_string_literal(rt, en ? "Display Test" : "表示テスト"), 40, 45);
  StrDraw(rt, label(rt, en ? "Cyber" : "電 ", HV(map_no), at(rt, HV(area_name), HV(map_no))), 40, 60);
  StrDraw(rt, label(rt, en ? "Real" : "街 ", HV(machi_no), at(rt, HV(machi_name), HV(machi_no))), 40, 75);
  StrDraw(rt, tovra::new_string_literal(rt, en ? "To Title" : "タイトルへ"), 40, 90);
  StrDraw(rt, label(rt, "SE：", se_test), 40, 105);
  StrDraw(rt, label(rt, "BGM：", bgm_test), 40, 120);
  if (HV(debug_flg) != 0) {
    if (take(kKey4)) HV(muteki) = 1 - HV(muteki);
    if (take(kKey5)) HV(ene_hp_up) = 1 - HV(ene_hp_up);
    auto line = [&](const char* text, const char* value_text, int32_t y) {
      StrDraw(rt, JavaStringBuffer(rt).lit(text).lit(value_text).to_string(), 40, y);
    };
    line(en ? "[4]Sorvent Invincible:" : "[4]デルヴァロ無敵：", on_off(HV(muteki)), 150);
    line(en ? "[5]EnemyHP+1000:" : "[5]敵HP＋１０００：", on_off(HV(ene_hp_up)), 165);
    line(en ? "[#]Strength:" : "[#]強:", "", 190);
    StrDraw(rt, label(rt, en ? "[3]Q:" : "[3]Ｑ:", HV(q_num)), 40, 220);
    if (take(kSoft2)) quest_cheat(rt, canvas);
    if (take(kKey3)) {
      HV(q_num) += 7;
      if (HV(q_num) > 63) HV(q_num) = 0;
    }
    if (take(kPound)) inventory_cheat(rt, canvas);
  }
  StrDraw(rt, tovra::new_string_literal(rt, ">"), 15, 30 + 15 * HV(menu_cur));
}

void DispTest(DojaRuntime& rt, int32_t canvas) {
  (void)canvas;
  bgmPlay(rt, 0, 0);
  if (take(kSoft1)) HV(scene) = 0;
  if (take(kUp)) HV(menu_cur) = HV(menu_cur) == 0 ? 4 : HV(menu_cur) - 1;
  if (take(kDown)) HV(menu_cur) = HV(menu_cur) == 4 ? 0 : HV(menu_cur) + 1;
  const int32_t cells = static_cast<int32_t>(tovra::array_length(rt, at(rt, HV(spr_sx), HV(disp_ch))));
  auto animations = [&] { return static_cast<int32_t>(tovra::array_length(rt, at(rt, HV(anm_cell), HV(disp_ch)))); };
  auto step = [&](int32_t d) {
    auto wrap = [](int32_t v, int32_t n) { return v < 0 ? n - 1 : v >= n ? 0 : v; };
    switch (HV(menu_cur)) {
      case 0:
        HV(disp_ch) = wrap(HV(disp_ch) + d, 54);
        HV(disp_ani) = 0;
        HV(disp_no) = 0;
        HV(disp_frame) = 0;
        break;
      case 1: HV(disp_no) = wrap(HV(disp_no) + d, cells); break;
      case 2:
        if (HV(disp_ch) < 42) {
          HV(disp_ani) = wrap(HV(disp_ani) + d, animations());
          HV(disp_frame) = 0;
        }
        break;
      case 3: HV(disp_flp) = 1 - HV(disp_flp); break;
      case 4:
        if (HV(disp_ch) < 22) {
          HV(disp_plt) = wrap(HV(disp_plt) + d, HV(disp_ch) == 0 ? 5 : 4);
          PalLoad(rt, HV(disp_ch), HV(disp_ch) == 0 ? HV(disp_plt) : 4 * HV(disp_ch) + 1 + HV(disp_plt));
        }
        break;
      default: break;
    }
  };
  if (take(kLeft)) step(-1);
  if (take(kRight)) step(1);
  if (take(kSelect)) {
    if (HV(menu_cur) == 2) HV(disp_frame) = 0;
    if (HV(menu_cur) == 3) HV(disp_flp) = 1 - HV(disp_flp);
  }
  const int32_t g = HV(scr_g);
  draw_image(rt, g, HV(buf_img), 0, 0);
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 240, 75);
  set_rgb(rt, g, 255, 255, 255);
  const int32_t heading = tovra::new_string_literal(rt, kEnBuild ? "Display Test" : "表示テスト");
  StrDraw(rt, heading, (240 - string_width(rt, HV(font), heading)) / 2, 25);
  const char* names[5] = {"ch :", "no :", "ani:", "flp:", "plt:"};
  const int32_t values[5] = {HV(disp_ch), HV(disp_no), HV(disp_ani), HV(disp_flp), HV(disp_plt)};
  for (int32_t i = 0; i < 5; ++i)
    StrDraw(rt, JavaStringBuffer(rt).lit(names[i]).num(values[i]).to_string(), 15, 15 + 15 * i);
  StrDraw(rt, tovra::new_string_literal(rt, ">"), 5, 15 + 15 * HV(menu_cur));
  SprDraw(rt, HV(disp_ch), HV(disp_no), 50, 200, 0);
  if (HV(disp_ch) < 42) {
    if (FlipSprDraw(rt, HV(disp_ch), HV(disp_ani), HV(disp_frame), 1, 1, 0, 0, HV(disp_flp)) == -2) {
      HV(disp_frame) -= 1;
      FlipSprDraw(rt, HV(disp_ch), HV(disp_ani), HV(disp_frame), 1, 1, 0, 0, HV(disp_flp));
    }
  }
  HV(disp_frame) += 1;
}

}  // namespace qeb::QEB_NS::HvCanvas
