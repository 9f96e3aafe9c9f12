// The board both games fight on: 6 columns by 3 rows of panel objects, kept
// in a panel[row][column] array. Each game binds these to its own statics.
#pragma once
#include <cstdint>

#include "games/common/jio.h"

namespace tovra::games::grid {

inline constexpr int32_t kColumns = 6;
inline constexpr int32_t kRows = 3;

// Whether column x, row y is a panel of the board.
inline bool on_grid(int32_t x, int32_t y) { return x >= 0 && x < kColumns && y >= 0 && y < kRows; }

// The panel object at column x, row y of `panels`; a cell off the board
// raises the array index exception, as the games' own reads do.
inline int32_t panel_at(DojaRuntime& rt, int32_t panels, int32_t x, int32_t y) { return at(rt, panels, y, x); }

}  // namespace tovra::games::grid
