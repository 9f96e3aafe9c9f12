// The online worker: one background thread that runs the settings menu's
// read-only lobby queries (status line, room list) so that the menu never
// waits for the network, with the hand-over of requests and results between
// the threads, and the menu's room actions (go online, create, join, leave),
// which run on the main thread.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/lobby_client.h"
#include "net/lobby_host.h"
#include "net/pvp_session.h"

namespace tovra {

struct NetRequest {
  uint64_t generation = 0;
  bool want_status = false;
  bool want_rooms = false;
  ServerAddress server;
  std::string game;
};

struct NetResult {
  uint64_t generation = 0;
  bool status_tried = false;
  bool status_ok = false;
  bool rooms_ok = false;
  std::string server;
  std::string status_text;
  std::vector<RoomInfo> rooms;
  bool ready = false;
};

inline constexpr int32_t kWorkerTimeoutMs = 1500;
inline constexpr int64_t kRoomListRefreshMs = 2500;

class OnlineWorker {
 public:
  // The lobby queries; tests replace them.
  struct Fetchers {
    std::function<bool(const ServerAddress& server, int32_t timeout_ms, std::string& out)> status;
    std::function<bool(const ServerAddress& server, const std::string& game, int32_t timeout_ms,
                       std::vector<RoomInfo>& out)>
        rooms;
  };

  OnlineWorker(LobbyHost& host, PvpSession& session, Fetchers fetchers = {});
  ~OnlineWorker();
  OnlineWorker(const OnlineWorker&) = delete;
  OnlineWorker& operator=(const OnlineWorker&) = delete;

  // Main thread.
  void post_net_request(bool want_status, bool want_rooms, const ServerAddress& server);
  void cancel_net_requests();
  void stop_net_worker();
  bool net_request_busy();
  void apply_net_results();
  // Online at `server`, the address just set.
  void go_online(const ServerAddress& server);
  // The room list of `server`, or none when offline or in a room.
  void refresh_room_list(const ServerAddress& server);
  // Whether the event pump's refresh is due while the menu is open: every
  // 2,500 ms, online, outside a room and with no request under way.
  bool refresh_due();
  // Leaves the room held, else creates or joins at `server`.
  void pvp_menu_action(const ServerAddress& server);

  const std::vector<RoomInfo>& room_list() const { return room_list_; }
  bool worker_started();
  uint64_t generation();

 private:
  void net_worker_run();
  bool session_in_room() const { return session_.socket_open() && session_.room_id != 0; }

  LobbyHost& host_;
  PvpSession& session_;
  Fetchers fetch_;
  std::vector<RoomInfo> room_list_;  // main thread only
  std::mutex net_mutex_;
  std::condition_variable net_cond_;
  std::thread net_thread_;
  bool net_stop_ = false;
  bool net_pending_ = false;
  bool net_busy_ = false;
  uint64_t net_generation_ = 0;
  uint64_t last_room_list_refresh_ms_ = 0;
  NetRequest net_request_;
  NetResult net_result_;
};

}  // namespace tovra
