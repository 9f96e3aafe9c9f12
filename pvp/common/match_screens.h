// Whether a match's battle session is still in the match's room, which
// every phase of a match checks first.
#pragma once

#include "net/match_link.h"
#include "pvp/common/engine_core.h"

namespace tovra::pvp {

// The session's room is still the match's.
bool room_ok(const MatchCore& m, const MatchLink& s);

}  // namespace tovra::pvp
