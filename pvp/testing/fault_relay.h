// A battle relay for tests: the real relay rules (RelayLobby), driven on the
// caller's thread against a virtual clock, that loses a share of the
// datagrams it forwards, sends some twice and delays each by a jittered time
// (so that they also come out of order). It carries them over a UDP socket
// of 127.0.0.1, or in process with no socket at all: each session then
// sends to and takes from a port of the relay's own. Nothing runs in the
// background; pump() does all the work.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "net/pvp_session.h"
#include "net/relay_lobby.h"
#include "platform/socket.h"

namespace tovra::pvp::testing {

struct FaultSettings {
  double loss = 0.05;       // share of forwarded datagrams dropped
  int64_t delay_ms = 80;    // mean one-way delay
  int64_t jitter_ms = 40;   // the delay is uniform in delay +- jitter
  double duplicate = 0;     // share of forwarded datagrams sent twice, each copy delayed on its own
};

enum class Transport : uint8_t { UDP, IN_PROCESS };

class FaultRelay : private DatagramSink {
 public:
  FaultRelay(uint32_t seed, FaultSettings settings, Transport transport = Transport::UDP);
  ~FaultRelay() override;
  FaultRelay(const FaultRelay&) = delete;
  FaultRelay& operator=(const FaultRelay&) = delete;

  bool ok() const { return in_process() || socket_ != platform::kInvalidSocket; }
  bool in_process() const { return transport_ == Transport::IN_PROCESS; }

  // The virtual clock in milliseconds; it only moves forward.
  int64_t now() const { return now_; }
  void advance_to(int64_t t) { now_ = t > now_ ? t : now_; }
  // Time of the earliest held datagram, or -1 when none is held.
  int64_t next_due() const { return held_.empty() ? -1 : held_.top().due; }

  // A new room with `host` in slot 1 and `guest` in slot 2, both sessions
  // bound and started through the relay with faults off. Rooms of earlier
  // matches are forgotten. In process, the relay is to outlive the two
  // sessions' use of their ports.
  bool open_match(PvpSession& host, PvpSession& guest, bool bo3 = false);
  // Faults apply to what is forwarded from now on.
  void set_faults(bool on) { faults_ = on; }

  // Takes in everything the sessions sent and sends what is due by now().
  void pump();

  uint64_t forwarded() const { return forwarded_; }
  uint64_t dropped() const { return dropped_; }
  uint64_t duplicated() const { return duplicated_; }

 private:
  struct Held {
    int64_t due;
    uint64_t order;
    platform::SocketAddress to;
    std::vector<uint8_t> data;
    bool operator>(const Held& o) const { return due != o.due ? due > o.due : order > o.order; }
  };
  // One session's end of the in-process transport, at an address of its
  // own that no socket has.
  class Port : public DatagramPort {
   public:
    Port(FaultRelay& relay, uint16_t number);
    void send(const uint8_t* data, size_t size) override;
    long receive(uint8_t* buffer, size_t size) override;
    platform::SocketAddress address;
    std::deque<std::vector<uint8_t>> inbox;

   private:
    FaultRelay& relay_;
  };
  struct Sent {
    platform::SocketAddress from;
    std::vector<uint8_t> data;
  };
  void send_datagram(const platform::SocketAddress& to, const uint8_t* data, size_t size) override;
  void hold(const platform::SocketAddress& to, const uint8_t* data, size_t size);
  void deliver_due();

  FaultSettings settings_;
  Transport transport_;
  std::unique_ptr<Port> ports_[2];
  std::deque<Sent> sent_;
  std::mt19937 rng_;
  platform::socket_t socket_ = platform::kInvalidSocket;
  std::string address_;
  std::unique_ptr<RelayLobby> lobby_;
  std::priority_queue<Held, std::vector<Held>, std::greater<Held>> held_;
  int64_t now_ = 0;
  uint64_t order_ = 0;
  bool faults_ = false;
  uint64_t forwarded_ = 0, dropped_ = 0, duplicated_ = 0;
};

}  // namespace tovra::pvp::testing
