/*
 * A connected session passes when the record's room id is 0 or equals its own.
 */
#include "pvp/common/match_screens.h"

#include "pvp/common/driver_support.h"

namespace tovra::pvp {

bool room_ok(const MatchCore& m, const MatchLink& s) {
  return session_connected(s) && (m.room_id == 0 || static_cast<uint32_t>(m.room_id) == s.room());
}

}  // namespace tovra::pvp
