// Performs a lobby create or join given on the command line, once per idle
// frame of the battle engine; a failed join stays pending for a while so a
// guest started with its host finds the room once it exists.
#pragma once
#include <cstdint>

#include "net/lobby_host.h"
#include "net/pvp_session.h"

namespace tovra {

class DojaRuntime;

inline constexpr uint32_t kPendingJoinAttempts = 80;

// 0 nothing happened (or a failed join stays pending), 1 created, 2 joined,
// 255 failed and dropped; on 1 and 2 `room_out` is the session's room id.
uint8_t run_pending_lobby_request(LobbyHost& host, PvpSession& session, uint32_t& room_out);
// The engines' form: the registered host and the one battle session.
uint8_t run_pending_lobby_request(DojaRuntime& rt, uint32_t& room_out);
// A quick-match guest whose seat was refused asks for a quick match again
// on the next idle frame, counted as a failed join: false when its joins
// are used up (nothing is asked then).
bool ask_quick_match_again(LobbyHost& host);

}  // namespace tovra
