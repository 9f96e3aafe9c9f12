// The battle lobby and relay rules, one core for the in-process loopback
// relay and for the server: the room registry with its tokens, the five
// "/pvp/" endpoints, the sweep of dead rooms and the per-datagram relay
// rules. It owns no thread and no socket: the transport hands it requests
// and datagrams and gives it a sink to send datagrams through; the clock is
// injected so that the sweep's limits can be tested exactly.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include "net/input_store.h"
#include "net/tvrp_codec.h"
#include "platform/socket.h"
#include "runtime/http_connection.h"

namespace tovra {

// The registry's lock and each room's. They are held for microseconds at a
// time (one request, one slice of the sweep, one datagram's lookup or its
// handling in its room), so a thread that finds one taken spins for a while
// before it sleeps: a relay thread that slept on it would be woken onto the
// holder's processor and wait there behind the holder, with every other
// datagram of its socket.
class ShortHoldMutex {
 public:
  void lock();
  bool try_lock();
  void unlock();

 private:
  std::atomic<uint32_t> state_{0};  // 0 free, 1 held, 2 held and slept on
};

// A room's own lock. A copy of a room (a listing, an inspection) gets a
// lock of its own, never the original's state.
struct RoomLock {
  RoomLock() = default;
  RoomLock(const RoomLock&) {}
  RoomLock& operator=(const RoomLock&) { return *this; }
  ShortHoldMutex mutex;
};

struct RoomSlot {
  bool in_use = false;
  bool connected = false;  // a datagram with this slot's token arrived
  std::string uid;
  std::string name;
  uint32_t token = 0;
  // Where the slot's first accepted datagram came from (address and port),
  // kept for as long as the room lives: the slot's token from anywhere else
  // is dropped. The token is the slot's only credential and travels in the
  // clear in every datagram, so whatever a player who moved could send from
  // a new address, a stranger who has seen its datagrams could send too: no
  // move can be told from a theft, and none is taken. A player whose NAT
  // mapping changes mid-match is lost to the match as a silent one is.
  platform::SocketAddress address;
  // The host address bytes of the request the slot's token was given to
  // (empty when the transport gives none): until the slot binds, a leave or
  // a create with its token counts only from there.
  std::string given_to;
  // Accepted datagrams from `address` (at most 2): until it has been seen
  // twice, nothing larger than what it sent goes back there.
  uint8_t address_seen = 0;
  int64_t last_seen = 0;
  TurnAckTable turn_acks;
  InputRing inputs;                       // at most the lobby's input limit
  bool has_build = false;
  std::vector<uint8_t> build;  // the whole PKT_BUILD_SYNC datagram
  bool has_commit = false;
  uint16_t commit_round = 0;
  std::vector<uint8_t> commit;  // the whole PKT_COMMIT datagram
};

// A quick-match guest's token for an open room: it holds no slot. Its
// first PKT_BIND takes the guest slot if it is still free; a bind that
// finds the slot taken or the room gone is answered with the room-closed
// notice (the seat is refused), so a join that never binds keeps no one out.
struct SeatToken {
  uint32_t room = 0;
  uint32_t token = 0;
  std::string uid;
  std::string name;
  std::string given_to;  // the joiner's host address bytes (empty: not known)
  int64_t given = 0;     // when the join was answered
  uint64_t order = 0;    // its place among all joins: the oldest is the lowest
  bool refused = false;  // its seat went: its binds get the room-closed notice
};

struct Room {
  uint32_t id = 0;
  std::string game = "qeb";
  bool bo3 = false;
  uint32_t seed = 1;
  bool started = false;
  int64_t created = 0;
  int64_t ended = 0;
  RoomSlot slots[2];
  // The address bytes of the request that made the room (empty when the
  // transport gives none): the only one that may replace it by its uid
  // alone, and only while no match is on in it.
  std::string creator;
  // Its room-list entry, made once as the room is added: a listing only
  // copies the entries.
  std::string list_entry;
  // A PKT_LEAVE came: nothing more is relayed, and the room goes as soon as
  // the registry's lock is taken.
  bool leaving = false;
  // Quick-match tokens of this open room still waiting for their bind (the
  // tokens are the registry's; changed under its lock alone).
  size_t waiting = 0;
  // What the lobby sets (the slots' use, uids, names and tokens, the
  // creator, the entry) changes under the registry's lock and this one;
  // what datagrams set (addresses, times, inputs, builds, commits, start
  // and end) under this one alone. A relay thread takes this one while it
  // holds the registry's lock and lets the registry's go before it handles
  // the datagram; a room is erased only under the registry's lock after
  // this one was taken, so no relay thread is still inside it.
  mutable RoomLock lock;
};

// One datagram as a transport received it.
struct DatagramView {
  const uint8_t* data = nullptr;
  size_t size = 0;
  const platform::SocketAddress* from = nullptr;
};

// Where the core's datagrams go (the transport's UDP socket).
class DatagramSink {
 public:
  virtual ~DatagramSink() = default;
  virtual void send_datagram(const platform::SocketAddress& to, const uint8_t* data, size_t size) = 0;
};

inline constexpr uint32_t kFirstRoomId = 1001;
inline constexpr int64_t kEndedRoomMs = 6000;
inline constexpr int64_t kSilentSlotMs = 12000;
inline constexpr int64_t kLonelyHostMs = 30000;
// Inputs kept per slot unless the transport sets another bound.
inline constexpr size_t kDefaultInputLimit = 4096;
// Open rooms listed in one "/pvp/rooms" reply at most.
inline constexpr size_t kRoomListMax = 200;
// A leave notice's copies go this long apart: a burst of loss of half a
// second must not take them all, and the player left behind still hears of
// it far inside its 12 s time-out.
inline constexpr int64_t kLeaveCopyGapMs = 700;
// Later copies waiting at once at most.
inline constexpr size_t kLaterCopiesMax = 8192;
// A quick-match token not bound this long is refused, as a silent slot
// would be dropped.
inline constexpr int64_t kWaitingSeatMs = kSilentSlotMs;
// A quick-match token is kept this long after its join, so that a bind
// that comes after its seat went (taken by another guest, its room closed,
// or the wait over) is answered with the room-closed notice at once and
// its guest asks again.
inline constexpr int64_t kSeatTokenMs = kWaitingSeatMs + kSilentSlotMs;
// Quick-match tokens kept at once. A join past the bound puts out the
// oldest token of the address that holds the most (of those, the one whose
// oldest token is the oldest of all): a flood of joins that never bind,
// from few addresses or many, puts out its own tokens, never those of an
// address that holds fewer, and behind the flood's own address a token
// lasts as long as the flood takes to make the whole bound anew, far
// longer than an honest guest's round trip.
inline constexpr size_t kSeatTokensMax = 32768;
// Tokens no longer kept (put out, past their time, or given up), the
// latest this many: their binds are still answered with the room-closed
// notice, so that the guest joins again at once instead of waiting out a
// silent relay. Only a token the lobby gave is answered so: a bind with a
// token it never gave, or gave too long ago, gets no answer.
inline constexpr size_t kGoneSeatsMax = 65536;
// Datagrams with a wrong token that one source (address and port) may send
// in one window; beyond that its datagrams for rooms are dropped unread until
// the window ends, so that a slot's token cannot be found by trying. A
// slot's right token from the slot's own address and port is never held.
inline constexpr uint32_t kWrongTokenLimit = 64;
inline constexpr int64_t kWrongTokenWindowMs = 10000;
// Sources tracked for wrong tokens at once.
inline constexpr size_t kWrongTokenSources = 4096;

class RelayLobby {
 public:
  using Clock = std::function<int64_t()>;
  // The clock defaults to the steady millisecond clock.
  explicit RelayLobby(Clock clock = {});

  // Sink for notices, answers and forwards; none = nothing is sent.
  void set_sink(DatagramSink* sink);
  // Test switch: answer like an older server (no "format" members, flags 0).
  void set_legacy_mode(bool on);
  // Test switch: commits addressed to `slot` (1 or 2; 0 = off) are dropped
  // while `count` is positive.
  void set_drop_test(uint8_t slot, int32_t count);
  // The server compares the create/join method without regard to case.
  void set_method_case_insensitive(bool on);
  // The most rooms at once (0: no cap). When they are taken, a create from
  // an address that made fewer rooms than another takes the place of the
  // oldest open room of the address that made the most; any other is
  // answered as a full server.
  void set_room_limit(size_t rooms);
  // Every new room's battle seed (tests compare runs of one match); 0 draws
  // one per room.
  void set_room_seed(uint32_t seed) { fixed_seed_ = seed; }
  // The most inputs stored per slot.
  void set_input_limit(size_t inputs);
  // A server open to the network answers an address that has not been seen
  // twice with no more bytes than it sent (no reflection of forged sources).
  void set_reflection_guard(bool on);
  // A lobby shared by strangers: a create closes a room of its uid only when
  // it carries the token ("token") of the uid's slot there, or comes from
  // the address that made the room while no match is on in it; room ids
  // are never given twice in a run; one address holds at most `per_address`
  // rooms it made and one uid at most `per_uid` rooms (0: no cap).
  void set_owner_rules(size_t per_address, size_t per_uid);

  // One lobby request; fills status, Content-Type, Content-Length and body.
  // `client` is the requester's address bytes (empty: not known).
  void handle_http(HttpResponse& response, const std::string& method, const std::string& target,
                   const std::vector<uint8_t>& body, const std::string& client = {});
  // One received datagram with its sender.
  void handle_datagram(const uint8_t* data, size_t length, const platform::SocketAddress& from);
  // Received datagrams in their order, under one hold of the lock; what they
  // cause to be sent goes to `sink` (a relay thread's own socket) instead of
  // the lobby's.
  void handle_datagrams(const DatagramView* batch, size_t count, DatagramSink* sink);
  // Quick-match tokens kept: waiting for their bind, and refused (inspection).
  size_t waiting_seats();
  size_t refused_seats();
  // Tokens no longer kept whose binds are still answered.
  size_t gone_seats();
  // Addresses that hold quick-match tokens (an address not known is one).
  size_t seat_addresses();
  std::optional<SeatToken> find_seat(uint32_t room, uint32_t token);
  // Drops ended and silent rooms (also run before every lobby request,
  // unless set_sweep_per_request(false)).
  void sweep();
  // The same over at most `most` rooms, going on from where the last slice
  // ended; true when the slice reached the last room (the next one starts
  // again at the first). The lock is held for the slice only.
  bool sweep_slice(size_t most);
  // Sends the later copies of leave notices whose time has come, through
  // the lobby's sink; the transport calls it at every turn of its loop.
  void send_due_copies();
  // Later copies still to be sent.
  size_t copies_waiting();
  // A server sweeps on a timer instead, so that a request's cost does not
  // grow with the number of rooms.
  void set_sweep_per_request(bool on);

  // Inspection.
  size_t room_count();
  // Datagrams with a slot's right token dropped because they came from
  // another address than the slot's.
  uint64_t foreign_address_drops() const { return foreign_address_drops_.load(std::memory_order_relaxed); }
  // Leaves and creates with a slot's right token refused because they came
  // from another host address than the slot's (the one it bound from, or
  // before it bound, the one its token was given to).
  uint64_t foreign_request_refusals() const {
    return foreign_request_refusals_.load(std::memory_order_relaxed);
  }
  std::optional<Room> find_room(uint32_t id);
  uint32_t next_room_id();

 private:
  // Where one datagram's answers go, what may still be sent back to its
  // sender, and buffers that a relay thread reuses from one datagram to the
  // next so that relaying allocates nothing.
  struct Outbox {
    DatagramSink* sink = nullptr;
    // While a datagram from an address not yet seen twice is handled: what
    // may still be sent back to it.
    bool budget_on = false;
    platform::SocketAddress budget_to;
    size_t budget = 0;
    std::vector<uint8_t> scratch;
    std::vector<uint32_t> words;
  };
  void sweep_locked();
  // One datagram: the room is found under the registry's lock (taken here
  // unless `registry_held`), which is let go before the datagram is handled
  // under the room's own lock.
  void relay_datagram(Outbox& out, const uint8_t* data, size_t length, const platform::SocketAddress& from,
                      bool registry_held);
  // The datagram's rules in its room, whose lock the caller holds; true
  // when the room is to be removed.
  bool relay_in_room(Outbox& out, Room& room, const TvrpHeader& h, const uint8_t* data, const uint8_t* payload,
                     size_t length, const platform::SocketAddress& from);
  // A guest-slot datagram whose token is not the slot's: a quick-match
  // guest's (its bind takes the free slot, its leave gives the token up),
  // a refused one's or one no longer kept (its bind is answered with the
  // room-closed notice).
  // The registry's lock held, and the room's when `room` is not null (no
  // room: it is gone). kSeated when the slot is now the sender's and the
  // datagram goes on as the slot's, kHandled when nothing more is done,
  // kNotASeat for a token of neither kind.
  enum class Seat { kNotASeat, kSeated, kHandled };
  Seat seat_datagram(Outbox& out, Room* room, const TvrpHeader& h, const platform::SocketAddress& from);
  // The quick-match token of a new join for `room`, kept within the bounds.
  const SeatToken& give_seat(Room& room, const std::string& uid, const std::string& name, const std::string& client);
  // The room's waiting tokens are refused (it is no longer open).
  void refuse_seats(Room& room);
  void refuse_seat(SeatToken& seat, Room* room);
  // Forgets a token; `remembered` keeps its key among the gone ones, whose
  // binds are answered (all but a token that took its seat).
  void forget_seat(std::map<uint64_t, SeatToken>::iterator it, bool remembered);
  // Keeps the by-address index and its order of holders as a token of
  // `address` is added or forgotten.
  void index_seat_address(const std::string& address, const std::pair<uint64_t, uint64_t>& entry, bool added);
  // Whether a new guest token for the room would be one a guest holds or
  // held.
  bool token_in_use(uint32_t room, uint32_t token) const;
  // The room-closed notice that answers a bind whose seat cannot be had.
  void refuse_bind(Outbox& out, const TvrpHeader& h, const platform::SocketAddress& from);
  // Refuses the waiting tokens past kWaitingSeatMs and forgets those past
  // kSeatTokenMs.
  void expire_seats(int64_t t);
  // Keeps the open indexes' order by waiting tokens after the room's count
  // changed from `before`.
  void count_waiting(const Room& room, size_t before);
  // Removes a room that a PKT_LEAVE marked (the registry's lock held).
  void remove_leaving_room(uint32_t id);
  // Sweeps up to `most` rooms from the first id not below `from`; the id to
  // go on from, 0 when the end was reached.
  uint32_t sweep_from_locked(uint32_t from, size_t most);
  // The caller holds the room's lock (and the registry's: the lobby's sink).
  void notify_slot(const Room& room, int index);
  // Whether a request from `client` may end the room of `slot` with the
  // slot's token: once the slot is bound, only from the host it bound from;
  // before, only from the one its token was given to.
  // The caller holds the room's lock.
  bool from_slot_host(const RoomSlot& slot, const std::string& client) const;
  // A join's answer: the guest's token for `room`, hosted by `host_name`.
  std::string join_body(const Room& room, uint32_t token, const std::string& host_name) const;
  // Whether a request from `client` counts for a token given to `given_to`.
  bool from_given_host(const std::string& given_to, const std::string& client) const;
  // Notifies a room's bound slots and removes it (the registry's lock held).
  void close_room(std::map<uint32_t, Room>::iterator it);
  void remove_room(uint32_t id);
  // Every change of a room's membership goes through these, so that status
  // and listing read the index instead of scanning every room.
  void add_room(Room room);
  void join_room(Room& room);
  std::map<uint32_t, Room>::iterator erase_room(std::map<uint32_t, Room>::iterator it);
  void forward(Outbox& out, const RoomSlot& to, const uint8_t* datagram, size_t size);
  // A leave notice to `to`: the first copy now through `out`, the others
  // later (send_due_copies).
  void send_leave(Outbox& out, const platform::SocketAddress& to, const uint8_t* datagram, size_t size);
  void send_to(Outbox& out, const platform::SocketAddress& to, const uint8_t* datagram, size_t size);
  void send_to(Outbox& out, const platform::SocketAddress& to, const std::vector<uint8_t>& datagram) {
    send_to(out, to, datagram.data(), datagram.size());
  }
  // Counts a wrong token from `from`; true while the source is over its limit.
  bool wrong_token(const platform::SocketAddress& from, bool count);
  bool drop_commit_to(int slot_number);
  uint32_t draw_token(uint32_t mask, uint32_t bit);
  uint32_t draw_random();
  int64_t now() const;

  std::string reply_status();
  const std::string& reply_rooms(const std::unordered_map<std::string, std::string>& q);
  std::string reply_create(const std::unordered_map<std::string, std::string>& q, const std::vector<uint8_t>& body,
                           const std::string& client, int32_t& status);
  // After a room left: ids start again at the first when none is left,
  // unless ids are never reused.
  void restart_ids_when_empty();
  std::string reply_join(const std::unordered_map<std::string, std::string>& q, const std::string& client,
                         int32_t& status);
  std::string reply_leave(const std::unordered_map<std::string, std::string>& q, const std::string& client,
                          int32_t& status);

  ShortHoldMutex mutex_;  // the registry: rooms_, the open index and the lobby's settings
  Clock clock_;
  std::optional<std::mt19937> random_;
  Outbox lobby_out_;  // the lobby's sink, used under the registry's lock
  // Read by relay threads outside the registry's lock.
  std::atomic<bool> legacy_{false};
  std::atomic<uint8_t> drop_slot_{0};
  std::atomic<int32_t> drop_count_{0};
  std::atomic<size_t> input_limit_{kDefaultInputLimit};
  std::atomic<bool> reflection_guard_{false};
  std::atomic<uint64_t> foreign_address_drops_{0};
  std::atomic<uint64_t> foreign_request_refusals_{0};
  bool method_ci_ = false;
  uint32_t next_room_id_ = kFirstRoomId;
  size_t room_limit_ = 0;
  uint32_t fixed_seed_ = 0;
  bool owner_rules_ = false;
  size_t rooms_per_address_ = 0;
  size_t rooms_per_uid_ = 0;
  struct Strikes {
    int64_t window_start = 0;
    uint32_t count = 0;
  };
  ShortHoldMutex strikes_mutex_;  // strikes_ alone: relay threads count there
  std::unordered_map<std::string, Strikes> strikes_;  // by source address and port bytes
  struct LaterCopy {
    int64_t due = 0;
    platform::SocketAddress to;
    std::vector<uint8_t> datagram;
  };
  // Taken last, under any other lock: relay threads queue there too.
  ShortHoldMutex later_mutex_;
  std::vector<LaterCopy> later_;
  std::map<uint32_t, Room> rooms_;  // creation order while ids grow
  // Rooms with a host and no guest, all and by game, in id order; rooms
  // with both players counted.
  // Open rooms by id, with the room (a map's elements stay where they
  // are), and the listing reply made from them, kept until they change: a
  // listing costs the same whatever the number of rooms.
  struct OpenIndex {
    std::map<uint32_t, const Room*> rooms;
    // The same rooms by how many quick-match tokens wait for them, then by
    // id: a quick match gives the one that waits for the fewest, so that
    // guests joining together spread over the open rooms.
    std::set<std::pair<size_t, uint32_t>> by_waiting;
    std::string listing;
    bool listing_current = false;
  };
  OpenIndex open_;
  std::map<std::string, OpenIndex> open_by_game_;
  // Takes a room out of the open rooms; false when it was not open.
  bool unlist_room(const Room& room);
  // The rooms each uid holds a slot of (empty uids are not kept), and how
  // many rooms each address made with those of them still open, ordered by
  // that count: a create finds the rooms it closes, counts what it may
  // hold and, in a full lobby, the room it may take the place of, without
  // walking every room.
  std::unordered_map<std::string, std::set<uint32_t>> rooms_by_uid_;
  struct MadeRooms {
    size_t count = 0;
    std::set<uint32_t> open;  // in id order: the oldest first
  };
  std::unordered_map<std::string, MadeRooms> rooms_by_creator_;
  std::set<std::pair<size_t, std::string>> creators_by_count_;
  // The oldest open room of an address that made more rooms than `client`
  // (of those that made the most), 0 when there is none.
  uint32_t room_to_give_up(const std::string& client) const;
  void index_uid(const std::string& uid, uint32_t id);
  void unindex_uid(const std::string& uid, uint32_t id);
  static std::string listing_text(const OpenIndex& index, bool legacy);
  std::string legacy_listing_;  // the older server's form is made at each request
  // Quick-match tokens by (room id << 32 | token): a room's are one range.
  // In join order, all and those still waiting, and by the joiner's address
  // (those of no known address as one): what the bound and the sweep put
  // out first.
  std::map<uint64_t, SeatToken> seats_;
  using SeatOrder = std::set<std::pair<uint64_t, uint64_t>>;  // (order, key)
  uint64_t next_seat_order_ = 0;
  SeatOrder seats_by_age_;
  SeatOrder waiting_by_age_;
  std::unordered_map<std::string, SeatOrder> seats_by_address_;
  // The addresses by how many tokens they hold, then by how old their
  // oldest is (count, ~its order): the last is the one the bound puts out
  // first.
  std::set<std::pair<size_t, uint64_t>> holders_;
  // Keys of the tokens no longer kept, in the order they went.
  std::unordered_set<uint64_t> gone_;
  std::deque<uint64_t> gone_order_;
  size_t refused_count_ = 0;
  size_t active_ = 0;
  bool sweep_per_request_ = true;
  uint32_t sweep_cursor_ = 0;  // room id the next slice starts at
};

// Text written into a JSON string of a lobby reply: control bytes dropped,
// quote and backslash escaped, other bytes (UTF-8) copied.
std::string lobby_json_escape(const std::string& text);
// An unsigned 32-bit decimal as strtoul reads it (sign, saturation, 0 for
// text without digits).
uint32_t lobby_parse_u32(const std::string& text);

}  // namespace tovra
