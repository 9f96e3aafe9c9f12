// Load test of the server program on 127.0.0.1: 1,000 relaying rooms of two
// players at 16 datagrams a second each, 256 HTTP clients, 8 saves a second
// into a state file of many accounts, and hostile clients (slow readers,
// half-sent requests, oversized fields, wrong relay tokens), for a bounded
// time; then the server is killed with SIGKILL and its state file is read
// back. Also the state store at 1,000, 20,000 and 100,000 accounts: start-up,
// resident memory and the cost of one save; and one lobby request (status, a
// listing of all games, a listing of one) and one room made, at 100 and
// 5,000 rooms, half of them open.
// Not part of ctest. Every loop here is bounded in count and time.
//
//   build/bench/bench_server_load                   (60 s per load run)
//   TOVRA_LOAD_SECONDS=10 build/bench/bench_server_load
//   TOVRA_LOAD_ROOMS=500 TOVRA_LOAD_RATE=100 build/bench/bench_server_load   (100,000 datagrams/s)
//
// Figures of a load run: datagrams lost, relay delay p50/p99 (sender's send
// to peer's receive), HTTP p99, the server's peak resident memory, saves
// acknowledged and saves found in the state file after the kill.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "apps/server/lib/server.h"
#include "apps/server/lib/state_writer.h"
#include "net/http_client.h"
#include "net/relay_lobby.h"
#include "net/service_state.h"
#include "platform/platform.h"
#include "platform/socket.h"
#include "runtime/url.h"
#include "tests/server/support.h"  // free_port

namespace {

namespace p = tovra::platform;
using tovra::HttpResponse;

int env_number(const char* name, int fallback) {
  const char* v = std::getenv(name);
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : fallback;
}
// TOVRA_LOAD_ROOMS and TOVRA_LOAD_RATE (datagrams a second per player) set
// the relay's load.
const int kRooms = env_number("TOVRA_LOAD_ROOMS", 1000);
const int kSendsPerPlayerPerSecond = env_number("TOVRA_LOAD_RATE", 16);
constexpr int kHttpClients = 256;
constexpr int kHttpThinkMs = 100;  // each client: one request, then this pause
constexpr int kSavers = 8;         // one save a second each
constexpr int kSlowReaders = 16;
constexpr int kHalfSent = 300;
constexpr int kWrongTokensPerSecond = 2000;

// TOVRA_LOAD_RELAY_ONLY=1: only the rooms, for a baseline of the machine.
bool relay_only() {
  const char* v = std::getenv("TOVRA_LOAD_RELAY_ONLY");
  return v && *v == '1';
}

int load_seconds() {
  const char* v = std::getenv("TOVRA_LOAD_SECONDS");
  int s = v ? std::atoi(v) : 60;
  return std::clamp(s, 1, 600);
}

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

p::socket_t udp_from(const std::string& source) {
  p::socket_t s = p::open_socket(AF_INET, p::SocketKind::Datagram);
  p::SocketAddress a;
  p::ipv4_address(source, 0, a);
  p::bind_socket(s, a);
  p::set_nonblocking(s, true);
  return s;
}

// One HTTP exchange from a given loopback source address: the status and
// the body; on failure -1 (no connection), -2 (closed without an answer) or
// -3 (no answer in time). Bounded by `timeout_ms` in all.
int exchange(uint16_t port, const std::string& source, const std::string& request, std::string* body,
             int timeout_ms = 5000) {
  const int64_t deadline = p::steady_ms() + timeout_ms;
  p::socket_t s = p::open_socket(AF_INET, p::SocketKind::Stream);
  p::SocketAddress from, to;
  p::ipv4_address(source, 0, from);
  p::ipv4_address("127.0.0.1", port, to);
  p::bind_socket(s, from);
  if (!p::connect_with_timeout(s, to, timeout_ms)) {
    p::close_socket(s);
    return -1;
  }
  size_t sent = 0;
  while (sent < request.size() && p::steady_ms() < deadline) {
    if (p::wait_writable(s, 100) != 1) continue;
    long n = p::send_bytes(s, request.data() + sent, request.size() - sent);
    if (n <= 0 && !p::is_would_block(p::last_socket_error())) break;
    if (n > 0) sent += size_t(n);
  }
  std::string got;
  char buf[16384];
  bool closed = false;
  while (p::steady_ms() < deadline) {
    if (p::wait_readable(s, 100) != 1) continue;
    long n = p::recv_bytes(s, buf, sizeof buf);
    if (n < 0 && p::is_would_block(p::last_socket_error())) continue;
    closed = n <= 0;
    if (n <= 0) break;
    got.append(buf, size_t(n));
  }
  p::close_socket(s);
  if (got.rfind("HTTP/1.1 ", 0) != 0) return closed ? -2 : -3;
  size_t e = got.find("\r\n\r\n");
  if (body) *body = e == std::string::npos ? std::string() : got.substr(e + 4);
  return std::atoi(got.c_str() + 9);
}

// A loopback connection from `source` that has sent `request` (or nothing
// when it could not connect: kInvalidSocket).
p::socket_t open_with(uint16_t port, const std::string& source, const std::string& request, int receive_buffer) {
  p::socket_t s = p::open_socket(AF_INET, p::SocketKind::Stream);
  if (receive_buffer > 0) ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  p::SocketAddress from, to;
  p::ipv4_address(source, 0, from);
  p::ipv4_address("127.0.0.1", port, to);
  p::bind_socket(s, from);
  if (!p::connect_with_timeout(s, to, 500)) {
    p::close_socket(s);
    return p::kInvalidSocket;
  }
  p::send_bytes(s, request.data(), request.size());
  return s;
}

// Closes and forgets the connections that the server has closed (they show
// as readable with nothing to read), so that they are opened again.
void drop_closed(std::vector<p::socket_t>& open) {
  for (auto it = open.begin(); it != open.end();) {
    char b;
    long n = ::recv(*it, &b, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && !p::is_would_block(p::last_socket_error()))) {
      p::close_socket(*it);
      it = open.erase(it);
    } else {
      ++it;
    }
  }
}

std::string server_program() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "apps" / "tovra_server").string();
}

// The built server as a child process (so that it can be killed outright).
struct ServerChild {
  ServerChild(const std::string& data_dir, uint16_t port) {
    pid = ::fork();
    if (pid == 0) {
      const std::string program = server_program();
      const std::string port_text = std::to_string(port);
      ::execl(program.c_str(), program.c_str(), "--quiet", "--bind", "127.0.0.1", "--port", port_text.c_str(),
              "--data-dir", data_dir.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~ServerChild() { kill_now(); }
  void kill_now() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  // Peak resident memory in KiB.
  long peak_kib() const {
    std::string status;
    if (!p::read_file("/proc/" + std::to_string(pid) + "/status", status)) return 0;
    size_t at = status.find("VmHWM:");
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
  }
  // CPU seconds the server has used (user and system).
  double cpu_seconds() const {
    std::string stat;
    if (!p::read_file("/proc/" + std::to_string(pid) + "/stat", stat)) return 0;
    size_t at = stat.rfind(')');
    if (at == std::string::npos) return 0;
    std::vector<std::string> fields;
    for (size_t i = at + 2; i < stat.size();) {
      size_t e = stat.find(' ', i);
      if (e == std::string::npos) e = stat.size();
      fields.push_back(stat.substr(i, e - i));
      i = e + 1;
    }
    if (fields.size() < 13) return 0;
    return double(std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str())) / double(::sysconf(_SC_CLK_TCK));
  }
  pid_t pid = -1;
};

struct Player {
  p::socket_t socket = p::kInvalidSocket;
  uint32_t room = 0;
  uint32_t token = 0;
  uint8_t slot = 0;
  std::atomic<bool> started{false};
};

uint32_t json_u32(const std::string& body, const char* name) {
  return static_cast<uint32_t>(std::stoul("0" + tovra::json_field(body, name)));
}

std::string save_record(int account, uint32_t sequence) {
  std::string r(1748, static_cast<char>(account & 0xFF));
  put32(reinterpret_cast<uint8_t*>(r.data()), sequence);
  return r;
}

std::string uid_of(int account) { return "LOAD" + std::to_string(account); }

double percentile(std::vector<uint32_t>& v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))] / 1000.0;
}

// The players' side of the relay's load: their sockets, from 64 loopback
// addresses as from many households, one thread receiving on all of them,
// and every player sending kSendsPerPlayerPerSecond PKT_INPUTS a second,
// spread evenly over time.
struct DatagramLoad {
  explicit DatagramLoad(std::vector<Player>& players) : players(players), epoll(::epoll_create1(0)) {
    for (size_t i = 0; i < players.size(); ++i) {
      players[i].socket = udp_from("127.0.1." + std::to_string(1 + (i / 2) % 64));
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = i;
      ::epoll_ctl(epoll, EPOLL_CTL_ADD, players[i].socket, &ev);
    }
    delays_us.reserve(players.size() * kSendsPerPlayerPerSecond * size_t(load_seconds()) + 1024);
    receiver = std::thread([this] { receive(); });
  }
  ~DatagramLoad() {
    stop();
    for (Player& pl : players) p::close_socket(pl.socket);
    ::close(epoll);
  }

  // The measuring threads (this and the sender) ask for the short slice the
  // relay's threads have: the load's own threads (HTTP clients, savers,
  // hostile clients) must not delay a stamp or a receipt by their slices.
  void receive() {
    tovra::server::ask_short_slice();
    epoll_event events[256];
    uint8_t buf[1500];
    while (!stop_receiving) {
      int n = ::epoll_wait(epoll, events, 256, 20);
      for (int e = 0; e < n; ++e) {
        Player& pl = players[events[e].data.u64];
        for (int k = 0; k < 64; ++k) {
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
  }

  // Sends for `seconds` (given up 5 s after `end_at`); the datagrams sent.
  uint64_t send_inputs(const p::SocketAddress& relay, int seconds, int64_t end_at) {
    tovra::server::ask_short_slice();
    const uint64_t total_sends = uint64_t(players.size()) * kSendsPerPlayerPerSecond * seconds;
    const double interval_us = 1e6 / (double(players.size()) * kSendsPerPlayerPerSecond);
    const uint64_t begin = now_us();
    uint64_t sent = 0;
    std::vector<uint32_t> seq(players.size(), 0);
    while (sent < total_sends && p::steady_ms() < end_at + 5000) {
      const uint64_t due = static_cast<uint64_t>(double(now_us() - begin) / interval_us);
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
    return total_sends;
  }

  void stop() {
    stop_receiving = true;
    if (receiver.joinable()) receiver.join();
  }

  void count(benchmark::State& state) {
    state.counters["relay_p50_ms"] = percentile(delays_us, 0.50);
    state.counters["relay_p99_ms"] = percentile(delays_us, 0.99);
    state.counters["relay_max_ms"] = delays_us.empty() ? 0.0 : delays_us.back() / 1000.0;
    state.counters["datagrams_per_s"] = double(received.load()) / double(load_seconds());
  }

  std::vector<Player>& players;
  const int epoll;
  std::atomic<bool> stop_receiving{false};
  std::atomic<uint64_t> received{0};
  std::vector<uint32_t> delays_us;
  std::thread receiver;
};

void BM_ServerUnderLoad(benchmark::State& state) {
  const int accounts = static_cast<int>(state.range(0));
  const int seconds = load_seconds();
  for (auto _ : state) {
    const std::string dir = p::make_private_temp_dir("tovra-bench-load");
    const std::string data = dir + "/data";
    std::filesystem::create_directories(data);
    {
      // The state file the server starts from: every account has a record.
      tovra::ServiceState seed;
      seed.server_file_form = true;
      seed.fill_npc_ranking();
      for (int i = 0; i < accounts; ++i) {
        const std::string r = save_record(i, 0);
        seed.find_or_create_account(uid_of(i), "N" + std::to_string(i)).qeb_save.assign(r.begin(), r.end());
      }
      p::write_file_atomic(data + "/helvar_state.db", seed.serialize());
    }
    const uint16_t port = tovra::test::free_port();
    ServerChild server(data, port);
    int status = 0;
    for (int i = 0; i < 600 && status != 200; ++i) {
      status = exchange(port, "127.0.0.1", "GET /health HTTP/1.1\r\n\r\n", nullptr, 1000);
      if (status != 200) p::sleep_ms(20);
    }
    if (status != 200) {
      state.SkipWithError("server did not start");
      p::remove_tree(dir);
      return;
    }
    p::SocketAddress relay;
    p::ipv4_address("127.0.0.1", port, relay);

    // Rooms: a host creates, a guest joins, both bind their UDP sockets.
    // Players come from 64 loopback addresses, as from many households.
    std::vector<Player> players(2 * kRooms);
    for (int r = 0; r < kRooms; ++r) {
      const std::string n = std::to_string(r);
      const std::string source = "127.0.1." + std::to_string(1 + r % 64);
      std::string body;
      if (exchange(port, source, "POST /pvp/create?uid=H" + n + "&name=Host" + n + " HTTP/1.1\r\n\r\n", &body) != 200)
        break;
      Player& host = players[2 * r];
      host.room = json_u32(body, "room_id");
      host.token = json_u32(body, "token");
      host.slot = 1;
      if (exchange(port, source,
                   "POST /pvp/join?uid=G" + n + "&name=Guest" + n + "&room=" + std::to_string(host.room) +
                       " HTTP/1.1\r\n\r\n",
                   &body) != 200)
        break;
      Player& guest = players[2 * r + 1];
      guest.room = host.room;
      guest.token = json_u32(body, "token");
      guest.slot = 2;
    }
    DatagramLoad load(players);
    // Binds every 500 ms until started, as the game does.
    const int64_t bind_deadline = p::steady_ms() + 10000;
    for (;;) {
      for (Player& pl : players) {
        if (pl.started || pl.token == 0) continue;
        auto d = datagram(1, pl.slot, pl.room, pl.token, 0, {});
        p::send_datagram(pl.socket, d.data(), d.size(), relay);
      }
      p::sleep_ms(500);
      bool all = std::all_of(players.begin(), players.end(), [](const Player& pl) { return pl.started.load(); });
      if (all || p::steady_ms() > bind_deadline) break;
    }
    const size_t started = std::count_if(players.begin(), players.end(), [](const Player& pl) { return pl.started.load(); });

    std::atomic<bool> stop{false};
    const int64_t end_at = p::steady_ms() + int64_t(seconds) * 1000;
    auto running = [&] { return !stop && p::steady_ms() < end_at; };

    // HTTP clients: the lobby, the health route and the service's reads.
    std::mutex http_mutex;
    std::vector<uint32_t> http_us;
    std::atomic<uint64_t> http_no_connection{0}, http_closed{0}, http_late{0};
    std::vector<std::thread> threads;
    const bool others = !relay_only();
    for (int t = 0; others && t < kHttpClients; ++t) {
      threads.emplace_back([&, t] {
        const std::string source = "127.0.2." + std::to_string(1 + t % 128);
        const std::string targets[] = {"/pvp/status", "/pvp/rooms?game=qeb", "/health", "/isr.php?ty=fg&x0=1001",
                                       "/isr.php?ty=load"};
        std::vector<uint32_t> mine;
        for (int i = 0; running(); ++i) {
          const std::string& target = targets[(i + t) % 5];
          const std::string request = "GET " + target + " HTTP/1.1\r\nX-TOVRA-UID: " +
                                      uid_of((t * 37 + i) % accounts) + "\r\n\r\n";
          const uint64_t begin = now_us();
          const int got = exchange(port, source, request, nullptr);
          if (got == 200)
            mine.push_back(static_cast<uint32_t>(now_us() - begin));
          else
            ++(got == -1 ? http_no_connection : got == -2 ? http_closed : http_late);
          p::sleep_ms(kHttpThinkMs);
        }
        std::lock_guard<std::mutex> lock(http_mutex);
        http_us.insert(http_us.end(), mine.begin(), mine.end());
      });
    }

    // Savers: one save a second each, each on accounts of its own, waiting
    // for the answer; the newest acknowledged sequence per account.
    std::vector<uint32_t> acknowledged(accounts, 0);
    std::atomic<uint64_t> saves_acked{0}, saves_refused{0};
    std::vector<uint32_t> save_us;
    for (int t = 0; others && t < kSavers; ++t) {
      threads.emplace_back([&, t] {
        std::mt19937 pick(t + 1);
        std::vector<uint32_t> mine;
        int64_t next = p::steady_ms();
        for (uint32_t sequence = 1; running(); ++sequence) {
          const int account = t + kSavers * int(pick() % uint32_t(accounts / kSavers));
          const std::string record = save_record(account, sequence);
          const uint64_t begin = now_us();
          std::string body;
          const int got = exchange(port, "127.0.3." + std::to_string(1 + t),
                                   "POST /isr.php?ty=save HTTP/1.1\r\nX-TOVRA-UID: " + uid_of(account) +
                                       "\r\nContent-Length: 1748\r\n\r\n" + record,
                                   &body, 10000);
          if (got == 200 && body == std::string("\x03\x03", 2)) {
            acknowledged[account] = sequence;  // this thread's accounts only
            ++saves_acked;
            mine.push_back(static_cast<uint32_t>(now_us() - begin));
          } else {
            ++saves_refused;
          }
          next += 1000;
          while (running() && p::steady_ms() < next) p::sleep_ms(5);
        }
        std::lock_guard<std::mutex> lock(http_mutex);
        save_us.insert(save_us.end(), mine.begin(), mine.end());
      });
    }

    // Hostile clients, each from an address of its own.
    std::atomic<uint64_t> hostile_requests{0};
    if (others) threads.emplace_back([&] {  // slow readers of the room list
      std::vector<p::socket_t> open;
      while (running()) {
        while (open.size() < size_t(kSlowReaders)) {
          p::socket_t s = open_with(port, "127.0.4.1", "GET /pvp/rooms HTTP/1.1\r\n\r\n", 1024);
          if (s == p::kInvalidSocket) break;
          open.push_back(s);
          ++hostile_requests;
        }
        p::sleep_ms(200);
        drop_closed(open);
      }
      for (p::socket_t s : open) p::close_socket(s);
    });
    if (others) threads.emplace_back([&] {  // half-sent requests, reopened as they close
      std::vector<p::socket_t> open;
      while (running()) {
        for (int i = 0; i < 50 && open.size() < size_t(kHalfSent); ++i) {
          p::socket_t s =
              open_with(port, "127.0.4.2", "POST /isr.php?ty=save HTTP/1.1\r\nContent-Length: 1748\r\n\r\nabc", 0);
          if (s == p::kInvalidSocket) break;
          open.push_back(s);
          ++hostile_requests;
        }
        p::sleep_ms(100);
        drop_closed(open);
      }
      for (p::socket_t s : open) p::close_socket(s);
    });
    if (others) threads.emplace_back([&] {  // oversized fields
      const std::string big_game(200000, 'g');
      const std::string big_header = "GET /health HTTP/1.1\r\nX-Big: " + std::string(270000, 'h') + "\r\n\r\n";
      const std::string big_save(250000, 's');
      for (int i = 0; running(); ++i) {
        const int kind = i % 3;
        std::string req = kind == 0   ? "POST /pvp/create?uid=BIG" + std::to_string(i % 8) + "&game=" + big_game +
                                          " HTTP/1.1\r\n\r\n"
                          : kind == 1 ? big_header
                                      : "POST /isr.php?ty=save HTTP/1.1\r\nX-TOVRA-UID: BIGSAVE" + std::to_string(i) +
                                          "\r\nContent-Length: " + std::to_string(big_save.size()) + "\r\n\r\n" +
                                          big_save;
        exchange(port, "127.0.4.3", req, nullptr, 2000);
        ++hostile_requests;
        p::sleep_ms(100);
      }
    });
    if (others) threads.emplace_back([&] {  // wrong relay tokens
      p::socket_t u = udp_from("127.0.4.4");
      std::mt19937 guess(99);
      int64_t next = p::steady_ms();
      while (running()) {
        for (int i = 0; i < kWrongTokensPerSecond / 100; ++i) {
          auto d = datagram(13, 1, 1001 + guess() % kRooms, guess() & 0x7FFFFFFF, 0, {});
          p::send_datagram(u, d.data(), d.size(), relay);
        }
        next += 10;
        while (p::steady_ms() < next) p::sleep_ms(1);
      }
      p::close_socket(u);
    });

    const uint64_t begin = now_us();
    const double cpu_before = server.cpu_seconds();
    const uint64_t total_sends = load.send_inputs(relay, seconds, end_at);
    const double send_seconds = double(now_us() - begin) / 1e6;
    p::sleep_ms(500);  // the last datagrams land
    const long peak_kib = server.peak_kib();
    const double server_cpu = server.cpu_seconds() - cpu_before;
    stop = true;
    for (auto& t : threads) t.join();
    server.kill_now();  // SIGKILL: what the file holds now is what a crash leaves
    load.stop();

    // Every acknowledged save must be in the file (or a later one).
    uint64_t acked_accounts = 0, found_accounts = 0;
    {
      tovra::ServiceState back;
      back.server_file_form = true;
      back.open_state_file(data + "/helvar_state.db");
      for (int a = 0; a < accounts; ++a) {
        if (acknowledged[a] == 0) continue;
        ++acked_accounts;
        auto it = back.accounts.find(uid_of(a));
        if (it == back.accounts.end() || it->second.qeb_save.size() < 4) continue;
        const uint8_t* b = it->second.qeb_save.data();
        const uint32_t found = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        if (found >= acknowledged[a]) ++found_accounts;
      }
    }

    const double lost = double(total_sends) - double(load.received.load());
    state.counters["accounts"] = accounts;
    state.counters["seconds"] = seconds;
    state.counters["rooms_started"] = double(started / 2);
    state.counters["datagrams_sent"] = double(total_sends);
    state.counters["datagrams_lost_pct"] = total_sends ? 100.0 * lost / double(total_sends) : 0.0;
    load.count(state);
    state.counters["http_requests"] = double(http_us.size());
    state.counters["http_fail_connect"] = double(http_no_connection.load());
    state.counters["http_fail_closed"] = double(http_closed.load());
    state.counters["http_fail_late"] = double(http_late.load());
    state.counters["http_p99_ms"] = percentile(http_us, 0.99);
    state.counters["save_answer_p50_ms"] = percentile(save_us, 0.50);
    state.counters["save_answer_p99_ms"] = percentile(save_us, 0.99);
    state.counters["saves_acked"] = double(saves_acked.load());
    state.counters["saves_refused"] = double(saves_refused.load());
    state.counters["acked_accounts"] = double(acked_accounts);
    state.counters["found_after_kill"] = double(found_accounts);
    state.counters["peak_rss_MB"] = double(peak_kib) / 1024.0;
    state.counters["hostile_requests"] = double(hostile_requests.load());
    state.counters["server_cpu_pct"] = send_seconds > 0 ? 100.0 * server_cpu / send_seconds : 0.0;
    p::remove_tree(dir);
  }
}
BENCHMARK(BM_ServerUnderLoad)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference for the relay's figures: a plain batched UDP echo on as
// many threads and SO_REUSEPORT sockets as the server's relay, under the
// same players' load (each datagram goes back to its sender, unread).
void BM_UdpEchoReference(benchmark::State& state) {
  const int seconds = load_seconds();
  for (auto _ : state) {
    const uint16_t port = tovra::test::free_port();
    p::SocketAddress at;
    p::ipv4_address("127.0.0.1", port, at);
    std::atomic<bool> stop{false};
    std::vector<std::thread> echoes;
    std::vector<p::socket_t> sockets;
    for (size_t t = 0; t < tovra::server::kProgramRelayThreads; ++t) {
      p::socket_t u = p::open_socket(AF_INET, p::SocketKind::Datagram);
      int one = 1, buffer = tovra::server::kUdpReceiveBuffer;
      ::setsockopt(u, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
      if (::setsockopt(u, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
        ::setsockopt(u, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
      p::bind_socket(u, at);
      sockets.push_back(u);
      echoes.emplace_back([u, &stop] {
        tovra::server::ask_short_slice();  // as the relay's threads
        constexpr unsigned kBatch = 64;
        std::vector<uint8_t> buffers(kBatch * 1500);
        mmsghdr headers[kBatch];
        iovec vectors[kBatch];
        sockaddr_storage from[kBatch];
        while (!stop) {
          pollfd wait{u, POLLIN, 0};
          if (::poll(&wait, 1, 50) <= 0) continue;
          for (unsigned i = 0; i < kBatch; ++i) {
            vectors[i] = {buffers.data() + i * 1500, 1500};
            headers[i] = {};
            headers[i].msg_hdr.msg_name = &from[i];
            headers[i].msg_hdr.msg_namelen = sizeof from[i];
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
          }
          const int n = ::recvmmsg(u, headers, kBatch, MSG_DONTWAIT, nullptr);
          if (n <= 0) continue;
          for (int i = 0; i < n; ++i) vectors[i].iov_len = headers[i].msg_len;
          for (int done = 0; done < n;) {
            const int m = ::sendmmsg(u, headers + done, unsigned(n - done), MSG_DONTWAIT);
            done += m > 0 ? m : 1;
          }
        }
      });
    }
    std::vector<Player> players(2 * kRooms);
    DatagramLoad load(players);
    const int64_t end_at = p::steady_ms() + int64_t(seconds) * 1000;
    const uint64_t total_sends = load.send_inputs(at, seconds, end_at);
    p::sleep_ms(500);  // the last datagrams land
    load.stop();
    stop = true;
    for (auto& t : echoes) t.join();
    for (p::socket_t u : sockets) p::close_socket(u);
    state.counters["datagrams_sent"] = double(total_sends);
    state.counters["datagrams_lost_pct"] =
        total_sends ? 100.0 * (double(total_sends) - double(load.received.load())) / double(total_sends) : 0.0;
    load.count(state);
  }
}
BENCHMARK(BM_UdpEchoReference)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The state store at a number of accounts, each holding both games' full
// saves: start-up (reading the snapshot), the server's resident memory
// after it, and one save (a journal record, synced) per iteration. The
// snapshot is written line by line, so the benchmark itself never holds it.
void write_snapshot(const std::string& path, int accounts) {
  tovra::ServiceState s;
  s.server_file_form = true;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::string text = std::string(tovra::kStateFileComment) + "\n" + std::string(tovra::kSealLine) + "\nNEXT_ID 2001\n";
  uint32_t crc = tovra::state_crc(0, text);
  std::fwrite(text.data(), 1, text.size(), f);
  tovra::ServiceAccount a;
  a.qeb_save.resize(1748);
  a.vyr_save.resize(2192);
  for (int i = 0; i < accounts; ++i) {
    a.uid = "PLAYER" + std::to_string(i);
    a.name = "NAME" + std::to_string(i);
    std::fill(a.qeb_save.begin(), a.qeb_save.end(), uint8_t(i));
    std::fill(a.vyr_save.begin(), a.vyr_save.end(), uint8_t(i + 1));
    text = s.account_line(a);
    crc = tovra::state_crc(crc, text);
    std::fwrite(text.data(), 1, text.size(), f);
  }
  text = tovra::end_line(1 + accounts, crc);
  std::fwrite(text.data(), 1, text.size(), f);
  // On disk before the start-up is timed, as a server's snapshot is.
  std::fflush(f);
  ::fsync(::fileno(f));
  std::fclose(f);
}

long resident_kib() {
  std::string status;
  if (!p::read_file("/proc/self/status", status)) return 0;
  const size_t at = status.find("VmRSS:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

void BM_StateStore(benchmark::State& state) {
  const int accounts = static_cast<int>(state.range(0));
  const std::string dir = p::make_private_temp_dir("tovra-bench-state");
  const std::string path = dir + "/helvar_state.db";
  write_snapshot(path, accounts);
  // Start-up and memory in a process of their own, as the server has them.
  int fds[2];
  if (::pipe(fds) != 0) state.SkipWithError("pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    const uint64_t begin = now_us();
    tovra::ServiceState s;
    s.server_file_form = true;
    s.fill_npc_ranking();
    const bool loaded = s.open_state_file(path) == tovra::StateFileRead::Loaded && s.accounts.size() == size_t(accounts);
    tovra::server::StateWriter writer(s);
    writer.start();
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    const double cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                       double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    double figures[3] = {loaded ? double(now_us() - begin) / 1e6 : -1.0, double(resident_kib()) / 1024.0, cpu};
    if (::write(fds[1], figures, sizeof figures) != sizeof figures) ::_exit(1);
    ::_exit(0);
  }
  double figures[3] = {-1, 0, 0};
  if (::read(fds[0], figures, sizeof figures) != sizeof figures) state.SkipWithError("start-up failed");
  ::waitpid(child, nullptr, 0);
  ::close(fds[0]);
  ::close(fds[1]);
  if (figures[0] < 0) state.SkipWithError("the snapshot did not load");

  tovra::ServiceState s;
  s.server_file_form = true;
  s.fill_npc_ranking();
  s.open_state_file(path);
  tovra::server::StateWriter writer(s);
  writer.start();
  std::vector<uint8_t> record(2192);
  uint32_t n = 0;
  for (auto _ : state) {
    record[0] = uint8_t(++n);
    tovra::PendingWrite pending;
    s.handle_request("POST", "/zuviz/sreg/isr.php?ty=save&b0=2192",
                     {{"X-TOVRA-UID", "PLAYER" + std::to_string((n * 7919u) % uint32_t(accounts))}}, record, &pending);
    while (writer.outcome(pending.write) == tovra::server::StateWriter::Outcome::Pending) p::sleep_ms(0);
    if (writer.outcome(pending.write) != tovra::server::StateWriter::Outcome::Stored) state.SkipWithError("save failed");
  }
  writer.stop();
  state.counters["startup_s"] = figures[0];
  state.counters["rss_MB"] = figures[1];
  // The start-up's processor time on all its threads: what the machine's
  // load cannot stretch.
  state.counters["startup_cpu_s"] = figures[2];
  state.counters["snapshot_MB"] = double(std::filesystem::file_size(path)) / 1e6;
  p::remove_tree(dir);
}
BENCHMARK(BM_StateStore)->Arg(1000)->Arg(20000)->Arg(100000)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// One lobby request on the lobby core, the rooms swept on a timer as the
// server has them; range(1): 0 status, 1 rooms of every game, 2 of one game.
void BM_LobbyRequest(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  tovra::RelayLobby lobby;
  lobby.set_sweep_per_request(false);
  HttpResponse r;
  for (int i = 0; i < rooms; ++i) {
    const std::string id = std::to_string(i);
    lobby.handle_http(r, "POST", "/pvp/create?uid=H" + id + "&name=N" + id + (i % 2 ? "&game=vyr" : "&game=qeb"), {});
    if (i % 2 == 0) lobby.handle_http(r, "POST", "/pvp/join?uid=G" + id + "&room=" + tovra::json_field(
        std::string(r.body.begin(), r.body.end()), "room_id"), {});
  }
  if (lobby.room_count() != size_t(rooms)) state.SkipWithError("rooms not made");
  const char* targets[] = {"/pvp/status", "/pvp/rooms?game=all", "/pvp/rooms?game=vyr"};
  const std::string target = targets[state.range(1)];
  for (auto _ : state) {
    lobby.handle_http(r, "GET", target, {});
    benchmark::DoNotOptimize(r.body.data());
  }
  // A listing's cost follows the rooms it lists (at most one reply's cap).
  const std::string body(r.body.begin(), r.body.end());
  size_t listed = 0;
  for (size_t at = body.find("room_id"); at != std::string::npos; at = body.find("room_id", at + 1)) ++listed;
  state.counters["listed"] = double(listed);
}
BENCHMARK(BM_LobbyRequest)->ArgsProduct({{100, 5000}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// One room made among `rooms` others (half of them full), under the
// server's rules of rooms per address and per uid: each create closes the
// maker's room of the create before and makes the new one, so the number
// of rooms stays put.
void BM_LobbyCreate(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  tovra::RelayLobby lobby;
  lobby.set_sweep_per_request(false);
  lobby.set_owner_rules(tovra::server::ServerOptions{}.rooms_per_ip, tovra::server::kRoomsPerUid);
  HttpResponse r;
  for (int i = 0; i < rooms; ++i) {
    const std::string id = std::to_string(i);
    lobby.handle_http(r, "POST", "/pvp/create?uid=H" + id + "&name=N" + id + (i % 2 ? "&game=vyr" : "&game=qeb"), {},
                      "host" + id);
    if (i % 2 == 0) lobby.handle_http(r, "POST", "/pvp/join?uid=G" + id + "&room=" + tovra::json_field(
        std::string(r.body.begin(), r.body.end()), "room_id"), {}, "guest" + id);
  }
  const std::string target = "/pvp/create?uid=maker&name=M&game=qeb";
  lobby.handle_http(r, "POST", target, {}, "maker");
  if (lobby.room_count() != size_t(rooms) + 1) state.SkipWithError("rooms not made");
  for (auto _ : state) {
    lobby.handle_http(r, "POST", target, {}, "maker");
    benchmark::DoNotOptimize(r.body.data());
  }
  if (r.status != 200 || lobby.room_count() != size_t(rooms) + 1) state.SkipWithError("a create failed");
}
BENCHMARK(BM_LobbyCreate)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
