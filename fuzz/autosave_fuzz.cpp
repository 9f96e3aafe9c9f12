// The .autosave file's bytes read into the auto slot, for either game, and
// the slot's summary. The first input byte chooses the game.
#include "runtime/doja_runtime.h"
#include "runtime/io/save_slots.h"
#include "runtime/io/scratchpad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tovra::DojaRuntime* rt = new tovra::DojaRuntime();
  if (size < 1) return 0;
  const bool second = data[0] & 1;
  tovra::configure_scratchpad(*rt, second);
  if (tovra::read_autosave_bytes(*rt, data + 1, size - 1)) {
    if (rt->auto_record.size() != rt->save_length) __builtin_trap();
    (void)tovra::auto_slot_valid(*rt);
    (void)tovra::read_auto_slot_summary(*rt);
  }
  return 0;
}
