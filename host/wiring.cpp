/*
 * Connects the runtime's free functions to the host's shared objects: compositor, fonts, service
 * state, audio mixer and settings. Most are thin forwards that keep no state of their own. Several
 * battle and lobby functions give fixed answers or do nothing, while the online actions still
 * change and save the settings and post a notice.
 */
#include "host/wiring.h"

#include <SDL.h>

#include <algorithm>

#include "host/host_settings.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/compositor.h"
#include "runtime/sound/audio_mixer.h"
#include "net/http_routing.h"
#include "net/lobby_client.h"
#include "net/pvp_session.h"
#include "net/service_state.h"
#include "runtime/gfx/font_manager.h"
#include "runtime/io/save_slots.h"

namespace tovra {

bool compositor_finish_frame(DojaRuntime& rt, bool interpolate) {
  FrameCompositor& fc = frame_compositor();
  const size_t side = static_cast<size_t>(240 * std::clamp(rt.hd_scale, 2, 4));
  // The HD text layer is used only if its size matches the clamped scale exactly; otherwise the
  // compositor gets null. At scale 3 the side is 720, so the layer must hold 518,400 pixels.
  const uint32_t* hd = rt.hd_text_layer.size() == side * side ? rt.hd_text_layer.data() : nullptr;
  fc.finish_frame(rt.canvas.data(), rt.text_layer.data(), hd, rt.hd_scale, interpolate);
  // Read after finish_frame, so the answer reflects the frame just handed over. It is true only if
  // interpolation was asked for and the compositor is both ready and moving.
  return interpolate && fc.ready() && fc.moving();
}
void compositor_clear_commands() { frame_compositor().clear_commands(); }
void compositor_mark_frame_time() { frame_compositor().mark_presented(); }

void fonts_load(const std::string& base_dir, const std::string& asset_dir) {
  font_manager().load_fonts(base_dir, asset_dir);
}

void fonts_select_configured(const std::string& hd_font, const std::string& pixel_font) {
  FontManager& fm = font_manager();
  // A font forced on the command line outranks the saved choice.
  if (fm.forced_hd_font_path.empty()) fm.select_font(FontManager::kHd, hd_font);
  // Decided apart from the HD font: forcing one of them leaves the saved choice for the other in
  // effect.
  if (fm.forced_pixel_font_path.empty()) fm.select_font(FontManager::kPixel, pixel_font);
}

void service_state_load(const std::string& path, const std::vector<uint8_t>& image, uint64_t data_offset,
                        bool second_game) {
  ServiceState& service = service_state();
  service.open_state_file(path);
  // The test also protects the unsigned subtraction below, which would wrap for an image shorter
  // than the offset. With 100 bytes and offset 64, 36 bytes are handed over; an image that ends at
  // the offset hands over nothing.
  if (image.size() > data_offset)
    service.hand_over_image(second_game ? ServiceGame::Vyr : ServiceGame::Qeb, image.data() + data_offset,
                            image.size() - data_offset);
  // The games' HTTP connections go to the remote server or this service.
  install_http_routing(
      [] {
        // Reads the settings each time it is called, so a changed server or online mode is picked
        // up without installing the routing again.
        const HostSettings& s = host_settings();
        return RoutingSettings{s.player_uid, s.player_name, s.online_mode, s.server_url};
      },
      [](const std::string& text, int frames) { host_settings().set_notice(text, frames); });
}

void autosave_read(DojaRuntime& rt) { read_autosave_file(rt); }

// An open socket alone is not enough: room id 0 means no room has been joined.
bool battle_session_active() {
  const PvpSession& session = get_pvp_session();
  return session.socket_open() && session.room_id != 0;
}
void battle_session_set_bo3(bool asked) { set_session_bo3(asked ? 1 : 0); }
void battle_leave_room() { leave_room(get_pvp_session()); }
void net_apply_results() {}
void net_stop_worker() {}

void audio_open_device() { AudioMixer::instance().open_device(); }
void audio_close_device() { AudioMixer::instance().close(); }

bool battle_match_started() { return false; }
uint32_t battle_room_id() { return 0; }
bool battle_session_bo3() { return false; }
int32_t battle_rtt_ms() { return 0; }
bool battle_poll_for_start(std::string&, bool& peer_gone) {
  // Written on each call, so the caller never reads a stale value; the string is left untouched.
  peer_gone = false;
  return false;
}

// Without the lobby client there are no rooms to list and no request runs.
size_t lobby_room_count() { return 0; }
LobbyRoomView lobby_room(size_t) { return {}; }
bool net_request_busy() { return false; }
void net_refresh_room_list() {}
void net_cancel_requests() {}

void net_go_online() {
  HostSettings& s = host_settings();
  s.online_mode = true;
  // Choices 0 and 1 survive going online; a higher one falls back to 0, the create entry in the
  // action below.
  if (s.room_choice > 1) s.room_choice = 0;
  s.save();
  s.set_notice("正在连接 " + s.server_url + "...", 90);
}

// No lobby client is connected: a create or join fails as an unreachable
// lobby does, after switching online as the real action does first.
void net_pvp_menu_action() {
  HostSettings& s = host_settings();
  s.online_mode = true;
  s.save();
  if (s.room_choice != 0) s.set_notice("加入失败: 无法连接 " + s.server_url, 120);
  else s.set_notice("创建失败: 无法连接 " + s.server_url, 120);
}

}  // namespace tovra
