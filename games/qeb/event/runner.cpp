// The event script runner: decoding the command words of the loaded record,
// the per-frame wait step with its message page and question, and the screen
// effects the wait step draws.
#include "games/common/jlib.h"
#include "games/common/keys.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::iaload;
using namespace tovra::games::keys;

namespace {

int32_t& prm(DojaRuntime& rt, int32_t i) { return at(rt, sf_app_HvCanvas_ev_reg, i); }

void fill(DojaRuntime& rt, int32_t r, int32_t gr, int32_t b, int32_t x, int32_t y, int32_t w, int32_t h) {
  set_rgb(rt, sf_app_HvCanvas_scr_g, r, gr, b);
  fill_rect(rt, sf_app_HvCanvas_scr_g, x, y, w, h);
}

// A draw of 0 to 9 becomes a shift of -5 to 4 pixels.
int32_t jitter(DojaRuntime& rt) { return draw_random(rt, sf_app_HvCanvas_rnd, 10) - 5; }

// Ends a self-ending effect: the wait counter is set so that this frame's
// decrement reaches 0.
void finish(DojaRuntime& rt, int32_t next_kind) {
  sf_app_HvCanvas_ivent_mode = next_kind;
  prm(rt, 1) = 1;
}

// Returns 1 while the page stays up and 0 once it is closed. Each handled key is cleared so that
// one press does not act again in the next frame.
int32_t message_wait(DojaRuntime& rt, int32_t canvas) {
  WinDraw(rt, canvas, prm(rt, 0));
  const bool done = MesWinDraw(rt, canvas, 0) != 0;
  int32_t result = 1;
  if (sf_app_HvCanvas_key_push == kLeft) {
    // The cursor moves only while a question is open; a yes_no of 0 must stay 0, or a plain page
    // would turn into a question.
    if (sf_app_HvCanvas_yes_no != 0) sf_app_HvCanvas_yes_no = 1;
    sf_app_HvCanvas_key_push = 0;
  } else if (sf_app_HvCanvas_key_push == kRight) {
    if (sf_app_HvCanvas_yes_no != 0) sf_app_HvCanvas_yes_no = 2;
    sf_app_HvCanvas_key_push = 0;
  } else if (sf_app_HvCanvas_key_push == kSelect) {
    if (done) {
      result = 0;
    } else {
      // The first press on an unfinished page only pushes the text counter forward; the page
      // closes on a later press, once MesWinDraw reports it done.
      sf_app_HvCanvas_mes_cnt = 90;
    }
    sf_app_HvCanvas_key_push = 0;
  }
  // Answer 1 loads the record named by ev_yes, answer 2 just continues. Clearing yes_no keeps the
  // next page from asking again.
  if (result == 0 && sf_app_HvCanvas_yes_no != 0) {
    if (sf_app_HvCanvas_yes_no == 1) {
      TblLoad(rt, canvas, sf_app_HvCanvas_ev_yes, sf_app_HvCanvas_ivent_src);
      sf_app_HvCanvas_ev_yes = 0;
    }
    sf_app_HvCanvas_yes_no = 0;
  }
  return result;
}

}  // namespace

// Runs commands until one raises ivent_flg, then does one wait step. The step's result is stored
// as well as returned: 1 waits again next frame, 0 resumes decoding, -1 means the event is over.
// The registers and ev_type must therefore survive between frames.
int32_t EventRun(DojaRuntime& rt, int32_t canvas) {
  while (sf_app_HvCanvas_ivent_flg == 0) {
    const int32_t word = at(rt, sf_app_HvCanvas_ev_code, sf_app_HvCanvas_ivent_pc);
    // From the lowest bit the fields are type (2), p0 (6), p1 (8), p2 (10) and p3 (5); the top bit
    // is dropped. 0x0A29 gives type 1, p0 10 and p1 10, a pause of ten frames.
    prm(rt, 0) = (word >> 2) & 63;
    prm(rt, 1) = (word >> 8) & 255;
    prm(rt, 2) = (word >> 16) & 1023;
    prm(rt, 3) = (word >> 26) & 31;
    sf_app_HvCanvas_ev_type = word & 3;
    EventCmd(rt, canvas, sf_app_HvCanvas_ev_type);
  }
  sf_app_HvCanvas_ivent_flg = EventEnd(rt, canvas, sf_app_HvCanvas_ev_type);
  return sf_app_HvCanvas_ivent_flg;
}

int32_t EventEnd(DojaRuntime& rt, int32_t canvas, int32_t type) {
  if (sf_app_HvCanvas_ivent_flg < 0) return -1;
  // Drawn before the countdown below, because an effect may refill register 1 or set it to 1 to
  // end in this same frame.
  EventEffect(rt, canvas, sf_app_HvCanvas_ivent_mode);
  switch (type) {
    case 0: return message_wait(rt, canvas);
    case 1: return --prm(rt, 1) == 0 ? 0 : 1;
    default: return 0;
  }
}

void EventEffect(DojaRuntime& rt, int32_t canvas, int32_t kind) {
  int32_t& cnt = sf_app_HvCanvas_eff_cnt;
  switch (kind) {
    case 1: fill(rt, 0, 0, 0, 0, 0, 240, 160); break;
    case 2: fill(rt, 255, 255, 255, 0, 0, 240, 160); break;
    case 3:
      if (sf_app_HvCanvas_frame_cnt % 3 != 0) fill(rt, 255, 255, 255, 0, 0, 240, 240);
      break;
    case 4: fill(rt, 0, 0, 0, 0, 0, 240, 240); break;
    case 5: fill(rt, 255, 255, 255, 0, 0, 240, 240); break;
    case 6:
      cnt += 1;
      // Twelve black bars, 20 apart, grow from their middles. At a count of 10 each is 20 high and
      // they meet; one frame later mode 4 keeps the screen black.
      for (int32_t i = 0; i < 12; ++i) fill(rt, 0, 0, 0, 0, 20 * i + 10 - cnt, 240, 2 * cnt);
      if (cnt > 10) finish(rt, 4);
      break;
    case 7:
      cnt -= 1;
      for (int32_t i = 0; i < 10; ++i) fill(rt, 0, 0, 0, 0, 24 * i + 12 - cnt, 240, 2 * cnt);
      // Refilling the wait each frame leaves the end to the bar counter alone.
      prm(rt, 1) = 10;
      // Bars started at 0 are open already: over in their first frame rather
      // than counting below 0 for ever.
      if (cnt <= 0) finish(rt, 0);
      break;
    case 8:
      cnt += 1;
      if (Wipe(rt, canvas, cnt, 0) == 0) {
        prm(rt, 1) = 10;
      } else {
        finish(rt, 5);
      }
      break;
    case 9: {
      const int32_t m = sf_app_HvCanvas_frame_cnt % 4;
      // Over four frames the offset runs -1, 0, 1, 0.
      sf_app_HvCanvas_quake_x = (m - 1) * (1 - m / 3);
      break;
    }
    case 12: SprDraw(rt, 44, 109, 5 + (sf_app_HvCanvas_frame_cnt / 2) % 3, 5, 0); break;
    case 13: {
      // Two seven-frame animations overlap, the second starting four frames later. Each point
      // jumps after its last picture, the first at counts 6 and 13, the second at 10, and count 14
      // ends the effect.
      FlipSprDraw2(rt, 37, 4, cnt % 7, prm(rt, 2) - sf_app_HvCanvas_map_x, prm(rt, 3) - sf_app_HvCanvas_map_y);
      if (cnt > 3) {
        FlipSprDraw2(rt, 37, 4, (cnt - 4) % 7, at(rt, sf_app_HvCanvas_ev_a5, 4) - sf_app_HvCanvas_map_x, at(rt, sf_app_HvCanvas_ev_b5, 4) - sf_app_HvCanvas_map_y);
      }
      if (cnt % 7 == 6) {
        prm(rt, 2) += jitter(rt);
        prm(rt, 3) += jitter(rt);
      }
      if ((cnt - 4) % 7 == 6) {
        at(rt, sf_app_HvCanvas_ev_a5, 4) += jitter(rt);
        at(rt, sf_app_HvCanvas_ev_b5, 4) += jitter(rt);
      }
      prm(rt, 1) = 10;
      if (cnt == 14) finish(rt, 0);
      cnt += 1;
      break;
    }
    case 14:
      prm(rt, 1) = 10;
      fill(rt, 0, 0, 0, 0, 0, 240, 240);
      // The hold time runs down only in frames where MesBoxDraw returns nonzero.
      if (MesBoxDraw(rt, canvas, 0, 30, 90, 255) != 0) cnt -= 1;
      fill(rt, 0, 0, 0, 0, 200, 240, 240);
      // A caption held for 0 frames is over in its first frame.
      if (cnt <= 0) finish(rt, 4);
      break;
    default: break;  // 0, 10, 11 and the kinds that draw nothing
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
