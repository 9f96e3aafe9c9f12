// The developer scenes: HvCanvas.DebugMenu (scene 0), jumps to a battle, the
// display test, a net map, a town or the title, a sound test and, in debug
// mode, the cheats; HvCanvas.DispTest (scene -1), the viewer of sprite cells
// and animations. Both are reachable only with debug_flg set.
#include <string>

#include "games/common/keys.h"
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/field/net_view.h"
#include "games/vyr/options/debug.h"
#include "games/vyr/menus/vod.h"
#include "platform/platform.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

using tovra::games::keys::kPound;

// Matches the whole key word against one value and clears it on a match, so a press is used up by
// the first take that names it and later takes in the same frame see 0. Two bits held together
// match neither key.
bool take(int32_t key) {
  if (sf_app_HvCanvas_key_press != key) return false;
  sf_app_HvCanvas_key_press = 0;
  return true;
}

// Sheets 71..77 have rows in the cell tables but no picture or cells: the
// viewer steps over them without drawing.
bool sheet_loaded(DojaRuntime& rt, int32_t ch) {
  // The length test comes first so that a sheet number past the picture table is never used as an
  // index.
  return ch < tovra::games::length(rt, sf_app_HvCanvas_spr_img) && at(rt, sf_app_HvCanvas_spr_img, ch) != 0 &&
         at(rt, sf_app_HvCanvas_spr_sx, ch) != 0;
}

void line(DojaRuntime& rt, const std::string& text, int32_t x, int32_t y) { StrDraw(rt, tovra::new_string(rt, text), x, y); }

std::string name_of(DojaRuntime& rt, int32_t table, int32_t i) { return text(rt, at(rt, table, i)); }

// Raises the counters and flags in place; nothing here saves the record. Bound to the # key in
// cheats.
void full_inventory(DojaRuntime& rt, int32_t canvas) {
  sf_app_HvCanvas_max_hp = sf_app_HvCanvas_now_hp = 1000;
  sf_app_HvCanvas_zenny = 990000;
  sf_app_HvCanvas_piece_cnt = 9900;
  sf_app_HvCanvas_gi5_cnt = 99;
  const int32_t classes[4] = {164, 56, 6, 35};
  for (int32_t i = 0; i < 4; ++i) at(rt, sf_app_HvCanvas_lib_cnt, i) = classes[i];
  for (int32_t i = 59; i <= 62; ++i) sys(rt, i) = 1;
  sf_app_HvCanvas_gi7_cnt = 12;
  for (int32_t i = 0; i < 31; ++i) at(rt, sf_app_HvCanvas_skill_cnt, i) = 3;
  for (int32_t i = 0; i < 228; ++i) at(rt, sf_app_HvCanvas_lib_flg, i) = 1;
  // The OR sets bits 16 and 17 and leaves the other bits of the entry alone, so a field already
  // holding 4 becomes 7 rather than 3.
  for (int32_t e = 2; e <= 584; ++e) at(rt, sf_app_HvCanvas_tip_list, e) |= 3 << 16;
  sf_app_HvCanvas_folder_cnt = kEnBuild ? 3 : 2;
  sf_app_HvCanvas_cus_flg = 1;
  for (int32_t i = 0; i < 6; ++i) at(rt, sf_app_HvCanvas_soul_get, i) = 1;
  sf_app_HvCanvas_tip_sel = -1;
  TipSort(rt, canvas, 0);
  ItemListMake(rt, 0);
  bgmPlay(rt, 1, 24);
  sf_app_HvCanvas_vod_flg = 1;
  sf_app_HvCanvas_gi8_cnt = 99;
}

// Rebuilds the done bits from nothing, so chapters above dbg_q become undone again. With dbg_q at
// 8, chapters 1..8 are done and 9..64 are not.
void clear_chapters(DojaRuntime& rt, int32_t canvas) {
  const int32_t bits = sf_app_HvCanvas_quest_a;
  at(rt, bits, 0) = at(rt, bits, 1) = 0;
  for (int32_t q = 1; q <= sf_app_HvCanvas_dbg_q; ++q) {
    // Chapter 1 is the top bit of word 0, chapter 32 its lowest bit, and chapter 33 the top bit of
    // word 1. The shift is unsigned because bit 31 would not fit a signed 1. QuestSet marks a
    // finished chapter in the same layout.
    at(rt, bits, (q - 1) / 32) |= static_cast<int32_t>(1u << (31 - (q - 1) % 32));
    sf_app_HvCanvas_quest_st = sf_app_HvCanvas_quest_no = 0;
  }
  // A word of -1 has all 32 bits set, so this holds only with dbg_q at 64.
  if (at(rt, bits, 0) == -1 && at(rt, bits, 1) == -1) {
    sys(rt, 63) = 1;
    SysSave(rt);
  }
  Save(rt, canvas, 0);
  bgmPlay(rt, 1, 25);
}

// Runs after DebugMenu has taken its own keys, so the arrows, SELECT, 1 and 2 never arrive here.
// Keys are handled before the lines are drawn, which makes a new value visible in the same frame.
void cheats(DojaRuntime& rt, int32_t canvas) {
  if (take(1 << 4)) sf_app_HvCanvas_dbg_muteki ^= 1;
  if (take(1 << 5)) sf_app_HvCanvas_dbg_hp ^= 1;
  if (take(kSoft1)) sf_app_HvCanvas_piece_cnt = 9999;
  if (take(kSoft2)) clear_chapters(rt, canvas);
  // The sum is reached only when key 3 was pressed, since && stops otherwise. The count goes 0, 8,
  // up to 64, and the next press makes 72 and wraps to 0. The right soft key applies it.
  if (take(1 << 3) && (sf_app_HvCanvas_dbg_q += 8) > 64) sf_app_HvCanvas_dbg_q = 0;
  // The enemy type stays within -1..33, stopping at the ends without wrapping.
  if (take(1 << 7) && sf_app_HvCanvas_dbg_ene < 33) sf_app_HvCanvas_dbg_ene += 1;
  if (take(1 << 6) && sf_app_HvCanvas_dbg_ene > -1) sf_app_HvCanvas_dbg_ene -= 1;
  if (take(1 << 9) && sf_app_HvCanvas_dbg_lv < 3) sf_app_HvCanvas_dbg_lv += 1;
  if (take(1 << 8) && sf_app_HvCanvas_dbg_lv > 0) sf_app_HvCanvas_dbg_lv -= 1;
  if (take(kPound)) full_inventory(rt, canvas);
  const char* flag[2] = {"off", "on"};
  const bool en = kEnBuild;
  // The level is stored as 0..3 and shown as 1..4.
  const std::string ene = std::to_string(sf_app_HvCanvas_dbg_ene), lv = std::to_string(sf_app_HvCanvas_dbg_lv + 1);
  const std::string q = std::to_string(sf_app_HvCanvas_dbg_q);
  line(rt, std::string(en ? "[4]Sorvent Invincible:" : "[4]デルヴ無敵：") + flag[sf_app_HvCanvas_dbg_muteki & 1], 40, 150);
  line(rt, std::string(en ? "[5]EnemyHP+:" : "[5]敵HP＋:") + flag[sf_app_HvCanvas_dbg_hp & 1], 40, 165);
  line(rt, (en ? "[<6 7>] Type:" : "[<6 7>] 種：") + ene, 40, 180);
  line(rt, (en ? "[<8 9>] LV:" : "[<8 9>] LV：") + lv, 40, 195);
  line(rt, en ? "[#]Strength:" : "[#]強:", 40, 210);
  line(rt, (en ? "[3]Q:" : "[3]Ｑ:") + q + (en ? "R SoftKey = OK" : "右ソフトで反映"), 40, 225);
}

}  // namespace

// Only ever switches the flag on; with the variable unset or different, debug_flg keeps its value.
void apply_developer_switch(DojaRuntime&) {
  if (tovra::platform::env_var("TOVRA_VYR_DEBUG") == "1") sf_app_HvCanvas_debug_flg = 1;
}

// One frame of the menu: keys first, then the action of SELECT, then the drawing. A scene change
// does not return early, so the menu still paints itself once more in that frame. The cursor is
// not limited to the rows 0..6; outside them the value keys and SELECT do nothing.
void DebugMenu(DojaRuntime& rt, int32_t canvas) {
  int32_t& row = sf_app_HvCanvas_title_sel;
  int32_t& se = HvCanvas_se_no(rt, canvas);
  int32_t& bgm = HvCanvas_bgm_no(rt, canvas);
  if (take(kUp)) row -= 1;
  if (take(kDown)) row += 1;
  if (take(1 << 2)) {
    if (row == 0) sf_app_HvCanvas_teki_pt += 10;
    if (row == 2) sf_app_HvCanvas_map_no += 10;
  }
  if (take(1 << 1)) {
    if (row == 0) sf_app_HvCanvas_teki_pt -= 10;
    if (row == 2) sf_app_HvCanvas_map_no -= 10;
  }
  if (take(kLeft)) {
    if (row == 0) sf_app_HvCanvas_teki_pt -= 1;
    if (row == 2 && sf_app_HvCanvas_map_no > 0) sf_app_HvCanvas_map_no -= 1;
    // The town wraps within 0..19: left from 0 gives 19, right from 19 gives 0.
    if (row == 3 && --sf_app_HvCanvas_machi_no < 0) sf_app_HvCanvas_machi_no = 19;
    if (row == 5) se -= 1;
    if (row == 6) bgm -= 1;
  }
  if (take(kRight)) {
    if (row == 0) sf_app_HvCanvas_teki_pt += 1;
    if (row == 2) sf_app_HvCanvas_map_no += 1;
    if (row == 3 && ++sf_app_HvCanvas_machi_no > 19) sf_app_HvCanvas_machi_no = 0;
    if (row == 5) se += 1;
    if (row == 6) bgm += 1;
  }
  if (take(kSelect)) {
    switch (row) {
      case 0:
        BattleInit(rt, canvas, sf_app_HvCanvas_teki_pt);
        sf_app_HvCanvas_scene = 1;
        sf_app_HvCanvas_fill_cnt = 1;
        sf_app_HvCanvas_wipe_cnt = 1;
        break;
      // The viewer is entered after the same BattleInit as a battle, with the enemy number of row
      // 0; only the scene differs.
      case 1:
        BattleInit(rt, canvas, sf_app_HvCanvas_teki_pt);
        sf_app_HvCanvas_scene = -1;
        break;
      case 2:
        sf_app_HvCanvas_scene = 3;
        MapLoad(rt, canvas, sf_app_HvCanvas_map_no, 0);
        bgmPlay(rt, 1, sf_app_HvCanvas_net_bgm);
        sf_app_HvCanvas_upd_st = 0;
        break;
      case 3:
        AreaLoad(rt, canvas, sf_app_HvCanvas_machi_no, 1);
        bgmPlay(rt, 1, 3);
        sf_app_HvCanvas_scene = 5;
        break;
      case 4:
        // The same image load, tune and scene number as leave_for_title uses in the options menu.
        ImgLoad(rt, 0);
        bgmPlay(rt, 1, 0);
        sf_app_HvCanvas_scene = -2;
        break;
      case 5: sePlay(rt, se, 0); break;
      case 6: bgmPlay(rt, 1, bgm); break;
      default: break;
    }
  }
  fill_screen(rt, 0, 0, 0, 0, 0, 240, 240);
  set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
  const bool en = kEnBuild;
  const std::string map = std::to_string(sf_app_HvCanvas_map_no), town = std::to_string(sf_app_HvCanvas_machi_no);
  line(rt, (en ? "Battle" : "戦 ") + std::to_string(sf_app_HvCanvas_teki_pt), 40, 30);
  line(rt, en ? "Display Test" : "表", 40, 45);
  // A map or town number the keys took past the tables names nothing.
  const bool map_named = sf_app_HvCanvas_map_no >= 0 && sf_app_HvCanvas_map_no < 123;
  const bool town_named = sf_app_HvCanvas_machi_no >= 0 && sf_app_HvCanvas_machi_no < 22;
  line(rt, (en ? "Cyber" : "電 ") + map + " " + (map_named ? name_of(rt, sf_app_HvCanvas_map_str, sf_app_HvCanvas_map_no) : ""), 40, 60);
  line(rt, (en ? "Real" : "街 ") + town + " " + (town_named ? name_of(rt, sf_app_HvCanvas_machi_str, sf_app_HvCanvas_machi_no) : ""), 40, 75);
  line(rt, en ? "To Title" : "タ", 40, 90);
  line(rt, (en ? "SE:" : "SE：") + std::to_string(se), 40, 105);
  line(rt, (en ? "BGM:" : "BGM：") + std::to_string(bgm), 40, 120);
  if (sf_app_HvCanvas_debug_flg != 0) cheats(rt, canvas);
  // Rows are 15 pixels apart from y 30, so row 6 points at the BGM line at 120.
  line(rt, ">", 15, 15 * row + 30);
}

// One frame of the viewer. Rows 0..5 choose the sheet, cell, sheet animation, mirroring, palette
// and part animation. The cursor is title_sel, shared with DebugMenu, so it carries over between
// the two scenes.
void DispTest(DojaRuntime& rt, int32_t) {
  int32_t& row = sf_app_HvCanvas_title_sel;
  int32_t& ch = sf_app_HvCanvas_disp_ch;
  int32_t& cnt = sf_app_HvCanvas_disp_cnt;
  const int32_t parts = tovra::games::length(rt, sf_app_HvCanvas_ani_part);
  // Another sheet may have fewer cells or animations, so the old indexes must not outlive the
  // sheet change.
  auto sheet_reset = [&] { sf_app_HvCanvas_disp_ani = sf_app_HvCanvas_disp_no = cnt = 0; };
  if (take(kSoft1)) sf_app_HvCanvas_scene = 0;
  if (take(kUp)) {
    if (--row < 0) row = 5;
    cnt = 0;
  }
  if (take(kDown)) {
    if (++row > 5) row = 0;
    cnt = 0;
  }
  // One body serves both directions. At most one pass gets through, because take clears the key it
  // matches.
  for (int32_t d : {-1, 1}) {
    if (!take(d < 0 ? kLeft : kRight)) continue;
    switch (row) {
      case 0:
        ch += d;
        if (ch < 0) ch = 77;
        if (ch > 77) ch = 0;
        sheet_reset();
        break;
      case 1: {
        // Without a cell table there is no length to wrap by, so the cell number stays as it is.
        if (!sheet_loaded(rt, ch)) break;
        const int32_t cells = tovra::games::length(rt, at(rt, sf_app_HvCanvas_spr_sx, ch));
        int32_t& no = sf_app_HvCanvas_disp_no;
        no += d;
        if (no < 0) no = cells - 1;
        if (no >= cells) no = 0;
        break;
      }
      case 2:
        if (ch < 56 && sheet_loaded(rt, ch)) {
          const int32_t anis = tovra::games::length(rt, at(rt, sf_app_HvCanvas_ani_cell, ch));
          int32_t& a = sf_app_HvCanvas_disp_ani;
          a += d;
          if (a < 0) a = anis - 1;
          if (a >= anis) a = 0;
          cnt = 0;
        }
        break;
      case 4:
        if (ch < 22) {
          int32_t& p = sf_app_HvCanvas_disp_pal;
          // Sheet 0 has palettes 0..6, the other sheets 0..3.
          const int32_t top = ch == 0 ? 6 : 3;
          p += d;
          if (p < 0) p = ch == 0 ? 4 : 3;
          if (p > top) p = 0;
          // The palettes lie in one run: sheet 0 uses 0..6, sheet 1 starts at 4 + 3 = 7 and sheet
          // 2 at 8 + 3 = 11.
          PalLoad(rt, ch, p + 4 * ch + (ch > 0 ? 3 : 0));
        }
        break;
      case 5: {
        int32_t& a = sf_app_HvCanvas_disp_ani2;
        a += d;
        if (a < 0) a = parts - 1;
        if (a >= parts) a = 0;
        cnt = 0;
        break;
      }
      default: break;
    }
  }
  if (take(1 << 1)) {
    if (row == 0) {
      // A jump of ten past an end lands on the opposite end without keeping the remainder: 5 goes
      // to 77, and 70 goes up to 0.
      if ((ch -= 10) < 0) ch = 77;
      sheet_reset();
    }
    if (row == 5) {
      // Unlike the left and right keys, which wrap, the jumps of ten stop at the first and last
      // animation.
      if ((sf_app_HvCanvas_disp_ani2 -= 10) < 0) sf_app_HvCanvas_disp_ani2 = 0;
      cnt = 0;
    }
  }
  if (take(1 << 2)) {
    if (row == 0) {
      if ((ch += 10) > 77) ch = 0;
      sheet_reset();
    }
    if (row == 5) {
      if ((sf_app_HvCanvas_disp_ani2 += 10) > parts - 1) sf_app_HvCanvas_disp_ani2 = parts - 1;
      cnt = 0;
    }
  }
  if (take(1 << 5)) sf_app_HvCanvas_disp_rev ^= 1;
  if (take(kSelect)) {
    if (row == 2 || row == 5) cnt = 0;
    if (row == 3) sf_app_HvCanvas_disp_rev ^= 1;
  }
  draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, 0, 0);
  fill_screen(rt, 0, 0, 0, 0, 0, 240, 75);
  // Stays -1 unless row 5 is selected, and is printed as flg.
  int32_t res = -1;
  if (row == 5) {
    // Captures by reference, so a second call draws with the corrected counter.
    auto draw = [&] {
      return AniDraw(rt, sf_app_HvCanvas_disp_ani2, cnt, 160, 129, sf_app_HvCanvas_disp_rev, 0);
    };
    res = draw();
    // On 1 the animation starts over within this frame. On 2 it holds: a counter of 12 drops to
    // 11, is drawn, and returns to 12 at the end of the function, so the next frame does the same.
    if (res == 1) {
      cnt = 0;
      draw();
    } else if (res == 2) {
      cnt -= 1;
      draw();
    }
  } else if (ch < 56 && sheet_loaded(rt, ch)) {
    auto draw = [&] { return FlipSprDraw(rt, ch, sf_app_HvCanvas_disp_ani, cnt, 1, 1, 0, 0, sf_app_HvCanvas_disp_rev); };
    // Here -2 is the result that holds the animation, by the same step back and redraw.
    if (draw() == -2) {
      cnt -= 1;
      draw();
    }
  }
  set_rgb(rt, sf_app_HvCanvas_scr_g, 255, 255, 255);
  line(rt, kEnBuild ? "Display Test" : "表示テスト", 100, 25);
  line(rt, "ch :" + std::to_string(ch), 15, 15);
  line(rt, "no :" + std::to_string(sf_app_HvCanvas_disp_no), 15, 30);
  line(rt, "ani:" + std::to_string(sf_app_HvCanvas_disp_ani), 15, 45);
  line(rt,
       "ani2:" + std::to_string(sf_app_HvCanvas_disp_ani2) + " cnt:" + std::to_string(cnt) + " flg:" + std::to_string(res),
       15, 90);
  // Matches the text rows at 15 + 15 * row; row 5 lands on the ani2 line at 90.
  line(rt, ">", 5, 15 * row + 15);
  if (sheet_loaded(rt, ch)) SprDraw(rt, ch, sf_app_HvCanvas_disp_no, 50, 200, 0);
  // Must stay after both draws, since the hold above relies on this increment.
  cnt += 1;
}

}  // namespace vyr::VYR_NS::HvCanvas
