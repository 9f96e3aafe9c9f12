// The second game's String tables of the static initialiser and the canvas,
// per build. A null row is nullptr.
#pragma once
#include <cstddef>

#include "games/vyr/build.h"

namespace vyr::VYR_NS::texts {

struct Table {
  const char* const* rows;
  size_t count;
};

Table msg();          // HvCanvas.msg, the 23 start-up messages
Table title_str();    // 7 rows
Table opt_str();      // 9 rows, 12 in the EN build
Table soft_str();     // 9 rows; row 0 is null (no label)
Table ene_tip_str();  // 2 rows

}  // namespace vyr::VYR_NS::texts
