#include "apps/server/lib/battle.h"

#include <linux/filter.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include "apps/server/lib/http.h"
#include "apps/server/lib/server.h"

#include "net/pvp_session.h"
#include "net/relay_lobby.h"
#include "net/tvrp_codec.h"
#include "runtime/url.h"

namespace tovra::server {

namespace {

// A lobby name is what the battle shows of the other player, so it gets the
// fighter name's length; a uid is kept in every room and may not grow
// without bound either.
constexpr size_t kLobbyNameMax = kBuildNameMax;
constexpr size_t kLobbyUidMax = 64;
// Rooms one slice of the sweep looks at.
constexpr size_t kSweepSlice = 256;

// The scheduler slice a relay thread asks for. A thread woken by a
// datagram waits for the running task's slice to end unless its own is
// shorter (a few milliseconds by default, beside a forward's target of
// well under one); its own runs last microseconds. Systems without
// per-thread slices ignore the request.
constexpr uint64_t kRelaySliceNs = 100000;

}  // namespace

void ask_short_slice() {
#if defined(__linux__) && defined(SYS_sched_setattr)
  struct {
    uint32_t size, policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime, deadline, period;
  } attr{};
  // The call sets the niceness too: the thread's own is kept.
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, 0);
  if (nice == -1 && errno != 0) return;
  attr.size = sizeof attr;
  attr.policy = SCHED_OTHER;
  attr.nice = nice;
  attr.runtime = kRelaySliceNs;
  ::syscall(SYS_sched_setattr, 0, &attr, 0);
#endif
}

bool steer_relay_by_room(platform::socket_t udp, size_t sockets) {
  if (sockets < 2 || sockets > 0xFFFFu) return false;
  // Classic BPF on the datagram's payload: the room id is the big-endian
  // word at byte 8 of the battle header. A load past the end returns 0.
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, 8),
      BPF_STMT(BPF_ALU | BPF_MOD | BPF_K, static_cast<uint32_t>(sockets)),
      BPF_STMT(BPF_RET | BPF_A, 0),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  return ::setsockopt(udp, SOL_SOCKET, SO_ATTACH_REUSEPORT_CBPF, &program, sizeof program) == 0;
}

std::string limit_lobby_target(const std::string& target) {
  return rewrite_query_values(target, [](const std::string& name, const std::string& raw) -> std::optional<std::string> {
    // Every text the lobby keeps has the name's bound.
    if (name == "name" || name == "game") return url_encode(clean_display_name(url_decode(raw), kLobbyNameMax));
    if (name == "uid") return url_encode(url_decode(raw).substr(0, kLobbyUidMax));
    return std::nullopt;
  });
}

// Datagrams to players on one socket: each at once, or held while batching
// and sent together (sendmmsg).
struct BatchSender : DatagramSink {
  void send_datagram(const platform::SocketAddress& to, const uint8_t* data, size_t size) override {
    if (udp == platform::kInvalidSocket) return;
    if (!batching) {
      platform::send_datagram(udp, data, size, to);
      return;
    }
    if (held == outgoing.size()) outgoing.emplace_back();
    Outgoing& o = outgoing[held++];
    o.to = to;
    o.bytes.assign(data, data + size);
    if (held == most_held) flush();
  }

  void flush() {
    if (held == 0) return;
    if (headers.size() < held) {
      headers.resize(held);
      vectors.resize(held);
    }
    for (size_t i = 0; i < held; ++i) {
      vectors[i] = {outgoing[i].bytes.data(), outgoing[i].bytes.size()};
      headers[i] = {};
      headers[i].msg_hdr.msg_name = outgoing[i].to.addr();
      headers[i].msg_hdr.msg_namelen = outgoing[i].to.length;
      headers[i].msg_hdr.msg_iov = &vectors[i];
      headers[i].msg_hdr.msg_iovlen = 1;
    }
    // As with one sendto a datagram: one the system refuses is dropped and
    // the rest still go.
    size_t at = 0;
    while (at < held) {
      const int n = ::sendmmsg(udp, headers.data() + at, static_cast<unsigned>(held - at), MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      at += n > 0 ? static_cast<size_t>(n) : 1;
    }
    held = 0;
  }

  // Datagrams held in a batch at most before they go. A relay thread sends
  // only after the registry's lock is let go (what one batch received
  // causes is bounded by the batch), so that the threads never queue on the
  // lock for each other's system calls.
  static constexpr size_t kSendBatch = 64;
  size_t most_held = kSendBatch;
  struct Outgoing {
    platform::SocketAddress to;
    std::vector<uint8_t> bytes;
  };
  platform::socket_t udp = platform::kInvalidSocket;
  bool batching = false;
  std::vector<Outgoing> outgoing;  // the first `held` wait; the rest keep their buffers
  size_t held = 0;
  std::vector<mmsghdr> headers;
  std::vector<iovec> vectors;
};

// Datagrams from one socket, a batch a system call (recvmmsg).
struct BatchReceiver {
  // Reads up to `most` waiting datagrams, calling `handle(batch, count)`
  // after each call that read some.
  template <typename Handle>
  void drain(platform::socket_t udp, size_t most, const Handle& handle) {
    if (headers.empty()) {
      headers.resize(kUdpReceiveBatch);
      vectors.resize(kUdpReceiveBatch);
      from.resize(kUdpReceiveBatch);
      views.resize(kUdpReceiveBatch);
      buffers.resize(kUdpReceiveBatch * kDatagramBuffer);
    }
    size_t read = 0;
    int refused = 0;  // each refused report consumes one pending error
    while (read < most) {
      const size_t want = std::min(kUdpReceiveBatch, most - read);
      for (size_t i = 0; i < want; ++i) {
        vectors[i] = {buffers.data() + i * kDatagramBuffer, kDatagramBuffer};
        headers[i] = {};
        headers[i].msg_hdr.msg_name = from[i].addr();
        headers[i].msg_hdr.msg_namelen = sizeof from[i].storage;
        headers[i].msg_hdr.msg_iov = &vectors[i];
        headers[i].msg_hdr.msg_iovlen = 1;
      }
      const int n = ::recvmmsg(udp, headers.data(), static_cast<unsigned>(want), MSG_DONTWAIT, nullptr);
      if (n < 0 && (errno == EINTR || (errno == ECONNREFUSED && ++refused < 64))) continue;
      if (n <= 0) break;
      size_t kept = 0;
      for (int i = 0; i < n; ++i) {
        from[i].length = headers[i].msg_hdr.msg_namelen;
        // A datagram cut to the buffer is one no player sends: dropped.
        if (headers[i].msg_hdr.msg_flags & MSG_TRUNC) continue;
        views[kept++] = {buffers.data() + static_cast<size_t>(i) * kDatagramBuffer, headers[i].msg_len, &from[i]};
      }
      if (kept > 0) handle(views.data(), kept);
      read += static_cast<size_t>(n);
      if (static_cast<size_t>(n) < want) break;
    }
  }

  std::vector<uint8_t> buffers;  // kUdpReceiveBatch buffers of kDatagramBuffer bytes
  std::vector<mmsghdr> headers;
  std::vector<iovec> vectors;
  std::vector<platform::SocketAddress> from;
  std::vector<DatagramView> views;
};

// The registry and its rules are the shared lobby-and-relay core; the
// server only gives it its clock and its UDP sockets.
struct ServerBattle::Impl {
  explicit Impl(std::function<uint64_t()> clock)
      : lobby([clock = std::move(clock)] { return static_cast<int64_t>(clock()); }) {
    lobby.set_method_case_insensitive(true);
    lobby.set_input_limit(kServerInputLimit);
    lobby.set_reflection_guard(true);
    lobby.set_sink(&sender);
    lobby.set_sweep_per_request(false);  // swept on the loop's timer
  }

  // One relay thread: its socket's datagrams until told to stop.
  void relay_thread(platform::socket_t udp) {
    ask_short_slice();
    BatchSender out;
    out.udp = udp;
    out.batching = true;
    out.most_held = SIZE_MAX;
    BatchReceiver in;
    while (!stopping.load(std::memory_order_relaxed)) {
      pollfd wait{udp, POLLIN, 0};
      if (::poll(&wait, 1, kRelayWaitMs) <= 0 || !(wait.revents & POLLIN)) continue;
      in.drain(udp, kUdpDrainPerPass, [&](const DatagramView* batch, size_t count) {
        lobby.handle_datagrams(batch, count, &out);
        out.flush();
      });
    }
  }

  // How long a relay thread waits for a datagram before it looks whether
  // it is to stop.
  static constexpr int kRelayWaitMs = 50;
  BatchSender sender;  // the lobby's own: notices and the loop's socket
  BatchReceiver receiver;
  std::vector<std::thread> relay_threads;
  std::atomic<bool> stopping{false};
  RelayLobby lobby;
};

ServerBattle::ServerBattle(std::function<uint64_t()> clock) : impl_(std::make_unique<Impl>(std::move(clock))) {}
ServerBattle::~ServerBattle() {
  stop_relay_threads();
  impl_->lobby.set_sink(nullptr);
}

void ServerBattle::set_relay_socket(platform::socket_t udp) { impl_->sender.udp = udp; }

void ServerBattle::handle_lobby_request(HttpResponse& response, const std::string& method, const std::string& target,
                                        const std::vector<uint8_t>& body, const std::string& client) {
  impl_->lobby.handle_http(response, method, limit_lobby_target(target), body, client);
}

void ServerBattle::begin_batch() { impl_->sender.batching = true; }

void ServerBattle::flush_batch() {
  impl_->sender.flush();
  impl_->sender.batching = false;
}

void ServerBattle::drain_relay_socket(size_t most) {
  begin_batch();
  impl_->receiver.drain(impl_->sender.udp, most, [&](const DatagramView* batch, size_t count) {
    for (size_t i = 0; i < count; ++i) impl_->lobby.handle_datagram(batch[i].data, batch[i].size, *batch[i].from);
  });
  flush_batch();
}

void ServerBattle::start_relay_threads(const std::vector<platform::socket_t>& sockets) {
  stop_relay_threads();
  impl_->stopping = false;
  for (platform::socket_t udp : sockets) impl_->relay_threads.emplace_back([this, udp] { impl_->relay_thread(udp); });
}

void ServerBattle::stop_relay_threads() {
  impl_->stopping = true;
  for (std::thread& t : impl_->relay_threads) t.join();
  impl_->relay_threads.clear();
}

bool ServerBattle::relay_threads_running() const { return !impl_->relay_threads.empty(); }

void ServerBattle::sweep_rooms() {
  // In slices, so that the relay's lock is never held for all rooms.
  while (!impl_->lobby.sweep_slice(kSweepSlice)) {
  }
}

size_t ServerBattle::room_count() { return impl_->lobby.room_count(); }

RelayLobby& ServerBattle::lobby() { return impl_->lobby; }

}  // namespace tovra::server
