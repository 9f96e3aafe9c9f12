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


// Matches only when key_push equals bit exactly, and then clears it, so one press answers at most
// one take() per frame. Where two tests in a frame ask for the same key, the earlier one wins.
bool take(int32_t bit) {
  if (sf_app_HvCanvas_key_push != bit) return false;
  sf_app_HvCanvas_key_push = 0;
  return true;
}

// Builds the text followed by the decimal number, and returns the handle of the new string. name
// is itself a string handle; the negative default leaves out both the space and the name.
int32_t label(DojaRuntime& rt, const char* text, int32_t n, int32_t name = -1) {
  JavaStringBuffer sb(rt);
  sb.lit(text).num(n);
  if (name >= 0) sb.lit(" ").str(name);
  return sb.to_string();
}

const char* on_off(int32_t v) { return v != 0 ? "on" : "off"; }

// Both words are emptied first, so exactly the quests 1 to q_num end up marked, whatever was set
// before. With q_num 0 the loop body never runs: the flags are cleared, but quest_clr and
// quest_act keep their values.
void quest_cheat(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_quest_flg, 0) = 0;
  at(rt, sf_app_HvCanvas_quest_flg, 1) = 0;
  for (int32_t s = 1; s <= sf_app_HvCanvas_q_num; ++s) {
    // Quests are numbered from 1 and packed from the top bit down, 32 to a word: quest 1 is bit 31
    // of word 0, quest 32 is bit 0 of word 0, and quest 33 is bit 31 of word 1.
    at(rt, sf_app_HvCanvas_quest_flg, (s - 1) / 32) |= tovra::java::ishl(1, 31 - (s - 1) % 32);
    sf_app_HvCanvas_quest_clr = 0;
    sf_app_HvCanvas_quest_act = 0;
  }
  // -1 is a word with all 32 bits set, -2 one with all but bit 0, so together they mean quests 1
  // to 63. The test passes only when q_num was 63.
  if (at(rt, sf_app_HvCanvas_quest_flg, 0) == -1 && at(rt, sf_app_HvCanvas_quest_flg, 1) == -2) {
    sys(rt, 63) = 1;
    SysSave(rt);
  }
  Save(rt, canvas, 0);
  bgmPlay(rt, 1, 14);
}

void inventory_cheat(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_max_hp = 1000;
  sf_app_HvCanvas_now_hp = 1000;
  sf_app_HvCanvas_zenny = 990000;
  sf_app_HvCanvas_money2 = 9900;
  sf_app_HvCanvas_get5_val = 99;
  sf_app_HvCanvas_tip_num = 400;
  for (int32_t i = 0; i < 4; ++i) at(rt, sf_app_HvCanvas_lib_cnt, i) = at(rt, sf_app_HvCanvas_lib_max, i);
  for (int32_t i = 59; i <= 62; ++i) sys(rt, i) = 1;
  sf_app_HvCanvas_vod_slot_max = 12;
  // The low byte holds s / 5 and the next byte s % 5, so five neighbouring slots share a low byte
  // and differ in the second. Slot 7 becomes 0x30000 + 2 * 256 + 1 = 0x30201.
  for (int32_t s = 0; s < 145; ++s) at(rt, sf_app_HvCanvas_item_tbl, s) = 0x30000 + (s % 5) * 256 + s / 5;
  for (int32_t i = 0; i < 224; ++i) at(rt, sf_app_HvCanvas_lib_flg, i) = 1;
  // ORs the two bits in and keeps the rest of each entry, unlike item_tbl, which is overwritten
  // whole. Entries 0 and 1 are left alone.
  for (int32_t v = 2; v <= 508; ++v) at(rt, sf_app_HvCanvas_tip_tbl, v) |= 0x30000;
  sf_app_HvCanvas_sort_key = -1;
  TipSort(rt, canvas, 0);
  ItemListMake(rt, 0);
  bgmPlay(rt, 1, 13);
  sf_app_HvCanvas_ev_val_b = 1;
}

}  // namespace

// Runs one frame: keys first, then the whole screen, so a changed value shows at once. A jump only
// sets scene and loads its data; this frame still draws the menu to the end.
void DebugMenu(DojaRuntime& rt, int32_t canvas) {
  if (take(kUp)) sf_app_HvCanvas_menu_cur -= 1;
  if (take(kDown)) sf_app_HvCanvas_menu_cur += 1;
  // References, so that stepping through value below writes to the canvas fields themselves.
  int32_t& se_test = HvCanvas_se_test(rt, canvas);
  int32_t& bgm_test = HvCanvas_bgm_test(rt, canvas);
  // The value each row steps with LEFT/RIGHT (by 1) and keys 1/2 (by 10).
  int32_t* value = nullptr;
  bool tens = false;
  // Rows 1 and 4 have nothing to step and leave value null. tens is set only together with value,
  // which is why the steps of 10 can test tens alone before they dereference it.
  switch (sf_app_HvCanvas_menu_cur) {
    case 0: value = &sf_app_HvCanvas_teki_pt; tens = true; break;
    case 2: value = &sf_app_HvCanvas_map_no; tens = true; break;
    case 3: value = &sf_app_HvCanvas_machi_no; break;
    case 5: value = &se_test; break;
    case 6: value = &bgm_test; break;
    default: break;
  }
  // take() stands first in these conditions, so the key is used up even on a row that has no use
  // for it.
  if (take(kKey2) && tens) *value += 10;
  if (take(kKey1) && tens) *value -= 10;
  if (take(kLeft) && value) *value -= 1;
  if (take(kRight) && value) *value += 1;
  if (take(kSelect)) {
    switch (sf_app_HvCanvas_menu_cur) {
      case 0:
        BattleInit(rt, canvas, sf_app_HvCanvas_teki_pt);
        sf_app_HvCanvas_scene = 1;
        sf_app_HvCanvas_wipe_cnt = 1;
        break;
      case 1: sf_app_HvCanvas_scene = -1; break;
      case 2:
        sf_app_HvCanvas_scene = 3;
        MapLoad(rt, canvas, sf_app_HvCanvas_map_no, 0);
        bgmPlay(rt, 1, sf_app_HvCanvas_area_bgm);
        break;
      case 3:
        PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 1);
        bgmPlay(rt, 1, 3);
        sf_app_HvCanvas_scene = 5;
        break;
      case 4:
        ImgLoad(rt, canvas, 20);
        bgmPlay(rt, 1, 0);
        sf_app_HvCanvas_scene = -2;
        break;
      case 5: sePlay(rt, se_test, 0); break;
      case 6: bgmPlay(rt, 1, bgm_test); break;
      default: break;
    }
    // Rows 0 to 4 leave this screen, and DispTest uses the same menu_cur for its own rows, so it
    // goes back to 0. The sound rows 5 and 6 keep the cursor, so that SELECT can play again.
    if (sf_app_HvCanvas_menu_cur >= 0 && sf_app_HvCanvas_menu_cur <= 4) sf_app_HvCanvas_menu_cur = 0;
  }
  const int32_t g = sf_app_HvCanvas_scr_g;
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 240, 240);
  set_rgb(rt, g, 255, 255, 255);
  const bool en = kEnBuild;
  StrDraw(rt, label(rt, en ? "Battle" : "戦 ", sf_app_HvCanvas_teki_pt), 40, 30);
  StrDraw(rt, tovra::new_string_literal(rt, en ? "Display Test" : "表示テスト"), 40, 45);
  StrDraw(rt, label(rt, en ? "Cyber" : "電 ", sf_app_HvCanvas_map_no, at(rt, sf_app_HvCanvas_area_name, sf_app_HvCanvas_map_no)), 40, 60);
  StrDraw(rt, label(rt, en ? "Real" : "街 ", sf_app_HvCanvas_machi_no, at(rt, sf_app_HvCanvas_machi_name, sf_app_HvCanvas_machi_no)), 40, 75);
  StrDraw(rt, tovra::new_string_literal(rt, en ? "To Title" : "タイトルへ"), 40, 90);
  StrDraw(rt, label(rt, "SE：", se_test), 40, 105);
  StrDraw(rt, label(rt, "BGM：", bgm_test), 40, 120);
  if (sf_app_HvCanvas_debug_flg != 0) {
    if (take(kKey4)) sf_app_HvCanvas_muteki = 1 - sf_app_HvCanvas_muteki;
    if (take(kKey5)) sf_app_HvCanvas_ene_hp_up = 1 - sf_app_HvCanvas_ene_hp_up;
    auto line = [&](const char* text, const char* value_text, int32_t y) {
      StrDraw(rt, JavaStringBuffer(rt).lit(text).lit(value_text).to_string(), 40, y);
    };
    line(en ? "[4]Sorvent Invincible:" : "[4]デルヴァロ無敵：", on_off(sf_app_HvCanvas_muteki), 150);
    line(en ? "[5]EnemyHP+1000:" : "[5]敵HP＋１０００：", on_off(sf_app_HvCanvas_ene_hp_up), 165);
    line(en ? "[#]Strength:" : "[#]強:", "", 190);
    StrDraw(rt, label(rt, en ? "[3]Q:" : "[3]Ｑ:", sf_app_HvCanvas_q_num), 40, 220);
    if (take(kSoft2)) quest_cheat(rt, canvas);
    if (take(kKey3)) {
      // Steps 0, 7, 14 up to 63, then 70 exceeds the limit and wraps to 0. The number was drawn
      // above, so the new one appears on the next frame.
      sf_app_HvCanvas_q_num += 7;
      if (sf_app_HvCanvas_q_num > 63) sf_app_HvCanvas_q_num = 0;
    }
    if (take(kPound)) inventory_cheat(rt, canvas);
  }
  StrDraw(rt, tovra::new_string_literal(rt, ">"), 15, 30 + 15 * sf_app_HvCanvas_menu_cur);
}

// Keys change the disp_ fields first, then the same frame draws the sprite from them. SOFT1
// changes scene but does not cut the frame short.
void DispTest(DojaRuntime& rt, int32_t canvas) {
  (void)canvas;
  bgmPlay(rt, 0, 0);
  if (take(kSoft1)) sf_app_HvCanvas_scene = 0;
  if (take(kUp)) sf_app_HvCanvas_menu_cur = sf_app_HvCanvas_menu_cur == 0 ? 4 : sf_app_HvCanvas_menu_cur - 1;
  if (take(kDown)) sf_app_HvCanvas_menu_cur = sf_app_HvCanvas_menu_cur == 4 ? 0 : sf_app_HvCanvas_menu_cur + 1;
  const int32_t cells = length(rt, at(rt, sf_app_HvCanvas_spr_sx, sf_app_HvCanvas_disp_ch));
  // A lambda, so the animation table is read only when row 2 asks, behind its test for a character
  // below 42.
  auto animations = [&] { return length(rt, at(rt, sf_app_HvCanvas_anm_cell, sf_app_HvCanvas_disp_ch)); };
  auto step = [&](int32_t d) {
    // Wraps a step of one at either end: with n 54, -1 becomes 53 and 54 becomes 0.
    auto wrap = [](int32_t v, int32_t n) { return v < 0 ? n - 1 : v >= n ? 0 : v; };
    switch (sf_app_HvCanvas_menu_cur) {
      case 0:
        sf_app_HvCanvas_disp_ch = wrap(sf_app_HvCanvas_disp_ch + d, 54);
        // These three index the tables of the character just left, whose lengths can differ, so
        // they restart at 0.
        sf_app_HvCanvas_disp_ani = 0;
        sf_app_HvCanvas_disp_no = 0;
        sf_app_HvCanvas_disp_frame = 0;
        break;
      case 1: sf_app_HvCanvas_disp_no = wrap(sf_app_HvCanvas_disp_no + d, cells); break;
      case 2:
        if (sf_app_HvCanvas_disp_ch < 42) {
          sf_app_HvCanvas_disp_ani = wrap(sf_app_HvCanvas_disp_ani + d, animations());
          sf_app_HvCanvas_disp_frame = 0;
        }
        break;
      case 3: sf_app_HvCanvas_disp_flp = 1 - sf_app_HvCanvas_disp_flp; break;
      case 4:
        if (sf_app_HvCanvas_disp_ch < 22) {
          sf_app_HvCanvas_disp_plt = wrap(sf_app_HvCanvas_disp_plt + d, sf_app_HvCanvas_disp_ch == 0 ? 5 : 4);
          // Character 0 has palettes 0 to 4, and each later one the next four: character 1 starts
          // at 4 * 1 + 1 = 5, character 2 at 9, and character 21 ends at 88.
          PalLoad(rt, sf_app_HvCanvas_disp_ch, sf_app_HvCanvas_disp_ch == 0 ? sf_app_HvCanvas_disp_plt : 4 * sf_app_HvCanvas_disp_ch + 1 + sf_app_HvCanvas_disp_plt);
        }
        break;
      default: break;
    }
  };
  if (take(kLeft)) step(-1);
  if (take(kRight)) step(1);
  if (take(kSelect)) {
    // SELECT on the animation row replays it from its first frame, since playback otherwise stops
    // at the end.
    if (sf_app_HvCanvas_menu_cur == 2) sf_app_HvCanvas_disp_frame = 0;
    if (sf_app_HvCanvas_menu_cur == 3) sf_app_HvCanvas_disp_flp = 1 - sf_app_HvCanvas_disp_flp;
  }
  const int32_t g = sf_app_HvCanvas_scr_g;
  draw_image(rt, g, sf_app_HvCanvas_buf_img, 0, 0);
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 0, 240, 75);
  set_rgb(rt, g, 255, 255, 255);
  const int32_t heading = tovra::new_string_literal(rt, kEnBuild ? "Display Test" : "表示テスト");
  StrDraw(rt, heading, (240 - string_width(rt, sf_app_HvCanvas_font, heading)) / 2, 25);
  const char* names[5] = {"ch :", "no :", "ani:", "flp:", "plt:"};
  const int32_t values[5] = {sf_app_HvCanvas_disp_ch, sf_app_HvCanvas_disp_no, sf_app_HvCanvas_disp_ani, sf_app_HvCanvas_disp_flp, sf_app_HvCanvas_disp_plt};
  for (int32_t i = 0; i < 5; ++i)
    StrDraw(rt, JavaStringBuffer(rt).lit(names[i]).num(values[i]).to_string(), 15, 15 + 15 * i);
  StrDraw(rt, tovra::new_string_literal(rt, ">"), 5, 15 + 15 * sf_app_HvCanvas_menu_cur);
  SprDraw(rt, sf_app_HvCanvas_disp_ch, sf_app_HvCanvas_disp_no, 50, 200, 0);
  if (sf_app_HvCanvas_disp_ch < 42) {
    // A result of -2 is taken as a frame past the end: the counter steps back and the frame before
    // is drawn instead. The increment below then returns to the same number, so the last frame is
    // held. If 6 gives -2, 5 is drawn, and the next call tries 6 again.
    if (FlipSprDraw(rt, sf_app_HvCanvas_disp_ch, sf_app_HvCanvas_disp_ani, sf_app_HvCanvas_disp_frame, 1, 1, 0, 0, sf_app_HvCanvas_disp_flp) == -2) {
      sf_app_HvCanvas_disp_frame -= 1;
      FlipSprDraw(rt, sf_app_HvCanvas_disp_ch, sf_app_HvCanvas_disp_ani, sf_app_HvCanvas_disp_frame, 1, 1, 0, 0, sf_app_HvCanvas_disp_flp);
    }
  }
  sf_app_HvCanvas_disp_frame += 1;
}

}  // namespace qeb::QEB_NS::HvCanvas
