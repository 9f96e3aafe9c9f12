// HvCanvas.QuestMenu, scene 6: the town's quest counter. The list of quests
// on offer, their descriptions, taking one (its install), and reviewing or
// abandoning the quest in progress.
#include "games/common/jlib.h"
#include "games/qeb/boot/keys.h"
#include "games/qeb/menus/vod_common.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;
using namespace qeb::keys;

namespace {

constexpr int32_t kKey4 = 1 << 4;
constexpr int32_t kRows = 7;

int32_t blink() { return (HV(frame_cnt) / 2) % 3; }
int32_t& at(DojaRuntime& rt, int32_t array, int32_t i) { return *iaload(rt, array, i); }

// A quest text (kind 6); the state after it is the state the load left + 1.
void text_next(DojaRuntime& rt, int32_t n) {
  mes(rt, n, 0, 6);
  HV(yes_no) = 0;
  HV(mes_flg) = 1;
  HV(quest_mode) = 0;
  HV(quest_st) += 1;
}

void to_list(DojaRuntime& rt) {
  mes(rt, 54, 0, 3);
  HV(quest_top) = 0;
  HV(quest_cur) = 0;
  HV(mes_flg) = 0;
  HV(yes_no) = 0;
  HV(quest_mode) = 1;
  HV(quest_st) = 3;
}

void take_question(DojaRuntime& rt) {
  mes(rt, 4, 0, 10);
  HV(yes_no) = 1;
  HV(quest_st) = 8;
}

void leave(DojaRuntime& rt, int32_t canvas) {
  HV(yes_no) = 0;
  HV(quest_mode) = 0;
  HV(mes_flg) = 0;
  PicLoad(rt, canvas, HV(machi_no), 0);
  HV(scene) = 5;
}

void wait_key(DojaRuntime& rt) {
  HV(key_push) = 0;
  while (HV(key_push) == 0) rt.idle_frame();
}

void install(DojaRuntime& rt, int32_t canvas) {
  HV(io_st) = 0;
  at(rt, HV(sys_blk), 39) = 2;
  at(rt, HV(sys_blk), 38) = at(rt, HV(quest_no), HV(quest_cur));
  SysSave(rt);
  QuestInstall(rt, canvas, 0, at(rt, HV(sys_blk), 38));
  if (HV(io_st) != 0) {
    mes(rt, 58, 0, 3);
    HV(yes_no) = 0;
    HV(io_st) = 0;
    HV(quest_st) = -5;
  } else {
    HV(quest_date) = HV(svc_date);
    HV(quest_act) = at(rt, HV(sys_blk), 38);
    Save(rt, canvas, 0);
    // A quest in place but not saved is shown as such, and its operation
    // stays marked for the next start.
    const bool saved = HV(io_st) == 0;
    if (saved) {
      mes(rt, 68, 0, 3);
    } else {
      vod::show_save_failure(rt, canvas);
    }
    HV(yes_no) = 0;
    HV(quest_mode) = 1;
    HV(mes_flg) = 1;
    HV(quest_cur) = 0;
    HV(quest_top) = 0;
    HV(quest_st) = 2;
    if (saved) {
      at(rt, HV(sys_blk), 39) = 0;
      SysSave(rt);
    }
  }
  HV(key_push) = 0;
}

void abandon(DojaRuntime& rt, int32_t canvas) {
  at(rt, HV(sys_blk), 39) = 4;
  SysSave(rt);
  QuestReset(rt, canvas);
  HV(quest_clr) = 0;
  HV(quest_act) = 0;
  Save(rt, canvas, 0);
  at(rt, HV(sys_blk), 39) = 0;
  SysSave(rt);
}

void select_action(DojaRuntime& rt, int32_t canvas) {
  const int32_t st = HV(quest_st);
  const bool yes = HV(yes_no) == 1;
  if (st == 1) {
    leave(rt, canvas);
  } else if (st == 2 || st >= 15) {
    to_list(rt);
  } else if (st == 3) {
    if (at(rt, HV(quest_no), HV(quest_cur)) == HV(quest_act)) {
      mes(rt, 60, 0, 3);
      HV(yes_no) = 1;
      HV(quest_mode) = 0;
      HV(mes_flg) = 1;
      HV(quest_st) = 10;
    } else {
      text_next(rt, 3 * HV(quest_cur));
    }
  } else if (st == 4 || st == 5) {
    text_next(rt, 3 * HV(quest_cur) + st - 3);
    if (HV(quest_st) > 6) take_question(rt);
  } else if (st == 6) {
    take_question(rt);
  } else if (st == 8) {
    if (!yes) {
      mes(rt, 54, 0, 3);
      HV(yes_no) = 0;
      HV(mes_flg) = 0;
      HV(quest_mode) = 1;
      HV(quest_st) = 3;
    } else if (HV(quest_act) < 1 || HV(quest_clr) != 0) {
      mes(rt, 63, 0, 3);
      HV(quest_mode) = 1;
      Save(rt, canvas, 0);
      HV(quest_st) = -3;
    } else {
      mes(rt, 59, 0, 3);
      HV(yes_no) = 0;
      HV(quest_st) = 9;
    }
  } else if (st == 9) {
    mes(rt, 60, 0, 3);
    HV(yes_no) = 1;
    HV(quest_st) += 1;
  } else if (st == 10) {
    if (yes) {
      mes(rt, QuestMesNo(rt, canvas), 0, 6);
      HV(mes_flg) = 1;
      HV(quest_mode) = 0;
      HV(yes_no) = 0;
      HV(quest_st) = 13;
    } else {
      mes(rt, 61, 0, 3);
      HV(yes_no) = 0;
      HV(quest_st) += 1;
    }
  } else if (st == 11) {
    mes(rt, 62, 0, 3);
    HV(yes_no) = 2;
    HV(quest_st) += 1;
  } else if (st == 12) {
    if (yes) {
      abandon(rt, canvas);
      mes(rt, 64, 0, 3);
      HV(yes_no) = 0;
      HV(quest_st) = 2;
    } else {
      mes(rt, 60, 0, 3);
      HV(yes_no) = 1;
      HV(quest_st) = 10;
    }
  } else if (st == 13 || st == 14) {
    text_next(rt, QuestMesNo(rt, canvas) + st - 12);
  }
}

bool pressed(int32_t held, int32_t bit) { return HV(key_push) == bit || (held & bit) != 0; }

void list_keys(int32_t held) {
  const int32_t keys[] = {kUp, kDown, kKey1, kKey4};
  for (int32_t k : keys) {
    if (!pressed(held, k)) continue;
    HV(key_push) = 0;
    if (HV(mes_flg) != 0) return;
    HV(step_cnt) += 1;
    if (k == kUp) {
      if (HV(quest_cur) > 0) {
        if (HV(quest_cur) == HV(quest_top)) HV(quest_top) -= 1;
        HV(quest_cur) -= 1;
      }
    } else if (k == kDown) {
      if (HV(quest_cur) < HV(quest_cnt) - 1) {
        if (HV(quest_cur) == HV(quest_top) + kRows - 1) HV(quest_top) += 1;
        HV(quest_cur) += 1;
      }
    } else if (k == kKey1) {
      if (HV(quest_top) >= 1) {
        const int32_t old = HV(quest_top);
        HV(quest_top) -= kRows;
        if (HV(quest_top) < 0) {
          HV(quest_cur) -= old;
          HV(quest_top) = 0;
        } else {
          HV(quest_cur) -= kRows;
        }
      }
    } else if (HV(quest_top) < HV(quest_cnt) - kRows) {
      const int32_t old = HV(quest_top);
      HV(quest_top) += kRows;
      if (HV(quest_top) > HV(quest_cnt) - kRows) {
        HV(quest_top) = HV(quest_cnt) - kRows;
        HV(quest_cur) += HV(quest_top) - old;
      } else {
        HV(quest_cur) += kRows;
      }
    }
    return;
  }
}

void draw_list(DojaRuntime& rt) {
  const int32_t g = HV(scr_g);
  const int32_t y = HV(quest_cnt) < 8 ? 32 : 32 + HV(quest_top) * 92 / (HV(quest_cnt) - kRows);
  SprDraw(rt, 44, 34, 229, y, 0);
  set_rgb(rt, g, 255, 255, 255);
  for (int32_t i = 0; i < kRows; ++i) {
    const int32_t e = HV(quest_top) + i;
    if (e >= 10) break;
    if (at(rt, HV(quest_no), e) == HV(quest_act)) SprDraw(rt, 44, 127, 15, 22 + 17 * i, 0);
    StrDraw(rt, at(rt, HV(quest_name), e), 32, 35 + 17 * i);
  }
  set_rgb(rt, g, 0, 0, 0);
  if (HV(mes_flg) == 0) SprDraw(rt, 44, 33, 5 + blink(), 23 + 17 * (HV(quest_cur) - HV(quest_top)), 0);
}

void choice_hand(DojaRuntime& rt) {
#if QEB_BUILD_EN
  const int32_t x = 55 + StrWidth(rt, HV(yes_no) - 1);
#else
  const int32_t x = HV(yes_no) * 96 - 41;
#endif
  SprDraw(rt, 44, 33, x + blink(), 207, 0);
}

}  // namespace

void QuestMenu(DojaRuntime& rt, int32_t canvas) {
  at(rt, HV(soft_no), 0) = 2;
  at(rt, HV(soft_no), 1) = 0;
  int32_t held = jcall_int(rt, "app/HvCanvas", "getKeypadState", "()I", canvas);
  int32_t r = 0;
  if ((held & (kUp | kDown | kKey1 | kKey4)) != 0) {
    r = HV(step_cnt);
  } else {
    HV(step_cnt) = 0;
  }
  if (r > 0) {
    if (r < 4) held = 0;
    HV(step_cnt) = r + 1;
  }
  draw_image(rt, HV(scr_g), HV(buf_img), 0, 0);
  list_keys(held);
  draw_list(rt);
  if (HV(yes_no) != 0) {
    if (HV(key_push) == kLeft) {
      HV(yes_no) = 1;
      HV(key_push) = 0;
    } else if (HV(key_push) == kRight) {
      HV(yes_no) = 2;
      HV(key_push) = 0;
    }
  }
  switch (HV(quest_st)) {
    case -4: install(rt, canvas); break;
    case -5:
      wait_key(rt);
      mes(rt, 160, 0, 3);
      HV(yes_no) = 1;
      HV(quest_st) = -6;
      break;
    case -6:
      if (HV(key_push) == kSelect) {
        if (HV(yes_no) == 1) {
          mes(rt, 63, 0, 3);
          WinDraw(rt, canvas, 6);
          HV(quest_mode) = 1;
          HV(quest_st) = -4;
        } else {
          mes(rt, 98, 0, 3);
          HV(quest_st) = -7;
        }
        HV(yes_no) = 0;
        HV(key_push) = 0;
      }
      if (HV(yes_no) != 0) choice_hand(rt);
      MesWinDraw(rt, canvas, 1);
      return;
    case -7:
      wait_key(rt);
      terminate_app(rt);
      return;
    default: break;
  }
  const int32_t st = HV(quest_st);
  if (st < 4 || (st >= 8 && st <= 12)) WinDraw(rt, canvas, 6);
  const int32_t done = MesWinDraw(rt, canvas, HV(quest_mode));
  if (HV(quest_st) == -3) HV(quest_st) = -4;
  if (HV(key_push) == kSelect) {
    if (done != 0) select_action(rt, canvas);
    else HV(mes_cnt) = 90;
    HV(key_push) = 0;
  }
  if (HV(key_push) == kSoft1) {
    if (done != 0) {
      if (HV(quest_st) == 1 || HV(quest_st) == 3) leave(rt, canvas);
      else to_list(rt);
    } else {
      HV(mes_cnt) = 90;
    }
    HV(key_push) = 0;
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
