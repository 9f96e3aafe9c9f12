#include "runtime/io/scratchpad.h"

#include "platform/platform.h"
#include "runtime/doja_runtime.h"

#include <algorithm>
#include <string>

namespace tovra {

uint64_t scratchpad_data_offset(uint64_t image_size) { return image_size % 100 == 64 ? 64 : 0; }

void configure_scratchpad(DojaRuntime& rt) {
  rt.data_offset = scratchpad_data_offset(rt.scratchpad.size());
  const uint64_t arg_at = rt.data_offset + kAppArgOffset;
  bool second = false;
  if (rt.scratchpad.size() >= arg_at + 5) {
    second = std::string(reinterpret_cast<const char*>(rt.scratchpad.data() + arg_at), 5) == "10001";
  } else {
    second = rt.sp_path.find("VyR") != std::string::npos;
  }
  rt.second_game = second ? 1 : 0;
  rt.save_offset = second ? 400 : 300;
  rt.save_length = second ? 2192 : 1748;
}

void DojaRuntime::load_sav_overlay() {
  std::vector<uint8_t> sav;
  if (!platform::read_file(sav_path, sav)) return;
  if (data_offset + sav.size() > scratchpad.size()) return;  // larger than the data area: ignored whole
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
