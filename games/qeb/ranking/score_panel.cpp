// HvCanvas.ScoreDraw, the ranking screen's panels in the back buffer, and the
// score tally of a finished ranking run.
#include "games/common/jlib.h"
#include "games/common/keys.h"
#include "games/qeb/classes.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/ranking/ranking.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;

namespace {

// Draws the ranking screen's four panels into the back buffer and turns the seven raw results of a
// run into points. ScoreDraw picks a panel by mode; the helpers set the colour of buf_g, which
// stays in force for what is drawn next, so the order of calls in a panel matters. score_tally is
// called repeatedly and keeps its step in rank_st: at 0 it shows the rows, then it waits for the
// select key, returns to the menu panel and stores a new record. It draws values without labels,
// so mode 3 has to be in the buffer first.
int32_t mes_text(DojaRuntime& rt, int32_t i) { return at(rt, sf_app_HvCanvas_rank_str, i); }

void white(DojaRuntime& rt) { set_rgb(rt, sf_app_HvCanvas_buf_g, 255, 255, 255); }
void yellow(DojaRuntime& rt) { set_rgb(rt, sf_app_HvCanvas_buf_g, 255, 255, 0); }
void blue(DojaRuntime& rt) { set_rgb(rt, sf_app_HvCanvas_buf_g, 120, 152, 216); }
void rect(DojaRuntime& rt, int32_t x, int32_t y, int32_t w, int32_t h) { fill_rect(rt, sf_app_HvCanvas_buf_g, x, y, w, h); }
void cell(DojaRuntime& rt, int32_t c, int32_t x, int32_t y) { HvCanvas::SprDraw(rt, 44, c, x, y, 1); }
void text(DojaRuntime& rt, int32_t s, int32_t x, int32_t y) { HvCanvas::StrDrawBuf(rt, s, x, y); }
// r is the right edge, so numbers of different lengths end in one column: a text 30 wide with r =
// 170 starts at x = 140.
void right(DojaRuntime& rt, int32_t s, int32_t r, int32_t y) { text(rt, s, r - string_width(rt, sf_app_HvCanvas_font, s), y); }
int32_t number(DojaRuntime& rt, int32_t v) { return JavaStringBuffer(rt).num(v).to_string(); }

int32_t month_text(DojaRuntime& rt) { return JavaStringBuffer(rt).num(sys(rt, 55)).lit("/").num(sys(rt, 56)).to_string(); }

// A place label: JP "n位：", EN "#n"; `dashes` writes "--" for n.
int32_t place_label(DojaRuntime& rt, int32_t n, bool dashes) {
  JavaStringBuffer sb(rt);
  if constexpr (kEnBuild) sb.str(mes_text(rt, 0));
  if (dashes) sb.lit("--");
  else sb.num(n);
  if constexpr (!kEnBuild) sb.str(mes_text(rt, 0));
  return sb.to_string();
}

void header(DojaRuntime& rt) {
  cell(rt, 0, 0, 0);
  cell(rt, 121, 8, 8);
}

void menu_panel(DojaRuntime& rt) {
  header(rt);
  white(rt);
  rect(rt, 2, 162, 236, 76);
  blue(rt);
  rect(rt, 4, 20, 232, 136);
  set_rgb(rt, sf_app_HvCanvas_buf_g, 96, 112, 192);
  // Three fills, each inside the one before, leave a thin border around the box. In another order
  // the largest would cover the rest.
  rect(rt, 28, 24, 182, 44);
  white(rt);
  rect(rt, 29, 25, 180, 42);
  blue(rt);
  rect(rt, 31, 26, 176, 40);
  cell(rt, 122, 37, 30);
  white(rt);
  right(rt, month_text(rt), 205, 40);
  yellow(rt);
  // A place of 0 means that none is known, as after score_tally stores a new record.
  right(rt, place_label(rt, sys(rt, 57), sys(rt, 57) == 0), 120, 62);
  cell(rt, 125, 182, 54);
  white(rt);
  text(rt, mes_text(rt, 1), 103, 82);
  cell(rt, 123, 37, 88);
  text(rt, mes_text(rt, 2), 51, 120);
  text(rt, mes_text(rt, 3), 69, 140);
}

void top_ten(DojaRuntime& rt) {
  header(rt);
  cell(rt, 126, 0, 156);
  blue(rt);
  rect(rt, 4, 20, 232, 216);
  yellow(rt);
  text(rt, JavaStringBuffer(rt).num(sys(rt, 55)).lit("/").num(sys(rt, 56)).str(mes_text(rt, 4)).to_string(), 6, 37);
  white(rt);
  sf_app_HvCanvas_rank_fcnt = 0;
  int32_t place = 1;
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t score = at(rt, sf_app_HvCanvas_rank_score, i);
    // Equal scores share a place and the next lower one skips ahead: 900, 900, 700 get 1, 1, 3.
    // The list must be sorted from high to low, since a score is compared with the one above it
    // alone.
    if (i > 0 && score < at(rt, sf_app_HvCanvas_rank_score, i - 1)) place = i + 1;
    at(rt, sf_app_HvCanvas_rank_pos, i) = place_label(rt, place, false);
    const int32_t y = 57 + 14 * i;
    if constexpr (kEnBuild) {
      text(rt, at(rt, sf_app_HvCanvas_rank_pos, i), 11, y);
      text(rt, at(rt, sf_app_HvCanvas_rank_name, i), 40, y);
      right(rt, number(rt, score), 174, y);
    } else {
      // place / 10 is 1 for place 10, which moves its label from x = 17 to 11 and makes room for
      // the second digit.
      text(rt, at(rt, sf_app_HvCanvas_rank_pos, i), 17 - place / 10 * 6, y);
      text(rt, at(rt, sf_app_HvCanvas_rank_name, i), 50, y);
      right(rt, number(rt, score), 168, y);
    }
    // Row 0 counts even with a score of 0, so rank_fcnt ends up at least 1.
    if (i == 0 || score > 0) {
      ++sf_app_HvCanvas_rank_fcnt;
      text(rt, mes_text(rt, 5), kEnBuild ? 189 : 183, y);
    }
  }
  rect(rt, 10, 189, 220, 2);
  yellow(rt);
  text(rt, mes_text(rt, 6), 8, 205);
  white(rt);
  right(rt, place_label(rt, sys(rt, 57), false), kEnBuild ? 118 : 122, 220);
  right(rt, number(rt, sys(rt, 54)), kEnBuild ? 174 : 165, 220);
}

void folder_frame(DojaRuntime& rt) {
  header(rt);
  white(rt);
  rect(rt, 2, 162, 236, 76);
  blue(rt);
  rect(rt, 4, 20, 232, 136);
  cell(rt, 1, 27, 28);
  cell(rt, 2, 127, 28);
  set_rgb(rt, sf_app_HvCanvas_buf_g, 200, 224, 248);
  rect(rt, 30, 37, 178, 112);
  cell(rt, 4, 28, 21);
  cell(rt, 5, 35, 21);
  cell(rt, 5, 76, 21);
  cell(rt, 6, 144, 21);
  blue(rt);
  rect(rt, 36, 37, 164, 112);
  cell(rt, 3, 200, 37);
  cell(rt, 68, 201, 26);
  cell(rt, 69, 201, 144);
  sf_app_HvCanvas_ins_str = month_text(rt);
  HvCanvas::mes(rt, 156, get_bytes(rt, sf_app_HvCanvas_ins_str), 3);
  if (sf_app_HvCanvas_rank_sel < 0) HvCanvas::mes(rt, 151, 0, 3);
}

void tally_labels(DojaRuntime& rt) {
  header(rt);
  cell(rt, 126, 0, 156);
  blue(rt);
  rect(rt, 4, 20, 232, 216);
  white(rt);
  // score_tally puts its values at the same 60 + 18 * i, and its sum at 193, so a change of
  // spacing has to be made in both.
  for (int32_t i = 0; i < 7; ++i) text(rt, mes_text(rt, 7 + i), 23, 60 + 18 * i);
  rect(rt, 10, 175, 220, 2);
  yellow(rt);
  text(rt, mes_text(rt, 14), 23, 193);
}

// Points = base + value * factor (0 when negative), per row.
constexpr int32_t kScoreTable[14] = {30000, -1, 0, 1000, 0, 2500, 20000, -100, 20000, -1000, 10000, -1000, 0, 250};
// Upper limit of the raw value, with -1 for none. The rows without a limit have negative factors,
// so the floor at 0 bounds their points. 1782000 is 99 minutes at 18000 a minute.
constexpr int32_t kCaps[7] = {1782000, 10, 10, -1, -1, -1, 100};
constexpr int32_t kUnits[7] = {0, 16, 16, 17, 16, 16, 18};

void two_digits(JavaStringBuffer& sb, int32_t v) {
  if (v <= 9) sb.lit("0");
  sb.num(v);
}

}  // namespace

namespace HvCanvas {

void ScoreDraw(DojaRuntime& rt, int32_t, int32_t mode) {
  switch (mode) {
    case 0: menu_panel(rt); break;
    case 1: top_ten(rt); break;
    case 2: folder_frame(rt); break;
    case 3: tally_labels(rt); break;
    default: break;
  }
}

}  // namespace HvCanvas

namespace ranking {

void score_tally(DojaRuntime& rt, int32_t canvas) {
  if (sf_app_HvCanvas_rank_st == 0) {
    HvCanvas::FlushWait(rt, canvas, 300);
    white(rt);
    sf_app_HvCanvas_score_sum = 0;
    for (int32_t j = 0; j < 7; ++j) {
      // This is a reference: the cap and the division by 3 change the score array itself. Setting
      // rank_st to 1 after the loop keeps the next call from dividing again.
      int32_t& raw = at(rt, sf_app_HvCanvas_score, j);
      if (kCaps[j] >= 0 && raw > kCaps[j]) raw = kCaps[j];
      JavaStringBuffer sb(rt);
      if (j == 0) {
        // Time runs at 300 units a second. t = 27450 prints as 01:31:50 and leaves raw = 9150
        // hundredths, worth 30000 - 9150 = 20850 points.
        const int32_t t = raw;
        two_digits(sb, t / 18000);
        sb.lit(":");
        two_digits(sb, t / 300 % 60);
        sb.lit(":");
        two_digits(sb, t / 3 % 100);
        raw = t / 3;
      } else {
        sb.num(raw).str(mes_text(rt, kUnits[j]));
      }
      const int32_t value = sb.to_string();
      int32_t& pt = at(rt, sf_app_HvCanvas_score_best, j);
      pt = kScoreTable[2 * j] + raw * kScoreTable[2 * j + 1];
      if (pt < 0) pt = 0;
      sf_app_HvCanvas_score_sum += pt;
      const int32_t y = 60 + 18 * j;
      right(rt, value, 170, y);
      right(rt, number(rt, pt), 225, y);
      // Copying the buffer to the screen inside the loop makes the rows appear one by one.
      draw_image(rt, sf_app_HvCanvas_scr_g, sf_app_HvCanvas_buf_img, 0, 0);
      HvCanvas::FlushWait(rt, canvas, 200);
    }
    HvCanvas::FlushWait(rt, canvas, 300);
    yellow(rt);
    right(rt, number(rt, sf_app_HvCanvas_score_sum), 225, 193);
    // Equalling the record is not enough. The same test decides below whether to store, so sys 54
    // must stay unchanged until then.
    if (sys(rt, 54) < sf_app_HvCanvas_score_sum) {
      set_rgb(rt, sf_app_HvCanvas_buf_g, 255, 0, 0);
      right(rt, mes_text(rt, 15), 180, 193);
    }
    sf_app_HvCanvas_rank_st = 1;
    // Drops a key pressed while the rows were appearing, which could otherwise close the result at
    // once.
    sf_app_HvCanvas_key_push = 0;
    return;
  }
  if (sf_app_HvCanvas_key_push != keys::kSelect) return;
  sf_app_HvCanvas_rank_st = 0;
  sf_app_HvCanvas_rank_mode = 0;
  HvCanvas::ScoreDraw(rt, canvas, 0);
  sf_app_HvCanvas_back_menu = 5;
  // The hook is asked after the sum has beaten the record; if it returns true, nothing in this
  // block is stored.
  if (sys(rt, 54) < sf_app_HvCanvas_score_sum && !assist_intercept_rank_record(rt)) {
    sf_app_HvCanvas_rank_st = 4;
    sf_app_HvCanvas_rank_mno = 150;
    sf_app_HvCanvas_yes_no = 1;
    const int32_t kept = Folder_ent(rt, at(rt, sf_app_HvCanvas_folder, 3));
    const int32_t mine = Folder_ent(rt, at(rt, sf_app_HvCanvas_folder, sf_app_HvCanvas_now_fol));
    // The chips are copied one by one, so folder 3 keeps those of the record when the current
    // folder is edited later.
    for (int32_t i = 0; i < 30; ++i) {
      at(rt, kept, i) = at(rt, mine, i);
      java_println(rt, JavaStringBuffer(rt).num(i).lit("tip:").num(at(rt, kept, i)).lit(" now_fol").to_string());
    }
    sys(rt, 54) = sf_app_HvCanvas_score_sum;
    // The new score has no place until RankUp reads one from the service's reply.
    sys(rt, 57) = 0;
    HvCanvas::SysSave(rt);
  }
  HvCanvas::bgmPlay(rt, 1, 3);
  HvCanvas::Save(rt, canvas, 0);
  sf_app_HvCanvas_key_push = 0;
}

}  // namespace ranking
}  // namespace qeb::QEB_NS
