// Constructors that every game build shares; they touch no build's statics.
#pragma once
#include <cstdint>

namespace tovra {
class DojaRuntime;
}

namespace tovra::games {

// DataObj.<init>: the trivial constructor of the classes without field
// initialisers (it runs Object.<init> only).
void DataObj_init(DojaRuntime& rt, int32_t self);
// Delv.<init>: Object.<init>, then the parts field (the game's accessor)
// = a new reference array of 9.
void Delv_init(DojaRuntime& rt, int32_t self, int32_t& (*parts)(DojaRuntime&, int32_t));

}  // namespace tovra::games
