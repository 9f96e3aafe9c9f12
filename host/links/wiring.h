// The host's links to other parts of the tree that take more than one call:
// the frame compositor's frame end, the local service state's start, the
// battle session as the host sees it, and the online worker that runs the
// lobby requests (owned here, stopped before the settings it reads go away).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/url.h"

namespace tovra {

class DojaRuntime;

// Frame compositor: closes the game frame's command list. Returns whether an
// in-between frame at 0.25 is ready to be shown instead of the canvas.
bool compositor_finish_frame(DojaRuntime& rt, bool interpolate);

// Local service state: load the state file and hand it the game's image.
void service_state_load(const std::string& path, const std::vector<uint8_t>& image, uint64_t data_offset,
                        bool second_game);

// Whether a battle room is open: the session has an open socket and a room id.
bool battle_session_active();
// The online worker: its finished requests applied, and the worker stopped.
void net_apply_results();
void net_stop_worker();

// A keep-alive to the relay while a room waits. One poll of a waiting session from the modal menu: true when the match
// started (peer_name is then set); peer_gone tells that nobody is there.
void battle_send_ping();
bool battle_poll_for_start(std::string& peer_name, bool& peer_gone);

// Lobby requests of the settings menu.
struct LobbyRoomView {
  uint32_t room_id = 0;
  std::string game, host;
  bool bo3 = false;
};
size_t lobby_room_count();
LobbyRoomView lobby_room(size_t index);
bool net_request_busy();
void net_refresh_room_list();
// The refresh every 2,500 ms while the settings menu is open and online.
void net_periodic_refresh();
void net_cancel_requests();
// Online at `server`, the address the menu has just set.
void net_go_online(const ServerAddress& server);
// Create or join at `server`, or leave, by the menu's room choice.
void net_pvp_menu_action(const ServerAddress& server);

}  // namespace tovra
