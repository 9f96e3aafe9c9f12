// HvCanvas.NetMain: one frame of the Viruruduri (scene 3): wipes, the bar
// wipe into a battle, walking and conveyors, warps and event tiles, the keys,
// random encounters, the map and player, the message window with the event
// script, and the status plates.
#include "games/vyr/data/data_common.h"
#include "games/common/jlib.h"
#include "games/vyr/field/net_view.h"
#include "games/vyr/hooks.h"
#include "games/vyr/menus/vod.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

// Per net map 0..15: the episode from which its wild boss appears (99
// never) and the boss.
constexpr int32_t kWildBoss[16][2] = {{99, 0}, {2, 0}, {99, 0}, {3, 1}, {99, 0}, {5, 3}, {99, 0}, {99, 0},
                                      {6, 5},  {7, 6}, {99, 0}, {9, 8}, {4, 2},  {99, 0}, {99, 0}, {8, 7}};

// Indexed by net_dir: 0 left, 1 up, 2 right, 3 down. Conveyor tiles 3 to 6 follow the same order.
constexpr int32_t kDx[4] = {-1, 0, 1, 0}, kDy[4] = {0, -1, 0, 1};

// Halved without sign, so the remainders taken from it can serve as indices.
int32_t next_int(DojaRuntime& rt) {
  return tovra::java::iushr(tovra::games::random_next_int(rt, sf_app_HvCanvas_rnd), 1);
}

int32_t tile_under_player(DojaRuntime& rt) {
  // Uses the point 5 below map_y, the same one MoveChack takes for its centre tile, so both agree
  // on which tile the player is on. The whole word is returned: a zone or object tile carries its
  // mark bits.
  return at(rt, sf_app_HvCanvas_map_dat, ((sf_app_HvCanvas_map_y + 5) / 30) * 24 + sf_app_HvCanvas_map_x / 30);
}


void background(DojaRuntime& rt, int32_t canvas) {
#if VYR_BUILD_EN
  EnNetBgDraw(rt, canvas, sf_app_HvCanvas_map_x, sf_app_HvCanvas_map_y);
#else
  NetBgDraw(rt, canvas, sf_app_HvCanvas_map_x, sf_app_HvCanvas_map_y);
#endif
}

// The running screen wipe; true when the frame ends with it.
bool screen_wipe(DojaRuntime& rt, int32_t canvas) {
  background(rt, canvas);
  NetObjDraw(rt, canvas, 0);
  // Zero means the wipe is still running. Presses are dropped on each path here so that none takes
  // effect once the wipe is over.
  if (Wipe(rt, canvas, sf_app_HvCanvas_wipe_cnt, sf_app_HvCanvas_wipe_mode) == 0) {
    sf_app_HvCanvas_wipe_cnt += 1;
    sf_app_HvCanvas_key_press = 0;
    return true;
  }
  // Mode 1 brings the player onto the map: count 7 with flag 2 is the start of warp_step's
  // beam-in.
  if (sf_app_HvCanvas_wipe_mode == 1) {
    sf_app_HvCanvas_warp_cnt = 7;
    sf_app_HvCanvas_warp_flg = 2;
    sf_app_HvCanvas_ivent_exit = 0;
    sf_app_HvCanvas_wipe_cnt = 0;
    sf_app_HvCanvas_key_press = 0;
    return true;
  }
  // The other way out, entered by the jack-out with mode 3: the town is loaded, and scene 5 opens
  // with its own wipe in mode 2.
  AreaLoad(rt, canvas, sf_app_HvCanvas_machi_no, 1);
  sf_app_HvCanvas_scene = 5;
  sf_app_HvCanvas_wipe_mode = 2;
  sf_app_HvCanvas_wipe_cnt = 1;
  hold_frame(rt, 1000);
  sf_app_HvCanvas_key_press = 0;
  return true;
}

void start_battle(DojaRuntime& rt, int32_t canvas) {
  int32_t boss = -1, r = 0;
  // With an event running, teki_pt is left as it is and no wild boss is drawn for.
  if (sf_app_HvCanvas_ivent_flg < 0) {
    r = next_int(rt) % 9;
    // Each map has nine formations, three 10-bit numbers to a word: r = 7 reads bits 10 to 19 of
    // word 2.
    sf_app_HvCanvas_teki_pt = (at(rt, sf_app_HvCanvas_map_obj, sf_app_HvCanvas_map_no, r / 3) >> (10 * (r % 3))) & 1023;
    // Keeps the lookup inside the 16 rows of kWildBoss.
    if (sf_app_HvCanvas_map_no < 16) {
      r = next_int(rt) % 15;
      // Turns a chance of 1 in 15 into 1 in 3, since 0 to 4 all become 0.
      if (at(rt, sf_app_HvCanvas_status, 17) != 0) r = r / 5;
      const int32_t* row = kWildBoss[sf_app_HvCanvas_map_no];
      if (r == 0 && sf_app_HvCanvas_episode_no >= row[0]) {
        // Bosses have their formations four apart from 300 on, and evt_cnt moves within them: boss
        // 3 with a count of 2 gives 314.
        sf_app_HvCanvas_teki_pt = 300 + 4 * row[1] + at(rt, sf_app_HvCanvas_evt_cnt, row[1]);
        boss = row[1];
      }
    }
  }
  assist_spawn_wild_boss(rt, boss, r);
  BattleInit(rt, canvas, sf_app_HvCanvas_teki_pt);
  // Draws a new threshold and zeroes the step count, so walking after the battle starts a fresh
  // interval.
  MoveCntSet(rt, canvas);
  sf_app_HvCanvas_scene = 1;
  // Arrives as 9 and goes back to 8, the last bar frame drawn.
  sf_app_HvCanvas_fill_cnt -= 1;
  // The battle opens by counting its own wipe down from where the bars stopped.
  sf_app_HvCanvas_wipe_cnt = sf_app_HvCanvas_fill_cnt;
  sf_app_HvCanvas_wild_boss = boss;
  sf_app_HvCanvas_key_press = 0;
}

// Walking by the held keys; returns moved.
int32_t walk(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 5;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 4;
  sf_app_HvCanvas_key_flags = tovra::games::keypad_state(rt, canvas, tovra::games::kAppCanvas);
  // Walking goes by the keys held down now, not by key_press, so it continues for as long as a key
  // is held.
  const int32_t held = sf_app_HvCanvas_key_flags;
  int32_t moved = 0;
  // The axes are checked one after the other, the second from the position the first has reached.
  // On a diagonal against a wall the player therefore slides along it, and the vertical key
  // decides the facing. moved becomes 1 even when MoveChack allows no step, so the walk animation
  // runs on the spot.
  if ((held & kUp) != 0) {
    sf_app_HvCanvas_net_dir = 1;
    const int32_t n = MoveChack(rt, canvas, 0, -1);
    sf_app_HvCanvas_map_y -= n;
    sf_app_HvCanvas_move_cnt += n;
    moved = 1;
  } else if ((held & kDown) != 0) {
    sf_app_HvCanvas_net_dir = 3;
    const int32_t n = MoveChack(rt, canvas, 0, 1);
    sf_app_HvCanvas_map_y += n;
    sf_app_HvCanvas_move_cnt += n;
    moved = 1;
  }
  if ((held & kLeft) != 0) {
    if (moved != 1) sf_app_HvCanvas_net_dir = 0;
    const int32_t n = MoveChack(rt, canvas, -1, 0);
    sf_app_HvCanvas_map_x -= n;
    sf_app_HvCanvas_move_cnt += n;
    moved = 1;
  } else if ((held & kRight) != 0) {
    if (moved != 1) sf_app_HvCanvas_net_dir = 2;
    const int32_t n = MoveChack(rt, canvas, 1, 0);
    sf_app_HvCanvas_map_x += n;
    sf_app_HvCanvas_move_cnt += n;
    moved = 1;
  }
  return moved;
}

// Expects tiles 3 to 6, which become directions 0 to 3. The unit step is doubled, so four allowed
// steps on tile 5 carry the player 8 to the right. If nothing moves it returns 0 and NetMain lets
// the player walk. The distance is not added to move_cnt, so being carried brings no encounter
// closer.
int32_t conveyor(DojaRuntime& rt, int32_t canvas, int32_t tile) {
  int32_t moved = 0;
  if (ZoneChk(rt, canvas, tile & 1) != 0) {
    const int32_t d = tile - 3;
    const int32_t n = MoveChack(rt, canvas, 2 * kDx[d], 2 * kDy[d]);
    sf_app_HvCanvas_map_x += 2 * kDx[d] * n;
    sf_app_HvCanvas_map_y += 2 * kDy[d] * n;
    moved = 2 * n;
  }
  if (moved != 0) {
    sf_app_HvCanvas_net_dir = tile - 3;
    sf_app_HvCanvas_walk_cnt = 0;
  }
  sf_app_HvCanvas_key_press = 0;
  return moved;
}

void tile_reaction(DojaRuntime& rt, int32_t canvas, int32_t tile) {
  if ((tile & 0x80) == 0) {
    if (tile >= 7 && tile <= 10) {
      const int32_t mx = sf_app_HvCanvas_map_x % 30, my = (sf_app_HvCanvas_map_y + 8) % 30;
      // The warp starts in the middle of the tile, offsets 9 to 21 both ways, and only if warp_flg
      // was cleared by leaving the previous warp tile.
      if (sf_app_HvCanvas_warp_flg == 0 && 8 < mx && mx < 22 && 8 < my && my < 22) {
        sf_app_HvCanvas_warp_flg = 1;
        sf_app_HvCanvas_warp_cnt = 1;
      }
    } else if (sf_app_HvCanvas_ivent_exit == 0) {
      // Held back while ivent_exit is set: a jack-out from the window can begin on any tile, and
      // warp_step needs the flag at 1 to count upwards.
      sf_app_HvCanvas_warp_flg = 0;
    }
  } else if (sf_app_HvCanvas_warp_cnt == 0) {
    const int32_t e = tile & 15;
    // The object's flag picks the record, so the same tile can start another event, or none for
    // record 0, as the flag changes.
    const int32_t rec = at(rt, sf_app_HvCanvas_map_evt, e, at(rt, sf_app_HvCanvas_map_flg, sf_app_HvCanvas_map_no, e));
    if (at(rt, sf_app_HvCanvas_map_evt, e, 5) == 31 && rec > 0) {
      // e / 9 is 0 for slots 0 to 8 and 1 for slot 9.
      TblLoad(rt, canvas, rec, e / 9);
      sf_app_HvCanvas_dlg_st = 1;
    }
  }
}

void keys(DojaRuntime& rt, int32_t canvas) {
  int32_t& key = sf_app_HvCanvas_key_press;
  if (key == kSelect) {
    // mes_no may date from an earlier step or facing, so it is looked up again in the current
    // direction before it is acted on. MoveChack leaves the position alone, so this is just a
    // probe.
    if (sf_app_HvCanvas_mes_no > 0)
      MoveChack(rt, canvas, kDx[sf_app_HvCanvas_net_dir], kDy[sf_app_HvCanvas_net_dir]);
    if (sf_app_HvCanvas_mes_no > 0) {
      sf_app_HvCanvas_dlg_st = 1;
      TileEvent(rt, canvas);
    }
    key = 0;
  } else if (key == kSoft1) {
    sf_app_HvCanvas_dlg_st = 2;
    mes(rt, 215, 0, 3);
    // Starts the prompt on 2, the answer that window closes without leaving.
    sf_app_HvCanvas_yes_no = 2;
    key = 0;
  } else if (key == kSoft2) {
    sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
    sf_app_HvCanvas_scene = 4;
    sf_app_HvCanvas_vod_sub = 0;
    sf_app_HvCanvas_vod_page = 0;
    sf_app_HvCanvas_vod_st = -1;
    mes(rt, 200, 0, 3);
    key = 0;
  }
  // The keys below work in debug mode only; one they don't use stays in key_press.
  if (sf_app_HvCanvas_debug_flg == 0) return;
  switch (key) {
    case 1 << 8: sf_app_HvCanvas_scene = 0; break;
    case 1 << 1: sf_app_HvCanvas_map_sp += 1; break;
    case 1 << 2: sf_app_HvCanvas_map_sp -= 1; break;
    case 1 << 0: sf_app_HvCanvas_debug_pass ^= 1; break;
    case 1 << 9: sf_app_HvCanvas_enc_flg ^= 1; break;
    // Puts the threshold just under the steps already walked.
    case 1 << 5: sf_app_HvCanvas_enc_max = sf_app_HvCanvas_move_cnt - 1; break;
    default: return;
  }
  key = 0;
}

// The beam-out and beam-in; at the end of a beam-out the jack-out or the
// next map.
void warp_step(DojaRuntime& rt, int32_t canvas, int32_t tile) {
  // The count runs 1 to 7 for the beam-out (warp_flg 1) and 7 down to 0 for the beam-in (warp_flg
  // 2).
  int32_t& cnt = sf_app_HvCanvas_warp_cnt;
  // Matches the first frame of either direction: 1 for flag 1, 7 for flag 2.
  if (cnt == 6 * (sf_app_HvCanvas_warp_flg - 1) + 1) bgmPlay(rt, 1, 26);
  sf_app_HvCanvas_net_dir = 3;
  if (cnt < 3) FlipSprDraw2(rt, 54, 3, 0, 110, 103);
  cnt += 2 * (sf_app_HvCanvas_warp_flg & 1) - 1;
  // Since the beam-in drops from 7 to 6 before this test, 7 is seen here just at the end of a
  // beam-out.
  if (cnt != 7) {
    if (cnt > 2) {
      // The beam narrows around the player as the count rises: the outer strip is 9 wide at 3, 6
      // at 4 and gone at 6.
      fill_screen(rt, 0, 216, 218, 111 + 3 * cnt / 2, 0, 18 - 3 * cnt, 135);
      fill_screen(rt, 255, 255, 255, 114 + cnt, 0, 12 - 2 * cnt, 135);
    }
    return;
  }
  const int32_t warps = sf_app_HvCanvas_map_c;
  auto jack_out = [&] {
    cnt = 0;
    sf_app_HvCanvas_wipe_mode = 3;
    sf_app_HvCanvas_wipe_cnt = 1;
  };
  // Comes first because a jack-out asked for in the window applies whatever tile the player stands
  // on.
  if (sf_app_HvCanvas_ivent_exit != 0) {
    jack_out();
    sf_app_HvCanvas_ivent_exit = 0;
  } else if (tile == 7) {
    int32_t& w = at(rt, warps, 0);
    // Below 100 the word names a town, so the player leaves the net; from 100 on it is a map link
    // with 100 added. 612 becomes 512: map 0, entry 2.
    if (w < 100) {
      jack_out();
    } else {
      w -= 100;
      // Set before MapLoad, which looks up the zone and object state by map_no.
      sf_app_HvCanvas_map_no = w & 255;
      MapLoad(rt, canvas, sf_app_HvCanvas_map_no, w >> 8);
      cnt = 7;
      sf_app_HvCanvas_warp_flg = 2;
    }
  } else {
    // MapLoad overwrites net_bgm, so the old value is kept to restart the music only when it
    // differs.
    const int32_t old = sf_app_HvCanvas_net_bgm;
    const int32_t w = at(rt, warps, tile - 7);
    sf_app_HvCanvas_map_no = w & 255;
    MapLoad(rt, canvas, sf_app_HvCanvas_map_no, w >> 8);
    if (sf_app_HvCanvas_net_bgm != old) bgmPlay(rt, 1, sf_app_HvCanvas_net_bgm);
    // Must follow MapLoad, which leaves warp_flg at 1; flag 2 with count 7 starts the beam-in.
    cnt = 7;
    sf_app_HvCanvas_warp_flg = 2;
  }
}

// The event's counterpart of TileEvent's item zone: relies on mes_no and hit_no still naming the
// zone that MoveChack found.
void item_pick_up(DojaRuntime& rt) {
  sf_app_HvCanvas_ivent_exit = 0;
  const int32_t item = at(rt, sf_app_HvCanvas_map_warp, sf_app_HvCanvas_mes_no & 15);
  const int32_t kind = at(rt, item, 0), value = at(rt, item, 1);
  sf_app_HvCanvas_mes_ins = TipName(rt, kind, value);
  GetItem(rt, kind, 0, value);
  bgmPlay(rt, 1, 22);
  int32_t& word = at(rt, sf_app_HvCanvas_map_dat, sf_app_HvCanvas_hit_no);
  // The zone's number is in the low bits of the tile word, so its state is cleared before the word
  // is overwritten with floor.
  at(rt, sf_app_HvCanvas_map_tbl, sf_app_HvCanvas_map_no, word & 15) = 0;
  word = 1;
  sf_app_HvCanvas_gi8_cnt -= 1;
  mes(rt, kind, tovra::games::get_bytes(rt, sf_app_HvCanvas_mes_ins), 3);
  // event_window has just closed the window; this opens it again for the item message.
  sf_app_HvCanvas_dlg_st = 1;
}

// The message window without an event: a message or the jack-out prompt.
void window(DojaRuntime& rt, int32_t canvas) {
  const int32_t done = MesWinDraw(rt, 0);
  int32_t& key = sf_app_HvCanvas_key_press;
  if (sf_app_HvCanvas_dlg_st == 1) {
    // While MesWinDraw returns 0, a press merely pushes mes_cnt to 90; a press after that closes
    // the window.
    if (key == kSelect) {
      if (done == 0)
        sf_app_HvCanvas_mes_cnt = 90;
      else
        sf_app_HvCanvas_dlg_st = 0;
      key = 0;
    }
    return;
  }
  WinDraw(rt, 0);
  int32_t& yn = sf_app_HvCanvas_yes_no;
  if (yn != 0 && (key == kLeft || key == kRight)) {
    yn = key == kLeft ? 1 : 2;
    key = 0;
  }
  if (key != kSelect) return;
  // yes_no steers the prompt: 2 closes it, 1 shows message 40 and sets 0, and with 0 the next
  // press starts the beam-out, with ivent_exit set so that warp_step jacks out.
  if (done == 0) {
    sf_app_HvCanvas_mes_cnt = 90;
  } else if (yn == 0) {
    sf_app_HvCanvas_dlg_st = 0;
    sf_app_HvCanvas_warp_flg = 1;
    sf_app_HvCanvas_warp_cnt = 1;
    sf_app_HvCanvas_ivent_exit = 1;
  } else if (yn == 1) {
    mes(rt, 40, 0, 3);
    yn = 0;
  } else {
    sf_app_HvCanvas_dlg_st = 0;
    yn = 0;
  }
  key = 0;
  (void)canvas;
}

// The window while an event runs; true when the frame ends here.
bool event_window(DojaRuntime& rt, int32_t canvas) {
  const int32_t shake = sf_app_HvCanvas_shake_x;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t cell = at(rt, sf_app_HvCanvas_evt_cur, i);
    // Same rule as for map objects: 0 is an empty slot and 31 has no sprite.
    if (cell != 0 && cell < 31)
      SprDraw(rt, 60, cell, shake + at(rt, sf_app_HvCanvas_evt_a, i) - sf_app_HvCanvas_map_x,
              at(rt, sf_app_HvCanvas_evt_b, i) - sf_app_HvCanvas_map_y, 0);
  }
  // A place number covers the net map and the sprites just drawn with a still picture, so this has
  // to come after them.
  if (sf_app_HvCanvas_place_no >= 0) {
    draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_back_img, shake, 0);
    SprDraw(rt, 48, 1, 25 + shake, 5, 0);
    PlaceNameDraw(rt, canvas, at(rt, sf_app_HvCanvas_machi_str, sf_app_HvCanvas_place_no), 100 + shake, 5);
    if (sf_app_HvCanvas_eff_no == 0) {
      const int32_t f = sf_app_HvCanvas_evt_pos;
      FaceRowDraw(rt, at(rt, f, 0), at(rt, f, 1), at(rt, f, 2), 50);
    }
  }
  // A negative result ends the event. Until then the frame goes on as usual with the window open.
  if (EventRun(rt, canvas) >= 0) return false;
  sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
  sf_app_HvCanvas_dlg_st = 0;
  // What the finished event leaves behind: 4 and 5 change to scenes 7 and 8, 6 hands over a zone's
  // item, 7 keeps the window open. Those codes end the frame; any other lets NetMain go on to the
  // status plates.
  switch (sf_app_HvCanvas_ivent_exit) {
    case 4:
      sf_app_HvCanvas_ivent_exit = 0;
      sf_app_HvCanvas_scene = 7;
      return true;
    case 5:
      sf_app_HvCanvas_ivent_exit = 0;
      sf_app_HvCanvas_scene = 8;
      return true;
    case 6: item_pick_up(rt); return true;
    case 7:
      sf_app_HvCanvas_ivent_exit = 0;
      sf_app_HvCanvas_dlg_st = 1;
      return true;
    default: return false;
  }
}

}  // namespace

// A running wipe or battle bars take the whole frame. Otherwise the player moves first, then the
// tile and keys are handled, and drawing comes last, so the picture shows the new position.
void NetMain(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 0;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  if (sf_app_HvCanvas_wipe_cnt > 0 && screen_wipe(rt, canvas)) return;
  if (sf_app_HvCanvas_fill_cnt > 0) {
    FillDraw(rt, sf_app_HvCanvas_fill_cnt);
    sf_app_HvCanvas_fill_cnt += 1;
    // Bar frames 1 to 8 return without redrawing the map; after the eighth the battle starts.
    if (sf_app_HvCanvas_fill_cnt <= 8) return;
    start_battle(rt, canvas);
    return;
  }
  int32_t tile = tile_under_player(rt);
  int32_t moved = 0;
  if (sf_app_HvCanvas_dlg_st == 0) {
    if (tile >= 3 && tile <= 6) moved = conveyor(rt, canvas, tile);
    // Walking is left out while a warp runs or a conveyor has carried the player this frame.
    if (sf_app_HvCanvas_warp_cnt == 0 && moved == 0) {
      moved = walk(rt, canvas);
      // Read again because the reaction must go by the tile walked onto.
      tile = tile_under_player(rt);
    }
    tile_reaction(rt, canvas, tile);
    // A press made while moving, warping or with a window just opened is dropped, so it can't act
    // later.
    if (sf_app_HvCanvas_warp_cnt != 0 || moved != 0 || sf_app_HvCanvas_dlg_st != 0)
      sf_app_HvCanvas_key_press = 0;
    else
      keys(rt, canvas);
    // warp_flg must be 0, so no encounter starts on a warp tile just arrived at. The bars begin
    // with the next frame; this one is still drawn in full.
    if (sf_app_HvCanvas_warp_flg == 0 && assist_encounter_gate(rt, sf_app_HvCanvas_enc_max, sf_app_HvCanvas_move_cnt) &&
        sf_app_HvCanvas_dlg_st == 0 && (sf_app_HvCanvas_enc_flg != 0 || sf_app_HvCanvas_debug_flg == 0))
      sf_app_HvCanvas_fill_cnt = 1;
    // Cycles 1 to 8 while moving (8 goes back to 1) and returns to 0, the standing pose, at rest.
    sf_app_HvCanvas_walk_cnt = moved != 0 ? sf_app_HvCanvas_walk_cnt % 8 + 1 : 0;
  }
  background(rt, canvas);
  NetObjDraw(rt, canvas, 0);
  if (sf_app_HvCanvas_warp_cnt > 0) {
    warp_step(rt, canvas, tile);
  } else {
    if (sf_app_HvCanvas_dlg_st != 0) sf_app_HvCanvas_walk_cnt = 0;
    FlipSprDraw2(rt, 54, sf_app_HvCanvas_net_dir, sf_app_HvCanvas_walk_cnt % 9, 110 + sf_app_HvCanvas_shake_x, 103);
  }
  NetObjDraw(rt, canvas, 1);
  if (sf_app_HvCanvas_dlg_st != 0) {
    fill_screen(rt, 8, 104, 192, 0, 160, 240, 80);
    fill_screen(rt, 72, 184, 240, 1, 161, 238, 78);
    fill_screen(rt, 255, 255, 255, 2, 162, 236, 76);
    // A negative ivent_flg means no event is running, so the window belongs to a plain message or
    // the jack-out prompt.
    if (sf_app_HvCanvas_ivent_flg < 0)
      window(rt, canvas);
    else if (event_window(rt, canvas))
      return;
  }
  // Checked anew, since the window may have closed during this frame.
  if (sf_app_HvCanvas_dlg_st == 0) {
    HpBoxDraw(rt, sf_app_HvCanvas_now_hp, 0, -40);
    MapNameDraw(rt);
  }
}

}  // namespace vyr::VYR_NS::HvCanvas
