// The first-run install (HvCanvas.DL) with its two downloads: one data slice
// (HvCanvas.DataGet) and the melody archive (HvCanvas.mldAddDL).
#include "games/common/install_guard.h"
#include "games/common/java_text.h"
#include "games/common/jlib.h"
#include "games/common/service_methods.h"
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/data/layout.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;
using tovra::games::JavaStringBuffer;

namespace {

constexpr int32_t kPiece = 128000;
constexpr int32_t kMelodyPos = 420624;
constexpr const char* kDataSliceUrl = kEnBuild ? "https://127.0.0.1/wp-json/qunvyr/sreg/dataget.php?path="
                                               : "http://127.0.0.1/i/sreg/dataget.php?path=";

int32_t startup_text(DojaRuntime& rt, int32_t canvas, int32_t i) { return at(rt, HvCanvas_msg(rt, canvas), i); }

void present(DojaRuntime& rt, int32_t percent) {
  ProgressDraw(rt, percent);
  unlock(rt, sf_app_HvCanvas_scr_g);
  lock(rt, sf_app_HvCanvas_scr_g);
}

// Steps 3 to 11 of the install. Returns false on any failure; the caller's
// guard then puts the ScratchPad back as it was.
bool install(DojaRuntime& rt, int32_t canvas, int32_t buffer) {
  const int32_t g = sf_app_HvCanvas_scr_g;
#if VYR_BUILD_EN
  EnOptReset(rt);
#else
  sf_app_HvCanvas_snd_vol = 2;
  sys(rt, 53) = 2;
#endif
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 75, 240, 90);
  set_rgb(rt, g, 255, 255, 255);
  StrDraw(rt, startup_text(rt, canvas, 11), 50, 115);
  ProgressDraw(rt, 0);
  unlock(rt, g);
  set_rgb(rt, g, 255, 255, 255);
  lock(rt, g);
  try {
    int32_t pos = layout::kDataHeaderPos;
    for (sf_app_HvCanvas_cnt_j = 0; sf_app_HvCanvas_cnt_j < 3; ++sf_app_HvCanvas_cnt_j) {
      const int32_t out = open_output(rt, scratchpad_url(pos, kPiece));
      JavaStringBuffer path(rt);
      path.str(sf_app_HvCanvas_src_url).lit("data/data%s.dat");
      const int32_t n = DataGet(rt, path.to_string(), kPiece * sf_app_HvCanvas_cnt_j, kPiece, 1, buffer);
      if (n < 0) {
        sf_app_HvCanvas_net_st = n;
        return false;
      }
      write_range(rt, out, buffer, 0, n);
      flush_output(rt, out);
      close_output(rt, out);
      java_gc(rt);
      pos += n;
      present(rt, (sf_app_HvCanvas_cnt_j + 1) * 30);
    }
    sys(rt, 48) = pos;
    ScenarioInstall(rt, canvas, 1);
    if (sf_app_HvCanvas_net_st != 0) {
      sf_app_HvCanvas_net_st = -1;
      return false;
    }
    if (mldAddDL(rt) < 0) {
      sf_app_HvCanvas_net_st = -1;
      return false;
    }
    present(rt, 100);
    const int32_t in = open_input_literal(rt, "scratchpad:///0;pos=3496,length=1024");
    for (int32_t i = 0; i < layout::kDataBlockCount; ++i) {
      const int32_t b = tovra::new_byte_array(rt, 4);
      // A header that does not arrive whole is a failed install, not sizes
      // made of stale bytes.
      if (read_array(rt, in, b) != 4) throw JavaException(1, "read", i, layout::kDataBlockCount);
      sys(rt, i) = be32(rt, b);
    }
    close_input(rt, in);
    java_gc(rt);
    // Blocks that would not fit the layout are refused now, while the old
    // image can still be put back.
    sys(rt, 49) = 1;
    if (!layout::system_block_fault(rt).empty()) {
      sys(rt, 49) = 0;
      sf_app_HvCanvas_net_st = -1;
      return false;
    }
    SysSave(rt);
    // SysSave reports no failure of its own: a write that did not reach the
    // overlay leaves it dirty.
    if (rt.dirty && !rt.sav_path.empty()) {
      sf_app_HvCanvas_net_st = -1;
      return false;
    }
  } catch (const JavaException&) {
    sf_app_HvCanvas_net_st = -1;
    return false;
  }
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 75, 240, 90);
  FlushWait(rt, canvas, 100);
  lock(rt, g);
  return true;
}

}  // namespace

int32_t DataGet(DojaRuntime& rt, int32_t path, int32_t offset, int32_t length, int32_t checkmodel, int32_t dst) {
  return tovra::games::HvCanvas_DataGet(rt, kDataSliceUrl, path, offset, length, checkmodel, dst, nullptr);
}

int32_t mldAddDL(DojaRuntime& rt) {
  const int32_t buffer = tovra::new_byte_array(rt, kPiece);
  try {
    JavaStringBuffer path(rt);
    path.str(tovra::games::source_url(rt, current_app(rt)))
        .lit("data/mld/mld%s.jar");
    at(rt, sf_app_HvCanvas_flag_tbl, 0) = kMelodyPos;
    const int32_t n = DataGet(rt, path.to_string(), 0, kPiece, 1, buffer);
    if (n < 0) return -1;
    at(rt, sf_app_HvCanvas_flag_tbl, 1) = n;
    tovra::games::HvCanvas_SpSave(rt, buffer, at(rt, sf_app_HvCanvas_flag_tbl, 0), n);
    return 0;
  } catch (const JavaException& e) {
    JavaStringBuffer line(rt);
    java_println(rt, line.lit("!!! mldAddDL e:").obj(e.ref).to_string());
    return -1;
  }
}

void DL(DojaRuntime& rt, int32_t canvas) {
  const int32_t g = sf_app_HvCanvas_scr_g;
  sf_app_HvCanvas_net_st = 0;
  const int32_t buffer = tovra::new_byte_array(rt, kPiece);
  sf_app_HvCanvas_mill = tovra::games::java_current_time_millis(rt);
  sf_app_HvCanvas_mill = sf_app_HvCanvas_mill / 10000;
  if (sys(rt, 49) == 0) {
    tovra::games::InstallGuard guard(rt);
    const std::vector<int32_t> sys_before = [&] {
      std::vector<int32_t> v(100);
      for (int32_t i = 0; i < 100; ++i) v[i] = sys(rt, i);
      return v;
    }();
    if (!install(rt, canvas, buffer)) {
      // The block in memory goes back with the image.
      for (int32_t i = 0; i < 100; ++i) sys(rt, i) = sys_before[i];
      if (sf_app_HvCanvas_net_st >= 0) sf_app_HvCanvas_net_st = -1;
      return;
    }
    guard.commit();
  }
  set_rgb(rt, g, 0, 0, 0);
  fill_rect(rt, g, 0, 75, 240, 90);
  set_rgb(rt, g, 255, 255, 255);
  const int32_t t = startup_text(rt, canvas, 13);
  StrDraw(rt, t, (240 - string_width(rt, sf_app_HvCanvas_font, t)) / 2, 110);
  ProgressDraw(rt, 0);
  ImgSetup(rt);
  java_gc(rt);
}

}  // namespace vyr::VYR_NS::HvCanvas
