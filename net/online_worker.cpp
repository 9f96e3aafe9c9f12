/*
 * Runs lobby queries on one background thread and turns their results into room list, room choice
 * and notice changes on the caller's side. Posting fills a single request slot and raises a
 * generation number; the worker copies the slot, fetches without holding the mutex, and publishes
 * its result if the generation has not moved on. apply_net_results must be called regularly to
 * collect that result, so the worker itself does not touch the host, the session or the room list.
 * Creating, joining and leaving a room bypass the worker and run directly in the calling thread.
 */
#include "net/online_worker.h"

#include "platform/platform.h"

namespace tovra {

namespace {
LobbyHost* g_lobby_host = nullptr;
}

void set_lobby_host(LobbyHost* host) { g_lobby_host = host; }
LobbyHost* lobby_host() { return g_lobby_host; }

// An override replaces the whole uid, suffix included; otherwise "p7" with suffix "a1" gives
// "p7-a1".
std::string lobby_uid(const LobbyHost& h) {
  std::string o = h.uid_override();
  return o.empty() ? h.player_uid() + "-" + h.lobby_suffix() : o;
}

std::string get_player_name() { return g_lobby_host ? g_lobby_host->player_name() : std::string(); }

OnlineWorker::OnlineWorker(LobbyHost& host, PvpSession& session, Fetchers fetchers)
    : host_(host), session_(session), fetch_(std::move(fetchers)) {
  // Calling an empty std::function throws, and an exception leaving the worker thread would end
  // the program, so missing fetchers get the real queries here.
  if (!fetch_.status) fetch_.status = fetch_lobby_status;
  if (!fetch_.rooms) fetch_.rooms = fetch_room_list;
}

// The worker uses this object's members, and destroying a joinable std::thread terminates the
// program, so the thread is joined before the members go.
OnlineWorker::~OnlineWorker() { stop_net_worker(); }

bool OnlineWorker::worker_started() {
  std::lock_guard lock(net_mutex_);
  return net_thread_.joinable();
}

uint64_t OnlineWorker::generation() {
  std::lock_guard lock(net_mutex_);
  return net_generation_;
}

// Starts the thread on the first accepted request. There is one slot, so a new post replaces a
// request the worker has not yet picked up; after a stop, posts are ignored.
void OnlineWorker::post_net_request(bool want_status, bool want_rooms, const ServerAddress& server) {
  if (server.text.empty()) return;
  std::lock_guard lock(net_mutex_);
  if (net_stop_) return;
  if (!net_thread_.joinable()) net_thread_ = std::thread([this] { net_worker_run(); });
  // The refresh interval counts from the post, not from the answer.
  last_room_list_refresh_ms_ = static_cast<uint64_t>(now_ms());
  ++net_generation_;
  // The game key is read from the host here, in the caller's thread, and travels in the request.
  net_request_ = NetRequest{net_generation_, want_status, want_rooms, server, lobby_game_key(host_)};
  net_pending_ = true;
  net_result_.ready = false;
  net_cond_.notify_one();
}

// Raising the generation is enough to discard a fetch under way: if request 5 is running, the
// counter becomes 6 and result 5 is dropped when it arrives.
void OnlineWorker::cancel_net_requests() {
  std::lock_guard lock(net_mutex_);
  ++net_generation_;
  net_result_ = NetResult{};
}

void OnlineWorker::stop_net_worker() {
  std::thread t;
  {
    std::lock_guard lock(net_mutex_);
    net_stop_ = true;
    ++net_generation_;
    net_result_ = NetResult{};
    net_cond_.notify_all();
    // The handle is moved out under the lock but joined after it is released, because the worker
    // needs the mutex to finish. A second call finds nothing to join.
    t = std::move(net_thread_);
  }
  if (t.joinable()) t.join();
}

bool OnlineWorker::net_request_busy() {
  std::lock_guard lock(net_mutex_);
  return net_pending_ || net_busy_;
}

void OnlineWorker::net_worker_run() {
  for (;;) {
    NetRequest req;
    {
      std::unique_lock lock(net_mutex_);
      // The predicate catches a request posted before the wait began and ignores spurious wakeups.
      net_cond_.wait(lock, [this] { return net_stop_ || net_pending_; });
      if (net_stop_) return;
      req = net_request_;
      // Pending turns into busy under one lock, so net_request_busy sees no idle gap between them.
      net_pending_ = false;
      net_busy_ = true;
    }
    NetResult r;
    r.generation = req.generation;
    r.server = req.server.text;
    if (req.want_status) {
      r.status_tried = true;
      r.status_ok = fetch_.status(req.server, kWorkerTimeoutMs, r.status_text);
      // Rooms are not asked for after a failed status query, which spares a second timeout on a
      // dead server.
      if (r.status_ok && req.want_rooms) r.rooms_ok = fetch_.rooms(req.server, req.game, kWorkerTimeoutMs, r.rooms);
    } else if (req.want_rooms) {
      r.rooms_ok = fetch_.rooms(req.server, req.game, kWorkerTimeoutMs, r.rooms);
    }
    std::lock_guard lock(net_mutex_);
    net_busy_ = false;
    if (!net_stop_ && net_generation_ == r.generation) {
      r.ready = true;
      net_result_ = std::move(r);
    }
  }
}

void OnlineWorker::apply_net_results() {
  NetResult r;
  {
    std::lock_guard lock(net_mutex_);
    if (!net_result_.ready) return;
    if (net_result_.generation != net_generation_) {
      net_result_.ready = false;
      return;
    }
    r = std::move(net_result_);
    net_result_ = NetResult{};
  }
  // Choice 0 creates a room, 1 joins with room id 0, and 2 or more picks room_list_[choice - 2].
  // The room id is remembered because the position may differ in the new list.
  int32_t choice = host_.room_choice();
  uint32_t remembered = 0;
  if (choice >= 2 && static_cast<size_t>(choice - 2) < room_list_.size()) remembered = room_list_[choice - 2].room_id;
  if (r.status_tried) {
    if (!r.status_ok) {
      room_list_.clear();
      if (host_.room_choice() > 1) host_.set_room_choice(1);
      host_.set_notice("未连上 " + r.server + " (请检查地址或端口)", 120);
      return;
    }
    host_.set_notice("已连接 " + r.server + " (" + r.status_text + ")", 120);
  }
  // The player may have gone offline or entered a room while the fetch ran.
  if (!host_.online_mode() || session_in_room()) {
    room_list_.clear();
    if (host_.room_choice() > 1) host_.set_room_choice(0);
    return;
  }
  // A failed room query keeps the previous list and choice.
  if (!r.rooms_ok) return;
  room_list_ = std::move(r.rooms);
  // With rooms 41 and 57, choice 3 remembers 57; if the new list is 57, 60, the choice becomes 2.
  // If 57 is gone, it becomes 1.
  if (remembered != 0) {
    int32_t found = 1;
    for (size_t i = 0; i < room_list_.size(); ++i)
      if (room_list_[i].room_id == remembered) {
        found = static_cast<int32_t>(2 + i);
        break;
      }
    host_.set_room_choice(found);
  } else if (host_.room_choice() >= 2 + static_cast<int32_t>(room_list_.size())) {
    host_.set_room_choice(1);
  }
}

void OnlineWorker::go_online(const ServerAddress& server) {
  host_.set_online_mode(true);
  room_list_.clear();
  if (host_.room_choice() > 1) host_.set_room_choice(0);
  host_.save_settings();
  host_.set_notice("正在连接 " + server.text + "...", 90);
  post_net_request(true, true, server);
}

void OnlineWorker::refresh_room_list(const ServerAddress& server) {
  if (host_.online_mode() && !server.text.empty() && !session_in_room()) {
    post_net_request(false, true, server);
    return;
  }
  // Without the cancel, an answer still on its way could fill the list again after it is cleared.
  cancel_net_requests();
  room_list_.clear();
  if (host_.room_choice() > 1) host_.set_room_choice(0);
}

bool OnlineWorker::refresh_due() {
  if (!host_.settings_menu_open() || !host_.online_mode() || session_in_room()) return false;
  uint64_t last;
  {
    std::lock_guard lock(net_mutex_);
    if (net_pending_ || net_busy_) return false;
    last = last_room_list_refresh_ms_;
  }
  return static_cast<uint64_t>(now_ms()) - last >= static_cast<uint64_t>(kRoomListRefreshMs);
}

void OnlineWorker::pvp_menu_action(const ServerAddress& server) {
  if (session_in_room()) {
    // The match end has to go out while the socket and room id are still in place, so it precedes
    // leave_room.
    if (session_.started) send_control(session_, PKT_MATCH_END);
    uint32_t room = session_.room_id;
    leave_room(session_);
    host_.set_notice("已退出对战房间 #" + std::to_string(room), 90);
    host_.close_settings_menu();
    return;
  }
  host_.set_online_mode(true);
  host_.save_settings();
  std::string game = lobby_game_key(host_);
  std::string uid = lobby_uid(host_);
  int32_t choice = host_.room_choice();
  if (choice != 0) {
    // The id stays 0 for choice 1 and for an index beyond the current list.
    uint32_t room = 0;
    if (choice >= 2 && static_cast<size_t>(choice - 2) < room_list_.size()) room = room_list_[choice - 2].room_id;
    if (join_room(session_, server, room, uid, host_.player_name(), game)) {
      host_.set_notice("已加入 #" + std::to_string(session_.room_id) + " VS " + session_.peer_name, 150);
      host_.close_settings_menu();
      return;
    }
    refresh_room_list(server);
    const std::string& e = session_.last_lobby_error;
    if (e == "same_uid") host_.set_notice("无法加入自己创建的房间", 120);
    else if (e == "network_error") host_.set_notice("加入失败: 无法连接 " + server.text, 120);
    else host_.set_notice("暂无可加入的对战房间 (" + server.text + ")", 120);
    return;
  }
  session_.bo3_asked = host_.pvp_bo3_mode() != 0;
  if (create_room(session_, server, uid, host_.player_name(), game)) {
    host_.set_notice("已创建房间 #" + std::to_string(session_.room_id) + (session_.bo3 ? " [三回战]" : "") +
                         " 等待挑战者...",
                     180);
    host_.close_settings_menu();
    return;
  }
  host_.set_notice("创建失败: 无法连接 " + server.text, 120);
}

}  // namespace tovra
