// Load test of the server: many relaying rooms and many HTTP clients at once
// on 127.0.0.1, and the time of one state-file save for large account
// tables. Bounded in rooms, players and seconds; not part of ctest.
//
//   build/bench/bench_server_load
//
// Figures: lobby requests per second while relaying, datagrams forwarded per
// second, and the relay's forwarding delay (sender's send to peer's receive).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/epoll.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sstream>
#include <thread>

#include "apps/server/lib/server.h"
#include "net/http_client.h"
#include "net/service_state.h"
#include "platform/platform.h"
#include "platform/socket.h"
#include "runtime/url.h"

namespace {

namespace p = tovra::platform;
using tovra::HttpResponse;

constexpr int kRooms = 1000;
constexpr int kSendsPerPlayerPerSecond = 16;
constexpr int kRelaySeconds = 5;
constexpr int kHttpThreads = 8;

uint64_t now_us() { return static_cast<uint64_t>(p::steady_ms_precise() * 1000.0); }

void put32(uint8_t* d, uint32_t v) {
  d[0] = uint8_t(v >> 24);
  d[1] = uint8_t(v >> 16);
  d[2] = uint8_t(v >> 8);
  d[3] = uint8_t(v);
}

// A battle datagram: the 28-byte header and a payload.
std::vector<uint8_t> datagram(uint8_t kind, uint8_t slot, uint32_t room, uint32_t token, uint32_t seq,
                              const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> d(28 + payload.size(), 0);
  std::memcpy(d.data(), "TVRP", 4);
  d[4] = 1;
  d[5] = kind;
  d[6] = slot;
  put32(&d[8], room);
  put32(&d[12], token);
  put32(&d[16], seq);
  d[24] = uint8_t(payload.size() >> 8);
  d[25] = uint8_t(payload.size());
  std::copy(payload.begin(), payload.end(), d.begin() + 28);
  return d;
}

uint16_t free_port() {
  p::SocketAddress any;
  p::ipv4_address("127.0.0.1", 0, any);
  p::socket_t t = p::open_socket(AF_INET, p::SocketKind::Stream);
  p::bind_socket(t, any);
  uint16_t port = p::local_port(t);
  p::close_socket(t);
  return port;
}

// The server in-process on a thread of its own, as the program runs it.
struct RunningServer {
  RunningServer() : dir(p::make_private_temp_dir("tovra-bench-server")) {
    tovra::server::ServerOptions o;
    o.bind_address = "127.0.0.1";
    o.port = free_port();
    o.data_dir = dir;
    o.quiet = true;
    server = std::make_unique<tovra::server::Server>(o, out, err);
    ok = server->start() == 0;
    if (ok) thread = std::thread([this] {
        while (running) server->pass();
      });
  }
  ~RunningServer() {
    running = 0;
    if (thread.joinable()) thread.join();
    server->shutdown();
    p::remove_tree(dir);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(server->port()); }

  std::string dir;
  std::ostringstream out, err;
  std::unique_ptr<tovra::server::Server> server;
  volatile std::sig_atomic_t running = 1;
  bool ok = false;
  std::thread thread;
};

struct Player {
  p::socket_t socket = p::kInvalidSocket;
  uint32_t room = 0;
  uint32_t token = 0;
  uint8_t slot = 0;
  bool started = false;
};

bool lobby(const std::string& address, const std::string& target, HttpResponse& r) {
  return tovra::http_request(address, "POST", target, {}, {}, r, 5000) && r.status == 200;
}

void BM_RelayAndLobbyLoad(benchmark::State& state) {
  for (auto _ : state) {
    RunningServer srv;
    if (!srv.ok) {
      state.SkipWithError("server did not start");
      return;
    }
    const std::string address = srv.address();
    p::SocketAddress relay;
    p::ipv4_address("127.0.0.1", srv.server->port(), relay);

    // Rooms: a host creates, a guest joins, both bind their UDP sockets.
    std::vector<Player> players(2 * kRooms);
    for (int r = 0; r < kRooms; ++r) {
      HttpResponse c, j;
      const std::string n = std::to_string(r);
      if (!lobby(address, "/pvp/create?uid=H" + n + "&name=Host" + n + "&game=qeb", c)) break;
      std::string body(c.body.begin(), c.body.end());
      const uint32_t room = static_cast<uint32_t>(std::stoul("0" + tovra::json_field(body, "room_id")));
      players[2 * r] = {p::kInvalidSocket, room, static_cast<uint32_t>(std::stoul("0" + tovra::json_field(body, "token"))), 1, false};
      if (!lobby(address, "/pvp/join?uid=G" + n + "&name=Guest" + n + "&room=" + std::to_string(room), j)) break;
      body.assign(j.body.begin(), j.body.end());
      players[2 * r + 1] = {p::kInvalidSocket, room, static_cast<uint32_t>(std::stoul("0" + tovra::json_field(body, "token"))), 2, false};
    }
    const int epoll = ::epoll_create1(0);
    for (size_t i = 0; i < players.size(); ++i) {
      Player& pl = players[i];
      pl.socket = p::open_socket(AF_INET, p::SocketKind::Datagram);
      p::SocketAddress any;
      p::ipv4_address("127.0.0.1", 0, any);
      p::bind_socket(pl.socket, any);
      p::set_nonblocking(pl.socket, true);
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = i;
      ::epoll_ctl(epoll, EPOLL_CTL_ADD, pl.socket, &ev);
    }
    auto bind_all = [&] {
      for (Player& pl : players) {
        if (pl.started || pl.token == 0) continue;
        auto d = datagram(1, pl.slot, pl.room, pl.token, 0, {});
        p::send_datagram(pl.socket, d.data(), d.size(), relay);
      }
    };

    std::atomic<bool> stop_receiving{false};
    std::atomic<uint64_t> received{0};
    std::vector<uint32_t> delays_us;
    delays_us.reserve(size_t(kRooms) * 2 * kSendsPerPlayerPerSecond * kRelaySeconds + 1024);
    std::thread receiver([&] {
      epoll_event events[256];
      uint8_t buf[1500];
      while (!stop_receiving) {
        int n = ::epoll_wait(epoll, events, 256, 20);
        for (int e = 0; e < n; ++e) {
          Player& pl = players[events[e].data.u64];
          for (;;) {
            long got = p::recv_datagram(pl.socket, buf, sizeof buf);
            if (got < 28) break;
            if (buf[5] == 3) pl.started = true;  // PKT_START
            if (buf[5] == 13 && got >= 28 + 16) {
              uint64_t sent = 0;
              std::memcpy(&sent, buf + 28 + 8, 8);
              delays_us.push_back(static_cast<uint32_t>(now_us() - sent));
              ++received;
            }
          }
        }
      }
    });
    const int64_t bind_deadline = p::steady_ms() + 5000;
    for (;;) {
      bind_all();
      p::sleep_ms(100);
      bool all = std::all_of(players.begin(), players.end(), [](const Player& pl) { return pl.started; });
      if (all || p::steady_ms() > bind_deadline) break;
    }
    const size_t started = std::count_if(players.begin(), players.end(), [](const Player& pl) { return pl.started; });

    // Lobby and health requests from several clients at once while the
    // rooms relay.
    std::atomic<bool> stop_http{false};
    std::atomic<uint64_t> requests{0}, failures{0};
    std::vector<std::thread> http;
    for (int t = 0; t < kHttpThreads; ++t) {
      http.emplace_back([&, t] {
        const char* targets[] = {"/pvp/status", "/pvp/rooms?game=qeb", "/health", "/isr.php?ty=fg&x0=1001"};
        for (int i = 0; !stop_http; ++i) {
          HttpResponse r;
          bool ok = tovra::http_request(address, "GET", targets[(i + t) % 4], {}, {}, r, 5000) && r.status == 200;
          ++(ok ? requests : failures);
        }
      });
    }

    // Every player sends 16 PKT_INPUTS a second, spread evenly over time.
    const uint64_t total_sends = uint64_t(players.size()) * kSendsPerPlayerPerSecond * kRelaySeconds;
    const double interval_us = 1e6 / (double(players.size()) * kSendsPerPlayerPerSecond);
    const uint64_t begin = now_us();
    uint64_t sent = 0;
    std::vector<uint32_t> seq(players.size(), 0);
    while (sent < total_sends) {
      const uint64_t due = static_cast<uint64_t>((now_us() - begin) / interval_us);
      for (; sent < std::min(due, total_sends); ++sent) {
        size_t i = sent % players.size();
        Player& pl = players[i];
        uint32_t turn = seq[i]++;
        // Three input words: the input, then the send time (read back only
        // by this program; the relay just stores and forwards words).
        std::vector<uint8_t> payload = {0, 1, 3, 0, 0, 0, 0, uint8_t(turn), 0, 0, 0, 0, 0, 0, 0, 0};
        uint64_t stamp = now_us();
        std::memcpy(payload.data() + 8, &stamp, 8);
        auto d = datagram(13, pl.slot, pl.room, pl.token, turn, payload);
        p::send_datagram(pl.socket, d.data(), d.size(), relay);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double send_seconds = double(now_us() - begin) / 1e6;
    p::sleep_ms(300);  // the last datagrams land
    stop_http = true;
    for (auto& t : http) t.join();
    const double http_seconds = double(now_us() - begin) / 1e6;
    stop_receiving = true;
    receiver.join();

    std::sort(delays_us.begin(), delays_us.end());
    auto pct = [&](double q) {
      return delays_us.empty() ? 0.0 : delays_us[std::min(delays_us.size() - 1, size_t(q * delays_us.size()))] / 1000.0;
    };
    state.counters["rooms_started"] = double(started / 2);
    state.counters["datagrams_sent_per_s"] = double(total_sends) / send_seconds;
    state.counters["datagrams_forwarded_per_s"] = double(received.load()) / send_seconds;
    state.counters["lost"] = double(total_sends) - double(received.load());
    state.counters["delay_p50_ms"] = pct(0.50);
    state.counters["delay_p99_ms"] = pct(0.99);
    state.counters["delay_max_ms"] = delays_us.empty() ? 0.0 : delays_us.back() / 1000.0;
    state.counters["http_requests_per_s"] = double(requests.load()) / http_seconds;
    state.counters["http_failures"] = double(failures.load());
    for (Player& pl : players) p::close_socket(pl.socket);
    ::close(epoll);
  }
}
BENCHMARK(BM_RelayAndLobbyLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One rewrite of the state file (temporary file, flush, rename) with every
// account holding one save record.
void BM_StateFileSave(benchmark::State& state) {
  const int accounts = static_cast<int>(state.range(0));
  const std::string dir = p::make_private_temp_dir("tovra-bench-state");
  tovra::ServiceState s;
  s.server_file_form = true;
  s.fill_npc_ranking();
  s.state_path = dir + "/helvar_state.db";
  for (int i = 0; i < accounts; ++i) {
    tovra::ServiceAccount& a = s.find_or_create_account("PLAYER" + std::to_string(i), "NAME" + std::to_string(i));
    if (i % 2)
      a.vyr_save.assign(2192, uint8_t(i));
    else
      a.qeb_save.assign(1748, uint8_t(i));
  }
  size_t bytes = 0;
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.save()) state.SkipWithError("save failed");
  }
  std::string text;
  p::read_file(s.state_path, text);
  bytes = text.size();
  state.counters["file_MB"] = double(bytes) / 1e6;
  p::remove_tree(dir);
}
BENCHMARK(BM_StateFileSave)->Arg(1000)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
