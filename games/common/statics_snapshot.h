// One ordered copy of every static of a translated game build: ints and
// references sign-extended, longs whole. It holds no heap contents.
#pragma once
#include <cstdint>
#include <vector>

namespace tovra {

using StaticsSnapshot = std::vector<int64_t>;

}  // namespace tovra
