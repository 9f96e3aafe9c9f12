/*
 * Answers a client's lobby request over TCP and sends it relay datagrams made by hand. A test
 * calls open, then serve, which runs the lobby loop on its own thread, and sends packets from
 * either UDP socket meanwhile. The loop and close share only the stop flag and the listener.
 */
#include "verify/common/mock_relay.h"

#include <vector>

#include "net/tvrp_codec.h"

namespace tovra::verify {

namespace p = tovra::platform;

std::string mock_lobby_reply(uint32_t room_id, uint32_t token) {
  const std::string body = "{\"ok\":true,\"room_id\":" + std::to_string(room_id) + ",\"slot\":1,\"token\":" +
                           std::to_string(token) + ",\"format\":\"single\"}";
  // The length is taken from the finished body, so it stays right however many digits the ids
  // have.
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

void run_mock_lobby_server(const std::atomic<bool>& stop, p::socket_t listener, const std::string& reply) {
  while (!stop.load()) {
    // The short wait lets the loop see the stop flag again soon when no client connects, which
    // bounds the join in close.
    if (p::wait_readable(listener, 5) <= 0) continue;
    const p::socket_t c = p::accept_socket(listener);
    if (c == p::kInvalidSocket) continue;
    if (p::wait_readable(c, 20) > 0) {
      char buffer[1024];
      p::recv_bytes(c, buffer, sizeof buffer);
    }
    p::send_bytes(c, reply.data(), reply.size());
    p::close_socket(c);
  }
}

void send_mock_relay_packet(const p::SocketAddress& to, p::socket_t socket, bool corrupt, uint8_t version, uint8_t kind,
                            uint32_t room_id, uint32_t token, uint32_t seq, uint32_t ack) {
  TvrpHeader h;
  h.version = version;
  h.kind = kind;
  h.slot = 2;
  h.flags = 2;
  h.room_id = room_id;
  h.token = token;
  h.seq = seq;
  h.ack = ack;
  h.extra = 0;
  std::vector<uint8_t> bytes = encode_packet(h, nullptr, 0);
  // Done after encoding, so only this byte differs from a well-formed packet.
  if (corrupt && !bytes.empty()) bytes[0] = 'X';
  p::send_datagram(socket, bytes.data(), bytes.size(), to);
}

MockRelay::~MockRelay() { close(); }

bool MockRelay::open() {
  p::ensure_winsock();
  close();
  if (!p::open_loopback_pair(listener_, a_, port_, 4)) return false;
  // The stranger: any other port.
  b_ = p::open_socket(AF_INET, p::SocketKind::Datagram);
  p::SocketAddress any_port;
  // Port 0 lets the system pick a free port.
  if (b_ == p::kInvalidSocket || !p::ipv4_address("127.0.0.1", 0, any_port) || !p::bind_socket(b_, any_port)) {
    close();
    return false;
  }
  return true;
}

void MockRelay::serve(const std::string& reply) {
  // close leaves the flag set, and the new thread would quit at once without this reset. No
  // earlier thread may still be running: assigning over a joinable std::thread terminates the
  // program.
  stop_ = false;
  const p::socket_t l = listener_;
  thread_ = std::thread([this, l, reply] { run_mock_lobby_server(stop_, l, reply); });
}

void MockRelay::close() {
  stop_ = true;
  // Joined first because the loop still uses the listener.
  if (thread_.joinable()) thread_.join();
  for (p::socket_t* s : {&b_, &a_, &listener_}) {
    if (*s != p::kInvalidSocket) p::close_socket(*s);
    *s = p::kInvalidSocket;
  }
  port_ = 0;
}

}  // namespace tovra::verify
