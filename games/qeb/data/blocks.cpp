// Data blocks of the downloaded data file, the numbered blocks of the
// scenario area, event-table records, the quest table and the enemy table.
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
using tovra::JavaException;
using namespace tovra::games;

namespace {

// ScratchPad position of block 0; the other blocks follow without gaps.
constexpr int32_t kDataBlockBase = 3544;
// Counted from the start of the scenario area, which is sys_blk[48].
constexpr int32_t kQuestTableOffset = 34120;

// 1: the block is stored plain; 0: it is a JAR whose "data.dat" holds it.
constexpr int32_t kPlainBlock[40] = {0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0,
                                     1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0};

}  // namespace

namespace HvCanvas {

int32_t DataOpen(DojaRuntime& rt, int32_t n) {
  int32_t result = 0;
  int32_t pos[37];
  pos[0] = kDataBlockBase;
  // sys_blk[0] onwards holds the block sizes, and each position is the sum of those before it:
  // sizes 100 and 50 put block 2 at 3544 + 150 = 3694.
  for (int32_t i = 1; i < 37; ++i) pos[i] = pos[i - 1] + sys(rt, i - 1);
  // This check stands outside the try, so an index out of range reaches the caller, while 37 to 39
  // fail inside it and return 0.
  if (n < 0 || n >= 40) throw JavaException(1, "iaload", n, 40);
  const bool packed = kPlainBlock[n] == 0;
  try {
    if (n >= 37) throw JavaException(1, "iaload", n, 37);  // blocks 37 to 39 have no position
    result = open_input(rt, scratchpad_url(pos[n], sys(rt, n)));
    java_gc(rt);
    if (packed) open_data_entry(rt, result);
  } catch (const JavaException&) {
    // The caller gets the stream held at the failure (or null).
  }
  return result;
}

// Opens block n of the scenario area. Blocks 0 to 4 are read as they are stored; from 5 on the
// block is a JAR and the stream returned is that of its entry.
int32_t SpBlockOpen(DojaRuntime& rt, int32_t n) {
  int32_t pos = sys(rt, 48);
  for (int32_t i = 0; i < n; ++i) {
    pos += at(rt, sf_app_HvCanvas_sp_blk_size, i);
    // The table gives the room of the first eight blocks only, so the sum stops after index 7.
    if (i == 7) break;
  }
  int32_t result = 0;
  try {
    if (n < 5) {
      result = open_input(rt, scratchpad_url(pos, at(rt, sf_app_HvCanvas_sp_blk_size, n)));
      return result;
    }
    if (n >= 8) {
      // From block 8 on the blocks lie end to end by their sizes in sys_blk[43] onwards. Block 10
      // adds words 43 and 44, the sizes of blocks 8 and 9, and takes its own size from word 35 +
      // 10 = 45.
      for (int32_t i = 0; i <= n - 9; ++i) pos += sys(rt, 43 + i);
    }
    result = open_input(rt, scratchpad_url(pos, sys(rt, 35 + n)));
    int32_t inf = jar_inflater(rt, result);
    close_input(rt, result);
    // The old stream is closed by now, so a failure in the next step must return 0 and not that
    // stream.
    result = 0;
    result = jar_entry(rt, inf, "data.dat");
    jar_close(rt, inf);
  } catch (const JavaException&) {
  }
  return result;
}

// Loads event n, counted from 1, from one of four sources into ev_code. With n below 1 it returns
// at once and leaves the current event state as it was.
void TblLoad(DojaRuntime& rt, int32_t, int32_t n, int32_t src) {
  if (n < 1) return;
  sf_app_HvCanvas_ivent_no = n;
  const int32_t r = n - 1;
  int32_t buf = tovra::new_byte_array(rt, 4);
  sf_app_HvCanvas_ivent_src = src;
  sf_app_HvCanvas_ivent_mode = 0;
  sf_app_HvCanvas_ivent_pic = -1;
  try {
    int32_t in;
    switch (src) {
      case 1: in = SpBlockOpen(rt, 5); break;
      case 2: in = DataOpen(rt, 14); break;
      case 3: in = DataOpen(rt, 15); break;
      default: in = SpBlockOpen(rt, 7); break;
    }
    const int32_t count = at(rt, sf_app_HvCanvas_ev_src, src);
    if (count != 0) {
      // The sizes are already in ev_cache, so the count word and the size words are passed over: a
      // count of 10 skips 44 bytes.
      skip(rt, in, static_cast<int64_t>((count + 1) * 4));
    } else {
      const int32_t c = read_be32(rt, in, buf);
      at(rt, sf_app_HvCanvas_ev_src, src) = c;
      for (int32_t i = 0; i < at(rt, sf_app_HvCanvas_ev_src, src); ++i)
        at(rt, sf_app_HvCanvas_ev_cache, src, i) = read_be32(rt, in, buf);
    }
    // Sizes count words, not bytes. Event 3 adds the sizes of events 1 and 2 and skips four times
    // that sum.
    int32_t off = 0;
    for (int32_t i = 0; i < r; ++i) off += at(rt, sf_app_HvCanvas_ev_cache, src, i);
    skip(rt, in, static_cast<int64_t>(off * 4));
    for (int32_t k = 0; k < at(rt, sf_app_HvCanvas_ev_cache, src, r); ++k)
      at(rt, sf_app_HvCanvas_ev_code, k) = read_be32(rt, in, buf);
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
    // The event starts with whatever words were read.
  }
  // Outside the try, so the program counter and the flag are reset after a failed read too.
  for (int32_t i = 0; i < 4; ++i) at(rt, sf_app_HvCanvas_ev_tbl4, i) = 0;
  sf_app_HvCanvas_ivent_flg = 0;
  sf_app_HvCanvas_ivent_pc = 0;
}

void QuestNameLoad(DojaRuntime& rt, int32_t) {
  try {
    int32_t in = open_input(rt, scratchpad_url(sys(rt, 48) + kQuestTableOffset));
    int32_t buf = tovra::new_byte_array(rt, 30);
    for (int32_t i = 0; i < sf_app_HvCanvas_quest_cnt; ++i) {
      read_array(rt, in, buf);
      int32_t k = 0;
      while (k < 30 && tovra::baload(rt, buf, k) != 0) ++k;
      at(rt, sf_app_HvCanvas_quest_name, i) = string_of(rt, buf, 0, k);
      // A quest record takes 300 bytes: 30 for the name, which ends at the first zero byte or at
      // full length, and 270 for its three texts.
      skip(rt, in, 270);
    }
    close_input(rt, in);
  } catch (const JavaException&) {
  }
}

int32_t QuestTextOpen(DojaRuntime& rt, int32_t k) {
  try {
    // Each quest has three texts of 90 bytes after its name. k = 4 is the second text of quest 1:
    // 360 + 30 * 2 = 420, which equals 300 + 30 + 90.
    return open_input(rt, scratchpad_url(sys(rt, 48) + kQuestTableOffset + 90 * k + 30 * (k / 3 + 1)));
  } catch (const JavaException&) {
    return 0;
  }
}

// A negative idx loads the whole number table and ignores rec; otherwise the 16-byte name number
// rec goes into slot idx.
void TextLoad(DojaRuntime& rt, int32_t, int32_t idx, int32_t rec) {
  try {
    if (idx < 0) {
      int32_t in = DataOpen(rt, 30);
      int32_t buf = tovra::new_byte_array(rt, 4);
      // Fills 136 rows of five: word 7 goes to row 1, column 2.
      for (int32_t i = 0; i < 680; ++i) at(rt, sf_app_HvCanvas_txt_tbl, i / 5, i % 5) = read_be32(rt, in, buf);
      close_input(rt, in);
    } else {
      int32_t in = DataOpen(rt, 29);
      skip(rt, in, static_cast<int64_t>(16 * rec));
      int32_t buf = tovra::new_byte_array(rt, 16);
      read_array(rt, in, buf);
      int32_t k = 0;
      while (k < 16 && tovra::baload(rt, buf, k) != 0) ++k;
      at(rt, sf_app_HvCanvas_txt_name, idx) = string_of(rt, buf, 0, k);
      close_input(rt, in);
    }
  } catch (const JavaException&) {
  }
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
