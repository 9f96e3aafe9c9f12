// The system block at ScratchPad 0 and the flag array at 409600, and the
// check that the regions the system block describes fit together.
#include <string>
#include <vector>

#include "games/common/scratchpad_access.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/data/layout.h"

namespace vyr::VYR_NS {

using namespace data;

namespace layout {

std::string system_block_fault(DojaRuntime& rt) {
  if (sys(rt, 49) == 0) return std::string();  // nothing installed: every block is empty
  const int64_t image = static_cast<int64_t>(rt.scratchpad.size()) - static_cast<int64_t>(rt.data_offset);
  std::vector<int32_t> lengths;
  for (int32_t n = 0; n < kDataBlockCount; ++n) lengths.push_back(sys(rt, n));
  std::string fault =
      tovra::games::data_blocks_fault(lengths, kDataBlockPos, sys(rt, 48), kChapterAreaSize, kFlagPos, "chapter");
  if (!fault.empty()) return fault;
  if (image < kImageEnd) return "the image holds " + std::to_string(image) + " bytes, fewer than its layout needs";
  // Each chapter block within the room the layout gives it.
  int64_t head = kScenarioHeader;
  for (int32_t n = 0; n < 5; ++n) {
    if (sys(rt, 75 + n) < 0) return "chapter block " + std::to_string(n) + " has a negative length";
    head += sys(rt, 75 + n);
  }
  if (head > kChapterRoom[0]) return "chapter blocks 0 to 4 overrun their room";
  for (int32_t n = 5; n < 8; ++n) {
    const int32_t len = sys(rt, 61 + n);
    if (len < 0 || len > kChapterRoom[n - 4]) return "chapter block " + std::to_string(n) + " overruns its room";
  }
  int64_t tail = 0;
  for (int32_t n = 8; n < 14; ++n) {
    if (sys(rt, 61 + n) < 0) return "chapter block " + std::to_string(n) + " has a negative length";
    tail += sys(rt, 61 + n);
  }
  if (tail > kChapterRoom[4]) return "chapter blocks 8 to 13 overrun their room";
  return std::string();
}

}  // namespace layout

namespace HvCanvas {

namespace {
constexpr const char* kSysUrl = "scratchpad:///0;pos=0,length=400";
}  // namespace

void SysLoad(DojaRuntime& rt) {
  try {
    int32_t in = open_data_input(rt, kSysUrl);
    for (int32_t i = 0; i < 100; ++i) sys(rt, i) = read_int(rt, in);
    close_data_input(rt, in);
    java_gc(rt);
#if VYR_BUILD_EN
    EnOptLoad(rt);
#else
    sf_app_HvCanvas_snd_vol = sys(rt, 53);
#endif
  } catch (const JavaException&) {
    // A short image keeps the entries read so far.
  }
  // Every block is opened at the places this block gives: a block that would
  // overlap the flags or run past the image is refused here, never read over.
  const std::string fault = layout::system_block_fault(rt);
  if (!fault.empty()) tovra::games::refuse_system_block(rt, "[VyR]", fault);
  FlagLoad(rt);
}

void SysSave(DojaRuntime& rt) {
  try {
    int32_t out = open_data_output(rt, kSysUrl);
    for (int32_t i = 0; i < 100; ++i) write_int(rt, out, sys(rt, i));
    flush_data_output(rt, out);
    close_data_output(rt, out);
    java_gc(rt);
  } catch (const JavaException&) {
  }
  FlagSave(rt);
}

void FlagLoad(DojaRuntime& rt) {
  const int32_t n = tovra::games::length(rt, sf_app_HvCanvas_flag_tbl);
  int32_t bytes = tovra::new_byte_array(rt, 4 * n);
  SpLoad(rt, bytes, layout::kFlagPos, 4 * n);
  for (int32_t i = 0; i < n; ++i) at(rt, sf_app_HvCanvas_flag_tbl, i) = IntGet(rt, bytes, 4 * i);
}

void FlagSave(DojaRuntime& rt) {
  SpIntSave(rt, sf_app_HvCanvas_flag_tbl, layout::kFlagPos, tovra::games::length(rt, sf_app_HvCanvas_flag_tbl));
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
