/*
 * Both constructors run Object's constructor before anything else touches the new object.
 */
#include "games/common/object_init.h"

#include "games/common/jlib.h"
#include "runtime/doja_runtime.h"

namespace tovra::games {

void DataObj_init(DojaRuntime& rt, int32_t self) { init_object(rt, self); }

void Delv_init(DojaRuntime& rt, int32_t self, int32_t& (*parts)(DojaRuntime&, int32_t)) {
  init_object(rt, self);
  // Allocated first, so no allocation happens while the field reference is held.
  const int32_t array = new_ref_array(rt, 9);
  parts(rt, self) = array;
}

}  // namespace tovra::games
