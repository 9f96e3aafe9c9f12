// HvCanvas.OptionMenu: the options and data menu over the title or the VOD
// menu (sound level, back to the title, the service save and load, a fresh
// start), one frame a call.
#include "games/common/java_text.h"
#include "games/common/jmedia.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/menus/vod.h"
#include "games/vyr/save/restore_chain.h"
#include "games/vyr/shell/answer.h"
#include "games/vyr/shell/message_box.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;
using tovra::games::JavaStringBuffer;

namespace {

// The EN build has three more rows above the data rows: the buster mode,
// the sound level (row 1) and the backgrounds.
constexpr int32_t kSoundRow = kEnBuild ? 1 : 0;
constexpr int32_t kTitleRow = kEnBuild ? 3 : 1;
constexpr int32_t kRowX = 39;
constexpr int32_t kRowY = kEnBuild ? 41 : 50;
constexpr int32_t kRowDy = kEnBuild ? 18 : 21;

int32_t& key() { return sf_app_HvCanvas_key_press; }
bool take(int32_t bit) {
  if (key() != bit) return false;
  key() = 0;
  return true;
}
int32_t& step() { return sf_app_HvCanvas_opt_step; }

void show(DojaRuntime& rt, int32_t n, int32_t kind = 3) { mes(rt, n, 0, kind); }

// A message with a number as its insert.
void show_number(DojaRuntime& rt, int32_t n, int32_t value, int32_t kind = 3) {
  sf_app_HvCanvas_mes_ins = JavaStringBuffer(rt).lit("").num(value).to_string();
  mes(rt, n, tovra::games::get_bytes(rt, sf_app_HvCanvas_mes_ins), kind);
}

void close_dialog() {
  sf_app_HvCanvas_opt_win = 0;
  sf_app_HvCanvas_yes_no = 0;
}

void paint_picture(DojaRuntime& rt) {
  const int32_t g = sf_app_HvCanvas_back_g;
  message_box(rt, g);
  set_rgb(rt, g, 0, 120, 48);
  fill_rect(rt, g, 0, 0, 240, 16);
  set_rgb(rt, g, 8, 184, 112);
  fill_rect(rt, g, 0, 16, 240, 144);
  SprDraw(rt, 58, 0, 136, 8, 1);
  SprDraw(rt, 58, 36, 7, 6, 1);
  set_rgb(rt, g, 16, 80, 104);
  fill_rect(rt, g, 4, 20, 232, 136);
  set_rgb(rt, g, 255, 255, 255);
  for (int32_t i = 0; i <= kTitleRow + 3; ++i)
    StrDrawBuf(rt, at(rt, sf_app_HvCanvas_opt_str, i), kRowX, kRowY + kRowDy * i);
  set_rgb(rt, g, 180, 180, 180);
  if (sf_app_HvCanvas_opt_flg == 2)
    for (int32_t i = kTitleRow + 1; i <= kTitleRow + 3; ++i)
      StrDrawBuf(rt, at(rt, sf_app_HvCanvas_opt_str, i), kRowX, kRowY + kRowDy * i);
}

void apply_sound_level(DojaRuntime& rt) {
  const int32_t v = sf_app_HvCanvas_snd_vol * 100 / 3;
  for (sf_app_HvCanvas_cnt_i = 0; sf_app_HvCanvas_cnt_i < 28; ++sf_app_HvCanvas_cnt_i)
    tovra::games::presenter_set_volume(rt, at(rt, sf_app_HvCanvas_audio, sf_app_HvCanvas_cnt_i), v);
  for (sf_app_HvCanvas_cnt_i = 0; sf_app_HvCanvas_cnt_i < 28; ++sf_app_HvCanvas_cnt_i)
    tovra::games::presenter_set_volume(rt, at(rt, sf_app_HvCanvas_mld_audio, sf_app_HvCanvas_cnt_i), v);
  sys(rt, 53) = sf_app_HvCanvas_snd_vol;
  SysSave(rt);
}

void sound_step(DojaRuntime& rt, int32_t d) {
  int32_t& s = sf_app_HvCanvas_snd_vol;
  s += d;
  if (s < 0) s = 3;
  if (s > 3) s = 0;
  apply_sound_level(rt);
}

// Whether a LEFT, RIGHT or SELECT on the current row is for the sound level
// (the EN build's two switch rows take the key themselves).
bool sound_row(DojaRuntime& rt) {
#if VYR_BUILD_EN
  return EnOptToggle(rt) == 0;
#else
  (void)rt;
  return sf_app_HvCanvas_title_sel == kSoundRow;
#endif
}

int32_t help_message(DojaRuntime& rt, int32_t row) {
#if VYR_BUILD_EN
  return at(rt, sf_app_HvCanvas_opt_help_tbl, row);
#else
  return at(rt, tovra::games::new_int_array_of(rt, {220, 221, 217, 218, 219}), row);
#endif
}

// The item list; false when the frame ends here (the VOD form's exit).
bool item_list(DojaRuntime& rt) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 2;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  const int32_t last = kTitleRow + 3 - 3 * (sf_app_HvCanvas_opt_flg / 12);
  int32_t& sel = sf_app_HvCanvas_title_sel;
  if (take(kUp)) {
    if (--sel < 0) sel = last;
  }
  if (take(kDown)) {
    if (++sel > last) sel = 0;
  }
  if (take(kLeft)) {
    if (sound_row(rt)) sound_step(rt, -1);
  }
  if (take(kRight)) {
    if (sound_row(rt)) sound_step(rt, 1);
  }
  mes(rt, help_message(rt, sel), 0, 3);
  if (take(kSelect)) {
    if (sound_row(rt)) sound_step(rt, 1);
    if (sel == kTitleRow) {
      if (sf_app_HvCanvas_opt_flg == 11) {
        sf_app_HvCanvas_opt_flg = 0;
        // Back on the title's options row.
        if constexpr (kEnBuild) sel = 1;
      } else {
        show(rt, 97);
        sf_app_HvCanvas_yes_no = 1;
        sf_app_HvCanvas_opt_win = 1;
        step() = 0;
      }
    } else if (sel > kTitleRow) {
      static constexpr int32_t kOpening[3] = {72, 77, 83};
      show(rt, kOpening[sel - kTitleRow - 1]);
      sf_app_HvCanvas_opt_win = sel - kTitleRow + 1;
      step() = 0;
    }
  }
  if (take(kSoft1)) {
    if (sf_app_HvCanvas_opt_flg == 12) {
      JavaStringBuffer text(rt);
      if constexpr (!kEnBuild) text.lit(" ");
      sf_app_HvCanvas_mes_ins = text.num(sf_app_HvCanvas_recov_cnt).to_string();
      mes(rt, 200 + sf_app_HvCanvas_vod_sel, tovra::games::get_bytes(rt, sf_app_HvCanvas_mes_ins), 3);
      sf_app_HvCanvas_vod_st = -1;
      sf_app_HvCanvas_opt_flg = 0;
      sel = 0;
      return false;
    }
    sf_app_HvCanvas_opt_flg = 0;
    sel = 0;
  }
  return true;
}

void leave_for_title(DojaRuntime& rt, int32_t canvas, bool save) {
  if (save) {
    Save(rt, canvas, 0);
    bgmPlay(rt, 1, 22);
  }
  close_dialog();
  sf_app_HvCanvas_title_sel = 0;
  sf_app_HvCanvas_opt_flg = 0;
  ImgLoad(rt, 0);
  if (!save) Load(rt, canvas, 0);
  bgmPlay(rt, 1, 0);
  sf_app_HvCanvas_scene = -2;
}

void title_dialog(DojaRuntime& rt, int32_t canvas) {
  if (key() != kSelect) return;
  const bool yes = sf_app_HvCanvas_yes_no == 1;
  if (step() == 0) {
    if (yes) {
      leave_for_title(rt, canvas, true);
    } else {
      show(rt, 95);
      sf_app_HvCanvas_yes_no = 2;
      step() = 1;
    }
    key() = 0;
    return;
  }
  if (yes) {
    leave_for_title(rt, canvas, false);
  } else {
    sf_app_HvCanvas_opt_win = 0;
  }
  sf_app_HvCanvas_yes_no = 0;
  // No single key bit: a screen that compares with key bits sees none.
  key() = 20;
}

// The result of a service request shown, failures with their code; `retry`
// is the failure step.
void service_result(DojaRuntime& rt, int32_t done_step, int32_t retry) {
  const int32_t st = sf_app_HvCanvas_net_st;
  if (st == 141) {
    show(rt, 191);
  } else if (st == 150) {
    show(rt, 8, 10);
  } else {
    show_number(rt, 9, st, 10);
    step() = retry;
    return;
  }
  step() = done_step;
}

// The three data dialogs share their steps: `count` questions, the notice,
// then the work step (run in the next frame), the result (SELECT closes),
// the failure (SELECT asks to retry) and the retry question; the steps
// after those are the dialog's own.
struct DataDialog {
  int32_t questions[2];
  int32_t count;
  int32_t notice;
  void (*work)(DojaRuntime& rt, int32_t canvas);
  void (*declined)(DojaRuntime& rt);      // the retry refused
  void (*extra)(DojaRuntime& rt, int32_t step);  // SELECT on the dialog's own steps
};

void data_dialog(DojaRuntime& rt, int32_t canvas, const DataDialog& d) {
  const int32_t work = 1 + d.count;
  const int32_t s = step();
  if (s == work) {
    key() = 0;
    d.work(rt, canvas);
    return;
  }
  if (!take(kSelect)) return;
  if (s < work) {
    if (s > 0 && sf_app_HvCanvas_yes_no != 1) {
      close_dialog();
      return;
    }
    if (s < d.count) {
      show(rt, d.questions[s]);
      sf_app_HvCanvas_yes_no = 2;
    } else {
      show(rt, d.notice);
      sf_app_HvCanvas_yes_no = 0;
    }
    step() = s + 1;
  } else if (s == work + 1) {
    sf_app_HvCanvas_opt_win = 0;
  } else if (s == work + 2) {
    show(rt, 18, 10);
    sf_app_HvCanvas_yes_no = 1;
    step() = work + 3;
  } else if (s == work + 3) {
    if (sf_app_HvCanvas_yes_no == 1) {
      show(rt, d.notice);
      step() = work;
    } else {
      d.declined(rt);
    }
    sf_app_HvCanvas_yes_no = 0;
  } else {
    d.extra(rt, s);
  }
}

void back_to_list(DojaRuntime&) { sf_app_HvCanvas_opt_win = 0; }

// The upload of the last local save.
void upload(DojaRuntime& rt, int32_t canvas) {
  Load(rt, canvas, 0);
  Save(rt, canvas, 1);
  sf_app_HvCanvas_now_bgm = 0;
  if (sf_app_HvCanvas_net_st == 3) {
    show(rt, 75);
    step() = 7;
  } else {
    service_result(rt, 3, 4);
  }
}

void upload_done(DojaRuntime& rt, int32_t s) {
  if (s != 7) return;
  show_number(rt, 188, sf_app_HvCanvas_net_rest);
  step() = 3;
}

// The downloaded record is in the statics: store it and bring the installs
// in line with it.
void complete_load(DojaRuntime& rt, int32_t canvas) {
  const int32_t r = Save(rt, canvas, 0);
  sf_app_HvCanvas_now_bgm = 0;
  sf_app_HvCanvas_net_st = r == 1 ? 0 : 98;
  // The chain starts only over a stored record (net_st 0), so that a failed
  // local save is still reported as one.
  install_restored(rt, canvas);
  tovra::games::java_println(rt, "load http_error:" + std::to_string(sf_app_HvCanvas_net_st));
  if (sf_app_HvCanvas_net_st == 0) {
    sf_app_HvCanvas_now_bgm = 0;
    ChapterTblLoad(rt, canvas);
    show(rt, 81);
    step() = 8;
  } else {
    show(rt, 88);
    step() = 5;
  }
}

void download(DojaRuntime& rt, int32_t canvas) {
  Load(rt, canvas, 1);
  if (sf_app_HvCanvas_net_st == 3) {
    complete_load(rt, canvas);
  } else if (sf_app_HvCanvas_net_st == 140) {
    show(rt, 192);
    step() = 4;
  } else {
    service_result(rt, 4, 5);
  }
}

void download_done(DojaRuntime& rt, int32_t s) {
  if (s != 8) return;
  show_number(rt, 189, sf_app_HvCanvas_net_rest);
  step() = 4;
}

void reset_game(DojaRuntime& rt, int32_t canvas) {
  start_new_record(rt, canvas);
  sf_app_HvCanvas_episode_no = 1;
  sf_app_HvCanvas_upd_st = -1;
  sf_app_HvCanvas_now_bgm = 0;
}

void reinstall(DojaRuntime& rt, int32_t canvas) {
  ScenarioInstall(rt, canvas, 1);
  if (sf_app_HvCanvas_net_st != 0) {
    show(rt, 88);
    step() = 5;
  } else {
    reset_game(rt, canvas);
    show(rt, 87);
    step() = 4;
  }
}

void give_up(DojaRuntime& rt) {
  show(rt, 98);
  step() = 7;
}

void end_application(DojaRuntime& rt, int32_t s) {
  if (s == 7) terminate_app(rt);
}

constexpr DataDialog kSaveDialog{{73, 0}, 1, 74, upload, back_to_list, upload_done};
constexpr DataDialog kLoadDialog{{78, 79}, 2, 80, download, back_to_list, download_done};
constexpr DataDialog kInitialiseDialog{{84, 85}, 2, 86, reinstall, give_up, end_application};

void draw(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  draw_image(rt, g, sf_app_HvCanvas_back_img, 0, 0);
#if VYR_BUILD_EN
  EnOptValDraw(rt);
#else
  set_rgb(rt, g, 255, 255, 255);
  StrDraw(rt, at(rt, sf_app_HvCanvas_opt_str, 5 + sf_app_HvCanvas_snd_vol), 120, 50);
#endif
  if (sf_app_HvCanvas_opt_win == 0)
    SprDraw(rt, 58, 112, 15 + (sf_app_HvCanvas_frame_cnt / 2) % 3, (kEnBuild ? 26 : 35) + kRowDy * sf_app_HvCanvas_title_sel,
            0);
  MesWinDraw(rt, 1);
  if (sf_app_HvCanvas_yes_no != 0)
    SprDraw(rt, 58, 112, shell::answer_x(rt), 207, 0);
  else if (sf_app_HvCanvas_opt_win != 0 && MesSkipChk(rt, canvas) == 1)
    SprDraw(rt, 58, 151, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2, 0);
}

}  // namespace

void OptionMenu(DojaRuntime& rt, int32_t canvas) {
  at(rt, sf_app_HvCanvas_soft_no, 0) = 0;
  at(rt, sf_app_HvCanvas_soft_no, 1) = 0;
  if (sf_app_HvCanvas_opt_flg < 10) {
    paint_picture(rt);
    sf_app_HvCanvas_title_sel = 0;
    sf_app_HvCanvas_opt_flg += 10;
  }
  if (sf_app_HvCanvas_opt_win != 0) {
    if (sf_app_HvCanvas_yes_no != 0) {
      if (take(kLeft))
        sf_app_HvCanvas_yes_no = 1;
      else if (take(kRight))
        sf_app_HvCanvas_yes_no = 2;
    }
    switch (sf_app_HvCanvas_opt_win) {
      case 1: title_dialog(rt, canvas); break;
      case 2: data_dialog(rt, canvas, kSaveDialog); break;
      case 3: data_dialog(rt, canvas, kLoadDialog); break;
      case 4: data_dialog(rt, canvas, kInitialiseDialog); break;
      default: break;
    }
  } else if (!item_list(rt)) {
    return;
  }
  draw(rt, canvas);
}

}  // namespace vyr::VYR_NS::HvCanvas
