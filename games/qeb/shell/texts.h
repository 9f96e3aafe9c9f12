// The first game's String tables and boot texts, per build. A null row is
// nullptr. The static initialiser turns every row into a String literal.
#pragma once
#include <cstddef>

#include "games/qeb/build.h"

namespace qeb::QEB_NS::texts {

struct Table {
  const char* const* rows;
  size_t count;
};

Table boot_mes();  // HvCanvas.boot_mes, 21 rows (2, 12 and 13 are null)
Table title_str();
Table opt_str();  // 9 rows, 11 in the EN build
Table soft_label();
Table vod_str();
Table rank_str();
Table bt_name();
Table area_name();
Table machi_name();
Table obj_name();
Table mail_from();
Table mail_to();

}  // namespace qeb::QEB_NS::texts
