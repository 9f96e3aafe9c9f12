// The registry machinery of the translated games: one list of a game's
// statics and one list of its classes, from which the globals, the start
// values, the ordered snapshot, the field accessors and the tables that a
// state hash walks are all generated. Nothing here knows a particular game.
//
// A game declares two X-macro lists:
//
//   games/<game>/statics.def, one line per static, in snapshot slot order:
//     TOVRA_STATIC(cls, name, kind, "shape", start, en_only, place, "note")
//       kind     I a 32-bit value (int, short, byte, char, boolean),
//                R a heap reference, J a long
//       shape    the declared Java type with its array dimensions ("int",
//                "int[42][1][1]", "Ata[30]"); TOVRA_SHAPE_BY_BUILD("String[9]",
//                "String[11]") where the JP and EN builds differ
//       start    VAL(n) for a constant start value that <clinit> assigns,
//                _ for none (an object <clinit> creates, or no initialiser)
//       en_only  1 for a static only the EN build has, else 0
//       place    PIN for a slot that other code fixes (static_assert it),
//                ORD for one placed in a stable order among the free slots
//
//   games/<game>/classes.def, each class followed by its fields:
//     TOVRA_CLASS(id, Name, int_fields, long_fields, "note")
//     TOVRA_FIELD(Name, field, index, kind, "note")
//       kind I or R for a slot of the object's int fields, J for a slot of
//       its long fields; index counts within that storage.
//
// and, after including this header, includes the generators inside its own
// namespace:
//
//   // games/<game>/statics.h, inside namespace <game>::<BUILD_NS>:
//   #define TOVRA_REGISTRY_STATICS "games/<game>/statics.def"
//   #define TOVRA_REGISTRY_EN <GAME>_BUILD_EN
//   #include "games/common/registry_statics.inc"
//   // games/<game>/statics.cpp, inside the same namespace, the same two
//   // defines, then:
//   #include "games/common/registry_statics_impl.inc"
//   // games/<game>/classes.h, inside namespace <game> (shared by both builds):
//   #define TOVRA_REGISTRY_CLASSES "games/<game>/classes.def"
//   #include "games/common/registry_classes.inc"
//
// What the game gets (in the namespace it included them in):
//   sf_app_<cls>_<name>         every static of this build, as a global
//                               (TOVRA_SF(cls, name) names it)
//   slot_<cls>_<name>, kStaticSlotCount, kStaticSlotKind[]
//                               the snapshot slot of each static
//   kStaticInfo[]               one StaticInfo per slot (name, kind, shape,
//                               start value, address): what a state hash reads
//   kShape_<cls>_<name>         the shape string of each static; the static
//                               initialiser makes an array static with
//                               TOVRA_STATIC_ARRAY(rt, cls, name) from it
//   set_static_start_values()   assigns every VAL(n) start value (<clinit>
//                               calls it before it creates its objects)
//   capture_game_statics(), restore_game_statics()
//                               the ordered StaticsSnapshot of this build
//   kClass_<Name>, kFields_<Name>, kLongFields_<Name>
//                               class ids and field counts
//   kField_<Name>_<field>       a field's index
//   <Name>_<field>(rt, obj)     the field itself, by reference (int32_t& or
//                               int64_t&), through the runtime's checked access
//   kClassInfo[], kFieldInfo[]  every class and every field, in list order
//
// Game code names statics and fields only this way; a raw field number
// appears only inside the generated accessors.
#pragma once
#include <cstddef>
#include <cstdint>

#include "games/common/static_arrays.h"
#include "games/common/statics_snapshot.h"
#include "runtime/doja_runtime.h"

namespace tovra::games {

// One static of a game build, in slot order. Exactly one of i32 and i64 is set.
struct StaticInfo {
  const char* cls;
  const char* name;
  char kind;  // 'I', 'R' or 'J'
  const char* shape;
  bool en_only;
  bool pinned;
  bool has_start;
  int64_t start;  // the constant start value when has_start
  int32_t* i32;
  int64_t* i64;
};

// One field of a translated class; index counts within the int fields (kind
// 'I' or 'R') or the long fields (kind 'J').
struct FieldInfo {
  int32_t class_id;
  const char* name;
  int32_t index;
  char kind;
};

struct ClassInfo {
  int32_t id;
  const char* name;
  int32_t int_fields;
  int32_t long_fields;
};

// The fields of one class, in list order, out of a game's kFieldInfo table.
struct FieldRange {
  const FieldInfo* first = nullptr;
  size_t count = 0;
  const FieldInfo* begin() const { return first; }
  const FieldInfo* end() const { return first + count; }
};
template <size_t N>
constexpr FieldRange fields_of(const FieldInfo (&table)[N], int32_t class_id) {
  FieldRange r;
  for (size_t i = 0; i < N; ++i) {
    if (table[i].class_id != class_id) continue;
    if (!r.first) r.first = &table[i];
    ++r.count;
  }
  return r;
}

}  // namespace tovra::games

// The global that holds a static.
#define TOVRA_SF(cls, name) sf_app_##cls##_##name

// Helpers of the generators.
#define TOVRA_REG_CAT_(a, b) a##b
#define TOVRA_REG_CAT(a, b) TOVRA_REG_CAT_(a, b)
#define TOVRA_REG_TYPE_I int32_t
#define TOVRA_REG_TYPE_R int32_t
#define TOVRA_REG_TYPE_J int64_t
#define TOVRA_REG_WIDE_I 0
#define TOVRA_REG_WIDE_R 0
#define TOVRA_REG_WIDE_J 1
// An EN-only entry (en_only 1) exists only while TOVRA_REGISTRY_EN is 1.
#define TOVRA_REG_ONLY_IN_EN_0(...)
#define TOVRA_REG_ONLY_IN_EN_1(...) __VA_ARGS__
#define TOVRA_REG_IF_BUILD_0(...) __VA_ARGS__
#define TOVRA_REG_IF_BUILD_1(...) TOVRA_REG_CAT(TOVRA_REG_ONLY_IN_EN_, TOVRA_REGISTRY_EN)(__VA_ARGS__)
#define TOVRA_REG_HAS__ false
#define TOVRA_REG_HAS_VAL(v) true
#define TOVRA_REG_VALUE__ 0
#define TOVRA_REG_VALUE_VAL(v) (v)
// A shape that differs between the builds: the JP one, then the EN one.
#define TOVRA_SHAPE_BY_BUILD(jp, en) (TOVRA_REGISTRY_EN ? en : jp)
#define TOVRA_REG_PINNED_PIN true
#define TOVRA_REG_PINNED_ORD false
#define TOVRA_REG_FIELD_I(rt, obj, index) (*::tovra::field_i32(rt, obj, index))
#define TOVRA_REG_FIELD_R(rt, obj, index) (*::tovra::field_i32(rt, obj, index))
#define TOVRA_REG_FIELD_J(rt, obj, index) (*::tovra::field_i64(rt, obj, index))
