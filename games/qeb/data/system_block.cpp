// The system block at ScratchPad 0 and the flag array at 409600, and the
// check that the regions the system block describes fit together.
#include <string>
#include <vector>

#include "games/common/jlib.h"
#include "games/common/scratchpad_access.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS {

using tovra::DojaRuntime;
using tovra::JavaException;
using namespace tovra::games;

namespace {
constexpr int32_t kFlagPos = 409600;
constexpr const char* kSysUrl = "scratchpad:///0;pos=0,length=300";
// The downloaded data blocks follow their 37 lengths from here.
constexpr int64_t kDataBlockPos = 3544;
// The scenario area's last file, the ranking battle file, starts this far
// past the area's base.
constexpr int64_t kScenarioReach = 37120;

// Why the system block cannot describe this image, or empty. Every data and
// scenario block is opened at the places it gives: a block that would run
// into the flags, or back over the data before it, is refused here.
std::string system_block_fault(DojaRuntime& rt) {
  if (sys(rt, 49) == 0) return std::string();  // nothing installed: every block is empty
  std::vector<int32_t> lengths;
  for (int32_t n = 0; n < 37; ++n) lengths.push_back(sys(rt, n));
  std::string fault = data_blocks_fault(lengths, kDataBlockPos, sys(rt, 48), kScenarioReach, kFlagPos, "scenario");
  if (!fault.empty()) return fault;
  for (int32_t n = 40; n < 48; ++n)
    if (sys(rt, n) < 0) return "scenario block " + std::to_string(n - 35) + " has a negative length";
  return std::string();
}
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
  const std::string fault = system_block_fault(rt);
  if (!fault.empty()) tovra::games::refuse_system_block(rt, "[QeB]", fault);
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
