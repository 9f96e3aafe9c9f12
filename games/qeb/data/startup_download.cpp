// The start-up data download (HvCanvas.DL) with its boot-log rows, and the
// chapter install (HvCanvas.ScenarioInstall).
#include "games/common/java_text.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::HvCanvas {

using tovra::baload;
using tovra::DojaRuntime;
using tovra::iaload;
using tovra::JavaException;
using tovra::games::java_gc;
using tovra::games::java_println;
using tovra::games::JavaStringBuffer;
using tovra::games::jcall;
using tovra::games::jcall_int;

namespace {

constexpr const char* kGraphics = "com/nttdocomo/ui/Graphics";
constexpr const char* kConnector = "javax/microedition/io/Connector";
constexpr const char* kOut = "java/io/OutputStream";
constexpr int32_t kUnit = 128000;
constexpr int32_t kDataPos = 3396;
// x of the expanding rows' left tick, frame and ground (the EN rows sit to
// the right of its longer labels).
constexpr int32_t kRowX = kEnBuild ? 16 : 0;

struct Screen {
  DojaRuntime& rt;
  int32_t g = sf_app_HvCanvas_scr_g;
  void color(int32_t r, int32_t gr, int32_t b) {
    const int32_t c = jcall_int(rt, kGraphics, "getColorOfRGB", "(III)I", r, gr, b);
    jcall(rt, kGraphics, "setColor", "(I)V", g, c);
  }
  void grey() { color(170, 170, 170); }
  void dark_grey() { color(80, 80, 80); }
  void black() { color(0, 0, 0); }
  void white() { color(255, 255, 255); }
  void green() { color(0, 255, 0); }
  void fill(int32_t x, int32_t y, int32_t w, int32_t h) { jcall(rt, kGraphics, "fillRect", "(IIII)V", g, x, y, w, h); }
  void lock() { jcall(rt, kGraphics, "lock", "()V", g); }
  void unlock() { jcall(rt, kGraphics, "unlock", "(Z)V", g, int32_t{1}); }
};

int32_t boot_text(DojaRuntime& rt, int32_t canvas, int32_t i) { return *iaload(rt, HvCanvas_boot_mes(rt, canvas), i); }

int32_t scratchpad_url(DojaRuntime& rt, int32_t pos, int32_t length, bool with_length) {
  JavaStringBuffer sb(rt);
  sb.lit("scratchpad:///0;pos=").num(pos);
  if (with_length) sb.lit(",length=").num(length);
  return sb.to_string();
}

int32_t open_output(DojaRuntime& rt, int32_t url) {
  return jcall_int(rt, kConnector, "openOutputStream", "(Ljava/lang/String;)Ljava/io/OutputStream;", url);
}

void write_flush_close(DojaRuntime& rt, int32_t out, int32_t array, int32_t off, int32_t len) {
  jcall(rt, kOut, "write", "([BII)V", out, array, off, len);
  jcall(rt, kOut, "flush", "()V", out);
  jcall(rt, kOut, "close", "()V", out);
}

int32_t scenario_file(DojaRuntime& rt, int32_t chapter, const char* name) {
  JavaStringBuffer sb(rt);
  return sb.lit("resource:///data/scenario/").num(chapter).lit(name).to_string();
}

}  // namespace

void DL(DojaRuntime& rt, int32_t canvas) {
  Screen s{rt};
  sf_app_HvCanvas_io_st = 0;
  int32_t pos = kDataPos;
  const int32_t array = tovra::new_byte_array(rt, kUnit);
  const int32_t stamp = static_cast<int32_t>(tovra::games::java_current_time_millis(rt) / 10000);
  if (*iaload(rt, sf_app_HvCanvas_sys_blk, 49) == 0) {
    if constexpr (kEnBuild) {
#if QEB_BUILD_EN
      EnStatClear(rt, canvas);
#endif
    } else {
      sf_app_HvCanvas_snd_lv = 1;
      *iaload(rt, sf_app_HvCanvas_sys_blk, 53) = 1;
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
      for (sf_app_HvCanvas_loop_i = 0; sf_app_HvCanvas_loop_i < 3; ++sf_app_HvCanvas_loop_i) {
        const int32_t out = open_output(rt, scratchpad_url(rt, pos, kUnit, true));
        JavaStringBuffer path(rt);
        path.str(sf_app_HvCanvas_src_url).lit("data/data%s.dat");
        const int32_t n = DataGet(rt, path.to_string(), kUnit * sf_app_HvCanvas_loop_i, kUnit, 1, array);
        if (n < 0) {
          sf_app_HvCanvas_io_st = -1;  // this unit's stream is dropped unwritten
          return;
        }
        write_flush_close(rt, out, array, 0, n);
        pos += n;
        s.fill(60, 111, (sf_app_HvCanvas_loop_i + 1) * 100 / 3, 2);
        s.unlock();
        s.lock();
      }
      *iaload(rt, sf_app_HvCanvas_sys_blk, 48) = pos;
      ScenarioInstall(rt, canvas, 1);
      if (sf_app_HvCanvas_io_st != 0) {
        sf_app_HvCanvas_io_st = -1;
        return;
      }
      if (mldAddDL(rt, canvas) < 0) {
        sf_app_HvCanvas_io_st = -1;
        return;
      }
      s.fill(60, 111, 120, 2);
      s.black();
      s.fill(150, 90, 240, 16);
      s.green();
      StrDraw(rt, boot_text(rt, canvas, 4), 150, 105);
      FlushWait(rt, canvas, 500);
      try {
        const int32_t in = jcall_int(rt, kConnector, "openDataInputStream",
                                     "(Ljava/lang/String;)Ljava/io/DataInputStream;",
                                     tovra::new_string_literal(rt, "scratchpad:///0;pos=3396,length=1024"));
        for (int32_t i = 0; i < 37; ++i) {
          const int32_t v = jcall_int(rt, "java/io/DataInputStream", "readInt", "()I", in);
          *iaload(rt, sf_app_HvCanvas_sys_blk, i) = v;
        }
        jcall(rt, "java/io/DataInputStream", "close", "()V", in);
      } catch (const JavaException&) {
        sf_app_HvCanvas_io_st = -1;
        return;
      }
      *iaload(rt, sf_app_HvCanvas_sys_blk, 49) = 1;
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
  const int32_t array = tovra::new_byte_array(rt, 20480);
  sf_app_HvCanvas_io_st = 0;
  int32_t out = 0;  // the stream open now, 0 once closed
  auto write_at = [&](int32_t pos, int32_t off, int32_t len) {
    out = open_output(rt, scratchpad_url(rt, pos, 0, false));
    write_flush_close(rt, out, array, off, len);
    out = 0;
  };
  try {
    int32_t n = ResRead(rt, scenario_file(rt, chapter, "/m.dat"), array);
    const int32_t base = *iaload(rt, sf_app_HvCanvas_sys_blk, 48);
    if (chapter == 1) {
      write_at(base, 0, n);
    } else {
      QuestPatch(rt, canvas, 0);
      write_at(base, 0, 836);
      for (int32_t i = 0; i < 69; ++i) write_at(base + 868 + 48 * i, 836 + 12 * i, 12);
      for (int32_t i = 0; i < 4; ++i) {
        const int32_t r = baload(rt, array, 1664 + i);
        if (r < 100) *iaload(rt, *iaload(rt, sf_app_HvCanvas_ev_tbl_a, r), 3) = 1;
        if (chapter == 7) *iaload(rt, *iaload(rt, sf_app_HvCanvas_ev_tbl_a, 9), 3) = 1;
        const int32_t v = baload(rt, array, 1668 + i);
        if ((v & 0x7F) < 100) *iaload(rt, *iaload(rt, sf_app_HvCanvas_ev_tbl_b, v & 0x7F), (v >> 7) & 1) = 0;
      }
      for (int32_t i = 0; i < 69; ++i) {
        const int32_t row = *iaload(rt, sf_app_HvCanvas_ev_tbl_c, i);
        *iaload(rt, row, 0) = baload(rt, array, 1675 + 4 * i);
        *iaload(rt, row, 1) = baload(rt, array, 1674 + 4 * i);
        *iaload(rt, row, 2) = baload(rt, array, 1673 + 4 * i);
      }
      QuestPatch(rt, canvas, 1);
    }
    n = ResRead(rt, scenario_file(rt, chapter, "/e.jar"), array);
    if (n < 0) {
      sf_app_HvCanvas_io_st = 1;
      return 1;
    }
    out = open_output(rt, scratchpad_url(rt, base + 8520, 0, false));
    *iaload(rt, sf_app_HvCanvas_sys_blk, 42) = n;
    write_flush_close(rt, out, array, 0, n);
    out = 0;
    n = ResRead(rt, scenario_file(rt, chapter, "/s.dat"), array);
    if (n < 0) {
      sf_app_HvCanvas_io_st = 1;
      return 1;
    }
    out = open_output(rt, scratchpad_url(rt, base + 13640, 0, false));
    for (int32_t i = 0; i < 5; ++i) {
      const int32_t v = (baload(rt, array, 4 * i) & 255) << 24 | (baload(rt, array, 4 * i + 1) & 255) << 16 |
                        (baload(rt, array, 4 * i + 2) & 255) << 8 | (baload(rt, array, 4 * i + 3) & 255);
      *iaload(rt, sf_app_HvCanvas_sys_blk, 43 + i) = v;
    }
    write_flush_close(rt, out, array, 20, n - 20);
    out = 0;
    *iaload(rt, sf_app_HvCanvas_ev_src, 0) = 0;
    sf_app_HvCanvas_ev_cnt_a = 0;
    SysSave(rt);
    return sf_app_HvCanvas_io_st;
  } catch (const JavaException&) {
    if (out != 0) {
      try {
        jcall(rt, kOut, "close", "()V", out);
      } catch (const JavaException&) {
      }
    }
    sf_app_HvCanvas_io_st = 1;
    return 1;
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
