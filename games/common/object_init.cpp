#include "games/common/object_init.h"

#include "games/common/jlib.h"
#include "runtime/doja_runtime.h"

namespace tovra::games {

void DataObj_init(DojaRuntime& rt, int32_t self) { init_object(rt, self); }

void Delv_init(DojaRuntime& rt, int32_t self) {
  init_object(rt, self);
  int32_t parts = new_ref_array(rt, 9);
  *field_i32(rt, self, 0) = parts;
}

}  // namespace tovra::games
