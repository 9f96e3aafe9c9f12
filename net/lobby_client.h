// Client of the battle lobby: create, join and leave a room (filling the
// battle session and opening its relay socket), and the two read-only
// queries of the settings menu.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/pvp_session.h"

namespace tovra {

struct RoomInfo {
  uint32_t room_id = 0;
  std::string game;
  std::string host;
  bool bo3 = false;

  bool operator==(const RoomInfo&) const = default;
};

inline constexpr int32_t kLobbyCreateJoinTimeoutMs = 2000;
inline constexpr int32_t kLobbyLeaveTimeoutMs = 350;

bool create_room(PvpSession& s, const ServerAddress& server, const std::string& uid, const std::string& name,
                 const std::string& game);
bool join_room(PvpSession& s, const ServerAddress& server, uint32_t room, const std::string& uid,
               const std::string& name, const std::string& game);
void leave_room(PvpSession& s);
bool fetch_lobby_status(const ServerAddress& server, int32_t timeout_ms, std::string& out);
bool fetch_room_list(const ServerAddress& server, const std::string& game, int32_t timeout_ms,
                     std::vector<RoomInfo>& out);

// The room objects of a room-list body (exposed for tests).
std::vector<RoomInfo> parse_room_list(const std::string& body);

}  // namespace tovra
