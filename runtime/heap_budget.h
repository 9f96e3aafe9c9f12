// The setting that sizes the games' Java heap budget.
#pragma once
#include <cstdint>
#include <string>

namespace tovra {

// The largest budget TOVRA_HEAP_BUDGET_MB may ask for, in MiB (1 TiB).
inline constexpr uint64_t kMaxHeapBudgetMb = 1u << 20;

// The budget TOVRA_HEAP_BUDGET_MB asks for (the default when it is not set):
// true with `budget` set; false, with the line that refuses it, when the
// value is not a whole number of MiB from 1 to kMaxHeapBudgetMb.
bool heap_budget_setting(uint64_t& budget, std::string& refusal);

}  // namespace tovra
