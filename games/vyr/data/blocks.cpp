// Data blocks 0..41 of the installed data file, chapter blocks 0..13 at the
// chapter base, and the chapter list's text block.
#include "games/vyr/data/data_common.h"
#include "games/vyr/data/layout.h"

namespace vyr::VYR_NS {

using namespace data;

namespace HvCanvas {

namespace {

// Data blocks stored plain; every other block is a JAR whose "data.dat"
// holds the block.
constexpr bool is_plain_block(int32_t n) {
  switch (n) {
    case 3: case 8: case 12: case 13: case 16: case 18: case 20: case 21: case 26: case 28: case 32: case 34:
    case 35:
      return true;
    default:
      return false;
  }
}

}  // namespace

int32_t DataOpen(DojaRuntime& rt, int32_t n) {
  int32_t result = 0;
  int32_t offset[layout::kDataBlockCount];
  offset[0] = layout::kDataBlockPos;
  for (int32_t i = 1; i < layout::kDataBlockCount; ++i) offset[i] = offset[i - 1] + sys(rt, i - 1);
  if (n >= layout::kDataBlockCount) return 0;
  try {
    // A negative block number fails on the offset table, inside the handler.
    if (n < 0) throw JavaException(1, "iaload", n, layout::kDataBlockCount);
    result = open_input(rt, scratchpad_url(offset[n], sys(rt, n)));
    java_gc(rt);
    if (!is_plain_block(n)) open_data_entry(rt, result);
  } catch (const JavaException&) {
    // The result is what was stored last: null, the raw or the entry stream.
  }
  return result;
}

int32_t SpBlockOpen(DojaRuntime& rt, int32_t n) {
  int32_t result = 0;
  try {
    int32_t pos = sys(rt, 48);
    int32_t len = 0;
    bool packed = true;
    if (n < 5) {
      pos += layout::kScenarioHeader;
      for (int32_t i = 0; i < n; ++i) pos += sys(rt, 75 + i);
      len = sys(rt, 75 + n);
      packed = n == 0 || n == 3 || n == 4;
    } else {
      pos += layout::kChapterBlock5;
      const int32_t room[9] = {1024, 4096, 5120, sys(rt, 69), sys(rt, 70), sys(rt, 71), sys(rt, 72), sys(rt, 73), sys(rt, 74)};
      for (int32_t i = 5; i < n; ++i) {
        if (i - 5 >= 9) throw JavaException(1, "iaload", i - 5, 9);  // past block 13
        pos += room[i - 5];
      }
      len = sys(rt, 61 + n);
    }
    result = open_input(rt, scratchpad_url(pos, len));
    if (packed) open_data_entry(rt, result);
  } catch (const JavaException& e) {
    java_println(rt, "data e:" + exception_text(rt, e) + " no:" + std::to_string(n));
  }
  return result;
}

void SpRead(DojaRuntime& rt, int32_t) {
  try {
    int32_t in = open_input(rt, scratchpad_url(sys(rt, 48) + layout::kTextBlock));
    for (int32_t i = 0; i < sf_app_HvCanvas_quest_cnt; ++i) {
      int32_t name = tovra::new_byte_array(rt, 30);
      read_array(rt, in, name);
      at(rt, sf_app_HvCanvas_quest_ref, i) = string_before_zero(rt, name);
      skip(rt, in, 270);
    }
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
    // Names already read stay.
  }
}

int32_t SpTextOpen(DojaRuntime& rt, int32_t n) {
  try {
    const int32_t pos = sys(rt, 48) + layout::kTextBlock + 90 * n + 30 * (n / 3 + 1);
    return open_input(rt, scratchpad_url(pos));
  } catch (const JavaException&) {
    return 0;
  }
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
