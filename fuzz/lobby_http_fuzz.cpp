// The lobby's HTTP handler as the server runs it (owner rules, caps), over a
// run of requests from a few addresses on one registry. Each request is one
// piece of the input between 0x00 bytes: an address byte, a method byte
// (odd: POST) and the target, then after a 0x01 byte the body. The clock
// moves with every request, so the sweep runs too.
#include <cstring>
#include <string>
#include <vector>

#include "net/relay_lobby.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t now = 1000;
  tovra::RelayLobby lobby([&now] { return now; });
  constexpr size_t kRooms = 24;
  lobby.set_method_case_insensitive(true);
  lobby.set_room_limit(kRooms);
  lobby.set_owner_rules(4, 2);
  size_t pos = 0;
  for (int n = 0; n < 64 && pos < size; ++n) {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + pos, 0, size - pos));
    const size_t piece_end = end ? static_cast<size_t>(end - data) : size;
    std::string piece(reinterpret_cast<const char*>(data + pos), piece_end - pos);
    pos = piece_end + 1;
    if (piece.size() < 2) continue;
    const std::string client(1, static_cast<char>(piece[0] & 3));
    const std::string method = (piece[1] & 1) ? "POST" : "GET";
    std::string target = piece.substr(2);
    std::vector<uint8_t> body;
    if (size_t b = target.find('\x01'); b != std::string::npos) {
      body.assign(target.begin() + static_cast<std::ptrdiff_t>(b) + 1, target.end());
      target.resize(b);
    }
    now += (piece[1] >> 1) * 500;
    tovra::HttpResponse response;
    lobby.handle_http(response, method, target, body, client);
    if (response.headers["Content-Length"] != std::to_string(response.body.size())) __builtin_trap();
    if (lobby.room_count() > kRooms) __builtin_trap();
  }
  return 0;
}
