// The start-up data download (HvCanvas.DL) with its boot-log rows, and the
// chapter install (HvCanvas.ScenarioInstall). Both are all-or-nothing: every
// unit and file is fetched and checked before the first ScratchPad write, and
// the system block, which says what is installed, is written last. A run that
// fails leaves the ScratchPad as it was; one cut off during the writes leaves
// a marker that makes the next start install again (sys_blk[49] still 0, or
// sys_blk[39] set by the chapter update).
#include <vector>

#include "games/common/java_text.h"
#include "games/common/jio.h"
#include "games/common/jlib.h"
#include "games/qeb/classes.h"
#include "games/qeb/data/downloads.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::HvCanvas {

using tovra::baload;
using tovra::bastore;
using tovra::DojaRuntime;
using tovra::iaload;
using tovra::JavaException;
using tovra::games::java_gc;
using tovra::games::java_println;
using tovra::games::JavaStringBuffer;

namespace {

constexpr int32_t kUnit = 128000;
constexpr int32_t kUnits = 3;
constexpr int32_t kDataPos = 3396;
constexpr int32_t kBlockSizes = 37;  // big-endian ints at the head of the data file
// x of the expanding rows' left tick, frame and ground (the EN rows sit to
// the right of its longer labels).
constexpr int32_t kRowX = kEnBuild ? 16 : 0;

// A chapter file counts up to this many bytes (one read into the buffer).
constexpr int32_t kFileBuffer = 20480;
// The scenario area, counted from its base sys_blk[48].
constexpr int32_t kHeadBlocks = 4424;   // blocks 0..4: all of chapter 1's m.dat
constexpr int32_t kLaterHead = 1948;    // the bytes a later chapter's m.dat is read to
constexpr int32_t kTownBlocks = 836;    // blocks 0..2, which a later chapter replaces
constexpr int32_t kBlock7 = 8520;
constexpr int32_t kBlocks8 = 13640;     // blocks 8..12, up to the quest texts
constexpr int32_t kFlagPos = 409600;    // the scenario area ends before the flag array

struct Screen {
  DojaRuntime& rt;
  int32_t g = sf_app_HvCanvas_scr_g;
  void color(int32_t r, int32_t gr, int32_t b) {
    const int32_t c = tovra::games::rgb(rt, r, gr, b);
    tovra::games::set_color(rt, g, c);
  }
  void grey() { color(170, 170, 170); }
  void dark_grey() { color(80, 80, 80); }
  void black() { color(0, 0, 0); }
  void white() { color(255, 255, 255); }
  void green() { color(0, 255, 0); }
  void fill(int32_t x, int32_t y, int32_t w, int32_t h) { tovra::games::fill_rect(rt, g, x, y, w, h); }
  void lock() { tovra::games::lock(rt, g); }
  void unlock() { tovra::games::unlock(rt, g); }
};

int32_t boot_text(DojaRuntime& rt, int32_t canvas, int32_t i) { return *iaload(rt, HvCanvas_boot_mes(rt, canvas), i); }

int32_t scratchpad_url(DojaRuntime& rt, int32_t pos, int32_t length, bool with_length) {
  JavaStringBuffer sb(rt);
  sb.lit("scratchpad:///0;pos=").num(pos);
  if (with_length) sb.lit(",length=").num(length);
  return sb.to_string();
}

int32_t open_output(DojaRuntime& rt, int32_t url) {
  return tovra::games::open_output(rt, url);
}

void write_flush_close(DojaRuntime& rt, int32_t out, int32_t array, int32_t off, int32_t len) {
  tovra::games::write_range(rt, out, array, off, len);
  tovra::games::flush_output(rt, out);
  tovra::games::close_output(rt, out);
}

int32_t scenario_file(DojaRuntime& rt, int32_t chapter, const char* name) {
  JavaStringBuffer sb(rt);
  return sb.lit("resource:///data/scenario/").num(chapter).lit(name).to_string();
}

// One chapter install, read and checked in full before anything is written:
// the scenario area from its base as it is to be, and the memory changes that
// follow the write (their indices already checked).
struct StagedChapter {
  struct Set {
    int32_t array, index, value;
  };
  int32_t base = 0;
  int32_t image = 0;  // byte array
  int32_t length = 0;
  int32_t e_len = 0;
  int32_t sizes[5] = {};
  std::vector<Set> sets;
};

struct ChapterFile {
  int32_t bytes = 0, n = 0;
};

ChapterFile read_chapter_file(DojaRuntime& rt, int32_t chapter, const char* name) {
  ChapterFile f;
  f.bytes = tovra::new_byte_array(rt, kFileBuffer);
  f.n = ResRead(rt, scenario_file(rt, chapter, name), f.bytes);
  return f;
}

void copy_bytes(DojaRuntime& rt, int32_t from, int32_t from_off, int32_t to, int32_t to_off, int32_t n) {
  for (int32_t i = 0; i < n; ++i) bastore(rt, to, to_off + i, baload(rt, from, from_off + i));
}

// Element [row][col] of a 2-level table takes value, when both indices exist.
bool stage_set(DojaRuntime& rt, StagedChapter& st, int32_t table, int32_t row, int32_t col, int32_t value) {
  if (row < 0 || row >= tovra::array_length(rt, table)) return false;
  const int32_t r = *iaload(rt, table, row);
  if (col < 0 || col >= tovra::array_length(rt, r)) return false;
  st.sets.push_back({r, col, value});
  return true;
}

// Reads the three files of a chapter and builds what its install writes at
// base; false when a file is missing or empty, or a count or length does not
// fit its blocks (nothing has changed then but quest_buf, read afresh from
// the stored block 0).
bool stage_chapter(DojaRuntime& rt, int32_t canvas, int32_t chapter, int32_t base, StagedChapter& st) {
  const ChapterFile m = read_chapter_file(rt, chapter, "/m.dat");
  const ChapterFile e = read_chapter_file(rt, chapter, "/e.jar");
  const ChapterFile s = read_chapter_file(rt, chapter, "/s.dat");
  if (m.n <= 0 || e.n <= 0 || s.n < 20) return false;
  if (chapter == 1 ? m.n > kHeadBlocks : m.n < kLaterHead) return false;
  if (e.n > kBlocks8 - kBlock7) return false;
  int64_t packed = 0;
  for (int32_t i = 0; i < 5; ++i) {
    st.sizes[i] = tovra::games::be32(rt, s.bytes, 4 * i);
    if (st.sizes[i] < 0) return false;
    packed += st.sizes[i];
  }
  if (packed > s.n - 20) return false;
  st.base = base;
  st.e_len = e.n;
  st.length = kBlocks8 + s.n - 20;
  if (base <= 0 || static_cast<int64_t>(base) + st.length > kFlagPos) return false;

  if (chapter != 1) {
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t r = baload(rt, m.bytes, 1664 + i);
      if (r < 100 && !stage_set(rt, st, sf_app_HvCanvas_ev_tbl_a, r, 3, 1)) return false;
      if (chapter == 7) stage_set(rt, st, sf_app_HvCanvas_ev_tbl_a, 9, 3, 1);
      const int32_t v = baload(rt, m.bytes, 1668 + i);
      if ((v & 0x7F) < 100 && !stage_set(rt, st, sf_app_HvCanvas_ev_tbl_b, v & 0x7F, (v >> 7) & 1, 0)) return false;
    }
    for (int32_t i = 0; i < 69; ++i) {
      for (int32_t k = 0; k < 3; ++k)
        if (!stage_set(rt, st, sf_app_HvCanvas_ev_tbl_c, i, k, baload(rt, m.bytes, 1675 - k + 4 * i))) return false;
    }
  }

  // The area as stored, so that what the install leaves alone stays.
  st.image = tovra::new_byte_array(rt, st.length);
  {
    JavaStringBuffer url(rt);
    const int32_t in = tovra::games::open_input(rt, url.lit("scratchpad:///0;pos=").num(base).lit(",length=").num(st.length).to_string());
    const int32_t got = tovra::games::read_range(rt, in, st.image, int32_t{0}, st.length);
    tovra::games::close_input(rt, in);
    if (got != st.length) return false;  // the image ends inside the area
  }
  if (chapter == 1) {
    copy_bytes(rt, m.bytes, 0, st.image, 0, m.n);
  } else {
    // The two words of each town record that the game keeps (quest patches)
    // survive the new blocks 0..2.
    QuestPatch(rt, canvas, 0);
    copy_bytes(rt, m.bytes, 0, st.image, 0, kTownBlocks);
    for (int32_t t = 0; t < 20; ++t) {
      copy_bytes(rt, sf_app_HvCanvas_quest_buf, 8 * t, st.image, 12 + 36 * t, 4);
      copy_bytes(rt, sf_app_HvCanvas_quest_buf, 8 * t + 4, st.image, 28 + 36 * t, 4);
    }
    for (int32_t i = 0; i < 69; ++i) copy_bytes(rt, m.bytes, 836 + 12 * i, st.image, 868 + 48 * i, 12);
  }
  copy_bytes(rt, e.bytes, 0, st.image, kBlock7, e.n);
  copy_bytes(rt, s.bytes, 20, st.image, kBlocks8, s.n - 20);
  return true;
}

// Writes a staged chapter in one stream and brings memory up to it; the
// caller saves the system block. `out` holds the stream while it is open.
void commit_chapter(DojaRuntime& rt, const StagedChapter& st, int32_t& out) {
  out = open_output(rt, scratchpad_url(rt, st.base, 0, false));
  write_flush_close(rt, out, st.image, 0, st.length);
  out = 0;
  java_gc(rt);
  for (const StagedChapter::Set& c : st.sets) *iaload(rt, c.array, c.index) = c.value;
  sys(rt, 42) = st.e_len;
  for (int32_t i = 0; i < 5; ++i) sys(rt, 43 + i) = st.sizes[i];
  *iaload(rt, sf_app_HvCanvas_ev_src, 0) = 0;
  sf_app_HvCanvas_ev_cnt_a = 0;
}

}  // namespace

void DL(DojaRuntime& rt, int32_t canvas) {
  Screen s{rt};
  sf_app_HvCanvas_io_st = 0;
  const int32_t stamp = static_cast<int32_t>(tovra::games::java_current_time_millis(rt) / 10000);
  if (sys(rt, 49) == 0) {
    if constexpr (kEnBuild) {
#if QEB_BUILD_EN
      EnStatClear(rt, canvas);
#endif
    } else {
      sf_app_HvCanvas_snd_lv = 1;
      sys(rt, 53) = 1;
    }
    s.grey();
    StrDraw(rt, boot_text(rt, canvas, 5), 5, 105);
    StrDraw(rt, boot_text(rt, canvas, 3), 150, 105);
    s.fill(58, 110, 2, 4);
    s.fill(180, 110, 2, 4);
    s.black();
    s.fill(59, 111, 122, 2);
    s.dark_grey();
    s.fill(60, 111, 120, 2);
    s.unlock();
    sf_app_HvCanvas_dl_time = stamp;
    s.white();
    s.lock();
    try {
      int32_t units[kUnits];
      int32_t counts[kUnits];
      int32_t received = 0;
      for (sf_app_HvCanvas_loop_i = 0; sf_app_HvCanvas_loop_i < kUnits; ++sf_app_HvCanvas_loop_i) {
        const int32_t k = sf_app_HvCanvas_loop_i;
        units[k] = tovra::new_byte_array(rt, kUnit);
        JavaStringBuffer path(rt);
        path.str(sf_app_HvCanvas_src_url).lit("data/data%s.dat");
        counts[k] = DataGet(rt, path.to_string(), kUnit * k, kUnit, 1, units[k]);
        // Units are asked for at fixed offsets: one but the last that came
        // short would leave a gap, and the data file would be misplaced.
        if (counts[k] < 0 || (k < kUnits - 1 && counts[k] < kUnit)) {
          sf_app_HvCanvas_io_st = -1;
          return;
        }
        received += counts[k];
        s.fill(60, 111, (k + 1) * 100 / 3, 2);
        s.unlock();
        s.lock();
      }
      const int32_t base = kDataPos + received;
      StagedChapter chapter;
      if (!stage_chapter(rt, canvas, 1, base, chapter)) {
        sf_app_HvCanvas_io_st = -1;
        return;
      }
      const int32_t melody = tovra::new_byte_array(rt, kUnit);
      const int32_t melody_n = data::melody_fetch(rt, melody);
      if (melody_n < 0) {
        sf_app_HvCanvas_io_st = -1;
        return;
      }
      s.fill(60, 111, 120, 2);
      s.black();
      s.fill(150, 90, 240, 16);
      s.green();
      StrDraw(rt, boot_text(rt, canvas, 4), 150, 105);
      FlushWait(rt, canvas, 500);
      // The block-size table at the head of the data file: every block must
      // lie inside what was received.
      int32_t sizes[kBlockSizes];
      int64_t end = 4 * kBlockSizes;
      for (int32_t i = 0; i < kBlockSizes; ++i) {
        sizes[i] = tovra::games::be32(rt, units[0], 4 * i);
        end += sizes[i];
        if (sizes[i] < 0 || end > received) {
          sf_app_HvCanvas_io_st = -1;
          return;
        }
      }

      int32_t pos = kDataPos;
      for (int32_t k = 0; k < kUnits; ++k) {
        const int32_t out = open_output(rt, scratchpad_url(rt, pos, kUnit, true));
        write_flush_close(rt, out, units[k], 0, counts[k]);
        pos += counts[k];
      }
      sys(rt, 48) = base;
      int32_t out = 0;
      commit_chapter(rt, chapter, out);
      data::melody_store(rt, melody, melody_n);
      for (int32_t i = 0; i < kBlockSizes; ++i) sys(rt, i) = sizes[i];
      sys(rt, 49) = 1;
      SysSave(rt);
    } catch (const JavaException& e) {
      JavaStringBuffer line(rt);
      java_println(rt, line.lit("DL e:").obj(e.ref).to_string());
      sf_app_HvCanvas_io_st = -1;
      return;
    }
    s.lock();
    s.black();
    s.fill(0, 76, 240, 16);
    FlushWait(rt, canvas, 300);
    s.fill(0, 90, 240, 16);
    FlushWait(rt, canvas, 300);
    s.fill(0, 90, 240, 40);
    FlushWait(rt, canvas, 300);
  } else {
    s.black();
    s.fill(0, 76, 240, 16);
    FlushWait(rt, canvas, 300);
  }
  s.grey();
  StrDraw(rt, boot_text(rt, canvas, 6), 5, 90);
  FlushWait(rt, canvas, 300);
  for (int32_t j = 0; j < 4; ++j) {
    s.grey();
    StrDraw(rt, boot_text(rt, canvas, 7 + j), 15, 105 + 15 * j);
    s.fill(93 + kRowX, 97 + 15 * j, 2, 4);
    s.fill(195 + kRowX, 97 + 15 * j, 2, 4);
    s.black();
    s.fill(94 + kRowX, 98 + 15 * j, 102, 2);
    s.dark_grey();
    s.fill(95 + kRowX, 98 + 15 * j, 100, 2);
    if (j < 3) FlushWait(rt, canvas, 150);
  }
  ScreenClear(rt, canvas);
  s.unlock();
  s.white();
  SprLoad(rt, canvas);
}

int32_t ScenarioInstall(DojaRuntime& rt, int32_t canvas, int32_t chapter) {
  sf_app_HvCanvas_io_st = 0;
  int32_t out = 0;  // the stream open now, 0 once closed
  try {
    StagedChapter st;
    if (!stage_chapter(rt, canvas, chapter, sys(rt, 48), st)) {
      sf_app_HvCanvas_io_st = 1;
      return 1;
    }
    commit_chapter(rt, st, out);
    SysSave(rt);
    return sf_app_HvCanvas_io_st;
  } catch (const JavaException&) {
    if (out != 0) {
      try {
        tovra::games::close_output(rt, out);
      } catch (const JavaException&) {
      }
    }
    sf_app_HvCanvas_io_st = 1;
    return 1;
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
