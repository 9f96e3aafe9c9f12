#include "host/links/wiring.h"

#include <SDL.h>

#include <algorithm>

#include "host/config/host_settings.h"
#include "net/http_routing.h"
#include "net/lobby_client.h"
#include "net/lobby_host.h"
#include "net/online_worker.h"
#include "net/pvp_session.h"
#include "net/service_state.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/compositor.h"

namespace tovra {

bool compositor_finish_frame(DojaRuntime& rt, bool interpolate) {
  FrameCompositor& fc = frame_compositor();
  const size_t side = static_cast<size_t>(240 * std::clamp(rt.hd_scale, 2, 4));
  const uint32_t* hd = rt.hd_text_layer.size() == side * side ? rt.hd_text_layer.data() : nullptr;
  fc.finish_frame(rt.canvas.data(), rt.text_layer.data(), hd, rt.hd_scale, interpolate);
  return interpolate && fc.ready() && fc.moving();
}

void service_state_load(const std::string& path, const std::vector<uint8_t>& image, uint64_t data_offset,
                        bool second_game) {
  ServiceState& service = service_state();
  service.open_state_file(path);
  if (image.size() > data_offset)
    service.hand_over_image(second_game ? ServiceGame::Vyr : ServiceGame::Qeb, image.data() + data_offset,
                            image.size() - data_offset);
  // The games' HTTP connections go to the remote server or this service.
  install_http_routing(
      [] {
        const HostSettings& s = host_settings();
        return RoutingSettings{s.config.player_uid, s.config.player_name, s.config.online_mode, s.config.server_address};
      },
      [](const std::string& text, int frames) { host_settings().overlay.set_notice(text, frames); });
}

namespace {

// The host's settings as the network side sees them.
class HostLobby final : public LobbyHost {
 public:
  bool online_mode() const override { return host_settings().config.online_mode; }
  void set_online_mode(bool on) override { host_settings().config.online_mode = on; }
  std::string player_uid() const override { return host_settings().config.player_uid; }
  std::string lobby_suffix() const override { return host_settings().lobby.uid_suffix; }
  std::string uid_override() const override { return host_settings().overrides.uid_override; }
  std::string player_name() const override { return host_settings().config.player_name; }
  int32_t pvp_bo3_mode() const override { return host_settings().config.pvp_bo3_mode ? 1 : 0; }
  bool second_game() const override { return host_settings().config.is_second_game; }
  void set_notice(const std::string& text, int32_t frames) override { host_settings().overlay.set_notice(text, frames); }
  void save_settings() override { host_settings().save(); }
  bool settings_menu_open() const override { return host_settings().menu.open; }
  void close_settings_menu() override { host_settings().close_settings_menu(); }
  int32_t room_choice() const override { return host_settings().lobby.room_choice; }
  void set_room_choice(int32_t choice) override { host_settings().lobby.room_choice = choice; }
  // The single-game programs' lobby options, taken over on the first ask;
  // the request goes to the address set at each ask, parsed again only when
  // it has changed.
  PendingLobbyRequest& pending_lobby_request() override {
    const HostSettings& s = host_settings();
    if (!pending_taken_) {
      pending_.action = static_cast<uint8_t>(s.lobby.action);
      pending_.room = static_cast<uint32_t>(s.lobby.room);
      pending_.bo3_override_given = s.overrides.bo3_given;
      pending_.bo3_override = s.overrides.bo3_override ? 1 : 0;
      pending_taken_ = true;
    }
    if (pending_.server.text != s.config.server_address) pending_.server = s.config.server_address;
    return pending_;
  }

 private:
  PendingLobbyRequest pending_;
  bool pending_taken_ = false;
};

HostLobby& host_lobby() {
  // Never destroyed: the network side may still ask during exit.
  static HostLobby* lobby = new HostLobby;
  return *lobby;
}

// Registered before main, so that game code asking for the player name finds it.
[[maybe_unused]] const bool g_lobby_registered = (set_lobby_host(&host_lobby()), true);

OnlineWorker* g_worker = nullptr;

// The online worker is never running while the settings it reads go away:
// made after the settings record, this goes away before it and stops the
// worker.
struct WorkerStop {
  ~WorkerStop() { net_stop_worker(); }
};

// Started with the first request; stopped on the exit path.
OnlineWorker& worker() {
  if (!g_worker) {
    host_settings();
    static WorkerStop stop;
    g_worker = new OnlineWorker(host_lobby(), get_pvp_session());
  }
  return *g_worker;
}

void note_refresh() { host_settings().lobby.last_room_list_refresh_ms = now_ms(); }

}  // namespace

bool battle_session_active() {
  const PvpSession& session = get_pvp_session();
  return session.socket_open() && session.room_id != 0;
}
void net_apply_results() {
  if (g_worker) g_worker->apply_net_results();
}
// Stops and joins the worker thread; a later request starts a fresh worker.
void net_stop_worker() {
  if (!g_worker) return;
  g_worker->stop_net_worker();
  delete g_worker;
  g_worker = nullptr;
}

void battle_send_ping() {
  PvpSession& session = get_pvp_session();
  if (session.socket_open() && session.room_id != 0) send_ping(session);
}
bool battle_poll_for_start(std::string& peer_name, bool& peer_gone) {
  PvpSession& session = get_pvp_session();
  peer_gone = false;
  if (!session.socket_open() || session.room_id == 0) return false;
  const bool started = poll_session(session);
  peer_name = session.peer_name;
  peer_gone = session.peer_gone;
  return started;
}

size_t lobby_room_count() { return g_worker ? g_worker->room_list().size() : 0; }
LobbyRoomView lobby_room(size_t index) {
  if (!g_worker || index >= g_worker->room_list().size()) return {};
  const RoomInfo& r = g_worker->room_list()[index];
  return {r.room_id, r.game, r.host, r.bo3};
}
bool net_request_busy() { return g_worker && g_worker->net_request_busy(); }
void net_refresh_room_list() {
  const HostSettings& s = host_settings();
  if (s.config.online_mode && !s.config.server_address.empty() && !battle_session_active()) note_refresh();
  worker().refresh_room_list(s.config.server_address);
}
void net_periodic_refresh() {
  const HostSettings& s = host_settings();
  if (!g_worker) {
    if (s.menu.open) net_refresh_room_list();
    return;
  }
  // Checked before the address is read, so a frame with nothing due parses nothing.
  if (!s.config.server_address.empty() && g_worker->refresh_due()) g_worker->refresh_room_list(s.config.server_address);
}
void net_cancel_requests() {
  if (g_worker) g_worker->cancel_net_requests();
}
void net_go_online(const ServerAddress& server) {
  if (!server.text.empty()) note_refresh();
  worker().go_online(server);
}
void net_pvp_menu_action(const ServerAddress& server) { worker().pvp_menu_action(server); }

}  // namespace tovra
