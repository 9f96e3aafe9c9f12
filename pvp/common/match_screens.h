// Whether a match's battle session is still in the match's room, which
// every phase of a match checks first.
#pragma once

#include "net/pvp_session.h"
#include "pvp/common/engine_core.h"

namespace tovra::pvp {

// The session's room is still the match's.
bool room_ok(const MatchCore& m, const PvpSession& s);

}  // namespace tovra::pvp
