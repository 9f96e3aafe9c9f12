// The system block at ScratchPad 0 and the flag array at 409600.
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
using tovra::JavaException;
using namespace tovra::games;

namespace {
constexpr int32_t kFlagPos = 409600;
constexpr const char* kSysUrl = "scratchpad:///0;pos=0,length=300";
}  // namespace

namespace HvCanvas {

void SysLoad(DojaRuntime& rt) {
  try {
    int32_t in = open_data_input(rt, kSysUrl);
    for (int32_t i = 0; i < 75; ++i) sys(rt, i) = read_int(rt, in);
    close_data_input(rt, in);
    java_gc(rt);
    sf_app_HvCanvas_snd_lv = sys(rt, 53);
#if QEB_BUILD_EN
    sf_app_HvCanvas_bas_max_flg = sys(rt, 70);
#endif
  } catch (const JavaException&) {
    // A short image keeps the entries read so far.
  }
  FlagLoad(rt);
}

void SysSave(DojaRuntime& rt) {
  try {
    int32_t out = open_data_output(rt, kSysUrl);
    for (int32_t i = 0; i < 75; ++i) write_int(rt, out, sys(rt, i));
    flush_data_output(rt, out);
    close_data_output(rt, out);
    java_gc(rt);
  } catch (const JavaException&) {
  }
  FlagSave(rt);
}

int32_t FlagLoad(DojaRuntime& rt) {
  const int32_t n = tovra::games::length(rt, sf_app_HvCanvas_mld_flg);
  int32_t bytes = tovra::new_byte_array(rt, 4 * n);
  const int32_t r = SpLoad(rt, bytes, kFlagPos, 4 * n);
  for (int32_t i = 0; i < n; ++i) at(rt, sf_app_HvCanvas_mld_flg, i) = IntGet(rt, bytes, 4 * i);
  return r;
}

int32_t FlagSave(DojaRuntime& rt) {
  return SpIntSave(rt, sf_app_HvCanvas_mld_flg, kFlagPos,
                   tovra::games::length(rt, sf_app_HvCanvas_mld_flg));
}

}  // namespace HvCanvas
}  // namespace qeb::QEB_NS
