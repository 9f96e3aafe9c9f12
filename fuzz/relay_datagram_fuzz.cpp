// The relay's datagram handler on a registry with two rooms (one full, one
// with its host alone), as the server runs it. The input is a run of
// datagrams, each a 16-bit length (little-endian, at most 1,500), a control
// byte and the bytes: the control byte's low bits may make the datagram's
// head (magic, version, slot, room id, token) a live slot's, so that the
// fuzzer reaches past the token check, and choose one of four source ports.
// Every datagram the relay sends must be a whole TVRP datagram.
#include <netinet/in.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "net/relay_lobby.h"
#include "net/tvrp_codec.h"
#include "platform/socket.h"

namespace {

struct CheckingSink : tovra::DatagramSink {
  void send_datagram(const tovra::platform::SocketAddress&, const uint8_t* data, size_t size) override {
    tovra::TvrpHeader h;
    if (size > tovra::kTvrpMaxDatagram || !tovra::decode_packet_header(data, size, h, nullptr)) __builtin_trap();
  }
};

uint32_t number(const std::string& body, std::string_view name) {
  const size_t at = body.find(name);
  uint32_t v = 0;
  if (at != std::string::npos) std::from_chars(body.data() + at + name.size(), body.data() + body.size(), v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t now = 1000;
  tovra::RelayLobby lobby([&now] { return now; });
  CheckingSink sink;
  lobby.set_sink(&sink);
  lobby.set_input_limit(64);
  lobby.set_reflection_guard(true);
  lobby.set_owner_rules(4, 2);
  // The rooms' battle seeds play no part in relaying; a fixed one spares
  // every input the generator's seeding.
  lobby.set_room_seed(7);
  struct Slot {
    uint32_t room, token;
  } slots[3];
  auto call = [&](const std::string& target) {
    tovra::HttpResponse r;
    lobby.handle_http(r, "POST", target, {}, std::string("\x7f\x00\x00\x01", 4));
    return std::string(r.body.begin(), r.body.end());
  };
  const std::string a = call("/pvp/create?uid=A&name=Ann");
  const std::string b = call("/pvp/join?uid=B&name=Bob&room=" + std::to_string(number(a, "\"room_id\":")));
  const std::string c = call("/pvp/create?uid=C&format=bo3");
  slots[0] = {number(a, "\"room_id\":"), number(a, "\"token\":")};
  slots[1] = {number(b, "\"room_id\":"), number(b, "\"token\":")};
  slots[2] = {number(c, "\"room_id\":"), number(c, "\"token\":")};

  size_t pos = 0;
  for (int n = 0; n < 128 && pos + 3 <= size; ++n) {
    const size_t length = static_cast<size_t>(data[pos] | (data[pos + 1] << 8)) % (tovra::kTvrpMaxDatagram + 1);
    const uint8_t control = data[pos + 2];
    pos += 3;
    const size_t take = std::min(length, size - pos);
    std::vector<uint8_t> d(data + pos, data + pos + take);
    pos += take;
    const int which = control & 3;
    if (which != 3 && d.size() >= tovra::kTvrpHeaderSize) {
      const Slot& s = slots[which];
      d[0] = 'T', d[1] = 'V', d[2] = 'R', d[3] = 'P';
      d[4] = tovra::kTvrpVersion;
      d[6] = static_cast<uint8_t>(which == 1 ? 2 : 1);
      for (int i = 0; i < 4; ++i) {
        d[8 + i] = static_cast<uint8_t>(s.room >> (24 - 8 * i));
        d[12 + i] = static_cast<uint8_t>(s.token >> (24 - 8 * i));
      }
    }
    tovra::platform::SocketAddress from;
    tovra::platform::ipv4_address("127.0.0.1", static_cast<uint16_t>(40000 + ((control >> 2) & 3)), from);
    now += control >> 4;
    lobby.handle_datagram(d.data(), d.size(), from);
    if ((control & 0xF0) == 0xF0) lobby.sweep();
  }
  lobby.set_sink(nullptr);
  return 0;
}
