// Class ids, int field counts and named field accessors of the second game's
// translated classes (generated from classes.def); shared by both builds.
#pragma once
#include <cstdint>

#include "runtime/doja_runtime.h"

namespace vyr {

enum ClassId : int32_t {
#define VYR_CLASS(id, name, fields, doc) kClass_##name = id,
#define VYR_FIELD(cls, index, name, doc)
#include "games/vyr/classes.def"
#undef VYR_FIELD
#undef VYR_CLASS
};

enum ClassFieldCount : int32_t {
#define VYR_CLASS(id, name, fields, doc) kFields_##name = fields,
#define VYR_FIELD(cls, index, name, doc)
#include "games/vyr/classes.def"
#undef VYR_FIELD
#undef VYR_CLASS
};

// fld::<Class>::<name>(rt, ref): the field, checked as every field access is.
namespace fld {
#define VYR_CLASS(id, name, fields, doc)
#define VYR_FIELD(cls, index, name, doc)                                                                     \
  namespace cls {                                                                                            \
  inline constexpr int32_t k_##name = index;                                                                 \
  static_assert(index < kFields_##cls);                                                                      \
  inline int32_t& name(tovra::DojaRuntime& rt, int32_t ref) { return *tovra::field_i32(rt, ref, index); } \
  }
#include "games/vyr/classes.def"
#undef VYR_FIELD
#undef VYR_CLASS
}  // namespace fld

}  // namespace vyr
