// Steps of the host's roads that belong to other parts of the tree (the frame
// compositor, fonts, the audio mixer, the service state, the battle session,
// the online worker, the settings menu). Each does the least that keeps the
// road working until the real part is connected here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

class DojaRuntime;

// Frame compositor: closes the game frame's command list. Returns whether an
// in-between frame at 0.25 is ready to be shown instead of the canvas.
bool compositor_finish_frame(DojaRuntime& rt, bool interpolate);
void compositor_clear_commands();
// Marks the moment the frame was presented (the in-between schedule starts there).
void compositor_mark_frame_time();

// Fonts.
void fonts_load(const std::string& base_dir, const std::string& asset_dir);

// Local service state: load the state file and hand it the game's image.
void service_state_load(const std::string& path, const std::vector<uint8_t>& image, uint64_t data_offset,
                        bool second_game);

// The .autosave file beside the overlay.
void autosave_read(DojaRuntime& rt);

// Online battle session and worker.
bool battle_session_active();
void battle_leave_room();
void net_apply_results();
void net_stop_worker();

// Audio device (the mixer's callback feeds it).
void audio_open_device();
void audio_close_device();

// Battle room state as the menu shows it. The room counts while the session
// has an open socket and a room id.
bool battle_match_started();
uint32_t battle_room_id();
bool battle_session_bo3();  // the best-of-three flag both sides agreed on
int32_t battle_rtt_ms();    // round trip; 0 or less when unknown
// One poll of a waiting session from the modal menu: true when the match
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
void net_go_online();
// Create, join or leave, by the menu's room choice.
void net_pvp_menu_action();

}  // namespace tovra
