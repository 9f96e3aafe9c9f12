#include "net/relay_lobby.h"

#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdlib>

#include "net/input_store.h"
#include "net/tvrp_codec.h"
#include "platform/platform.h"
#include "runtime/url.h"

namespace tovra {

namespace {

using Query = std::unordered_map<std::string, std::string>;

const std::string* param(const Query& q, const char* name) {
  auto it = q.find(name);
  return it == q.end() ? nullptr : &it->second;
}

std::string format_word(bool bo3) { return bo3 ? "bo3" : "single"; }
bool bo3_word(const std::string& f) { return f == "bo3" || f == "triple"; }
std::string error_body(const char* error) { return std::string("{\"ok\":false,\"error\":\"") + error + "\"}"; }

}  // namespace

namespace {
void append_json_escaped(std::string& out, const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20) continue;
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(static_cast<char>(c));
  }
}

std::string room_list_entry(const Room& r, bool legacy) {
  std::string out = "{\"room_id\":";
  out += std::to_string(r.id);
  out += ",\"game\":\"";
  append_json_escaped(out, r.game);
  out += "\",\"host\":\"";
  append_json_escaped(out, r.slots[0].name);
  out += '"';
  if (!legacy) (out += ",\"format\":\"") += format_word(r.bo3) + '"';
  out += '}';
  return out;
}
}  // namespace

std::string lobby_json_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  append_json_escaped(out, text);
  return out;
}

uint32_t lobby_parse_u32(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t v = 0;
  bool any = false, over = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    if (v > 0xFFFFFFFFull) over = true, v = 0xFFFFFFFFull;
  }
  if (!any) return 0;
  if (over) return 0xFFFFFFFFu;
  uint32_t r = static_cast<uint32_t>(v);
  return negative ? 0u - r : r;
}

namespace {
// How long a thread spins on the registry's lock before it sleeps: longer
// than a hold lasts, far shorter than a scheduler's slice.
constexpr auto kLockSpin = std::chrono::microseconds(100);

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}
}  // namespace

bool ShortHoldMutex::try_lock() {
  uint32_t free = 0;
  return state_.compare_exchange_strong(free, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void ShortHoldMutex::lock() {
  if (try_lock()) return;
  // On a single processor a spinner only keeps the holder from running.
  static const bool spin = std::thread::hardware_concurrency() > 1;
  const auto give_up = std::chrono::steady_clock::now() + kLockSpin;
  for (unsigned i = 1; spin; ++i) {
    if (state_.load(std::memory_order_relaxed) == 0 && try_lock()) return;
    cpu_relax();
    if (i % 64 == 0 && std::chrono::steady_clock::now() >= give_up) break;
  }
  // Marked as slept on, so that the holder's unlock wakes a sleeper.
  while (state_.exchange(2, std::memory_order_acquire) != 0) state_.wait(2, std::memory_order_relaxed);
}

void ShortHoldMutex::unlock() {
  if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
}

RelayLobby::RelayLobby(Clock clock) : clock_(std::move(clock)) {}

// Seeded at the first draw: a lobby with fixed seeds, or one that never
// makes a room, never pays for the generator's seeding.
uint32_t RelayLobby::draw_random() {
  if (!random_) random_.emplace(std::random_device{}());
  return static_cast<uint32_t>((*random_)());
}

int64_t RelayLobby::now() const { return clock_ ? clock_() : platform::steady_ms(); }

void RelayLobby::set_sink(DatagramSink* sink) {
  std::lock_guard lock(mutex_);
  lobby_out_.sink = sink;
}
void RelayLobby::set_legacy_mode(bool on) {
  std::lock_guard lock(mutex_);
  legacy_ = on;
}
void RelayLobby::set_drop_test(uint8_t slot, int32_t count) {
  std::lock_guard lock(mutex_);
  drop_slot_ = slot;
  drop_count_ = count;
}
void RelayLobby::set_method_case_insensitive(bool on) {
  std::lock_guard lock(mutex_);
  method_ci_ = on;
}

void RelayLobby::set_room_limit(size_t rooms) {
  std::lock_guard lock(mutex_);
  room_limit_ = rooms;
}
void RelayLobby::set_input_limit(size_t inputs) {
  std::lock_guard lock(mutex_);
  input_limit_ = inputs;
}

void RelayLobby::set_reflection_guard(bool on) {
  std::lock_guard lock(mutex_);
  reflection_guard_ = on;
}

void RelayLobby::set_owner_rules(size_t per_address, size_t per_uid) {
  std::lock_guard lock(mutex_);
  owner_rules_ = true;
  rooms_per_address_ = per_address;
  rooms_per_uid_ = per_uid;
}

void RelayLobby::restart_ids_when_empty() {
  if (rooms_.empty() && !owner_rules_) next_room_id_ = kFirstRoomId;
}

size_t RelayLobby::room_count() {
  std::lock_guard lock(mutex_);
  return rooms_.size();
}
std::optional<Room> RelayLobby::find_room(uint32_t id) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(id);
  if (it == rooms_.end()) return std::nullopt;
  std::lock_guard in_room(it->second.lock.mutex);  // a relay thread may be writing it
  return it->second;
}
uint32_t RelayLobby::next_room_id() {
  std::lock_guard lock(mutex_);
  return next_room_id_;
}

// Tokens are the only thing that admits a datagram to a slot, and the room
// seeds drawn from the Mersenne Twister are sent to the players, so tokens
// come from the system's secure source instead; the bit shape stays.
uint32_t RelayLobby::draw_token(uint32_t mask, uint32_t bit) {
  uint32_t r = 0;
  if (!platform::secure_random(&r, sizeof r)) r = draw_random() ^ static_cast<uint32_t>(platform::steady_ms());
  return (r & mask) | bit;
}

void RelayLobby::send_to(Outbox& out, const platform::SocketAddress& to, const uint8_t* d, size_t size) {
  if (!out.sink || to.length <= 0) return;
  if (out.budget_on && to.same_endpoint(out.budget_to)) {
    if (size > out.budget) return;
    out.budget -= size;
  }
  out.sink->send_datagram(to, d, size);
}

namespace {

// The source's host address without its port.
std::string host_key(const platform::SocketAddress& a) {
  if (a.family() == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(a.addr());
    return std::string(reinterpret_cast<const char*>(&v4->sin_addr), sizeof v4->sin_addr);
  }
  if (a.family() == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(a.addr());
    return std::string(reinterpret_cast<const char*>(&v6->sin6_addr), sizeof v6->sin6_addr);
  }
  return {};
}

// The source's address and port: players behind one address (a shared NAT,
// or a forger of the address) are counted apart.
std::string endpoint_key(const platform::SocketAddress& a) {
  std::string key = host_key(a);
  uint16_t port = 0;
  if (a.family() == AF_INET) port = reinterpret_cast<const sockaddr_in*>(a.addr())->sin_port;
  else if (a.family() == AF_INET6) port = reinterpret_cast<const sockaddr_in6*>(a.addr())->sin6_port;
  key.append(reinterpret_cast<const char*>(&port), sizeof port);
  return key;
}

// A forwarded datagram carries the receiver's token.
void put_token(std::vector<uint8_t>& datagram, uint32_t token) {
  datagram[12] = static_cast<uint8_t>(token >> 24);
  datagram[13] = static_cast<uint8_t>(token >> 16);
  datagram[14] = static_cast<uint8_t>(token >> 8);
  datagram[15] = static_cast<uint8_t>(token);
}

}  // namespace

bool RelayLobby::wrong_token(const platform::SocketAddress& from, bool count) {
  const int64_t t = now();
  std::lock_guard lock(strikes_mutex_);
  const std::string key = endpoint_key(from);
  auto it = strikes_.find(key);
  if (it != strikes_.end() && (t < it->second.window_start || t - it->second.window_start >= kWrongTokenWindowMs)) {
    strikes_.erase(it);
    it = strikes_.end();
  }
  if (!count) return it != strikes_.end() && it->second.count >= kWrongTokenLimit;
  if (it == strikes_.end()) {
    // The table is bounded: when it is full, windows that have run out go
    // first, and when none has, every source starts again.
    if (strikes_.size() >= kWrongTokenSources) {
      for (auto s = strikes_.begin(); s != strikes_.end();)
        s = t - s->second.window_start >= kWrongTokenWindowMs ? strikes_.erase(s) : std::next(s);
      if (strikes_.size() >= kWrongTokenSources) strikes_.clear();
    }
    it = strikes_.emplace(key, Strikes{t, 0}).first;
  }
  if (it->second.count < kWrongTokenLimit) ++it->second.count;
  return it->second.count >= kWrongTokenLimit;
}

void RelayLobby::forward(Outbox& out, const RoomSlot& to, const uint8_t* d, size_t size) {
  if (!out.sink || !to.in_use || !to.connected || size < kTvrpHeaderSize || size > kTvrpMaxDatagram) return;
  std::vector<uint8_t>& copy = out.scratch;  // keeps its capacity: no allocation per datagram
  copy.assign(d, d + size);
  put_token(copy, to.token);
  send_to(out, to.address, copy);
}

void RelayLobby::notify_slot(const Room& room, int index) {
  if (!lobby_out_.sink || index < 0 || index > 1) return;
  const RoomSlot& s = room.slots[index];
  if (!s.in_use || !s.connected) return;
  TvrpHeader h;
  h.kind = PKT_LEAVE;
  h.slot = static_cast<uint8_t>(index == 0 ? 2 : 1);
  h.room_id = room.id;
  h.token = s.token;
  const std::vector<uint8_t> notice = encode_packet(h, nullptr, 0);
  send_leave(lobby_out_, s.address, notice.data(), notice.size());
}

void RelayLobby::send_leave(Outbox& out, const platform::SocketAddress& to, const uint8_t* d, size_t size) {
  send_to(out, to, d, size);
  const int64_t t = now();
  std::lock_guard later(later_mutex_);
  // Bounded: a flood of room ends loses later copies, never the first ones.
  for (int i = 1; i < kLeaveSends && later_.size() < kLaterCopiesMax; ++i)
    later_.push_back(LaterCopy{t + i * kLeaveCopyGapMs, to, {d, d + size}});
}

void RelayLobby::send_due_copies() {
  const int64_t t = now();
  std::vector<LaterCopy> due;
  {
    std::lock_guard later(later_mutex_);
    if (later_.empty()) return;  // most turns of a loop: the registry is left alone
    const auto waiting = std::stable_partition(later_.begin(), later_.end(), [t](const LaterCopy& c) { return c.due > t; });
    due.assign(std::make_move_iterator(waiting), std::make_move_iterator(later_.end()));
    later_.erase(waiting, later_.end());
  }
  // Outside any datagram's reflection budget: the player was sent the
  // notice's first copy already.
  if (due.empty()) return;
  std::lock_guard lock(mutex_);
  if (lobby_out_.sink)
    for (const LaterCopy& c : due) lobby_out_.sink->send_datagram(c.to, c.datagram.data(), c.datagram.size());
}

size_t RelayLobby::copies_waiting() {
  std::lock_guard later(later_mutex_);
  return later_.size();
}

bool RelayLobby::from_slot_host(const RoomSlot& slot, const std::string& client) const {
  // A transport that gives no address is trusted only by a lobby that no
  // stranger shares.
  if (client.empty()) return !owner_rules_;
  // The token travels in the clear from the moment it is given: before its
  // slot binds, it counts only from the address it was given to.
  if (!slot.connected) return from_given_host(slot.given_to, client);
  return host_key(slot.address) == client;
}

bool RelayLobby::from_given_host(const std::string& given_to, const std::string& client) const {
  if (client.empty() || given_to.empty()) return !owner_rules_;
  return given_to == client;
}

void RelayLobby::close_room(std::map<uint32_t, Room>::iterator it) {
  {
    std::lock_guard in_room(it->second.lock.mutex);
    notify_slot(it->second, 0);
    notify_slot(it->second, 1);
  }
  erase_room(it);
}

void RelayLobby::remove_room(uint32_t id) {
  auto it = rooms_.find(id);
  if (it != rooms_.end()) erase_room(it);
  restart_ids_when_empty();
}

void RelayLobby::index_uid(const std::string& uid, uint32_t id) {
  if (!uid.empty()) rooms_by_uid_[uid].insert(id);
}

void RelayLobby::unindex_uid(const std::string& uid, uint32_t id) {
  auto it = rooms_by_uid_.find(uid);
  if (it == rooms_by_uid_.end()) return;
  it->second.erase(id);
  if (it->second.empty()) rooms_by_uid_.erase(it);
}

void RelayLobby::add_room(Room room) {
  const uint32_t id = room.id;
  auto [it, added] = rooms_.emplace(id, std::move(room));
  if (!added) return;
  Room& r = it->second;
  index_uid(r.slots[0].uid, id);
  if (!r.creator.empty()) {
    MadeRooms& made = rooms_by_creator_[r.creator];
    creators_by_count_.erase({made.count, r.creator});
    creators_by_count_.emplace(++made.count, r.creator);
    made.open.insert(id);
  }
  r.list_entry = room_list_entry(r, false);
  open_.rooms.emplace(id, &r);
  open_.by_waiting.emplace(r.waiting, id);
  open_.listing_current = false;
  OpenIndex& game = open_by_game_[r.game];
  game.rooms.emplace(id, &r);
  game.by_waiting.emplace(r.waiting, id);
  game.listing_current = false;
}

bool RelayLobby::unlist_room(const Room& r) {
  if (open_.rooms.erase(r.id) == 0) return false;
  open_.by_waiting.erase({r.waiting, r.id});
  if (!r.creator.empty()) {
    auto made = rooms_by_creator_.find(r.creator);
    if (made != rooms_by_creator_.end()) made->second.open.erase(r.id);
  }
  open_.listing_current = false;
  auto g = open_by_game_.find(r.game);
  if (g != open_by_game_.end()) {
    g->second.rooms.erase(r.id);
    g->second.by_waiting.erase({r.waiting, r.id});
    g->second.listing_current = false;
    if (g->second.rooms.empty()) open_by_game_.erase(g);
  }
  return true;
}

void RelayLobby::join_room(Room& room) {
  index_uid(room.slots[1].uid, room.id);
  if (unlist_room(room)) ++active_;
  // Its seat is taken: the quick-match guests' binds are told so.
  refuse_seats(room);
}

void RelayLobby::count_waiting(const Room& room, size_t before) {
  if (before == room.waiting || !open_.rooms.count(room.id)) return;
  open_.by_waiting.erase({before, room.id});
  open_.by_waiting.emplace(room.waiting, room.id);
  auto g = open_by_game_.find(room.game);
  if (g == open_by_game_.end()) return;
  g->second.by_waiting.erase({before, room.id});
  g->second.by_waiting.emplace(room.waiting, room.id);
}

namespace {
uint64_t seat_key(uint32_t room, uint32_t token) { return (uint64_t{room} << 32) | token; }
}  // namespace

bool RelayLobby::token_in_use(uint32_t room, uint32_t token) const {
  const uint64_t key = seat_key(room, token);
  return seats_.count(key) != 0 || gone_.count(key) != 0;
}

void RelayLobby::index_seat_address(const std::string& address, const std::pair<uint64_t, uint64_t>& entry,
                                    bool added) {
  SeatOrder& mine = seats_by_address_[address];
  if (!mine.empty()) holders_.erase({mine.size(), ~mine.begin()->first});
  if (added) {
    mine.insert(entry);
  } else {
    mine.erase(entry);
  }
  if (mine.empty()) {
    seats_by_address_.erase(address);
  } else {
    holders_.emplace(mine.size(), ~mine.begin()->first);
  }
}

const SeatToken& RelayLobby::give_seat(Room& room, const std::string& uid, const std::string& name,
                                       const std::string& client) {
  // Within the bound first: the oldest token of the address that holds the
  // most goes.
  if (seats_.size() >= kSeatTokensMax) {
    const uint64_t order = ~holders_.rbegin()->second;
    forget_seat(seats_.find(seats_by_age_.lower_bound({order, 0})->second), true);
  }
  SeatToken seat;
  seat.room = room.id;
  // A token no other guest of the room holds or held.
  do seat.token = draw_token(0x7FFDFFFFu, 0x20000u);
  while (token_in_use(room.id, seat.token));
  seat.uid = uid;
  seat.name = name;
  seat.given_to = client;
  seat.given = now();
  seat.order = next_seat_order_++;
  const uint64_t key = seat_key(room.id, seat.token);
  seats_by_age_.emplace(seat.order, key);
  waiting_by_age_.emplace(seat.order, key);
  index_seat_address(client, {seat.order, key}, true);
  const size_t before = room.waiting++;
  count_waiting(room, before);
  return seats_.emplace(key, std::move(seat)).first->second;
}

void RelayLobby::refuse_seat(SeatToken& seat, Room* room) {
  if (seat.refused) return;
  seat.refused = true;
  ++refused_count_;
  waiting_by_age_.erase({seat.order, seat_key(seat.room, seat.token)});
  if (room) {
    const size_t before = room->waiting--;
    count_waiting(*room, before);
  }
}

void RelayLobby::refuse_seats(Room& room) {
  if (room.waiting == 0) return;
  for (auto it = seats_.lower_bound(seat_key(room.id, 0)); it != seats_.end() && it->second.room == room.id; ++it)
    refuse_seat(it->second, &room);
}

void RelayLobby::forget_seat(std::map<uint64_t, SeatToken>::iterator it, bool remembered) {
  SeatToken& seat = it->second;
  if (!seat.refused) {
    auto room = rooms_.find(seat.room);
    refuse_seat(seat, room == rooms_.end() ? nullptr : &room->second);
  }
  --refused_count_;
  seats_by_age_.erase({seat.order, it->first});
  index_seat_address(seat.given_to, {seat.order, it->first}, false);
  if (remembered && gone_.insert(it->first).second) {
    gone_order_.push_back(it->first);
    if (gone_order_.size() > kGoneSeatsMax) {
      gone_.erase(gone_order_.front());
      gone_order_.pop_front();
    }
  }
  seats_.erase(it);
}

void RelayLobby::expire_seats(int64_t t) {
  auto old = [t](int64_t stamp, int64_t limit) { return stamp < t && t - stamp > limit; };
  while (!waiting_by_age_.empty()) {
    SeatToken& seat = seats_.at(waiting_by_age_.begin()->second);
    if (!old(seat.given, kWaitingSeatMs)) break;
    auto room = rooms_.find(seat.room);
    refuse_seat(seat, room == rooms_.end() ? nullptr : &room->second);
  }
  while (!seats_by_age_.empty()) {
    auto oldest = seats_.find(seats_by_age_.begin()->second);
    if (!old(oldest->second.given, kSeatTokenMs)) break;
    forget_seat(oldest, true);
  }
}

size_t RelayLobby::waiting_seats() {
  std::lock_guard lock(mutex_);
  return seats_.size() - refused_count_;
}

size_t RelayLobby::refused_seats() {
  std::lock_guard lock(mutex_);
  return refused_count_;
}

size_t RelayLobby::gone_seats() {
  std::lock_guard lock(mutex_);
  return gone_.size();
}

size_t RelayLobby::seat_addresses() {
  std::lock_guard lock(mutex_);
  return seats_by_address_.size();
}

std::optional<SeatToken> RelayLobby::find_seat(uint32_t room, uint32_t token) {
  std::lock_guard lock(mutex_);
  auto it = seats_.find(seat_key(room, token));
  if (it == seats_.end()) return std::nullopt;
  return it->second;
}

std::map<uint32_t, Room>::iterator RelayLobby::erase_room(std::map<uint32_t, Room>::iterator it) {
  // A relay thread that found the room before the registry's lock was taken
  // here may still be inside it: it is waited out. No other can come in.
  it->second.lock.mutex.lock();
  it->second.lock.mutex.unlock();
  Room& r = it->second;
  if (!unlist_room(r)) --active_;
  for (const RoomSlot& slot : r.slots)
    if (slot.in_use) unindex_uid(slot.uid, r.id);
  // Its quick-match guests' binds are told the room is gone.
  refuse_seats(r);
  if (!r.creator.empty()) {
    auto made = rooms_by_creator_.find(r.creator);
    if (made != rooms_by_creator_.end()) {
      creators_by_count_.erase({made->second.count, r.creator});
      if (--made->second.count == 0)
        rooms_by_creator_.erase(made);
      else
        creators_by_count_.emplace(made->second.count, r.creator);
    }
  }
  return rooms_.erase(it);
}

void RelayLobby::sweep() {
  std::lock_guard lock(mutex_);
  sweep_locked();
}

void RelayLobby::sweep_locked() { sweep_from_locked(0, SIZE_MAX); }

bool RelayLobby::sweep_slice(size_t most) {
  std::lock_guard lock(mutex_);
  sweep_cursor_ = sweep_from_locked(sweep_cursor_, most);
  return sweep_cursor_ == 0;
}

void RelayLobby::set_sweep_per_request(bool on) {
  std::lock_guard lock(mutex_);
  sweep_per_request_ = on;
}

uint32_t RelayLobby::sweep_from_locked(uint32_t from, size_t most) {
  int64_t t = now();
  auto old = [t](int64_t stamp, int64_t limit) { return stamp < t && t - stamp > limit; };
  if (from == 0) expire_seats(t);
  auto it = rooms_.lower_bound(from);
  for (size_t seen = 0; it != rooms_.end() && seen < most; ++seen) {
    Room& r = it->second;
    // A room that a relay thread is in is alive this moment: the next
    // sweep sees it, and the registry is not held while the thread works.
    std::unique_lock in_room(r.lock.mutex, std::try_to_lock);
    if (!in_room.owns_lock()) {
      ++it;
      continue;
    }
    bool remove = false;
    if (r.leaving) {
      remove = true;  // its player left; the relay thread's own removal is still to come
    } else if (r.ended != 0 && old(r.ended, kEndedRoomMs)) {
      remove = true;
    } else if (r.started || r.slots[1].in_use) {
      bool host_gone = !r.slots[0].in_use || old(r.slots[0].last_seen, kSilentSlotMs);
      bool guest_gone = !r.slots[1].in_use || old(r.slots[1].last_seen, kSilentSlotMs);
      if (host_gone && !guest_gone) notify_slot(r, 1);
      if (guest_gone && !host_gone) notify_slot(r, 0);
      remove = host_gone || guest_gone;
    } else if (old(r.slots[0].last_seen, kLonelyHostMs)) {
      notify_slot(r, 0);
      remove = true;
    }
    in_room.unlock();
    it = remove ? erase_room(it) : std::next(it);
  }
  restart_ids_when_empty();
  return it == rooms_.end() ? 0 : it->first;
}

void RelayLobby::handle_http(HttpResponse& response, const std::string& method, const std::string& target,
                             const std::vector<uint8_t>& body, const std::string& client) {
  std::lock_guard lock(mutex_);
  if (sweep_per_request_) sweep_locked();
  std::string path = url_path_no_query(target);
  Query q = parse_query(target);
  response.status = 200;
  response.headers.clear();
  response.headers["Content-Type"] = "application/json";
  bool post = method_ci_ ? equals_ci(method, "POST") : method == "POST";
  std::string text;
  const std::string* reply = &text;
  if (path == "/pvp/status") {
    text = reply_status();
  } else if (path == "/pvp/rooms") {
    reply = &reply_rooms(q);  // the kept listing, copied once into the answer
  } else if (path == "/pvp/create" && post) {
    text = reply_create(q, body, client, response.status);
  } else if (path == "/pvp/join" && post) {
    text = reply_join(q, client, response.status);
  } else if (path == "/pvp/leave") {
    text = reply_leave(q, client, response.status);
  } else {
    response.status = 404;
    text = error_body("unknown_endpoint");
  }
  response.headers["Content-Length"] = std::to_string(reply->size());
  response.body.assign(reply->begin(), reply->end());
}

std::string RelayLobby::reply_status() {
  // A room always has its host: an open room holds one player, an active one two.
  const size_t open = open_.rooms.size();
  return "{\"ok\":true,\"server\":\"tovra_server\",\"version\":1,\"open_rooms\":" + std::to_string(open) +
         ",\"active_matches\":" + std::to_string(active_) + ",\"online_players\":" +
         std::to_string(open + 2 * active_) + "}";
}

const std::string& RelayLobby::reply_rooms(const Query& q) {
  const std::string* g = param(q, "game");
  std::string filter = g ? *g : "";
  static const OpenIndex none{{}, {}, "{\"ok\":true,\"rooms\":[]}", true};
  OpenIndex* index = &open_;
  if (!filter.empty() && filter != "all") {
    auto it = open_by_game_.find(filter);
    if (it == open_by_game_.end()) return none.listing;
    index = &it->second;
  }
  if (legacy_) return legacy_listing_ = listing_text(*index, true);
  if (!index->listing_current) {
    index->listing = listing_text(*index, false);
    index->listing_current = true;
  }
  return index->listing;
}

std::string RelayLobby::listing_text(const OpenIndex& index, bool legacy) {
  std::string out = "{\"ok\":true,\"rooms\":[";
  size_t listed = 0;
  auto end = index.rooms.begin();
  size_t bytes = 0;
  for (; end != index.rooms.end() && listed < kRoomListMax; ++end, ++listed) bytes += end->second->list_entry.size() + 1;
  out.reserve(out.size() + bytes + 2);
  listed = 0;
  for (auto it = index.rooms.begin(); it != end; ++it) {
    if (listed++ != 0) out += ',';
    out += legacy ? room_list_entry(*it->second, true) : it->second->list_entry;
  }
  return out + "]}";
}

std::string RelayLobby::reply_create(const Query& q, const std::vector<uint8_t>& body, const std::string& client,
                                     int32_t& status) {
  const std::string* u = param(q, "uid");
  std::string uid = u ? *u : "P1";
  const std::string* tp = param(q, "token");
  const uint32_t token = tp ? lobby_parse_u32(*tp) : 0;
  auto held = uid.empty() ? rooms_by_uid_.end() : rooms_by_uid_.find(uid);
  if (held != rooms_by_uid_.end()) {
    // Copied: closing a room takes it out of the set.
    const std::vector<uint32_t> ids(held->second.begin(), held->second.end());
    std::vector<uint32_t> closing;
    bool refused = false;
    for (uint32_t id : ids) {
      auto it = rooms_.find(id);
      if (it == rooms_.end()) continue;
      const Room& r = it->second;
      if (!owner_rules_) {
        closing.push_back(id);
        continue;
      }
      // A uid is only a name that anyone can send, and a token travels in
      // the clear: the uid's slot token closes the room only from the host
      // the slot bound from; the uid alone only from the address that made
      // the room, and never while a match is on in it.
      std::lock_guard in_room(r.lock.mutex);
      const RoomSlot* mine = nullptr;
      for (const RoomSlot& slot : r.slots)
        if (tp && slot.in_use && slot.uid == uid && slot.token == token) mine = &slot;
      if (mine && !from_slot_host(*mine, client)) {
        refused = true;
      } else if (mine || (!client.empty() && r.creator == client && (!r.slots[1].in_use || r.ended != 0))) {
        closing.push_back(id);
      }
    }
    if (refused) {
      // Nothing of the request is done: the room plays on.
      foreign_request_refusals_.fetch_add(1, std::memory_order_relaxed);
      status = 409;
      return error_body("uid_busy");
    }
    for (uint32_t id : closing) close_room(rooms_.find(id));
  }
  if (!uid.empty()) restart_ids_when_empty();
  // A full lobby keeps a room for whoever holds fewer than another address.
  uint32_t give_up = 0;
  if (room_limit_ != 0 && rooms_.size() >= room_limit_) {
    if (!client.empty()) give_up = room_to_give_up(client);
    if (give_up == 0) {
      status = 503;
      return error_body("server_full");
    }
  }
  if (owner_rules_) {
    size_t by_uid = 0, by_address = 0;
    if (u && !uid.empty()) {
      held = rooms_by_uid_.find(uid);
      by_uid = held == rooms_by_uid_.end() ? 0 : held->second.size();
    }
    if (!client.empty()) {
      auto made = rooms_by_creator_.find(client);
      by_address = made == rooms_by_creator_.end() ? 0 : made->second.count;
    }
    if (rooms_per_uid_ != 0 && by_uid >= rooms_per_uid_) {
      status = 409;
      return error_body("uid_busy");
    }
    if (rooms_per_address_ != 0 && by_address >= rooms_per_address_) {
      status = 429;
      return error_body("too_many_rooms");
    }
  }
  if (give_up != 0) close_room(rooms_.find(give_up));
  // Only after 2^32 rooms could an id come round again; a live one is skipped.
  while (next_room_id_ < kFirstRoomId || rooms_.count(next_room_id_)) ++next_room_id_;
  const std::string* f = param(q, "format");
  std::string format = f ? *f : "";
  if (format.empty() && !body.empty()) format = json_field(std::string(body.begin(), body.end()), "format");
  Room r;
  r.id = next_room_id_++;
  const std::string* g = param(q, "game");
  r.game = g && !g->empty() ? *g : "qeb";
  r.bo3 = bo3_word(format);
  r.seed = fixed_seed_ != 0 ? fixed_seed_ : draw_random() | 1u;
  r.created = now();
  r.creator = client;
  RoomSlot& host = r.slots[0];
  host.in_use = true;
  host.uid = uid;
  const std::string* n = param(q, "name");
  host.name = n && !n->empty() ? *n : "P1_NAVI";
  host.token = draw_token(0x7FFEFFFFu, 0x10000u);
  host.given_to = client;
  host.last_seen = r.created;
  std::string out = "{\"ok\":true,\"room_id\":" + std::to_string(r.id) + ",\"slot\":1,\"token\":" +
                    std::to_string(host.token);
  if (!legacy_) out += ",\"format\":\"" + format_word(r.bo3) + "\"";
  add_room(std::move(r));
  return out + "}";
}

uint32_t RelayLobby::room_to_give_up(const std::string& client) const {
  auto mine = rooms_by_creator_.find(client);
  const size_t held = mine == rooms_by_creator_.end() ? 0 : mine->second.count;
  for (auto most = creators_by_count_.rbegin(); most != creators_by_count_.rend() && most->first > held; ++most) {
    const MadeRooms& made = rooms_by_creator_.at(most->second);
    if (!made.open.empty()) return *made.open.begin();
  }
  return 0;
}

std::string RelayLobby::reply_join(const Query& q, const std::string& client, int32_t& status) {
  const std::string* rp = param(q, "room");
  uint32_t id = rp ? lobby_parse_u32(*rp) : 0;
  const std::string* g = param(q, "game");
  std::string game = g ? *g : "";
  const std::string* u = param(q, "uid");
  std::string uid = u ? *u : "";
  const std::string* n = param(q, "name");
  const std::string guest_uid = u ? *u : "P2";
  const std::string guest_name = n && !n->empty() ? *n : "P2_NAVI";
  Room* room = nullptr;
  if (id != 0) {
    auto it = rooms_.find(id);
    if (it == rooms_.end() || !it->second.slots[0].in_use || it->second.slots[1].in_use ||
        (!game.empty() && game != it->second.game)) {
      status = 404;
      return error_body("no_open_room");
    }
    if (!uid.empty() && uid == it->second.slots[0].uid) {
      status = 409;
      return error_body("same_uid");
    }
    room = &it->second;
  } else {
    // Of the open rooms, the one with the fewest quick-match tokens waiting
    // (then the first by id), from the open index: full rooms cost nothing
    // to pass over.
    const OpenIndex* open = &open_;
    if (!game.empty()) {
      auto by_game = open_by_game_.find(game);
      open = by_game == open_by_game_.end() ? nullptr : &by_game->second;
    }
    if (open)
      for (const auto& [held, rid] : open->by_waiting) {
        Room& r = rooms_.find(rid)->second;
        if (uid.empty() || uid != r.slots[0].uid) {
          room = &r;
          break;
        }
      }
    if (!room) {
      status = 404;
      return error_body("no_open_room");
    }
    // A quick match takes no slot: the token waits for the guest's first
    // bind, which takes the slot if no other guest's bind took it first.
    // Players behind one address are never refused for it while a room is
    // open.
    const SeatToken& guest = give_seat(*room, guest_uid, guest_name, client);
    return join_body(*room, guest.token, room->slots[0].name);
  }
  std::unique_lock in_room(room->lock.mutex);
  RoomSlot& guest = room->slots[1];
  guest = RoomSlot{};
  guest.in_use = true;
  guest.uid = guest_uid;
  guest.name = guest_name;
  // Never a token a quick-match guest of the room holds or held.
  do guest.token = draw_token(0x7FFDFFFFu, 0x20000u);
  while (token_in_use(room->id, guest.token));
  guest.given_to = client;
  guest.last_seen = now();
  const std::string host_name = room->slots[0].name;
  in_room.unlock();
  join_room(*room);
  return join_body(*room, guest.token, host_name);
}

std::string RelayLobby::join_body(const Room& room, uint32_t token, const std::string& host_name) const {
  std::string out = "{\"ok\":true,\"room_id\":" + std::to_string(room.id) + ",\"slot\":2,\"token\":" +
                    std::to_string(token) + ",\"host\":\"" + lobby_json_escape(host_name) + "\"";
  if (!legacy_) out += ",\"format\":\"" + format_word(room.bo3) + "\"";
  return out + "}";
}

std::string RelayLobby::reply_leave(const Query& q, const std::string& client, int32_t& status) {
  const std::string* rp = param(q, "room");
  const std::string* tp = param(q, "token");
  uint32_t id = rp ? lobby_parse_u32(*rp) : 0;
  uint32_t token = tp ? lobby_parse_u32(*tp) : 0;
  auto it = rooms_.find(id);
  // Only a slot that is in use can leave: an empty guest slot's token is 0,
  // which a leave without a token would otherwise match.
  if (it != rooms_.end()) {
    Room& r = it->second;
    int leaver = -1;
    if (r.slots[0].in_use && r.slots[0].token == token) leaver = 0;
    else if (r.slots[1].in_use && r.slots[1].token == token) leaver = 1;
    auto seat = seats_.find(seat_key(id, token));
    if (leaver < 0 && tp && seat != seats_.end()) {
      // A quick-match guest that never bound gives its token up; the room
      // stays open.
      if (!from_given_host(seat->second.given_to, client)) {
        foreign_request_refusals_.fetch_add(1, std::memory_order_relaxed);
        status = 403;
        return error_body("wrong_address");
      }
      forget_seat(seat, true);
    }
    if (leaver >= 0) {
      bool taken = false;
      {
        std::lock_guard in_room(r.lock.mutex);
        // The token is seen in every datagram: from another host than the
        // one the slot bound from, it ends nothing.
        taken = from_slot_host(r.slots[leaver], client);
        if (taken) notify_slot(r, 1 - leaver);
      }
      if (!taken) {
        // Refused, and said so: the sender is not the slot's player, who
        // never leaves from another address than its own.
        foreign_request_refusals_.fetch_add(1, std::memory_order_relaxed);
        status = 403;
        return error_body("wrong_address");
      }
      remove_room(id);
    }
  }
  return "{\"ok\":true}";
}

bool RelayLobby::drop_commit_to(int slot_number) {
  if (drop_slot_ == 0 || drop_slot_ != slot_number) return false;
  int32_t left = drop_count_.load();
  while (left > 0)
    if (drop_count_.compare_exchange_weak(left, left - 1)) return true;
  return false;
}

void RelayLobby::handle_datagram(const uint8_t* data, size_t length, const platform::SocketAddress& from) {
  // The lobby's sink is the lobby's requests' too: used under the registry's lock.
  std::lock_guard lock(mutex_);
  relay_datagram(lobby_out_, data, length, from, true);
}

void RelayLobby::handle_datagrams(const DatagramView* batch, size_t count, DatagramSink* sink) {
  // Each datagram holds the registry's lock only while its room is found:
  // relay threads and the lobby's requests never wait for a whole batch.
  Outbox out;
  out.sink = sink;
  for (size_t i = 0; i < count; ++i) relay_datagram(out, batch[i].data, batch[i].size, *batch[i].from, false);
}

void RelayLobby::remove_leaving_room(uint32_t id) {
  auto it = rooms_.find(id);
  if (it == rooms_.end()) return;
  {
    // A room made since under the same id is not the one that was left.
    std::lock_guard in_room(it->second.lock.mutex);
    if (!it->second.leaving) return;
  }
  erase_room(it);
  restart_ids_when_empty();
}

void RelayLobby::relay_datagram(Outbox& out, const uint8_t* data, size_t length, const platform::SocketAddress& from,
                                bool registry_held) {
  TvrpHeader h;
  const uint8_t* payload = nullptr;
  if (length > kTvrpMaxDatagram || !decode_packet_header(data, length, h, &payload) || h.version != kTvrpVersion)
    return;
  out.budget_on = false;
  if (h.kind == PKT_PING && h.room_id == 0) {
    TvrpHeader p = h;
    p.kind = PKT_PONG;
    send_to(out, from, encode_packet(p, nullptr, 0));
    return;
  }
  if (h.slot != 1 && h.slot != 2) return;
  Room* room = nullptr;
  {
    std::unique_lock registry(mutex_, std::defer_lock);
    if (!registry_held) registry.lock();
    auto it = rooms_.find(h.room_id);
    if (it == rooms_.end()) {
      if (h.slot == 2) seat_datagram(out, nullptr, h, from);
      return;
    }
    room = &it->second;
    room->lock.mutex.lock();
    // Only a guest's datagram with a token that is not its slot's needs
    // the registry here: a quick-match guest's bind, or a refused one's.
    const RoomSlot& guest = room->slots[1];
    if (h.slot == 2 && !(guest.in_use && guest.token == h.token) &&
        seat_datagram(out, room, h, from) == Seat::kHandled) {
      room->lock.mutex.unlock();
      return;
    }
  }
  const bool leave = relay_in_room(out, *room, h, data, payload, length, from);
  out.budget_on = false;
  room->lock.mutex.unlock();
  if (!leave) return;
  if (registry_held) {
    remove_leaving_room(h.room_id);
  } else {
    std::lock_guard registry(mutex_);
    remove_leaving_room(h.room_id);
  }
}

void RelayLobby::refuse_bind(Outbox& out, const TvrpHeader& h, const platform::SocketAddress& from) {
  // The room-closed notice, as a room's guest is told its host left: no
  // larger than the bind it answers.
  TvrpHeader n;
  n.kind = PKT_LEAVE;
  n.slot = 1;
  n.room_id = h.room_id;
  n.token = h.token;
  send_to(out, from, encode_packet(n, nullptr, 0));
}

RelayLobby::Seat RelayLobby::seat_datagram(Outbox& out, Room* room, const TvrpHeader& h,
                                           const platform::SocketAddress& from) {
  const uint64_t key = seat_key(h.room_id, h.token);
  auto it = seats_.find(key);
  if (it == seats_.end()) {
    if (!gone_.count(key)) return Seat::kNotASeat;
    // A token this lobby gave and no longer keeps (put out by the bound,
    // past its time, or given up): its seat cannot be had, and its guest
    // is told so as a refused one is.
    if (h.kind == PKT_BIND && !wrong_token(from, false)) refuse_bind(out, h, from);
    return Seat::kHandled;
  }
  // A source over its wrong-token limit is not heard: a token found by
  // trying would take a seat as a slot's would.
  if (wrong_token(from, false)) return Seat::kHandled;
  SeatToken& seat = it->second;
  if (h.kind == PKT_LEAVE) {
    // A guest that gives its token up, or that heard its seat was refused.
    forget_seat(it, true);
    return Seat::kHandled;
  }
  // Only a bind takes the seat; nothing else of a guest counts before it.
  if (h.kind != PKT_BIND) return Seat::kHandled;
  if (!seat.refused && room && (room->leaving || room->slots[1].in_use || room->ended != 0)) {
    // The room is going or its seat went, and nothing has said so yet.
    refuse_seats(*room);
  }
  if (seat.refused || !room) {
    refuse_bind(out, h, from);
    return Seat::kHandled;
  }
  RoomSlot& guest = room->slots[1];
  guest = RoomSlot{};
  guest.in_use = true;
  guest.uid = std::move(seat.uid);
  guest.name = std::move(seat.name);
  guest.token = seat.token;
  guest.given_to = seat.given_to;  // kept in the seat for the address index
  guest.last_seen = now();
  // Its token is the slot's now; the other guests' binds are refused.
  refuse_seat(seat, room);
  forget_seat(it, false);
  join_room(*room);
  return Seat::kSeated;
}

bool RelayLobby::relay_in_room(Outbox& out, Room& room, const TvrpHeader& h, const uint8_t* data,
                               const uint8_t* payload, size_t length, const platform::SocketAddress& from) {
  if (room.leaving) return false;
  const uint8_t* whole = data;
  const size_t whole_size = kTvrpHeaderSize + h.payload_length;
  auto pong = [&] {
    TvrpHeader p = h;
    p.kind = PKT_PONG;
    send_to(out, from, encode_packet(p, nullptr, 0));
  };
  int si = h.slot - 1;
  RoomSlot& me = room.slots[si];
  RoomSlot& other = room.slots[1 - si];
  if (!me.in_use) {
    // A free seat's token is a waiting quick-match guest's, and one that
    // is none of them is a try at finding one.
    wrong_token(from, true);
    return false;
  }
  // The slot's own player, from the address it bound with its token, is
  // never held back by what others sent under its address. Any other
  // source is judged by its own failures first, so that a token cannot be
  // found by trying.
  const bool known = me.connected && me.address.same_endpoint(from) && me.token == h.token;
  if (!known) {
    if (wrong_token(from, false)) return false;
    if (me.token != h.token) {
      wrong_token(from, true);
      return false;
    }
  }
  if (me.connected && !me.address.same_endpoint(from)) {
    // The slot's token from anywhere but the slot's address: nothing of it
    // counts for the slot (no forward, no answer, no fresher last-seen
    // time, no leave, no match end), however long the slot has been silent.
    foreign_address_drops_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  if (!me.connected) {
    me.address = from;
    me.connected = true;
    me.address_seen = 1;
  } else if (me.address_seen < 2) {
    ++me.address_seen;
  }
  me.last_seen = now();
  // A forged source address must not turn this datagram into a larger one
  // sent to its victim: until the address has been seen twice, what goes
  // back there is at most what arrived.
  out.budget_on = reflection_guard_ && me.address_seen < 2;
  out.budget_to = from;
  out.budget = length;

  auto reply = [&](uint8_t kind, uint8_t flags, uint32_t seq, const uint8_t* body, size_t n) {
    TvrpHeader a;
    a.kind = kind;
    a.slot = h.slot;
    a.flags = flags;
    a.room_id = room.id;
    a.token = me.token;
    a.seq = seq;
    send_to(out, from, encode_packet(a, body, n));
  };
  uint8_t format_flags = legacy_ ? 0 : static_cast<uint8_t>(kFlagFormatValid | (room.bo3 ? kFlagBo3 : 0));

  switch (h.kind) {
    case PKT_BIND:
      reply(PKT_BIND_ACK, format_flags, room.seed, nullptr, 0);
      if (room.slots[0].connected && room.slots[1].connected) {
        room.started = true;
        for (int i = 0; i < 2; ++i) {
          const RoomSlot& to = room.slots[i];
          const std::string& peer = room.slots[1 - i].name;
          TvrpHeader s;
          s.kind = PKT_START;
          s.slot = static_cast<uint8_t>(i + 1);
          s.flags = format_flags;
          s.room_id = room.id;
          s.token = to.token;
          s.seq = room.seed;
          send_to(out, to.address, encode_packet(s, reinterpret_cast<const uint8_t*>(peer.data()), peer.size()));
        }
        if (other.has_build) forward(out, me, other.build.data(), other.build.size());
      }
      break;
    case PKT_PING:
      pong();
      break;
    case PKT_TURN_ACK:
      me.turn_acks.store(h.seq, h.ack);
      forward(out, other, whole, whole_size);
      break;
    case PKT_DATA:
    case PKT_BUILD_ACK:
    case PKT_COMMIT_ACK:
      forward(out, other, whole, whole_size);
      break;
    case PKT_LEAVE:
      // The leaver's second copy finds the room gone: the peer hears every
      // copy from this one.
      if (other.in_use && other.connected && whole_size <= kTvrpMaxDatagram) {
        std::vector<uint8_t>& copy = out.scratch;
        copy.assign(whole, whole + whole_size);
        put_token(copy, other.token);
        send_leave(out, other.address, copy.data(), copy.size());
      }
      room.leaving = true;
      return true;
    case PKT_BUILD_SYNC:
      if (h.payload_length < kBuildPayloadMin || h.payload_length > kBuildPayloadMax) break;
      me.has_build = true;
      me.build.assign(whole, whole + whole_size);
      reply(PKT_BUILD_ACK, 0, 0, nullptr, 0);
      forward(out, other, me.build.data(), me.build.size());
      if (other.has_build) forward(out, me, other.build.data(), other.build.size());
      break;
    case PKT_COMMIT: {
      if (h.payload_length < kCommitBaseSize || h.payload_length > kCommitExtSize) break;
      uint16_t round = read_u16_be(payload);
      me.has_commit = true;
      me.commit_round = round;
      me.commit.assign(whole, whole + whole_size);
      reply(PKT_COMMIT_ACK, 0, round, nullptr, 0);
      if (other.in_use && other.connected && !drop_commit_to(2 - si))
        forward(out, other, me.commit.data(), me.commit.size());
      if (other.has_commit && other.commit_round == round && !drop_commit_to(h.slot))
        forward(out, me, other.commit.data(), other.commit.size());
      break;
    }
    case PKT_INPUTS: {
      uint16_t round = 0;
      if (decode_input_batch(payload, h.payload_length, round, out.words))
        me.inputs.store(round, h.seq, out.words, input_limit_);
      forward(out, other, whole, whole_size);
      break;
    }
    case PKT_INPUT_ACK: {
      uint16_t round = static_cast<uint16_t>(h.ack);
      auto batches = resend_batches(other.inputs, round, h.seq);
      for (auto& b : batches) {
        auto body = encode_input_batch(round, b.words.data(), static_cast<uint8_t>(b.words.size()));
        TvrpHeader a;
        a.kind = PKT_INPUTS;
        a.slot = static_cast<uint8_t>(2 - si);
        a.room_id = room.id;
        a.token = me.token;
        a.seq = b.newest;
        send_to(out, from, encode_packet(a, body.data(), body.size()));
      }
      if (batches.empty() && me.has_commit && me.commit_round == round)
        forward(out, other, me.commit.data(), me.commit.size());
      forward(out, other, whole, whole_size);
      break;
    }
    case PKT_MATCH_END:
      if (room.ended == 0) room.ended = now();
      forward(out, other, whole, whole_size);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace tovra
