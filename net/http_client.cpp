/*
 * Carries out one HTTP exchange over a fresh TCP connection and turns the bytes that come back
 * into a status, headers and a body. http_request fixes one deadline before it connects, and the
 * send and receive loops ask wait_budget before each wait how much of it is left. The answer is
 * gathered whole in memory and parsed only after reading has ended, so the parser needs no socket
 * and keeps no state between calls.
 */
#include "net/http_client.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "net/service_state.h"
#include "platform/platform.h"
#include "platform/socket.h"
#include "runtime/url.h"

namespace tovra {

namespace {

namespace plat = tovra::platform;

// Owns a socket for the length of one request.
struct SocketGuard {
  plat::socket_t s = plat::kInvalidSocket;
  // Runs on every return path, so the early failures in http_request need no close of their own.
  ~SocketGuard() { plat::close_socket(s); }
};

// Tries the resolved addresses in order and returns the first socket that connects, which the
// caller then owns; the failed ones are closed here.
plat::socket_t connect_any(const std::string& host, uint16_t port, int32_t timeout_ms) {
  for (const plat::SocketAddress& a : plat::resolve_address(host, port, plat::SocketKind::Stream)) {
    plat::socket_t s = plat::open_socket(a.family(), plat::SocketKind::Stream);
    if (s == plat::kInvalidSocket) continue;
    if (plat::connect_with_timeout(s, a, timeout_ms)) return s;
    plat::close_socket(s);
  }
  return plat::kInvalidSocket;
}

// The time left before `deadline` for one wait, at most `timeout_ms`; 0 once
// the deadline has passed.
int32_t wait_budget(int64_t deadline, int32_t timeout_ms) {
  // With a time-out of 2500 and 1000 ms left the wait is 1000; with 6000 left it is 2500. A
  // negative time-out leaves the deadline as the only bound.
  int64_t left = deadline - plat::steady_ms();
  if (left <= 0) return 0;
  return timeout_ms < 0 ? static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX))
                        : static_cast<int32_t>(std::min<int64_t>(left, timeout_ms));
}

// Sends all bytes; every wait for room in the send buffer is bounded.
bool send_all(plat::socket_t s, const uint8_t* data, size_t size, int32_t timeout_ms, int64_t deadline) {
  size_t done = 0;
  while (done < size) {
    int32_t wait = wait_budget(deadline, timeout_ms);
    if (wait == 0 || plat::wait_writable(s, wait) != 1) return false;
    long n = plat::send_bytes(s, data + done, size - done);
    // The socket may refuse bytes even after it was reported writable; going round again waits
    // anew, still under the deadline.
    if (n < 0 && plat::is_would_block(plat::last_socket_error())) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool parse_http_answer(const std::vector<uint8_t>& received, HttpResponse& response) {
  static const char kBlank[] = "\r\n\r\n";
  if (received.size() < 12) return false;
  std::string text(received.begin(), received.end());
  size_t blank = text.find(kBlank);
  if (blank == std::string::npos) return false;

  response = HttpResponse{};
  std::string head = text.substr(0, blank);
  size_t pos = 0;
  bool first = true;
  // `head` has no line end after its last line, so that line ends at head.size(); pos then becomes
  // one more than the size, which stops the loop.
  while (pos <= head.size()) {
    size_t lf = head.find('\n', pos);
    if (lf == std::string::npos) lf = head.size();
    std::string line = head.substr(pos, lf - pos);
    pos = lf + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      size_t sp = line.find(' ');
      if (sp != std::string::npos) response.status = atoi_rule(line.substr(sp + 1));
      continue;
    }
    size_t colon = line.find(':');
    if (line.empty() || colon == std::string::npos) continue;
    size_t v = colon + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    response.headers[line.substr(0, colon)] = line.substr(v);
  }
  // `text` is a byte-for-byte copy, so an offset found in it also holds in `received`; the 4 skips
  // the blank line's own bytes.
  response.body.assign(received.begin() + static_cast<std::ptrdiff_t>(blank + 4), received.end());
  return response.status > 0;
}

bool http_request(const ServerAddress& server, const std::string& method, const std::string& target,
                  const std::unordered_map<std::string, std::string>& headers, const std::vector<uint8_t>& body,
                  HttpResponse& response, int32_t timeout_ms) {
  if (!server.valid) return false;
  const std::string& host = server.host;
  const uint16_t port = server.port;
  plat::ensure_winsock();

  // A negative time-out waits without limit in each wait; the whole request
  // still ends, a day at most.
  const int64_t whole = timeout_ms < 0 ? int64_t(86400000) : int64_t(timeout_ms) * kDeadlineWaits;
  const int64_t deadline = plat::steady_ms() + whole;
  SocketGuard sock;
  sock.s = connect_any(host, port, timeout_ms);
  if (sock.s == plat::kInvalidSocket) return false;

  std::string head = method + " " + url_path(target) + " HTTP/1.1\r\n";
  head += "Host: " + host + ":" + std::to_string(port) + "\r\n";
  head += "Connection: close\r\n";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  for (const auto& [key, value] : headers) {
    // These three are written above from the real connection and body, so a caller's own entry
    // would send them twice.
    if (equals_ci(key, "Host") || equals_ci(key, "Connection") || equals_ci(key, "Content-Length")) continue;
    head += key + ": " + value + "\r\n";
  }
  head += "\r\n";
  if (!send_all(sock.s, reinterpret_cast<const uint8_t*>(head.data()), head.size(), timeout_ms, deadline))
    return false;
  if (!body.empty() && !send_all(sock.s, body.data(), body.size(), timeout_ms, deadline)) return false;

  std::vector<uint8_t> received;
  uint8_t buf[4096];
  for (;;) {
    int32_t wait = wait_budget(deadline, timeout_ms);
    if (wait == 0) return false;  // still arriving at the deadline
    if (plat::wait_readable(sock.s, wait) != 1) {
      // A wait cut short by the deadline is a failure, while a full quiet time-out ends the
      // answer. With 2500 ms waits and a 10000 ms deadline, silence from 3000 on is parsed at
      // 5500, but silence from 9000 on fails at 10000.
      if (wait_budget(deadline, timeout_ms) == 0) return false;
      break;
    }
    long n = plat::recv_bytes(sock.s, buf, sizeof buf);
    if (n < 0 && plat::is_would_block(plat::last_socket_error())) continue;
    if (n <= 0) break;
    if (received.size() + static_cast<size_t>(n) > kMaxAnswerBytes) return false;
    received.insert(received.end(), buf, buf + n);
  }
  plat::close_socket(sock.s);
  // Keeps the guard from closing the same handle a second time, when it might already belong to
  // another socket.
  sock.s = plat::kInvalidSocket;
  return parse_http_answer(received, response);
}

}  // namespace tovra
