// The service's address (HvCanvas.urlSet), one data-slice fetch
// (HvCanvas.DataGet), the melody archive download (HvCanvas.mldAddDL) and the
// EN build's first-install reset (HvCanvas.EnStatClear).
#include "games/common/java_text.h"
#include "games/common/jlib.h"
#include "games/common/service_methods.h"
#include "games/qeb/data/downloads.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "runtime/doja_runtime.h"

namespace qeb::QEB_NS::HvCanvas {

using tovra::DojaRuntime;
using tovra::iaload;
using tovra::JavaException;
using tovra::games::java_println;
using tovra::games::JavaStringBuffer;

namespace {

// Serves both as the size of the melody buffer and as the length asked for, so an answer of the
// requested length fits.
constexpr int32_t kUnit = 128000;
constexpr int32_t kMelodyPos = 420624;

// The data-slice script: the build's fixed service host (the routing goes by
// path and query alone) and path.
constexpr const char* kDataSliceUrl = kEnBuild ? "https://127.0.0.1/wp-json/qunqeb/sreg/dataget.php?path="
                                               : "http://127.0.0.1/i/sreg/dataget.php?path=";

int32_t source_url(DojaRuntime& rt) {
  const int32_t app = tovra::games::current_app(rt);
  return tovra::games::source_url(rt, app);
}

}  // namespace

// Builds the service address from the host in the application's source URL and notes whether the
// start parameter has changed since the last run.
void urlSet(DojaRuntime& rt, int32_t canvas) {
  try {
    const int32_t pieces = UrlCut(rt, source_url(rt), '/');
    JavaStringBuffer url(rt);
    url.lit(kEnBuild ? "https://" : "http://").str(*iaload(rt, pieces, 2));
    sf_app_HvCanvas_srv_url = url.to_string();
    const int32_t app = tovra::games::current_app(rt);
    const int32_t args = tovra::games::app_args(rt, app);
    sf_app_HvCanvas_app_param = *iaload(rt, args, 0);
    const int32_t stored = SpStrLoad(rt, canvas, 0);
    // A changed parameter also resets mld_flg[2] and mld_flg[3] and saves the flags.
    if (tovra::games::string_equals(rt, sf_app_HvCanvas_app_param, stored) == 0) {
      *iaload(rt, sf_app_HvCanvas_mld_flg, 2) = 0;
      *iaload(rt, sf_app_HvCanvas_mld_flg, 3) = 0;
      SpStrSave(rt, canvas, sf_app_HvCanvas_app_param, 1);
      FlagSave(rt);
    }
    // Written last, since slot 0 is what the comparison reads: if an earlier step fails, the next
    // run still sees the change.
    SpStrSave(rt, canvas, sf_app_HvCanvas_app_param, 0);
  } catch (const JavaException& e) {
    JavaStringBuffer line(rt);
    java_println(rt, line.lit("urlSet e:").obj(e.ref).to_string());
  }
}

int32_t DataGet(DojaRuntime& rt, int32_t path, int32_t offset, int32_t length, int32_t checkmodel, int32_t array) {
  return tovra::games::HvCanvas_DataGet(rt, kDataSliceUrl, path, offset, length, checkmodel, array, "e:");
}

// Returns 0 once the archive is stored and -1 on a failed request or an exception, which is logged
// and goes no further.
int32_t mldAddDL(DojaRuntime& rt, int32_t canvas) {
  (void)canvas;
  const int32_t buffer = tovra::new_byte_array(rt, kUnit);
  try {
    *iaload(rt, sf_app_HvCanvas_mld_flg, 0) = kMelodyPos;
    const int32_t n = data::melody_fetch(rt, buffer);
    // Only a negative count is a failure; a count of 0 is stored like any other.
    if (n >= 0) {
      data::melody_store(rt, buffer, n);
      return 0;
    }
    return -1;
  } catch (const JavaException& e) {
    JavaStringBuffer line(rt);
    java_println(rt, line.lit("!!! mldAddDL e:").obj(e.ref).to_string());
    return -1;
  }
}

#if QEB_BUILD_EN
// Sets each setting twice, in its static and in its word of sys_blk, so that the two agree.
void EnStatClear(DojaRuntime& rt, int32_t) {
  sf_app_HvCanvas_snd_lv = 1;
  sys(rt, 53) = 1;
  sf_app_HvCanvas_bas_max_flg = 0;
  sys(rt, 70) = 0;
}
#endif

}  // namespace qeb::QEB_NS::HvCanvas

namespace qeb::QEB_NS::data {

int32_t melody_fetch(tovra::DojaRuntime& rt, int32_t buffer) {
  tovra::games::JavaStringBuffer path(rt);
  // The "%s" is appended as it stands and goes into the request unreplaced.
  const int32_t p = path.str(HvCanvas::source_url(rt)).lit("data/mld/mld%s.jar").to_string();
  return HvCanvas::DataGet(rt, p, 0, HvCanvas::kUnit, 1, buffer);
}

// Sets the position itself, because it can also be called without mldAddDL. Only the first n bytes
// of the buffer are meant for the ScratchPad.
void melody_store(tovra::DojaRuntime& rt, int32_t buffer, int32_t n) {
  *tovra::iaload(rt, sf_app_HvCanvas_mld_flg, 0) = HvCanvas::kMelodyPos;
  *tovra::iaload(rt, sf_app_HvCanvas_mld_flg, 1) = n;
  HvCanvas::SpSave(rt, buffer, HvCanvas::kMelodyPos, n);
}

}  // namespace qeb::QEB_NS::data
