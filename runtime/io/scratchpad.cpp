#include "runtime/io/scratchpad.h"

#include "platform/platform.h"
#include "runtime/doja_runtime.h"

#include <algorithm>
#include <string>

namespace tovra {

uint64_t scratchpad_data_offset(uint64_t image_size) { return image_size % 100 == 64 ? 64 : 0; }

bool is_second_game_image(const std::vector<uint8_t>& image, uint64_t data_offset, const std::string& sp_path) {
  const uint64_t at = data_offset + kAppArgOffset;
  if (image.size() >= at + 5 && std::string(reinterpret_cast<const char*>(image.data() + at), 5) == "10001")
    return true;
  return sp_path.find("VyR") != std::string::npos;
}

void configure_scratchpad(DojaRuntime& rt) {
  rt.data_offset = scratchpad_data_offset(rt.scratchpad.size());
  const bool second = is_second_game_image(rt.scratchpad, rt.data_offset, rt.sp_path);
  rt.second_game = second ? 1 : 0;
  rt.save_offset = second ? 400 : 300;
  rt.save_length = second ? 2192 : 1748;
}

void DojaRuntime::load_sav_overlay() {
  // A file larger than the data area is ignored whole, so it is never read
  // further than that.
  if (data_offset > scratchpad.size()) return;
  std::vector<uint8_t> sav;
  if (!platform::read_file(sav_path, sav, scratchpad.size() - data_offset)) return;
  std::copy(sav.begin(), sav.end(), scratchpad.begin() + static_cast<std::ptrdiff_t>(data_offset));
}

void DojaRuntime::flush_scratchpad() {
  if (data_offset >= scratchpad.size()) return;
  // Through a temporary file and a rename: a crash mid-write must never leave
  // a torn overlay, which would load and silently revert the rest of the data.
  if (platform::write_file_atomic(sav_path, scratchpad.data() + data_offset, scratchpad.size() - data_offset))
    dirty = 0;
}

}  // namespace tovra
