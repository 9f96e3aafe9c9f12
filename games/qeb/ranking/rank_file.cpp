// HvCanvas.rank: the month's ranking battle file, fetched from the service
// into the ScratchPad and read from there into the two battle tables.
#include "games/common/jlib.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;
using tovra::JavaException;
using tovra::iaload;

namespace {

constexpr int32_t kFileBytes = 240;
constexpr int32_t kFilePos = 37120;  // from the block area's base, after the quest table

}  // namespace

void rank(DojaRuntime& rt, int32_t, int32_t mode, int32_t n) {
  const int32_t file = tovra::new_byte_array(rt, kFileBytes);
  sf_app_HvCanvas_io_st = 1;
  if (mode == 0) {
    int32_t out = 0;
    try {
      const int32_t path = JavaStringBuffer(rt).str(sf_app_HvCanvas_src_url).lit("data/rank/").num(n).lit(".dat").to_string();
      const int32_t count = DataGet(rt, path, 0, 0, 0, file);
      // A reply shorter than the file would be stored over stale bytes that
      // the read below takes as the rest of it: refused like a failed fetch.
      if (count < kFileBytes) {
        java_println(rt, JavaStringBuffer(rt).lit("rank l:").num(count).lit(" id").num(n).to_string());
        return;
      }
      out = open_output(rt, scratchpad_url(sys(rt, 48) + kFilePos));
      write_range(rt, out, file, 0, count);
      flush_output(rt, out);
      close_output(rt, out);
      out = 0;
      SysSave(rt);
      sf_app_HvCanvas_io_st = 0;
    } catch (const JavaException& e) {
      if (out != 0) {
        try {
          close_output(rt, out);
        } catch (const JavaException&) {
        }
      }
      java_println(rt, JavaStringBuffer(rt).lit("rank e").obj(e.ref).to_string());
      sf_app_HvCanvas_io_st = 1;
      return;
    }
  }
  try {
    const int32_t in = open_input(rt, scratchpad_url(sys(rt, 48) + kFilePos));
    read_array(rt, in, file);
    for (int32_t k = 0; k < 10; ++k) {
      for (int32_t j = 0; j < 3; ++j) {
        const int32_t p = (3 * k + j) * 4;
        *iaload(rt, *iaload(rt, sf_app_HvCanvas_rank_bt_b, k), j) = be32(rt, file, p);
        *iaload(rt, *iaload(rt, sf_app_HvCanvas_rank_bt_a, k), j) = be32(rt, file, p + 120);
      }
    }
    close_input(rt, in);
  } catch (const JavaException&) {
    // The tables keep what was read.
  }
}

}  // namespace qeb::QEB_NS::HvCanvas
