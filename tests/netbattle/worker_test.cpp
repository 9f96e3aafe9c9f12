// The online worker's hand-over and generation rule, its results on the
// menu, the menu's room actions, and the pending lobby request.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "fake_host.h"
#include "net/loopback_relay.h"
#include "net/online_worker.h"
#include "net/pending_lobby.h"
#include "platform/platform.h"

using namespace tovra;
using tovra::test::FakeHost;
namespace p = tovra::platform;

namespace {

// Lobby queries that record their calls and can be held at a gate.
struct ScriptedFetch {
  // Guards gate_open, waiting and calls while a request runs. The scripted answers below are read
  // without it, so the tests change them only while the worker is idle.
  std::mutex m;
  std::condition_variable cv;
  bool gate_open = true;
  int waiting = 0;
  std::vector<std::string> calls;
  bool status_ok = true;
  std::string status_text = "房间:1 对战中:0";
  std::vector<RoomInfo> rooms;

  // The call is recorded before it blocks, so calls lists every query in the order it began,
  // including those whose results are later dropped. waiting is raised even when the gate is open,
  // and falls again as the call passes.
  void pass(const std::string& what) {
    std::unique_lock lock(m);
    calls.push_back(what);
    ++waiting;
    // One condition variable serves both the gate and wait_for_waiter, so everyone is woken and
    // each waiter checks its own condition again.
    cv.notify_all();
    cv.wait(lock, [this] { return gate_open; });
    --waiting;
  }
  // The lambdas capture this, so the ScriptedFetch must outlive the worker that holds them; the
  // tests declare it before the worker, which is then destroyed first.
  OnlineWorker::Fetchers fetchers() {
    return {[this](const ServerAddress& server, int32_t, std::string& out) {
              pass("status " + server.text);
              // On failure out is left untouched, so a failed status brings no text.
              if (status_ok) out = status_text;
              return status_ok;
            },
            [this](const ServerAddress& server, const std::string& game, int32_t, std::vector<RoomInfo>& out) {
              pass("rooms " + server.text + " " + game);
              out = rooms;
              return true;
            }};
  }
  void close_gate() {
    std::lock_guard lock(m);
    gate_open = false;
  }
  void open_gate() {
    std::lock_guard lock(m);
    gate_open = true;
    cv.notify_all();
  }
  // Returns once a query is inside pass, which proves that the worker has taken the request and a
  // later post can only wait behind it. After five seconds it returns anyway and leaves the
  // verdict to the test's own expectations.
  void wait_for_waiter() {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(5), [this] { return waiting > 0; });
  }
};

// Polls for up to 2000 sleeps of a millisecond and returns even if the worker is still busy.
// Results do not show on the host until the test calls apply_net_results itself.
void wait_idle(OnlineWorker& w) {
  for (int i = 0; i < 2000 && w.net_request_busy(); ++i) p::sleep_ms(1);
}

}  // namespace

TEST(OnlineWorker, OnlyTheNewestWaitingRequestRunsAndStaleResultsAreDropped) {
  FakeHost host;
  host.server = "s1";
  host.online = true;
  PvpSession session;
  ScriptedFetch f;
  OnlineWorker w(host, session, f.fetchers());
  f.close_gate();
  w.post_net_request(true, false, host.server);  // taken, held at the gate
  f.wait_for_waiter();
  w.post_net_request(false, true, host.server);  // waiting, then replaced
  host.vyr = true;
  w.post_net_request(true, true, host.server);
  f.open_gate();
  wait_idle(w);
  w.apply_net_results();
  // The first status is the held request; the last two entries are the third request. Had the
  // replaced one run, a further rooms entry would stand between them.
  EXPECT_EQ(f.calls, (std::vector<std::string>{"status s1", "status s1", "rooms s1 vyr"}));
  ASSERT_EQ(host.notices.size(), 1u);  // the first result was stale
  EXPECT_EQ(host.last_notice(), "已连接 s1 (房间:1 对战中:0)");
  EXPECT_EQ(host.last_frames(), 120);

  // A cancel while a request runs: it finishes, and nothing of it is shown.
  f.close_gate();
  w.post_net_request(true, true, host.server);
  f.wait_for_waiter();
  w.cancel_net_requests();
  f.open_gate();
  wait_idle(w);
  w.apply_net_results();
  EXPECT_EQ(host.notices.size(), 1u);
}

TEST(OnlineWorker, FailedStatusSkipsRoomsAndClearsTheList) {
  FakeHost host;
  host.server = "127.0.0.1:1";
  host.online = true;
  PvpSession session;
  ScriptedFetch f;
  f.rooms = {{11, "qeb", "a", false}, {12, "qeb", "b", true}};
  OnlineWorker w(host, session, f.fetchers());
  w.post_net_request(true, true, host.server);
  wait_idle(w);
  w.apply_net_results();
  ASSERT_EQ(w.room_list().size(), 2u);
  // Row 1 joins the first open room and the listed rooms start at row 2, so row 3 is the second
  // entry, room 12.
  host.choice = 3;
  f.status_ok = false;
  // Cleared while the worker is idle, so the check below sees the second request alone.
  f.calls.clear();
  w.post_net_request(true, true, host.server);
  wait_idle(w);
  w.apply_net_results();
  EXPECT_EQ(f.calls, (std::vector<std::string>{"status 127.0.0.1:1"}));
  EXPECT_TRUE(w.room_list().empty());
  // The selected room went with the list, so the selection falls back to row 1.
  EXPECT_EQ(host.choice, 1);
  EXPECT_EQ(host.last_notice(), "未连上 127.0.0.1:1 (请检查地址或端口)");
}

TEST(OnlineWorker, SelectionFollowsItsRoomThroughRefreshes) {
  FakeHost host;
  host.server = "s";
  host.online = true;
  PvpSession session;
  ScriptedFetch f;
  OnlineWorker w(host, session, f.fetchers());
  // One whole refresh: the answer is set before the request is posted, and the result is applied
  // before returning, so the next call finds the worker idle.
  auto refresh = [&](std::vector<RoomInfo> rooms) {
    f.rooms = std::move(rooms);
    w.refresh_room_list(host.server);
    wait_idle(w);
    w.apply_net_results();
  };
  refresh({{1, "qeb", "a", false}, {2, "qeb", "b", false}, {3, "qeb", "c", false}});
  host.choice = 3;  // room 2
  // Room 1 is gone and room 3 has moved ahead, which leaves room 2 at index 1: row 2 + 1 = 3. In
  // the next refresh it is at index 0, so row 2.
  refresh({{3, "qeb", "c", false}, {2, "qeb", "b", false}});
  EXPECT_EQ(host.choice, 3);
  refresh({{2, "qeb", "b", false}});
  EXPECT_EQ(host.choice, 2);
  refresh({{9, "qeb", "z", false}});
  EXPECT_EQ(host.choice, 1);  // gone: join the first open room
  EXPECT_TRUE(host.notices.empty());  // room-list refreshes show nothing

  host.online = false;  // offline: the list is cleared and no query is made
  f.calls.clear();
  host.choice = 2;
  w.refresh_room_list(host.server);
  // Checked without waiting or applying results: going offline clears the list within the call
  // itself.
  EXPECT_TRUE(w.room_list().empty());
  EXPECT_EQ(host.choice, 0);
  EXPECT_FALSE(w.net_request_busy());
  EXPECT_TRUE(f.calls.empty());
}

TEST(OnlineWorker, GoOnlineWithoutServerStartsNoThread) {
  FakeHost host;
  PvpSession session;
  ScriptedFetch f;
  OnlineWorker w(host, session, f.fetchers());
  w.go_online(host.server);
  EXPECT_TRUE(host.online);
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(host.last_notice(), "正在连接 ...");
  EXPECT_EQ(host.last_frames(), 90);
  EXPECT_FALSE(w.worker_started());
  w.stop_net_worker();
  // With a server set, the refusal below can only come from the stop.
  host.server = "s";
  w.post_net_request(true, true, host.server);  // stopped: nothing accepted
  EXPECT_FALSE(w.worker_started());
}

TEST(OnlineWorker, LeavingAStartedMatchSendsMatchEndThenTwoLeaves) {
  p::socket_t relay = p::open_socket(AF_INET, p::SocketKind::Datagram);
  p::SocketAddress a;
  p::ipv4_address("127.0.0.1", 0, a);
  ASSERT_TRUE(p::bind_socket(relay, a));
  FakeHost host;
  PvpSession session;
  session.room_id = 1234;
  session.token = 0x10001;
  session.slot = 1;
  // Opening the socket sends the first bind, which is why PKT_BIND heads the expected kinds.
  ASSERT_TRUE(open_relay_socket(session, "127.0.0.1:" + std::to_string(p::local_port(relay))));
  // Set by hand, as no relay answers here; a started session makes the menu action leave the
  // match.
  session.started = true;
  OnlineWorker w(host, session);
  w.pvp_menu_action(host.server);
  std::vector<uint8_t> kinds;
  // Waits about half a second at most, and ends early once four datagrams have been decoded.
  for (int i = 0; i < 50 && kinds.size() < 4; ++i) {
    if (p::wait_readable(relay, 10) != 1) continue;
    uint8_t buf[1500];
    long n = p::recv_datagram(relay, buf, sizeof buf);
    TvrpHeader h;
    if (n > 0 && decode_packet_header(buf, size_t(n), h, nullptr)) kinds.push_back(h.kind);
  }
  EXPECT_EQ(kinds, (std::vector<uint8_t>{PKT_BIND, PKT_MATCH_END, PKT_LEAVE, PKT_LEAVE}));
  EXPECT_FALSE(session.socket_open());
  EXPECT_EQ(host.last_notice(), "已退出对战房间 #1234");
  EXPECT_FALSE(host.menu_open);
  p::close_socket(relay);
}

TEST(OnlineWorker, MenuCreateAndJoinThroughTheLoopbackLobby) {
  LoopbackRelay relay;
  ASSERT_TRUE(relay.start());
  FakeHost h1, h2;
  h1.server = h2.server = relay.address();
  h1.bo3_mode = 1;
  // A uid unlike the host's, since a quick match passes over rooms of its own uid.
  h2.uid = "V";
  PvpSession s1, s2;
  OnlineWorker w1(h1, s1), w2(h2, s2);

  h2.choice = 1;
  w2.pvp_menu_action(h2.server);  // no room yet
  EXPECT_EQ(h2.notices.back().first, "暂无可加入的对战房间 (" + relay.address() + ")");
  EXPECT_TRUE(h2.menu_open);
  EXPECT_TRUE(h2.online);

  w1.pvp_menu_action(h1.server);
  EXPECT_EQ(h1.last_notice(), "已创建房间 #1001 [三回战] 等待挑战者...");
  EXPECT_EQ(h1.last_frames(), 180);
  EXPECT_FALSE(h1.menu_open);

  // Creating the room closed the menu, so it is opened again for the second worker, which shares
  // this host and its notices.
  h1.menu_open = true;
  PvpSession s3;
  OnlineWorker w3(h1, s3);  // same uid and suffix as the host
  h1.choice = 1;
  w3.pvp_menu_action(h1.server);
  EXPECT_EQ(h1.last_notice(), "暂无可加入的对战房间 (" + relay.address() + ")");  // quick match skips own room

  // The refresh after the failed join may have read the lobby before the room existed; its empty
  // list must not be the one that counts.
  wait_idle(w2);
  w2.refresh_room_list(h2.server);  // newer than the refresh the failed join asked for
  wait_idle(w2);
  w2.apply_net_results();
  ASSERT_EQ(w2.room_list().size(), 1u);
  h2.choice = 2;
  w2.pvp_menu_action(h2.server);
  EXPECT_EQ(h2.last_notice(), "已加入 #1001 VS Navi");
  EXPECT_EQ(h2.last_frames(), 150);
  EXPECT_FALSE(h2.menu_open);

  // The hosts keep the address, so the calls below reach a port where nothing listens any more.
  relay.stop();
  PvpSession s4;
  FakeHost h4;
  h4.server = h1.server;
  OnlineWorker w4(h4, s4);
  w4.pvp_menu_action(h4.server);
  EXPECT_EQ(h4.last_notice(), "创建失败: 无法连接 " + h4.server);
  h4.choice = 1;
  w4.pvp_menu_action(h4.server);
  EXPECT_EQ(h4.last_notice(), "加入失败: 无法连接 " + h4.server);
}

TEST(PendingLobbyRequest, JoinRetriesUntilTheHostHasCreated) {
  LoopbackRelay relay;
  ASSERT_TRUE(relay.start());
  FakeHost guest_host, host_host;
  guest_host.server = host_host.server = relay.address();
  guest_host.uid = "G";
  guest_host.name = "Gina";
  host_host.name = "Hana";
  guest_host.pending.action = 2;
  PvpSession guest, host;
  uint32_t room = 0;
  // Each call makes a single attempt; 0 means nothing was completed, and the join stays pending
  // for the next call.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run_pending_lobby_request(guest_host, guest, room), 0);
  EXPECT_EQ(guest_host.pending.join_failures, 3u);
  EXPECT_TRUE(guest_host.online);

  host_host.pending.action = 1;
  host_host.pending.bo3_override_given = true;
  host_host.pending.bo3_override = 0;
  host_host.bo3_mode = 1;  // the override wins
  EXPECT_EQ(run_pending_lobby_request(host_host, host, room), 1);
  EXPECT_EQ(room, 1001u);
  EXPECT_EQ(host_host.last_notice(), "已创建房间 #1001 等待加入...");
  EXPECT_EQ(host_host.last_frames(), 180);
  EXPECT_EQ(host_host.pending.action, 0);

  room = 0;
  // A completed request returns its own action number, 1 for a create and 2 for a join, fills in
  // the room and clears the action.
  EXPECT_EQ(run_pending_lobby_request(guest_host, guest, room), 2);
  EXPECT_EQ(room, 1001u);
  EXPECT_EQ(guest_host.last_notice(), "已加入 #1001 VS Hana");
  EXPECT_EQ(guest_host.pending.action, 0);
  EXPECT_EQ(run_pending_lobby_request(guest_host, guest, room), 0);

  // With best of three asked the notice carries the mark.
  FakeHost third;
  third.server = relay.address();
  third.uid = "T";
  third.bo3_mode = 1;
  third.pending.action = 1;
  PvpSession s3;
  EXPECT_EQ(run_pending_lobby_request(third, s3, room), 1);
  EXPECT_EQ(third.last_notice(), "已创建房间 #1002 [三回战] 等待加入...");
}

TEST(PendingLobbyRequest, GivesUpAfterThe81stFailureAndCreateIsNotRetried) {
  LoopbackRelay relay;
  ASSERT_TRUE(relay.start());
  // The address is read while the relay still runs, then the relay is stopped so that every
  // attempt fails.
  std::string dead = relay.address();
  relay.stop();
  FakeHost h;
  h.server = dead;
  h.pending.action = 2;
  PvpSession s;
  uint32_t room = 0;
  for (int i = 1; i <= 80; ++i) ASSERT_EQ(run_pending_lobby_request(h, s, room), 0) << i;
  // The 81st failure returns 255 and clears the action, but the failure count stays readable.
  EXPECT_EQ(run_pending_lobby_request(h, s, room), 255);
  EXPECT_EQ(h.pending.action, 0);
  EXPECT_EQ(h.pending.join_failures, 81u);

  h.pending.action = 1;
  EXPECT_EQ(run_pending_lobby_request(h, s, room), 255);
  EXPECT_EQ(h.pending.action, 0);
  EXPECT_TRUE(h.notices.empty());
  // An action that is neither create nor join is cleared and reported as nothing done.
  h.pending.action = 7;
  EXPECT_EQ(run_pending_lobby_request(h, s, room), 0);
  EXPECT_EQ(h.pending.action, 0);
}

TEST(LobbyUid, OverrideOrUidWithRunSuffix) {
  FakeHost h;
  EXPECT_EQ(lobby_uid(h), "U-A1B2C3");
  // An override is used whole, without the run suffix.
  h.override_uid = "cli";
  EXPECT_EQ(lobby_uid(h), "cli");
  EXPECT_EQ(get_player_name(), "");
  set_lobby_host(&h);
  EXPECT_EQ(get_player_name(), "Navi");
  // The host is a local registered by pointer, so it is unregistered before it goes out of scope;
  // later name lookups would otherwise read a dead object.
  set_lobby_host(nullptr);
}
