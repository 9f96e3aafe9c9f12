// Class ids and int field counts of the first game's translated classes
// (generated from classes.def); shared by both builds.
#pragma once
#include <cstdint>

namespace qeb {

enum ClassId : int32_t {
#define QEB_CLASS(id, name, fields, doc) kClass_##name = id,
#include "games/qeb/classes.def"
#undef QEB_CLASS
};

enum ClassFieldCount : int32_t {
#define QEB_CLASS(id, name, fields, doc) kFields_##name = fields,
#include "games/qeb/classes.def"
#undef QEB_CLASS
};

}  // namespace qeb
