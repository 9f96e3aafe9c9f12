// Gathers the groups' rows into one table indexed by action kind.
#include "games/qeb/battle/attack_kinds.h"

#include <array>

namespace qeb::QEB_NS::HvCanvas {

namespace {

using Table = std::array<AttackKindFn, kAttackKindCount>;

Table build_table() {
  Table t{};
  const std::span<const AttackKindRow> groups[] = {
      std::span<const AttackKindRow>{},  // groups are listed below this line
  };
  for (const auto& rows : groups) {
    for (const AttackKindRow& r : rows) {
      if (r.kind > 0 && r.kind < kAttackKindCount) t[static_cast<size_t>(r.kind)] = r.step;
    }
  }
  return t;
}

}  // namespace

AttackKindFn attack_kind_step(int32_t act) {
  static const Table table = build_table();
  if (act <= 0 || act >= kAttackKindCount) return nullptr;
  return table[static_cast<size_t>(act)];
}

}  // namespace qeb::QEB_NS::HvCanvas
