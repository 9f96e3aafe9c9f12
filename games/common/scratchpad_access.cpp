/*
 * Moves byte ranges between the heap's arrays and the ScratchPad, opening a stream for each call
 * from a URL that carries the position and length. The int and string calls convert to or from
 * byte arrays and go through the plain load and save, where a failed stream call ends in a log
 * line and -1. The last two functions check how the areas of the system block lie and, when they
 * are refused, end the program with a message.
 */
#include "games/common/scratchpad_access.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "games/common/jlib.h"

namespace tovra::games {

namespace {
constexpr int32_t kStringSlotBase = 410624;
}

int32_t HvCanvas_SpLoad(DojaRuntime& rt, int32_t data, int32_t pos, int32_t len) {
  if (len < 0) return -1;
  try {
    int32_t in = open_input(rt, scratchpad_url(pos, len));
    read_range(rt, in, data, 0, len);  // one read; a short one is not retried
    close_input(rt, in);
    java_gc(rt);
    // The length asked for, not a count of the bytes read.
    return len;
  } catch (const JavaException& e) {
    // The label's own length read fails again on a null array and leaves.
    std::string line = "SpLoad e" + exception_text(rt, e) + " pos:" + std::to_string(pos) +
                       " siz:" + std::to_string(len) + " len:" + std::to_string(array_length(rt, data));
    java_println(rt, line);
    return -1;
  }
}

int32_t HvCanvas_SpLoadIn(DojaRuntime& rt, int32_t pos, int32_t len) {
  if (len < 0) return 0;
  try {
    // The stream is handed over open, so closing it is up to the caller; 0, the null reference,
    // means there is none.
    return open_input(rt, scratchpad_url(pos, len));
  } catch (const JavaException& e) {
    java_println(rt, "SpLoad e" + exception_text(rt, e) + " pos:" + std::to_string(pos) + " siz:" + std::to_string(len));
    return 0;
  }
}

int32_t HvCanvas_SpSave(DojaRuntime& rt, int32_t data, int32_t pos, int32_t len) {
  if (len < 0) return -1;
  try {
    int32_t out = open_output(rt, scratchpad_url(pos, len));
    write_range(rt, out, data, 0, len);
    flush_output(rt, out);
    close_output(rt, out);
    java_gc(rt);
    return len;
  } catch (const JavaException& e) {
    java_println(rt, "SpSave e:" + exception_text(rt, e));
    return -1;
  }
}

int32_t HvCanvas_SpIntSave(DojaRuntime& rt, int32_t values, int32_t pos, int32_t count) {
  if (count < 0) return -1;
  int32_t bytes = new_byte_array(rt, 4 * count);
  for (int32_t i = 0; i < count; ++i) {
    // Big-endian, high byte first: 258 is stored as 0, 0, 1, 2. pos counts bytes but count counts
    // ints, so 3 ints fill 12 bytes.
    const int32_t v = *iaload(rt, values, i);
    bastore(rt, bytes, 4 * i, static_cast<int8_t>(v >> 24 & 0xFF));
    bastore(rt, bytes, 4 * i + 1, static_cast<int8_t>(v >> 16 & 0xFF));
    bastore(rt, bytes, 4 * i + 2, static_cast<int8_t>(v >> 8 & 0xFF));
    bastore(rt, bytes, 4 * i + 3, static_cast<int8_t>(v & 0xFF));
  }
  return HvCanvas_SpSave(rt, bytes, pos, 4 * count);
}

int32_t HvCanvas_SpStrLoad(DojaRuntime& rt, int32_t, int32_t slot) {
  // Slots lie 10 bytes apart and 5 of those are used: slot 3 starts at 410654.
  const int32_t pos = kStringSlotBase + 10 * slot;
  int32_t bytes = new_byte_array(rt, 5);
  // The result is dropped: when the stream cannot be opened, the String is made from the new
  // array's five zero bytes.
  HvCanvas_SpLoad(rt, bytes, pos, 5);
  return string_of(rt, bytes, 0, 5);
}

void HvCanvas_SpStrSave(DojaRuntime& rt, int32_t, int32_t s, int32_t slot) {
  const int32_t pos = kStringSlotBase + 10 * slot;
  require(rt, s);
  int32_t bytes = get_bytes(rt, s);
  HvCanvas_SpSave(rt, bytes, pos, 5);
}

void HvCanvas_DialogShow(DojaRuntime& rt, int32_t title, int32_t text) {
  int32_t dialog = new_object(rt, 0, 0, 0);
  dialog_init(rt, dialog, int32_t{2}, title);
  dialog_set_text(rt, dialog, text);
  dialog_show(rt, dialog);
}

std::string data_blocks_fault(const std::vector<int32_t>& lengths, int64_t data_pos, int64_t base, int64_t reach,
                              int64_t flag_pos, const char* area) {
  // Summed in 64 bits so that large int lengths cannot wrap. Touching areas pass: blocks of 10 and
  // 20 from 100 end at 130, which a base of 130 accepts and 129 refuses.
  int64_t end = data_pos;
  for (size_t n = 0; n < lengths.size(); ++n) {
    if (lengths[n] < 0) return "data block " + std::to_string(n) + " has a negative length";
    end += lengths[n];
  }
  if (end > base)
    return "the data blocks end at " + std::to_string(end) + ", past the " + area + " base " + std::to_string(base);
  if (base + reach > flag_pos)
    return std::string("the ") + area + " area at " + std::to_string(base) + " runs into the flag array at " +
           std::to_string(flag_pos);
  return std::string();
}

void refuse_system_block(DojaRuntime& rt, const char* tag, const std::string& fault) {
  std::error_code ec;
  // The save file is blamed only when it exists and is not empty, otherwise the ScratchPad file. A
  // failing file_size returns a huge value that passes the > 0 test, hence the check of ec after
  // it.
  if (!rt.sav_path.empty() && std::filesystem::is_regular_file(rt.sav_path, ec) &&
      std::filesystem::file_size(rt.sav_path, ec) > 0 && !ec)
    std::cerr << tag << " The save file " << rt.sav_path
              << " is damaged or is not this game's save: the ScratchPad's system block it holds is refused: " << fault
              << "\n";
  else
    std::cerr << tag << " The ScratchPad file " << rt.sp_path << " is damaged: its system block is refused: " << fault
              << "\n";
  std::cerr.flush();
  rt.host().exit_program(rt, 1);
}

}  // namespace tovra::games
