/*
 * Runs a RelayLobby on the caller's thread and puts a faulty link between it and two sessions.
 * Session datagrams reach the lobby in pump(), from the ports' shared queue or from a loopback
 * socket. What the lobby sends comes back through send_datagram() and hold() into a queue ordered
 * by due time, and deliver_due() releases it once the virtual clock has got there. pump() does
 * nothing until open_match() has made a lobby.
 */
#include "pvp/testing/fault_relay.h"

#include <netinet/in.h>

#include "net/tvrp_codec.h"

namespace tovra::pvp::testing {

namespace p = platform;

namespace {

// Finds the quoted name with its colon and reads the digits after it, so "room_id":12, gives 12 as
// strtoul stops at the comma. A missing name gives 0, the same as a real zero.
uint32_t json_number(const std::string& body, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  size_t at = body.find(key);
  if (at == std::string::npos) return 0;
  return static_cast<uint32_t>(std::strtoul(body.c_str() + at + key.size(), nullptr, 10));
}

// Calls the lobby's HTTP handler directly, with no connection. Success needs both status 200 and
// "ok":true in the body; the body is filled in either way.
bool lobby_post(RelayLobby& lobby, const std::string& target, std::string& body) {
  HttpResponse r;
  lobby.handle_http(r, "POST", target, {});
  body.assign(r.body.begin(), r.body.end());
  return r.status == 200 && body.find("\"ok\":true") != std::string::npos;
}

}  // namespace

FaultRelay::Port::Port(FaultRelay& relay, uint16_t number) : relay_(relay) {
  p::ipv4_address("127.0.0.1", number, address);
}

// Queues a copy under this port's address, which the lobby gets as the sender at the next pump().
void FaultRelay::Port::send(const uint8_t* data, size_t size) {
  relay_.sent_.push_back(Sent{address, std::vector<uint8_t>(data, data + size)});
}

long FaultRelay::Port::receive(uint8_t* buffer, size_t size) {
  while (!inbox.empty()) {
    std::vector<uint8_t> d = std::move(inbox.front());
    inbox.pop_front();
    // As a datagram socket does, one too long for the buffer is lost.
    if (d.size() > size) continue;
    std::copy(d.begin(), d.end(), buffer);
    return static_cast<long>(d.size());
  }
  return 0;
}

FaultRelay::FaultRelay(uint32_t seed, FaultSettings settings, Transport transport)
    : settings_(settings), transport_(transport), rng_(seed) {
  if (in_process()) {
    // Ports no socket on this machine has: nothing else can reach them.
    ports_[0] = std::make_unique<Port>(*this, 1);
    ports_[1] = std::make_unique<Port>(*this, 2);
    return;
  }
  socket_ = p::open_socket(AF_INET, p::SocketKind::Datagram);
  p::SocketAddress a;
  // Port 0 lets the system pick a free port, which is read back below for the sessions to connect
  // to. A failure at any step leaves the socket invalid, and ok() then reports false.
  if (socket_ == p::kInvalidSocket || !p::ipv4_address("127.0.0.1", 0, a) || !p::bind_socket(socket_, a) ||
      !p::set_nonblocking(socket_, true)) {
    if (socket_ != p::kInvalidSocket) p::close_socket(socket_);
    socket_ = p::kInvalidSocket;
    return;
  }
  address_ = "127.0.0.1:" + std::to_string(p::local_port(socket_));
}

FaultRelay::~FaultRelay() {
  if (socket_ != p::kInvalidSocket) p::close_socket(socket_);
}

bool FaultRelay::open_match(PvpSession& host, PvpSession& guest, bool bo3) {
  if (!ok()) return false;
  // Leftovers of an earlier match go first, so that they cannot reach the new sessions.
  faults_ = false;
  while (!held_.empty()) held_.pop();
  if (in_process()) {
    sent_.clear();
    for (auto& port : ports_) port->inbox.clear();
  } else {
    uint8_t scrap[kTvrpMaxDatagram];
    while (p::recv_datagram(socket_, scrap, sizeof scrap) > 0) {
    }
  }
  // The lobby reads now_ through the lambda, so advance_to() moves its time too.
  lobby_ = std::make_unique<RelayLobby>([this] { return now_; });
  lobby_->set_sink(this);
  std::string body;
  if (!lobby_post(*lobby_, std::string("/pvp/create?uid=h&name=Host&game=qeb&format=") + (bo3 ? "bo3" : "single"),
                  body))
    return false;
  const uint32_t room = json_number(body, "room_id");
  reset_session(host);
  host.room_id = room;
  host.token = json_number(body, "token");
  host.slot = 1;
  host.bo3 = bo3;
  if (!lobby_post(*lobby_, "/pvp/join?uid=g&name=Guest&game=qeb&room=" + std::to_string(room), body)) return false;
  reset_session(guest);
  guest.room_id = json_number(body, "room_id");
  guest.token = json_number(body, "token");
  guest.slot = 2;
  guest.bo3 = bo3;
  if (in_process()) {
    open_relay_port(host, *ports_[0]);
    open_relay_port(guest, *ports_[1]);
  } else {
    for (PvpSession* s : {&host, &guest})
      if (!open_relay_socket(*s, address_)) return false;
  }
  // The clock stands still here. With faults off a datagram is due at once, so each pass can carry
  // a full exchange; a session not started after 100 passes makes the call fail.
  for (int i = 0; i < 100 && !(host.started && guest.started); ++i) {
    pump();
    poll_session(host);
    poll_session(guest);
  }
  return host.started && guest.started;
}

void FaultRelay::send_datagram(const p::SocketAddress& to, const uint8_t* data, size_t size) {
  // Each copy goes through hold() and so has its own loss and delay draws: one may be dropped
  // while the other arrives.
  hold(to, data, size);
  // Drawn only when asked for, so that runs without it keep their sequence.
  if (faults_ && settings_.duplicate > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < settings_.duplicate) {
    ++duplicated_;
    hold(to, data, size);
  }
}

void FaultRelay::hold(const p::SocketAddress& to, const uint8_t* data, size_t size) {
  int64_t due = now_;
  if (faults_) {
    if (std::uniform_real_distribution<double>(0, 1)(rng_) < settings_.loss) {
      ++dropped_;
      return;
    }
    // With a delay of 80 and a jitter of 40, a datagram is due 40 to 120 ms from now, so a later
    // one can overtake it.
    due += settings_.delay_ms +
           std::uniform_int_distribution<int64_t>(-settings_.jitter_ms, settings_.jitter_ms)(rng_);
  }
  // The running order number breaks ties, so datagrams due at the same time leave in the order
  // they were held.
  held_.push(Held{due, order_++, to, std::vector<uint8_t>(data, data + size)});
}

void FaultRelay::deliver_due() {
  while (!held_.empty() && held_.top().due <= now_) {
    // A reference into the queue's top element, so the pop has to come after its last use.
    const Held& h = held_.top();
    if (in_process()) {
      for (auto& port : ports_)
        if (port->address.same_endpoint(h.to)) port->inbox.push_back(h.data);
    } else {
      p::send_datagram(socket_, h.data.data(), h.data.size(), h.to);
    }
    ++forwarded_;
    held_.pop();
  }
}

void FaultRelay::pump() {
  if (!ok() || !lobby_) return;
  if (in_process()) {
    // Handled one by one: what the relay sends meanwhile goes on the
    // held queue, never back into this one.
    while (!sent_.empty()) {
      const Sent d = std::move(sent_.front());
      sent_.pop_front();
      lobby_->handle_datagram(d.data.data(), d.data.size(), d.from);
    }
    deliver_due();
    return;
  }
  uint8_t buf[kTvrpMaxDatagram];
  for (;;) {
    p::SocketAddress from;
    long n = p::recv_datagram(socket_, buf, sizeof buf, &from);
    if (n <= 0) break;
    lobby_->handle_datagram(buf, static_cast<size_t>(n), from);
  }
  deliver_due();
}

}  // namespace tovra::pvp::testing
