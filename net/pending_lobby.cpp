/*
 * Carries out the host's queued create or join request and reports the outcome as a code. The
 * request stays in the host between calls, so a failed join can be tried again on a later call,
 * while a create gets a single try.
 */
#include "net/pending_lobby.h"

#include <string>

#include "net/lobby_client.h"

namespace tovra {

uint8_t run_pending_lobby_request(LobbyHost& host, PvpSession& session, uint32_t& room_out) {
  PendingLobbyRequest& req = host.pending_lobby_request();
  if (req.action == 0) return 0;
  std::string game = lobby_game_key(host);
  std::string uid = lobby_uid(host);
  const ServerAddress& server = req.server;
  host.set_online_mode(true);
  if (req.action == 1) {
    // Cleared before the attempt, so a failed create is not repeated.
    req.action = 0;
    session.bo3_asked = (req.bo3_override_given ? req.bo3_override : host.pvp_bo3_mode()) != 0;
    if (!create_room(session, server, uid, host.player_name(), game)) return 255;
    host.set_notice("已创建房间 #" + std::to_string(session.room_id) + (session.bo3 ? " [三回战]" : "") + " 等待加入...",
                    180);
    room_out = session.room_id;
    return 1;
  }
  if (req.action == 2) {
    if (join_room(session, server, req.room, uid, host.player_name(), game)) {
      req.action = 0;
      host.set_notice("已加入 #" + std::to_string(session.room_id) + " VS " + session.peer_name, 150);
      room_out = session.room_id;
      return 2;
    }
    // Counting from 0, failures 1 to 80 leave the join pending; the 81st drops it and returns 255.
    if (++req.join_failures > kPendingJoinAttempts) {
      req.action = 0;
      return 255;
    }
    return 0;
  }
  req.action = 0;
  return 0;
}

// Shares the failure counter with ordinary joins, so earlier failures use up the same allowance.
bool ask_quick_match_again(LobbyHost& host) {
  PendingLobbyRequest& req = host.pending_lobby_request();
  if (++req.join_failures > kPendingJoinAttempts) return false;
  req.action = 2;
  req.room = 0;
  return true;
}

uint8_t run_pending_lobby_request(DojaRuntime&, uint32_t& room_out) {
  LobbyHost* host = lobby_host();
  if (!host) return 0;
  return run_pending_lobby_request(*host, get_pvp_session(), room_out);
}

}  // namespace tovra
