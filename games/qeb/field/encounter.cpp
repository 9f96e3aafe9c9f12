// Random encounters on the net map: how far the navi walks before the next
// battle.
#include "games/common/jlib.h"
#include "games/qeb/field/encounter.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"


namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;

// Draws the distance in bands: 80 in 100 give 400 to 799, and the rest spread from 100 up to 1599.
// The walked count restarts with it, so the new threshold counts from here.
void MoveCntSet(DojaRuntime& rt, int32_t /*canvas*/) {
  const int32_t rnd = sf_app_HvCanvas_rnd;
  int32_t c = draw_random(rt, rnd, 100);
  int32_t base;
  if (c < 80) {
    base = 400 + draw_random(rt, rnd, 400);
  } else if (c < 88) {
    base = 200 + draw_random(rt, rnd, 200);
  } else if (c < 96) {
    base = 800 + draw_random(rt, rnd, 200);
  } else if (c < 98) {
    base = 1200 + draw_random(rt, rnd, 400);
  } else {
    base = 100 + draw_random(rt, rnd, 200);
  }
  // Bits 8 to 15 of the map's word scale the distance in tenths: 15 turns a base of 500 into 750.
  int32_t factor = (*iaload(rt, sf_app_HvCanvas_map_enc, sf_app_HvCanvas_map_no) >> 8) & 255;
  int32_t step = factor * base / 10;
  // Each part 10 adds 70 percent, then each part 13 takes a sixth of the raised value. With one of
  // each, 500 becomes 850 and then 709.
  step += step * (*iaload(rt, sf_app_HvCanvas_part_cnt, 10) * 7) / 10;
  step -= step * (*iaload(rt, sf_app_HvCanvas_part_cnt, 13) * 2) / 12;
  sf_app_HvCanvas_enc_step = step;
  sf_app_HvCanvas_move_cnt = 0;
}

namespace {

// Roaming bosses of the first twelve maps: the lowest chapter in which each
// can appear (99 never) and the boss.
constexpr int32_t kBossNeed[12] = {99, 2, 99, 4, 99, 6, 3, 99, 7, 99, 99, 8};
// A zero beside a need of 99 is filler, but the zero for map 1 is boss 0 itself, from chapter 2
// on.
constexpr int32_t kBoss[12] = {0, 0, 0, 2, 0, 3, 1, 0, 9, 0, 0, 7};

}  // namespace

void encounter_check(DojaRuntime& rt) {
  if (sf_app_HvCanvas_warp_st == 0 && assist_encounter_gate(rt, sf_app_HvCanvas_enc_step, sf_app_HvCanvas_move_cnt) && sf_app_HvCanvas_mes_flg == 0 &&
      (sf_app_HvCanvas_dbg_enc == 0 || sf_app_HvCanvas_debug_flg == 0)) {
    sf_app_HvCanvas_wipe_cnt = 1;
  }
}

void encounter_flash(DojaRuntime& rt, int32_t canvas) {
  FillDraw(rt, canvas, sf_app_HvCanvas_wipe_cnt);
  sf_app_HvCanvas_wipe_cnt += 1;
  if (sf_app_HvCanvas_wipe_cnt <= 8) return;
  int32_t boss = -1;
  int32_t pick = 0;
  // Only without a running event is a group drawn; an event battle keeps the one battle_start set.
  if (sf_app_HvCanvas_ivent_flg < 0) {
    const int32_t rnd = sf_app_HvCanvas_rnd;
    const int32_t m = sf_app_HvCanvas_map_no;
    pick = draw_random(rt, rnd, 9);
    // Nine groups are packed three to a word, ten bits each: pick 5 is word 1, shifted by 20.
    sf_app_HvCanvas_teki_pt = (at(rt, sf_app_HvCanvas_map_tbl3, m, pick / 3) >> ((pick % 3) * 10)) & 1023;
    if (m < 12) {
      pick = draw_random(rt, rnd, 15);
      // Without part 14 one draw in 15 gives the boss; with it, draws 0 to 4 all become 0, one in
      // three.
      if (*iaload(rt, sf_app_HvCanvas_part_cnt, 14) != 0) pick /= 5;
      if (pick == 0 && sf_app_HvCanvas_chap_no >= kBossNeed[m]) {
        sf_app_HvCanvas_teki_pt = 300 + 4 * kBoss[m] + *iaload(rt, sf_app_HvCanvas_ev_flg12, kBoss[m]);
        boss = kBoss[m];
      }
    }
  }
  assist_spawn_wild_boss(rt, boss, pick);
  BattleInit(rt, canvas, sf_app_HvCanvas_teki_pt);
  MoveCntSet(rt, canvas);
  sf_app_HvCanvas_scene = 1;
  sf_app_HvCanvas_wipe_cnt -= 1;
  sf_app_HvCanvas_boss_no = boss;
  sf_app_HvCanvas_key_push = 0;
}

}  // namespace qeb::QEB_NS::HvCanvas
