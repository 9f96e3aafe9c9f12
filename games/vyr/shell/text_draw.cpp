// Text, numbers, item labels, the typing message page, portrait boxes, the
// loading bar, sprite window frames, times and the slot highlight.
#include <string>

#include "games/common/java_text.h"
#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"

namespace vyr::VYR_NS {

using tovra::games::at;
using tovra::DojaRuntime;
using tovra::games::JavaStringBuffer;

namespace HvCanvas {

namespace {

// Here y is the bottom of the text, since the descent is taken off to get the baseline that
// draw_string is given. No colour is set, so the text comes out in whatever colour g holds at the
// time.
void text_at(DojaRuntime& rt, int32_t g, int32_t text, int32_t x, int32_t y) {
  tovra::games::draw_string(rt, g, text, x, y - tovra::games::font_descent(rt, sf_app_HvCanvas_font));
}

// The message page of MesWinDraw (at 55, 190) and MesBoxDraw (at x, y, in
// grey); both put their prompt marks at the same places.
int32_t message_page(DojaRuntime& rt, int32_t mode, int32_t x, int32_t y, int32_t grey, bool box) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  tovra::games::set_rgb(rt, g, grey, grey, grey);
  // The budget of characters to show. In mode 0 it is mes_cnt alone, which makes the text type
  // itself out; each higher mode adds 100, enough to show short lines whole at once.
  int32_t rem = mode * 100 + sf_app_HvCanvas_mes_cnt;
  int32_t done = 0;
  for (int32_t i = 0; i < 3 && i <= done; ++i) {
    const int32_t line = at(rt, sf_app_HvCanvas_mes_buf, i);
    const int32_t len = tovra::games::length(rt, line);
    int32_t text;
    // A line counts as done only when the budget exceeds its length. With rem 7 and a first line
    // of 5, that line is drawn whole, 2 characters of the second follow, and the loop ends because
    // i = 2 is past done = 1.
    if (len < rem) {
      rem -= len;
      text = tovra::games::string_of(rt, line);
      done += 1;
    } else {
      text = tovra::games::string_of(rt, line, 0, rem);
    }
    StrDraw(rt, text, x, y + 15 * i);
    // Modes 2 and 3 stop after two lines and one line. Their done count cannot reach 3, so these
    // pages return 0 and draw no prompt mark.
    if ((mode == 2 && i == 1) || (mode == 3 && i == 0)) break;
  }
  if (done != 3) {
    sf_app_HvCanvas_mes_cnt += 3;
    return 0;
  }
  if (mode != 0) return 1;
  if (sf_app_HvCanvas_yes_no != 0) {
#if VYR_BUILD_EN
    // The EN build points at its answer columns with its own methods.
    if (!box) {
      EnChoiceCursor(rt);
    } else {
      SprDraw(rt, 58, 112, 55 + EnTabX(rt, sf_app_HvCanvas_yes_no - 1) + (sf_app_HvCanvas_frame_cnt / 2) % 3, 207, 0);
    }
#else
    (void)box;
    // Answer 1 puts the pointer at x = 55 and answer 2 at 151; the last term shifts it by 0 to 2
    // pixels, changing every second frame count.
    SprDraw(rt, 58, 112, 55 + (sf_app_HvCanvas_yes_no - 1) * 96 + (sf_app_HvCanvas_frame_cnt / 2) % 3, 207, 0);
#endif
  } else {
    SprDraw(rt, 58, 151, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2, 0);
  }
  return 1;
}

void portrait_box(DojaRuntime& rt, int32_t face, int32_t x, int32_t y) {
  // The last two digits select the picture and the hundreds select the border, so 106 is picture 6
  // in a red border. 50 and 150 both mean no portrait, and the box is left out too.
  if (face % 100 == 50) return;
  const int32_t g = sf_app_HvCanvas_scr_g;
  if (face < 100) {
    tovra::games::set_rgb(rt, g, 255, 255, 255);
  } else {
    tovra::games::set_rgb(rt, g, 255, 0, 0);
  }
  tovra::games::fill_rect(rt, g, x, y, 38, 44);
  tovra::games::set_rgb(rt, g, 0, 0, 0);
  tovra::games::fill_rect(rt, g, x + 1, y + 1, 36, 42);
  SprDraw(rt, 61, face % 100, x + 2, y + 2, 0);
}

// Three two-place fields with the separator between them (TimeDraw and
// PlayTimeDraw).
void three_fields(DojaRuntime& rt, int32_t a, int32_t b, int32_t c, int32_t x, int32_t y) {
  // Width 16 with align 3 gives two places with a leading zero. The fields start 24 apart, which
  // leaves 8 pixels after each of the first two for the separator.
  NumDraw(rt, a, x, y, 16, 3, 1);
  NumDraw(rt, b, x + 24, y, 16, 3, 1);
  NumDraw(rt, c, x + 48, y, 16, 3, 1);
  SprDraw(rt, 58, 92, x + 16, y, 0);
  SprDraw(rt, 58, 92, x + 40, y, 0);
}

// d holds the start offsets of the horizontal and vertical edges, the right corner's width, the
// bottom corner's height, and the tile steps across and down. c holds the sprites: corners top
// left, top right, bottom left, bottom right, then the top, bottom, left and right edges.
struct FrameStyle {
  int32_t d[6];
  int32_t c[8];
};
constexpr FrameStyle kFrameStyles[3] = {
    {{3, 3, 4, 4, 20, 30}, {11, 12, 13, 14, 15, 16, 17, 18}},
    {{5, 5, 5, 5, 40, 20}, {42, 43, 44, 45, 46, 47, 48, 49}},
    {{3, 3, 3, 3, 40, 20}, {50, 51, 52, 53, 54, 55, 56, 57}},
};

}  // namespace

void StrDraw(DojaRuntime& rt, int32_t text, int32_t x, int32_t y) { text_at(rt, sf_app_HvCanvas_scr_g, text, x, y); }

void StrDrawBuf(DojaRuntime& rt, int32_t text, int32_t x, int32_t y) { text_at(rt, sf_app_HvCanvas_back_g, text, x, y); }

// Align 1 sets the number to the right within w, 2 centres it, 3 fills w / 8 places with leading
// zeros, and other values start it at x. A set outside 0 to 2 draws nothing.
void NumDraw(DojaRuntime& rt, int32_t n, int32_t x, int32_t y, int32_t w, int32_t align, int32_t set) {
  // The cap keeps the count within the seven entries of digit: 999999 is the largest number shown,
  // or 9999999 in the EN build.
  constexpr int32_t kLimit = kEnBuild ? 10000000 : 1000000;
  if (n >= kLimit) n = kLimit - 1;
  int32_t count = 1;
  if (n > 0) {
    count = 0;
    for (int32_t v = n; v > 0; v /= 10) ++count;
  }
  int32_t digit[7];
  int32_t pow = 1;
  for (int32_t k = 0; k < 7; ++k) {
    // (n mod 10^(k+1)) * 10 / 10^(k+1), in the game's int arithmetic.
    digit[k] = tovra::java::div_i32(tovra::java::rem_i32(n, pow * 10) * 10, pow * 10);
    pow *= 10;
  }
  if (align == 1) {
    x += w - 8 * count;
  } else if (align == 2) {
    if (w > 0) x += (w - 8 * count) / 2;
  } else if (align == 3) {
    count = w / 8;
  }
  static constexpr int32_t kSheet[3] = {57, 58, 58};
  static constexpr int32_t kBase[3] = {30, 81, 59};
  // The counter is a game static, not a local: it stands at -1 after the loop, and cnt_j is set to
  // match.
  sf_app_HvCanvas_cnt_i = count - 1;
  for (; sf_app_HvCanvas_cnt_i >= 0; --sf_app_HvCanvas_cnt_i) {
    const int32_t k = sf_app_HvCanvas_cnt_i;
    // Reached only through align 3 with w of 64 or more; the highest place is tried first, so it
    // throws before any digit is drawn.
    if (k >= 7) throw tovra::JavaException(1, "iaload", k, 7);  // more places than digits
    if (set >= 0 && set <= 2)
      CellFlipDraw(rt, kSheet[set], kBase[set] + digit[k], x + 8 * (count - 1 - k), y, 0, 0, 0);
  }
  sf_app_HvCanvas_cnt_j = -1;
}

int32_t TipName(DojaRuntime& rt, int32_t kind, int32_t index) {
  JavaStringBuffer s(rt);
  const auto str = [&](int32_t i) { return at(rt, sf_app_HvCanvas_str_tbl, i); };
  switch (kind) {
    case 0: {
      // Bits 8 to 15 of the entry index the tip table and the low byte is the code: 1 becomes "A",
      // 2 becomes "B", and 100 becomes "*".
      const int32_t e = at(rt, sf_app_HvCanvas_tip_list, index);
      s.str(Tip_name(rt, at(rt, sf_app_HvCanvas_tip, (e >> 8) & 255))).lit(" ");
      const int32_t code = e & 255;
      if (code == 100) {
        s.lit("*");
      } else {
        s.chr(code + 64);
      }
      break;
    }
    case 1: s.num(index).str(str(20)); break;
    case 2:
      if constexpr (kEnBuild) {
        s.num(index).str(str(31));
      } else {
        s.str(str(30)).num(index).str(str(31));
      }
      break;
    case 3: s.str(NameRec_name(rt, at(rt, sf_app_HvCanvas_skill_rec, index))); break;
    case 4: s.str(str(2)); break;
    case 5: s.str(str(26)).num(index); break;
    case 6: s.str(str(25)); break;
    case 7: s.str(str(27)); break;
    case 8: s.str(str(5)); break;
    default: s.lit("*"); break;
  }
  return s.to_string();
}

int32_t MesWinDraw(DojaRuntime& rt, int32_t mode) { return message_page(rt, mode, 55, 190, 0, false); }

int32_t MesBoxDraw(DojaRuntime& rt, int32_t mode, int32_t x, int32_t y, int32_t grey) {
  return message_page(rt, mode, x, y, grey, true);
}

void WinDraw(DojaRuntime& rt, int32_t face) { portrait_box(rt, face, 7, 176); }

void WinDraw2(DojaRuntime& rt, int32_t face, int32_t x, int32_t y) {
  portrait_box(rt, face, x + sf_app_HvCanvas_shake_x, y);
}

void ProgressDraw(DojaRuntime& rt, int32_t percent) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  tovra::games::set_rgb(rt, g, 0, 0, 0);
  tovra::games::fill_rect(rt, g, 0, 125, 240, 30);
  tovra::games::set_rgb(rt, g, 255, 255, 255);
  tovra::games::fill_rect(rt, g, 50, 129, 2, 3);
  tovra::games::fill_rect(rt, g, 192, 129, 2, 3);
  tovra::games::set_rgb(rt, g, 0, 0, 0);
  tovra::games::fill_rect(rt, g, 51, 130, 142, 1);
  tovra::games::set_rgb(rt, g, 127, 127, 127);
  tovra::games::fill_rect(rt, g, 52, 130, 140, 1);
  tovra::games::set_rgb(rt, g, 255, 255, 255);
  // The track is 140 pixels wide, so 50 percent fills 70. percent is not clamped here and must
  // stay within 0 to 100 for the fill to stay inside the track.
  tovra::games::fill_rect(rt, g, 52, 130, percent * 140 / 100, 1);
  StrDraw(rt, JavaStringBuffer(rt).num(percent).lit("%").to_string(), 115, 150);
  // Ends the current locked drawing so that the bar can reach the screen while loading goes on,
  // then locks again for what follows. The caller must therefore already hold the lock.
  tovra::games::unlock(rt, g);
  tovra::games::lock(rt, g);
}

void FrameDraw(DojaRuntime& rt, int32_t buf, int32_t x, int32_t y, int32_t w, int32_t h, int32_t style) {
  if (style < 0 || style > 2) throw tovra::JavaException(1, "iaload", style, 3);
  const FrameStyle& s = kFrameStyles[style];
  const int32_t *d = s.d, *c = s.c;
  SprDraw(rt, 58, c[0], x, y, buf);
  SprDraw(rt, 58, c[1], x + w - d[2], y, buf);
  SprDraw(rt, 58, c[2], x, y + h - d[3], buf);
  SprDraw(rt, 58, c[3], x + w - d[2], y + h - d[3], buf);
  int32_t p = d[0];
  for (; p < w - d[4] - d[2]; p += d[4]) {
    SprDraw(rt, 58, c[4], x + p, y, buf);
    SprDraw(rt, 58, c[5], x + p, y + h - d[3], buf);
  }
  // The last tile is set flush against the far corner and may overlap the one before. In style 1
  // with w = 240 the loop places tiles at 5, 45, 85, 125 and 165, and this one goes to 195, ending
  // at 235 where the corner begins.
  p = w - d[4] - d[2];
  SprDraw(rt, 58, c[4], x + p, y, buf);
  SprDraw(rt, 58, c[5], x + p, y + h - d[3], buf);
  for (p = d[1]; p < h - d[5] - d[3]; p += d[5]) {
    SprDraw(rt, 58, c[6], x, y + p, buf);
    SprDraw(rt, 58, c[7], x + w - d[3], y + p, buf);
  }
  p = h - d[5] - d[3];
  SprDraw(rt, 58, c[6], x, y + p, buf);
  SprDraw(rt, 58, c[7], x + w - d[3], y + p, buf);
}

void TimeDraw(DojaRuntime& rt, int32_t cs, int32_t x, int32_t y) {
  // The cap is 99 minutes, 59 seconds and 99 hundredths. 12345 splits into 2, 3 and 45, shown as
  // 02, 03 and 45.
  if (cs > 599999) cs = 599999;
  three_fields(rt, cs / 6000, cs % 6000 / 100, cs % 100, x, y);
}

void PlayTimeDraw(DojaRuntime& rt, int32_t s, int32_t x, int32_t y) {
  if (s > 359999) s = 359999;
  three_fields(rt, s / 3600, s % 3600 / 60, s % 60, x, y);
}

void SkillSlotDraw(DojaRuntime& rt, int32_t index) {
  const int32_t entry = at(rt, sf_app_HvCanvas_skill_cell, index);
  if (entry < 1) return;
  for (int32_t i = 0; i < 12; ++i) {
    // An entry can fill several of the 12 cells, so each cell with the same value is lit, not just
    // the one at index. Cell 7 is column 1, row 2, at x = 32, y = 79. The current colour is used.
    if (at(rt, sf_app_HvCanvas_skill_cell, i) == entry)
      tovra::games::fill_rect(rt, sf_app_HvCanvas_scr_g, 13 + (i % 3) * 19, 39 + (i / 3) * 20, 18, 18);
  }
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
