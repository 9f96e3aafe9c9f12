// HvCanvas.NetMain, the method of scene 3 (the Viruruduri): wipes, conveyors,
// walking, warps, the player's actions and dialogs, and the frame's drawing;
// HvCanvas.TileEvent, what SELECT does in front of a thing.
#include "games/common/jlib.h"
#include "games/common/keys.h"
#include "games/qeb/field/encounter.h"
#include "games/qeb/field/frame_hold.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::JavaException;
using namespace tovra::games::keys;

namespace {

constexpr int32_t kDirX[4] = {-1, 0, 1, 0};
constexpr int32_t kDirY[4] = {0, -1, 0, 1};

int32_t centre_tile(DojaRuntime& rt) { return at(rt, sf_app_HvCanvas_map_tile, ((sf_app_HvCanvas_map_y + 5) / 30) * 24 + sf_app_HvCanvas_map_x / 30); }

void fill(DojaRuntime& rt, int32_t r, int32_t gr, int32_t b, int32_t x, int32_t y, int32_t w, int32_t h) {
  set_rgb(rt, sf_app_HvCanvas_scr_g, r, gr, b);
  fill_rect(rt, sf_app_HvCanvas_scr_g, x, y, w, h);
}

void wipe_phase(DojaRuntime& rt, int32_t canvas) {
  NetBgDraw(rt, canvas, sf_app_HvCanvas_map_x, sf_app_HvCanvas_map_y);
  NetObjDraw(rt, canvas, 0);
  if (Wipe(rt, canvas, sf_app_HvCanvas_machi_w1, sf_app_HvCanvas_machi_w2) == 0) {
    sf_app_HvCanvas_machi_w1 += 1;
  } else if (sf_app_HvCanvas_machi_w2 == 1) {
    sf_app_HvCanvas_warp_cnt = 7;
    sf_app_HvCanvas_warp_st = 2;
    sf_app_HvCanvas_ev_next = 0;
    sf_app_HvCanvas_machi_w1 = 0;
  } else {
    PicLoad(rt, canvas, sf_app_HvCanvas_machi_no, 1);
    sf_app_HvCanvas_scene = 5;
    sf_app_HvCanvas_machi_w2 = 2;
    sf_app_HvCanvas_machi_w1 = 1;
    hold_frame(rt, 1000);
  }
  sf_app_HvCanvas_key_push = 0;
}

int32_t step(DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy, int32_t& moved, int32_t facing) {
  if (moved == 0) sf_app_HvCanvas_muki = facing;
  const int32_t k = MoveChack(rt, canvas, dx, dy);
  sf_app_HvCanvas_move_cnt += k;
  moved = 1;
  return k;
}

void debug_keys() {
  switch (sf_app_HvCanvas_key_push) {
    case 0x100: sf_app_HvCanvas_scene = 0; break;
    case 0x2: sf_app_HvCanvas_map_sp += 1; break;
    case 0x4: sf_app_HvCanvas_map_sp -= 1; break;
    case 0x1: sf_app_HvCanvas_dbg_wall ^= 1; break;
    case 0x200: sf_app_HvCanvas_dbg_enc ^= 1; break;
    case 0x20: sf_app_HvCanvas_enc_step = sf_app_HvCanvas_move_cnt - 1; break;
    default: return;
  }
  sf_app_HvCanvas_key_push = 0;
}

void actions(DojaRuntime& rt, int32_t canvas, int32_t& moved) {
  const int32_t k = sf_app_HvCanvas_key_push;
  if (k == kSelect) {
    if (sf_app_HvCanvas_mes_no > 0) {
      MoveChack(rt, canvas, kDirX[sf_app_HvCanvas_muki], kDirY[sf_app_HvCanvas_muki]);
      if (sf_app_HvCanvas_mes_no > 0) {
        sf_app_HvCanvas_mes_flg = 1;
        TileEvent(rt, canvas);
        moved = 0;
      }
    }
    sf_app_HvCanvas_key_push = 0;
  } else if (k == kSoft1) {
    sf_app_HvCanvas_mes_flg = 2;
    mes(rt, 39, 0, 3);
    sf_app_HvCanvas_yes_no = 2;
    sf_app_HvCanvas_key_push = 0;
  } else if (k == kSoft2) {
    sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
    sf_app_HvCanvas_scene = 4;
    sf_app_HvCanvas_vod_e = 0;
    sf_app_HvCanvas_vod_d = 0;
    sf_app_HvCanvas_machi_w4 = -1;
    mes(rt, 5, 0, 3);
    sf_app_HvCanvas_key_push = 0;
  }
  if (sf_app_HvCanvas_debug_flg != 0) debug_keys();
}

// One frame of walking; returns the tile the navi stands on.
int32_t walking(DojaRuntime& rt, int32_t canvas) {
  int32_t t = centre_tile(rt);
  int32_t moved = 0;
  if (t >= 3 && t <= 6 && ZoneChk(rt, canvas, t & 1) == 1) {
    switch (t) {
      case 3: moved = 2 * MoveChack(rt, canvas, -2, 0); sf_app_HvCanvas_map_x -= moved; break;
      case 4: moved = 2 * MoveChack(rt, canvas, 0, -2); sf_app_HvCanvas_map_y -= moved; break;
      case 5: moved = 2 * MoveChack(rt, canvas, 2, 0); sf_app_HvCanvas_map_x += moved; break;
      default: moved = 2 * MoveChack(rt, canvas, 0, 2); sf_app_HvCanvas_map_y += moved; break;
    }
    if (moved != 0) {
      sf_app_HvCanvas_muki = t - 3;
      sf_app_HvCanvas_walk_cnt = 0;
    }
  }
  if (sf_app_HvCanvas_warp_cnt == 0 && moved == 0) {
    at(rt, sf_app_HvCanvas_soft_no, 0) = 5;
    at(rt, sf_app_HvCanvas_soft_no, 1) = 4;
    sf_app_HvCanvas_key_now = keypad_state(rt, canvas, kAppCanvas);
    const int32_t held = sf_app_HvCanvas_key_now;
    if ((held & kUp) != 0) {
      sf_app_HvCanvas_map_y -= step(rt, canvas, 0, -1, moved, 1);
    } else if ((held & kDown) != 0) {
      sf_app_HvCanvas_map_y += step(rt, canvas, 0, 1, moved, 3);
    }
    if ((held & kLeft) != 0) {
      sf_app_HvCanvas_map_x -= step(rt, canvas, -1, 0, moved, 0);
    } else if ((held & kRight) != 0) {
      sf_app_HvCanvas_map_x += step(rt, canvas, 1, 0, moved, 2);
    }
    t = centre_tile(rt);
  }
  if ((t & 0x80) != 0 && sf_app_HvCanvas_warp_cnt == 0) {
    const int32_t n = t & 15;
    const int32_t obj = at(rt, sf_app_HvCanvas_map_ev6, n);
    if (at(rt, obj, 3) == 31) {
      const int32_t rec = at(rt, obj, at(rt, sf_app_HvCanvas_ev_tbl_c, sf_app_HvCanvas_map_no, n));
      if (rec > 0) {
        TblLoad(rt, canvas, rec, n / 3);
        sf_app_HvCanvas_mes_flg = 1;
      }
    }
  } else if (t >= 7 && t <= 10) {
    const int32_t mx = sf_app_HvCanvas_map_x % 30;
    const int32_t my = (sf_app_HvCanvas_map_y + 8) % 30;
    if (sf_app_HvCanvas_warp_st == 0 && 8 < mx && mx < 22 && 8 < my && my < 22) {
      sf_app_HvCanvas_warp_st = 1;
      sf_app_HvCanvas_warp_cnt = 1;
    }
  } else if (sf_app_HvCanvas_ev_next == 0) {
    sf_app_HvCanvas_warp_st = 0;
  }
  if (sf_app_HvCanvas_warp_cnt == 0 && moved == 0 && sf_app_HvCanvas_mes_flg == 0) actions(rt, canvas, moved);
  encounter_check(rt);
  sf_app_HvCanvas_walk_cnt = moved != 0 ? (sf_app_HvCanvas_walk_cnt % 8) + 1 : 0;
  return t;
}

void jack_out() {
  sf_app_HvCanvas_warp_cnt = 0;
  sf_app_HvCanvas_machi_w2 = 3;
  sf_app_HvCanvas_machi_w1 = 1;
}

// Loads the map a warp leads to: the destination is (entry << 8) + map.
void warp_to(DojaRuntime& rt, int32_t canvas, int32_t dest) {
  sf_app_HvCanvas_map_no = dest & 255;
  MapLoad(rt, canvas, sf_app_HvCanvas_map_no, dest >> 8);
  sf_app_HvCanvas_warp_cnt = 7;
  sf_app_HvCanvas_warp_st = 2;
}

void warp_animation(DojaRuntime& rt, int32_t canvas, int32_t t) {
  if (sf_app_HvCanvas_warp_cnt == (sf_app_HvCanvas_warp_st - 1) * 6 + 1) bgmPlay(rt, 1, 15);
  sf_app_HvCanvas_muki = 3;
  if (sf_app_HvCanvas_warp_cnt < 3) FlipSprDraw2(rt, 41, 3, 0, 110, 103);
  sf_app_HvCanvas_warp_cnt += (sf_app_HvCanvas_warp_st % 2 != 0) ? 1 : -1;
  const int32_t c = sf_app_HvCanvas_warp_cnt;
  if (c == 7) {
    if (sf_app_HvCanvas_ev_next != 0) {
      jack_out();
      sf_app_HvCanvas_ev_next = 0;
    } else if (t == 7) {
      int32_t& dest = at(rt, sf_app_HvCanvas_map_info, 0);
      if (dest < 100) {
        jack_out();
      } else {
        dest -= 100;
        warp_to(rt, canvas, dest);
      }
    } else if (t >= 8 && t <= 10) {
      const int32_t before = sf_app_HvCanvas_net_bgm;
      warp_to(rt, canvas, at(rt, sf_app_HvCanvas_map_info, t - 7));
      if (sf_app_HvCanvas_net_bgm != before) bgmPlay(rt, 1, sf_app_HvCanvas_net_bgm);
    } else {
      // No warp tile under the navi gives no destination: the warp ends where
      // it is.
      sf_app_HvCanvas_warp_cnt = 0;
    }
  } else if (c > 2) {
    fill(rt, 128, 128, 255, 111 + (3 * c) / 2, 0, 18 - 3 * c, 135);
    fill(rt, 255, 255, 255, 114 + c, 0, 12 - 2 * c, 135);
  }
}

void plain_dialog(DojaRuntime& rt, int32_t canvas) {
  const bool done = MesWinDraw(rt, canvas, 0) != 0;
  if (sf_app_HvCanvas_mes_flg == 1) {
    if (sf_app_HvCanvas_key_push == kSelect) {
      if (done) {
        sf_app_HvCanvas_mes_flg = 0;
      } else {
        sf_app_HvCanvas_mes_cnt = 90;
      }
      sf_app_HvCanvas_key_push = 0;
    }
    return;
  }
  WinDraw(rt, canvas, 0);
  if (sf_app_HvCanvas_yes_no != 0) {
    if (sf_app_HvCanvas_key_push == kLeft) {
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_key_push = 0;
    } else if (sf_app_HvCanvas_key_push == kRight) {
      sf_app_HvCanvas_yes_no = 2;
      sf_app_HvCanvas_key_push = 0;
    }
  }
  if (sf_app_HvCanvas_key_push != kSelect) return;
  if (!done) {
    sf_app_HvCanvas_mes_cnt = 90;
  } else if (sf_app_HvCanvas_yes_no == 0) {
    sf_app_HvCanvas_mes_flg = 0;
    sf_app_HvCanvas_warp_st = 1;
    sf_app_HvCanvas_warp_cnt = 1;
    sf_app_HvCanvas_ev_next = 1;
  } else if (sf_app_HvCanvas_yes_no == 1) {
    mes(rt, 40, 0, 3);
    sf_app_HvCanvas_yes_no = 0;
  } else if (sf_app_HvCanvas_yes_no == 2) {
    sf_app_HvCanvas_mes_flg = 0;
    sf_app_HvCanvas_yes_no = 0;
  }
  sf_app_HvCanvas_key_push = 0;
}

// Returns true when the event's end has left the scene or ends the frame.
bool event_dialog(DojaRuntime& rt, int32_t canvas) {
  const int32_t x = sf_app_HvCanvas_quake_x;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t c = at(rt, sf_app_HvCanvas_ev_tbl4, i);
    if (c > 0 && c < 31) SprDraw(rt, 46, c, at(rt, sf_app_HvCanvas_ev_a5, i) - sf_app_HvCanvas_map_x + x, at(rt, sf_app_HvCanvas_ev_b5, i) - sf_app_HvCanvas_map_y, 0);
  }
  if (sf_app_HvCanvas_ivent_pic >= 0) {
    draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, x, 0);
    SprDraw(rt, 48, 1, 25 + x, 5, 0);
    TextBoxDraw(rt, canvas, at(rt, sf_app_HvCanvas_machi_name, sf_app_HvCanvas_ivent_pic), 100 + x, 5);
    if (sf_app_HvCanvas_ivent_mode == 0) {
      WinDrawAnim(rt, canvas, at(rt, sf_app_HvCanvas_ev_net, 0), at(rt, sf_app_HvCanvas_ev_net, 1), at(rt, sf_app_HvCanvas_ev_net, 2), 31);
    }
  }
  if (EventRun(rt, canvas) >= 0) return false;
  sf_app_HvCanvas_back_menu = sf_app_HvCanvas_scene;
  sf_app_HvCanvas_mes_flg = 0;
  switch (sf_app_HvCanvas_ev_next) {
    case 4: sf_app_HvCanvas_scene = 7; break;
    case 5: sf_app_HvCanvas_scene = 8; break;
    case 6: sf_app_HvCanvas_scene = 10; break;
    case 7: sf_app_HvCanvas_mes_flg = 1; break;
    default: return false;
  }
  sf_app_HvCanvas_ev_next = 0;
  return true;
}

}  // namespace

void NetMain(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 0;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  if (sf_app_HvCanvas_machi_w1 > 0) {
    wipe_phase(rt, canvas);
    return;
  }
  if (sf_app_HvCanvas_wipe_cnt > 0) {
    encounter_flash(rt, canvas);
    return;
  }
  int32_t t = centre_tile(rt);
  if (sf_app_HvCanvas_mes_flg == 0) t = walking(rt, canvas);
  NetBgDraw(rt, canvas, sf_app_HvCanvas_map_x, sf_app_HvCanvas_map_y);
  NetObjDraw(rt, canvas, 0);
  if (sf_app_HvCanvas_warp_cnt > 0) {
    warp_animation(rt, canvas, t);
  } else {
    if (sf_app_HvCanvas_mes_flg != 0) sf_app_HvCanvas_walk_cnt = 0;
    FlipSprDraw2(rt, 41, sf_app_HvCanvas_muki, sf_app_HvCanvas_walk_cnt % 9, 110 + sf_app_HvCanvas_quake_x, 103);
  }
  if (sf_app_HvCanvas_scene == 5) {
    fill(rt, 255, 255, 255, 0, 0, 240, 240);
  } else {
    NetObjDraw(rt, canvas, 1);
  }
  if (sf_app_HvCanvas_mes_flg != 0) {
    fill(rt, 0, 0, 0, 0, 160, 240, 80);
    fill(rt, 255, 255, 255, 2, 162, 236, 76);
    if (sf_app_HvCanvas_ivent_flg < 0) {
      plain_dialog(rt, canvas);
    } else if (event_dialog(rt, canvas)) {
      return;
    }
  }
  if (sf_app_HvCanvas_mes_flg == 0) {
    HpBoxDraw(rt, sf_app_HvCanvas_now_hp, 0, -40);
    AreaNameDraw(rt);
  }
}

void TileEvent(DojaRuntime& rt, int32_t canvas) {
  const int32_t k = sf_app_HvCanvas_mes_no >> 5;
  const int32_t n = sf_app_HvCanvas_mes_no & 15;
  const int32_t m = sf_app_HvCanvas_map_no;
  if (k == 1) {
    const int32_t rec = at(rt, sf_app_HvCanvas_map_ev4, n);
    const int32_t kind = at(rt, rec, 0);
    const int32_t name = TipName(rt, canvas, kind, at(rt, rec, 1));
    int32_t value = at(rt, rec, 1);
    if (kind == 3) value = value * 5 + (sf_app_HvCanvas_dl_time / 10 + m) % 5;
    GetItem(rt, canvas, kind, 0, value);
    at(rt, sf_app_HvCanvas_ev_tbl_a, m, at(rt, sf_app_HvCanvas_map_tile, sf_app_HvCanvas_hit_pos) & 15) = 0;
    at(rt, sf_app_HvCanvas_map_tile, sf_app_HvCanvas_hit_pos) = 1;
    mes(rt, 0, get_bytes(rt, name), 3);
  } else if (k == 2) {
    TblLoad(rt, canvas, at(rt, sf_app_HvCanvas_map_ev5, n, at(rt, sf_app_HvCanvas_ev_tbl_b, m, n)), 3);
  } else if (k == 4) {
    TblLoad(rt, canvas, at(rt, sf_app_HvCanvas_map_ev6, n, at(rt, sf_app_HvCanvas_ev_tbl_c, m, n)), n / 3);
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
