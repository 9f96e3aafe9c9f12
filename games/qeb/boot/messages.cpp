// Message texts (HvCanvas.mes with its two lookups) and the message window
// drawing that reveals them.
#include <array>

#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"


namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::JavaException;
using tovra::iaload;

namespace {

// Kind-3 system messages taken from the second data block, by list index.
constexpr std::array<int32_t, 28> kAltList = {5,  6,  7,  8,  9,  10, 11,  15,  28,  29,  30,  31,  32,  33,
                                              35, 39, 54, 71, 76, 82, 93, 94, 110, 111, 137, 157, 158, 159};

// Opens the source of a message and tells how far to skip into it.
int32_t open_message(DojaRuntime& rt, int32_t no, int32_t kind, int64_t& skip) {
  skip = 0;
  switch (kind) {
    case 0:
      if (no <= 499) {
        skip = static_cast<int64_t>(no % 100) * 90;
        return SpBlockOpen(rt, 8 + no / 100);
      }
      skip = static_cast<int64_t>(no - 400) * 90;
      return SpBlockOpen(rt, 12);
    case 1:
      skip = static_cast<int64_t>(no) * 90;
      return SpBlockOpen(rt, 6);
    case 2:
      skip = static_cast<int64_t>(no) * 90;
      return open_input_literal(rt, "resource:///data/new/10mail_mes.dat");
    case 3: {
      int32_t alt = MesAltNo(rt, no);
      if (alt >= 0) {
        skip = static_cast<int64_t>(alt) * 90;
        return DataOpen(rt, 35);
      }
      skip = static_cast<int64_t>(no) * 90;
      return DataOpen(rt, 11);
    }
    case 4:
      skip = static_cast<int64_t>(no) * 60;
      return DataOpen(rt, 12);
    case 5:
      skip = static_cast<int64_t>(no) * 60;
      return DataOpen(rt, 13);
    case 6:
      return QuestTextOpen(rt, no);
    case 10:
      skip = static_cast<int64_t>(no) * 90;
      return open_input_literal(rt, "resource:///data/new/sys_mes2.dat");
    case 11:
      skip = static_cast<int64_t>(no) * 90;
      return open_input_literal(rt, "resource:///data/new/sina_mes2.dat");
    default:
      return 0;  // no source: the first read fails
  }
}

// One 30-byte line: the text up to its first zero byte, with the first
// placeholder replaced by the insert bytes.
int32_t read_line(DojaRuntime& rt, int32_t stream, int32_t ins) {
  int32_t buf = tovra::new_byte_array(rt, 30);
  read_array(rt, stream, buf);  // a short read leaves zeros
  if (ubyte(rt, buf, 0) == 0x81 && ubyte(rt, buf, 1) == 0x90) sf_app_HvCanvas_quest_st = 100;
  int32_t mark = -1;
  int32_t len = 30;
  for (int32_t j = 0; j < 30; ++j) {
    if (j < 29 && mark < 0 && ubyte(rt, buf, j) == 0x81 && ubyte(rt, buf, j + 1) == 0x8F) mark = j;
    if (tovra::baload(rt, buf, j) == 0) {
      len = j;
      break;
    }
  }
  if (mark < 0) {
    int32_t line = tovra::new_byte_array(rt, len);
    for (int32_t k = 0; k < len; ++k) tovra::bastore(rt, line, k, tovra::baload(rt, buf, k));
    return line;
  }
  const int32_t n_ins = length(rt, ins);  // null insert: fails here
  int32_t line = tovra::new_byte_array(rt, len - 2 + n_ins);
  int32_t o = 0;
  for (int32_t k = 0; k < mark; ++k) tovra::bastore(rt, line, o++, tovra::baload(rt, buf, k));
  for (int32_t k = 0; k < n_ins; ++k) tovra::bastore(rt, line, o++, tovra::baload(rt, ins, k));
  for (int32_t k = mark + 2; k < len; ++k) tovra::bastore(rt, line, o++, tovra::baload(rt, buf, k));
  return line;
}

// The reveal shared by the window and the box: the lines in the colour set,
// line L at (x, y + 15 L), then the marker at the window's fixed places.
int32_t reveal(DojaRuntime& rt, int32_t mode, int32_t color, int32_t x, int32_t y) {
  int32_t c = mode * 100 + sf_app_HvCanvas_mes_cnt;
  set_color(rt, sf_app_HvCanvas_scr_g, color);
  int32_t complete = 0;
  for (int32_t line = 0; line < 3 && line <= complete; ++line) {
    int32_t bytes = *iaload(rt, sf_app_HvCanvas_mes_buf, line);
    int32_t n = length(rt, bytes);
    int32_t text;
    if (n < c) {
      c -= n;
      text = string_of(rt, bytes);
      complete += 1;
    } else {
      text = string_of(rt, bytes, 0, c);  // may cut a two-byte character
    }
    StrDraw(rt, text, x, y + 15 * line);
    if (mode == 2 && line == 1) break;
    if (mode == 3 && line == 0) break;
  }
  if (complete != 3) {
    sf_app_HvCanvas_mes_cnt += 3;
    return 0;
  }
  if (mode != 0) return 1;
  if (sf_app_HvCanvas_yes_no != 0) {
#if QEB_BUILD_EN
    const int32_t hx = 55 + StrWidth(rt, sf_app_HvCanvas_yes_no - 1) + (sf_app_HvCanvas_frame_cnt / 2) % 3;
#else
    const int32_t hx = sf_app_HvCanvas_yes_no * 96 - 41 + (sf_app_HvCanvas_frame_cnt / 2) % 3;
#endif
    SprDraw(rt, 44, 33, hx, 207, 0);
  } else {
    SprDraw(rt, 44, 108, 225, 222 + (sf_app_HvCanvas_frame_cnt / 3) % 2, 0);
  }
  return 1;
}

}  // namespace

void mes(DojaRuntime& rt, int32_t no, int32_t ins, int32_t kind) {
  sf_app_HvCanvas_mes_cnt = 0;
  if (no == sf_app_HvCanvas_mes_last && kind == sf_app_HvCanvas_mes_kind && ins == 0) return;
  try {
    sf_app_HvCanvas_mes_id = no;
    int64_t skip = 0;
    int32_t stream = open_message(rt, no, kind, skip);
    if (kind != 6) tovra::games::skip(rt, stream, skip);
    for (int32_t i = 0; i < 3; ++i) {
      int32_t line = read_line(rt, stream, ins);
      *iaload(rt, sf_app_HvCanvas_mes_buf, i) = line;
    }
    close_input(rt, stream);
  } catch (const JavaException& e) {
    java_println(rt, tovra::new_string(rt, "mes e: " + exception_text(rt, e)));
  }
  sf_app_HvCanvas_mes_last = no;
  sf_app_HvCanvas_mes_kind = kind;
}

int32_t MesAltNo(DojaRuntime&, int32_t no) {
  for (int32_t i = static_cast<int32_t>(kAltList.size()) - 1; i >= 0; --i) {
    if (kAltList[static_cast<size_t>(i)] == no) return i;
  }
  return -1;
}

int32_t MesSkipChk(DojaRuntime&, int32_t) {
  for (int32_t n : {24, 63, 69, 74, 80, 86, 96}) {
    if (sf_app_HvCanvas_mes_id == n) return 0;
  }
  return 1;
}

int32_t MesWinDraw(DojaRuntime& rt, int32_t, int32_t mode) {
  return reveal(rt, mode, rgb(rt, 0, 0, 0), 55, 190);
}

int32_t MesBoxDraw(DojaRuntime& rt, int32_t, int32_t mode, int32_t x, int32_t y, int32_t grey) {
  return reveal(rt, mode, rgb(rt, grey, grey, grey), x, y);
}

}  // namespace qeb::QEB_NS::HvCanvas
