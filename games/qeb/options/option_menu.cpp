// HvCanvas.OptionMenu: the options menu the title and the VOD menu lend their
// frame to while opt_st is not 0, with its dialogues (return to the title,
// server save and load, reset to a new game).
#include "games/common/jlib.h"
#include "games/qeb/boot/chapter_update.h"
#include "games/common/keys.h"
#include "games/qeb/menus/vod_common.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;
using namespace tovra::games::keys;

namespace {

// The EN build has the Raradu ZAV Udad row above the JP rows.
constexpr int32_t kRowShift = kEnBuild ? 1 : 0;
constexpr int32_t kRows = 5 + kRowShift;

int32_t blink() { return (sf_app_HvCanvas_frame_cnt / 2) % 3; }
bool key(int32_t bit) { return sf_app_HvCanvas_key_push == bit; }

int32_t digits(DojaRuntime& rt, int32_t v) { return JavaStringBuffer(rt).num(v).to_string(); }

// Message n of kind 3 (the game data) or of another kind, without insertion.
void say(DojaRuntime& rt, int32_t n, int32_t kind = 3) { mes(rt, n, 0, kind); }

// Message n with the decimal digits of v inserted (ins_str keeps them).
void say_number(DojaRuntime& rt, int32_t n, int32_t kind, int32_t v) {
  sf_app_HvCanvas_ins_str = digits(rt, v);
  mes(rt, n, get_bytes(rt, sf_app_HvCanvas_ins_str), kind);
}

void back_to_list() {
  sf_app_HvCanvas_opt_sub = 0;
  sf_app_HvCanvas_yes_no = 0;
}

void write_status_39(DojaRuntime& rt, int32_t v) {
  at(rt, sf_app_HvCanvas_sys_blk, 39) = v;
  SysSave(rt);
}

void apply_sound_level(DojaRuntime& rt) {
  const int32_t v = 100 * (3 - sf_app_HvCanvas_snd_lv) / 3;
  for (sf_app_HvCanvas_loop_i = 0; sf_app_HvCanvas_loop_i < 16; ++sf_app_HvCanvas_loop_i)
    presenter_set_volume(rt, at(rt, sf_app_HvCanvas_audio, sf_app_HvCanvas_loop_i), v);
  for (sf_app_HvCanvas_loop_i = 0; sf_app_HvCanvas_loop_i < 30; ++sf_app_HvCanvas_loop_i)
    presenter_set_volume(rt, at(rt, sf_app_HvCanvas_m_audio, sf_app_HvCanvas_loop_i), v);
  at(rt, sf_app_HvCanvas_sys_blk, 53) = sf_app_HvCanvas_snd_lv;
  SysSave(rt);
  sf_app_HvCanvas_key_push = 0;
}

void sound_up(DojaRuntime& rt) {
  sf_app_HvCanvas_snd_lv = sf_app_HvCanvas_snd_lv + 1 > 3 ? 0 : sf_app_HvCanvas_snd_lv + 1;
  apply_sound_level(rt);
}
void sound_down(DojaRuntime& rt) {
  sf_app_HvCanvas_snd_lv = sf_app_HvCanvas_snd_lv - 1 < 0 ? 3 : sf_app_HvCanvas_snd_lv - 1;
  apply_sound_level(rt);
}

// The sound row's handling of LEFT, RIGHT and SELECT; false when the key
// belongs to another row. The EN build's Buster MAX row answers first.
bool sound_row([[maybe_unused]] DojaRuntime& rt) {
#if QEB_BUILD_EN
  return BusterMaxToggle(rt) == 0;
#else
  return sf_app_HvCanvas_menu_cur == 0;
#endif
}

void open_sub(DojaRuntime& rt, int32_t sub, int32_t message) {
  say(rt, message);
  sf_app_HvCanvas_opt_sub = sub;
  sf_app_HvCanvas_opt_step = 0;
  sf_app_HvCanvas_key_push = 0;
}

void close_menu() {
  sf_app_HvCanvas_opt_st = 0;
  sf_app_HvCanvas_menu_cur = 0;
  sf_app_HvCanvas_key_push = 0;
}

// Returns false when the frame ends at once (soft key 1 back to the VOD menu).
bool row_list(DojaRuntime& rt) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 2;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  const int32_t last = kRows - 1 - 3 * (sf_app_HvCanvas_opt_st / 12);
#if QEB_BUILD_EN
  const int32_t help = sf_app_HvCanvas_opt_mes;
#else
  const int32_t help = tovra::new_int_array(rt, 5);
  const int32_t nums[5] = {93, 94, 71, 76, 82};
  for (int32_t i = 0; i < 5; ++i) at(rt, help, i) = nums[i];
#endif
  if (key(kUp)) {
    sf_app_HvCanvas_menu_cur = sf_app_HvCanvas_menu_cur - 1 < 0 ? last : sf_app_HvCanvas_menu_cur - 1;
    sf_app_HvCanvas_key_push = 0;
  } else if (key(kDown)) {
    sf_app_HvCanvas_menu_cur = sf_app_HvCanvas_menu_cur + 1 > last ? 0 : sf_app_HvCanvas_menu_cur + 1;
    sf_app_HvCanvas_key_push = 0;
  } else if (key(kLeft)) {
    if (sound_row(rt)) sound_up(rt);
    else sf_app_HvCanvas_key_push = 0;
  } else if (key(kRight)) {
    if (sound_row(rt)) sound_down(rt);
    else sf_app_HvCanvas_key_push = 0;
  }
  mes(rt, at(rt, help, sf_app_HvCanvas_menu_cur), 0, 3);
  if (key(kSelect)) {
    if (sound_row(rt)) {
      sound_down(rt);
    } else {
      switch (sf_app_HvCanvas_menu_cur - kRowShift) {
        case 1:
          if (sf_app_HvCanvas_opt_st == 11) {
            close_menu();
          } else {
            say(rt, 97);
            sf_app_HvCanvas_yes_no = 1;
            sf_app_HvCanvas_opt_sub = 1;
            sf_app_HvCanvas_opt_step = 0;
            sf_app_HvCanvas_key_push = 0;
          }
          break;
        case 2: open_sub(rt, 2, 72); break;
        case 3: open_sub(rt, 3, 77); break;
        case 4: open_sub(rt, 4, 83); break;
        default: break;
      }
    }
  }
  if (key(kSoft1)) {
    if (sf_app_HvCanvas_opt_st == 11) {
      close_menu();
    } else {
      JavaStringBuffer sb(rt);
      if constexpr (!kEnBuild) sb.lit(" ");
      sf_app_HvCanvas_ins_str = sb.num(sf_app_HvCanvas_get4_cnt).to_string();
      mes(rt, sf_app_HvCanvas_fol_no + 5, get_bytes(rt, sf_app_HvCanvas_ins_str), 3);
      sf_app_HvCanvas_machi_w4 = -1;
      close_menu();
      return false;
    }
  }
  return true;
}

void return_to_title(DojaRuntime& rt, int32_t canvas) {
  if (!key(kSelect)) return;
  const bool first = sf_app_HvCanvas_yes_no == 1;
  if (sf_app_HvCanvas_opt_step == 0) {
    if (first) {
      Save(rt, canvas, 0);
      bgmPlay(rt, 1, 11);
      back_to_list();
      sf_app_HvCanvas_menu_cur = 0;
      sf_app_HvCanvas_opt_st = 0;
      ImgLoad(rt, canvas, 20);
      bgmPlay(rt, 1, 0);
      sf_app_HvCanvas_scene = -2;
      sf_app_HvCanvas_key_push = 0;
    } else {
      say(rt, 95);
      sf_app_HvCanvas_yes_no = 2;
      sf_app_HvCanvas_opt_step = 1;
      sf_app_HvCanvas_key_push = 0;
    }
    return;
  }
  if (sf_app_HvCanvas_opt_step != 1) return;
  back_to_list();
  if (first) {
    sf_app_HvCanvas_menu_cur = 0;
    sf_app_HvCanvas_opt_st = 0;
    ImgLoad(rt, canvas, 20);
    Load(rt, canvas, 0);
    bgmPlay(rt, 1, 0);
    sf_app_HvCanvas_scene = -2;
  }
  // Matches no key the list or the title tests, so the answer is not seen again.
  sf_app_HvCanvas_key_push = 20;
}

// A confirmation: the first choice goes to `next` with message `message`
// and the choice `preset`; the second returns to the list.
void confirm(DojaRuntime& rt, int32_t message, int32_t preset, int32_t next) {
  if (sf_app_HvCanvas_yes_no == 1) {
    say(rt, message);
    sf_app_HvCanvas_yes_no = preset;
    sf_app_HvCanvas_opt_step = next;
  } else {
    back_to_list();
  }
}

// The failure statuses both transfers answer alike: 120 ends the application
// after `end_step`, 141 and 150 go back to the list after `list_step`, any
// other offers the retry of `retry_step`.
void transfer_failure(DojaRuntime& rt, int32_t end_step, int32_t list_step, int32_t retry_step) {
  switch (sf_app_HvCanvas_io_st) {
    case 141:
      say(rt, 191);
      write_status_39(rt, 0);
      sf_app_HvCanvas_opt_step = list_step;
      break;
    case 120:
      say(rt, 7, 10);
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_opt_step = end_step;
      break;
    case 150:
      say(rt, 8, 10);
      sf_app_HvCanvas_opt_step = list_step;
      break;
    default:
      say_number(rt, 9, 10, sf_app_HvCanvas_io_st);
      sf_app_HvCanvas_opt_step = retry_step;
      break;
  }
}

// The steps after a transfer that the save and the load dialogues share,
// each at its own step number.
struct TransferSteps {
  int32_t transfer, list, offer, retry, end, zan, notice;
  int32_t announce, zan_message;  // the messages before a transfer and with srv_zan
};
constexpr TransferSteps kSaveSteps = {2, 3, 4, 5, 6, 7, 8, 74, 188};
constexpr TransferSteps kLoadSteps = {3, 4, 5, 6, 7, 8, 9, 80, 189};

// SELECT on one of the shared steps; false for a step that is not one.
bool transfer_tail(DojaRuntime& rt, const TransferSteps& s) {
  const int32_t step = sf_app_HvCanvas_opt_step;
  if (step == s.list) {
    sf_app_HvCanvas_opt_sub = 0;
  } else if (step == s.offer) {
    say(rt, 18, 10);
    sf_app_HvCanvas_yes_no = 1;
    sf_app_HvCanvas_opt_step = s.retry;
  } else if (step == s.retry) {
    confirm(rt, s.announce, 0, s.transfer);
  } else if (step == s.end) {
    terminate_app(rt);
  } else if (step == s.zan) {
    say_number(rt, s.zan_message, 3, sf_app_HvCanvas_srv_zan);
    sf_app_HvCanvas_opt_step = s.list;
  } else if (step == s.notice) {
    say(rt, 15, 10);
    sf_app_HvCanvas_yes_no = 0;
    sf_app_HvCanvas_opt_step = s.end;
  } else {
    return false;
  }
  return true;
}

void server_save(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_opt_step == kSaveSteps.transfer) {
    Load(rt, canvas, 0);
    Save(rt, canvas, 1);
    sf_app_HvCanvas_now_bgm = 0;
    if (sf_app_HvCanvas_io_st == 3) {
      at(rt, sf_app_HvCanvas_sys_blk, 39) = 0;
      SysSave(rt);
      say(rt, 75);
      sf_app_HvCanvas_opt_step = kSaveSteps.zan;
    } else {
      transfer_failure(rt, kSaveSteps.notice, kSaveSteps.list, kSaveSteps.offer);
    }
    return;
  }
  if (!key(kSelect)) return;
  sf_app_HvCanvas_key_push = 0;
  if (transfer_tail(rt, kSaveSteps)) return;
  if (sf_app_HvCanvas_opt_step == 0) {
    say(rt, 73);
    sf_app_HvCanvas_yes_no = 2;
    sf_app_HvCanvas_opt_step = 1;
  } else if (sf_app_HvCanvas_opt_step == 1) {
    confirm(rt, 74, 0, kSaveSteps.transfer);
  }
}

// After a completed load: the loaded game goes to the ScratchPad and the
// chapter and quest data that belong to it are installed again.
// False when the loaded game could not be saved on the phone: the load is
// then not done, and the operation's mark stays. A failed install skips the
// installs after it but does not fail the load.
bool reinstall(DojaRuntime& rt, int32_t canvas) {
  Save(rt, canvas, 0);
  bool done = sf_app_HvCanvas_io_st == 0;
  sf_app_HvCanvas_io_st = 0;
  if (sf_app_HvCanvas_quest_act > 0) QuestSet(rt, canvas);
  if (sf_app_HvCanvas_io_st == 0) ScenarioInstall(rt, canvas, 1);
  if (sf_app_HvCanvas_io_st == 0) ScenarioInstall(rt, canvas, sf_app_HvCanvas_chap_no);
  if (sf_app_HvCanvas_io_st == 0) QuestInstall(rt, canvas, 0, sf_app_HvCanvas_quest_act);
  Load(rt, canvas, 0);
  Save(rt, canvas, 0);
  done = done && sf_app_HvCanvas_io_st == 0;
  sf_app_HvCanvas_io_st = 0;
  sf_app_HvCanvas_now_bgm = 0;
  ChapterTblLoad(rt, canvas);
  if (done) write_status_39(rt, 0);
  return done;
}

void server_load(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_opt_step == kLoadSteps.transfer) {
    Load(rt, canvas, 1);
    if (sf_app_HvCanvas_io_st == 3) {
      if (reinstall(rt, canvas)) {
        say(rt, 81);
        sf_app_HvCanvas_opt_step = kLoadSteps.zan;
      } else {
        vod::show_save_failure(rt, canvas);
        sf_app_HvCanvas_opt_step = kLoadSteps.list;
      }
    } else if (sf_app_HvCanvas_io_st == 140) {
      say(rt, 192);
      write_status_39(rt, 0);
      sf_app_HvCanvas_opt_step = kLoadSteps.list;
    } else {
      transfer_failure(rt, kLoadSteps.notice, kLoadSteps.list, kLoadSteps.offer);
    }
    return;
  }
  if (!key(kSelect)) return;
  sf_app_HvCanvas_key_push = 0;
  if (transfer_tail(rt, kLoadSteps)) return;
  if (sf_app_HvCanvas_opt_step == 0) {
    say(rt, 78);
    sf_app_HvCanvas_yes_no = 2;
    sf_app_HvCanvas_opt_step = 1;
  } else if (sf_app_HvCanvas_opt_step == 1) {
    confirm(rt, 79, 2, 2);
  } else if (sf_app_HvCanvas_opt_step == 2) {
    confirm(rt, 80, 0, kLoadSteps.transfer);
  }
}

void reset_game(DojaRuntime& rt, int32_t canvas) {
  if (!boot::first_chapter_reset(rt, canvas)) {
    say(rt, 88);
    sf_app_HvCanvas_opt_step = 5;
    return;
  }
  say(rt, 87);
  sf_app_HvCanvas_opt_step = 4;
}

void reset_dialogue(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_opt_step == 3) {
    reset_game(rt, canvas);
    return;
  }
  if (!key(kSelect)) return;
  sf_app_HvCanvas_key_push = 0;
  switch (sf_app_HvCanvas_opt_step) {
    case 0:
      say(rt, 84);
      sf_app_HvCanvas_yes_no = 2;
      sf_app_HvCanvas_opt_step = 1;
      break;
    case 1: confirm(rt, 85, 2, 2); break;
    case 2: confirm(rt, 86, 0, 3); break;
    case 4: sf_app_HvCanvas_opt_sub = 0; break;
    case 5:
      say(rt, 18, 10);
      sf_app_HvCanvas_yes_no = 1;
      sf_app_HvCanvas_opt_step = 6;
      break;
    case 6:
      if (sf_app_HvCanvas_yes_no == 1) {
        say(rt, 86);
        sf_app_HvCanvas_opt_step = 3;
      } else {
        say(rt, 98);
        sf_app_HvCanvas_opt_step = 7;
      }
      sf_app_HvCanvas_yes_no = 0;
      break;
    case 7: terminate_app(rt); break;
    default: break;
  }
}

void draw_background(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_buf_g;
  SprDraw(rt, 44, 0, 0, 0, 1);
  SprDraw(rt, 44, 90, 8, 8, 1);
  set_rgb(rt, g, 120, 152, 216);
  fill_rect(rt, g, 4, 20, 232, 136);
  set_rgb(rt, g, 255, 255, 255);
  fill_rect(rt, g, 2, 162, 236, 76);
  const int32_t top = kEnBuild ? 42 : 50;
  for (int32_t i = 0; i < kRows; ++i) StrDrawBuf(rt, at(rt, sf_app_HvCanvas_opt_str, i), 39, top + 21 * i);
  set_rgb(rt, g, 180, 180, 180);
  if (sf_app_HvCanvas_opt_st == 2) {
    for (int32_t i = 2 + kRowShift; i < kRows; ++i) StrDrawBuf(rt, at(rt, sf_app_HvCanvas_opt_str, i), 39, top + 21 * i);
  }
}

}  // namespace

void OptionMenu(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 0;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  if (sf_app_HvCanvas_opt_st < 10) {
    draw_background(rt);
    sf_app_HvCanvas_menu_cur = 0;
    sf_app_HvCanvas_opt_st += 10;
  }
  if (sf_app_HvCanvas_opt_sub == 0) {
    if (!row_list(rt)) return;
  } else {
    if (sf_app_HvCanvas_yes_no != 0) {
      if (key(kLeft)) {
        sf_app_HvCanvas_yes_no = 1;
        sf_app_HvCanvas_key_push = 0;
      } else if (key(kRight)) {
        sf_app_HvCanvas_yes_no = 2;
        sf_app_HvCanvas_key_push = 0;
      }
    }
    switch (sf_app_HvCanvas_opt_sub) {
      case 1: return_to_title(rt, canvas); break;
      case 2: server_save(rt, canvas); break;
      case 3: server_load(rt, canvas); break;
      case 4: reset_dialogue(rt, canvas); break;
      default: break;
    }
  }
  const int32_t g = sf_app_HvCanvas_scr_g;
  draw_image(rt, g, sf_app_HvCanvas_buf_img, 0, 0);
  set_rgb(rt, g, 255, 255, 255);
#if QEB_BUILD_EN
  OptValueDraw(rt);
#else
  StrDraw(rt, at(rt, sf_app_HvCanvas_opt_str, 5 + sf_app_HvCanvas_snd_lv), 120, 50);
#endif
  if (sf_app_HvCanvas_opt_sub == 0) SprDraw(rt, 44, 33, 15 + blink(), (kEnBuild ? 27 : 35) + 21 * sf_app_HvCanvas_menu_cur, 0);
  MesWinDraw(rt, canvas, 1);
  if (sf_app_HvCanvas_yes_no != 0) {
#if QEB_BUILD_EN
    const int32_t x = 55 + StrWidth(rt, sf_app_HvCanvas_yes_no - 1);
#else
    const int32_t x = 55 + 96 * (sf_app_HvCanvas_yes_no - 1);
#endif
    SprDraw(rt, 44, 33, x + blink(), 207, 0);
  } else if (sf_app_HvCanvas_opt_sub != 0 && MesSkipChk(rt, canvas) == 1) {
    SprDraw(rt, 44, 108, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2, 0);
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
