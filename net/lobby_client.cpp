/*
 * Talks to the lobby over HTTP and turns its JSON answers into session state. Creating or joining
 * first leaves the current room, then posts the request; an accepted reply resets the session,
 * fills in room, token and slot, and opens the relay socket. A failure returns false with its
 * cause in last_lobby_error. The status and room-list queries touch no session.
 */
#include "net/lobby_client.h"

#include "net/http_client.h"
#include "runtime/url.h"

namespace tovra {

namespace {

// Accepts only a text made wholly of digits that fits 32 bits; "", "12x" and "4294967296" all give
// 0, which callers treat as no room.
uint32_t read_number(const std::string& text) {
  uint64_t v = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    // Checked after each digit, so v stays far below the 64-bit limit however long the text is.
    if (v > 0xFFFFFFFFull) return 0;
  }
  return i == 0 || i != text.size() ? 0 : static_cast<uint32_t>(v);
}

bool bo3_word(const std::string& f) { return f == "bo3" || f == "triple"; }

std::string body_text(const HttpResponse& r) { return std::string(r.body.begin(), r.body.end()); }

bool accepted(bool ok, const HttpResponse& r) {
  return ok && r.status == 200 && json_field(body_text(r), "ok") == "true";
}

// Skips a quoted string starting at text[i] == '"'; returns the index after it.
size_t skip_string(const std::string& t, size_t i) {
  // A backslash skips the character after it, so an escaped quote does not end the string. An
  // unterminated string gives t.size(), which ends the callers' loops.
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\') ++i;
    else if (t[i] == '"') return i + 1;
  }
  return t.size();
}

}  // namespace

// The session leaves its room through the lobby when it goes away or the
// match lets go of it.
PvpSession::~PvpSession() { leave_room(*this); }
void PvpSession::leave() { leave_room(*this); }

// Built on the first call and destroyed at program exit, where its destructor still leaves any
// open room.
PvpSession& get_pvp_session() {
  static PvpSession session;
  return session;
}

// This sets only the wish that create_room sends; session_is_bo3 reads the format settled by the
// lobby's reply.
void set_session_bo3(int flag) { get_pvp_session().bo3_asked = flag == 1; }
bool session_is_bo3() { return get_pvp_session().bo3; }

bool create_room(PvpSession& s, const ServerAddress& server, const std::string& uid, const std::string& name,
                 const std::string& game) {
  // Must come before the new room is stored, because leaving needs the old room id, token and
  // server.
  leave_room(s);
  s.last_lobby_error.clear();
  std::string format = s.bo3_asked ? "bo3" : "single";
  std::string target = "/pvp/create?uid=" + url_encode(uid) + "&name=" + url_encode(name) +
                       "&game=" + url_encode(game) + "&format=" + format;
  std::string json = "{\"format\":\"" + format + "\"}";
  HttpResponse r;
  bool ok = http_request(server, "POST", target, {{"Content-Type", "application/json"}},
                         std::vector<uint8_t>(json.begin(), json.end()), r, kLobbyCreateJoinTimeoutMs);
  if (!accepted(ok, r)) {
    s.last_lobby_error = !ok ? "network_error" : json_field(body_text(r), "error");
    // A refusal without an error text is reported by its status, for example "http_409".
    if (s.last_lobby_error.empty()) s.last_lobby_error = "http_" + std::to_string(r.status);
    return false;
  }
  std::string body = body_text(r);
  reset_session(s);
  s.room_id = read_number(json_field(body, "room_id"));
  s.token = read_number(json_field(body, "token"));
  s.slot = 1;
  std::string f = json_field(body, "format");
  // The lobby's word outranks the wish; bo3_asked counts only when the reply names no known
  // format.
  s.bo3 = bo3_word(f) ? true : f == "single" ? false : s.bo3_asked;
  s.peer_name.clear();
  // Set before the socket is opened, so that leave_room can still give the room back to the lobby
  // if opening fails.
  s.lobby_server = server;
  if (open_relay_socket(s, server)) return true;
  s.last_lobby_error = "relay_socket";
  return false;
}

bool join_room(PvpSession& s, const ServerAddress& server, uint32_t room, const std::string& uid,
               const std::string& name, const std::string& game) {
  leave_room(s);
  s.last_lobby_error.clear();
  std::string target = "/pvp/join?uid=" + url_encode(uid) + "&name=" + url_encode(name) + "&game=" + url_encode(game);
  if (room != 0) target += "&room=" + std::to_string(room);
  HttpResponse r;
  if (!http_request(server, "POST", target, {}, {}, r, kLobbyCreateJoinTimeoutMs)) {
    s.last_lobby_error = "network_error";
    return false;
  }
  std::string body = body_text(r);
  if (r.status != 200 || json_field(body, "ok") != "true") {
    s.last_lobby_error = json_field(body, "error");
    if (s.last_lobby_error.empty()) s.last_lobby_error = "http_" + std::to_string(r.status);
    return false;
  }
  reset_session(s);
  s.room_id = read_number(json_field(body, "room_id"));
  s.token = read_number(json_field(body, "token"));
  s.peer_name = clean_display_name(json_field(body, "host"));
  // Unlike in create_room, a missing or unknown format means false here: the guest's own wish is
  // not consulted.
  s.bo3 = bo3_word(json_field(body, "format"));
  s.slot = 2;
  s.quick_match = room == 0;
  s.lobby_server = server;
  if (open_relay_socket(s, server)) return true;
  s.last_lobby_error = "relay_socket";
  return false;
}

void leave_room(PvpSession& s) {
  // Copied first, because the session's id and token are zeroed before the HTTP request that needs
  // them.
  uint32_t room = s.room_id, token = s.token;
  const ServerAddress server = s.lobby_server;
  if (s.socket_open()) {
    if (room != 0) {
      // Sent several times because a datagram may be lost, and before the socket closes.
      for (int i = 0; i < kLeaveSends; ++i) send_control(s, PKT_LEAVE);
    }
    close_relay_socket(s);
  }
  reset_session(s);
  s.room_id = 0;
  s.token = 0;
  s.bound = false;
  s.quick_match = false;
  // With no room held nothing is posted, so a repeated call costs no request. The result is
  // ignored: the local session is already cleared, and the short timeout bounds the wait.
  if (room != 0 && server.valid) {
    HttpResponse r;
    http_request(server, "POST", "/pvp/leave?room=" + std::to_string(room) + "&token=" + std::to_string(token), {},
                 {}, r, kLobbyLeaveTimeoutMs);
  }
}

// On failure `out` keeps its old text, whereas fetch_room_list empties its list first.
bool fetch_lobby_status(const ServerAddress& server, int32_t timeout_ms, std::string& out) {
  HttpResponse r;
  if (!http_request(server, "GET", "/pvp/status", {}, {}, r, timeout_ms) || r.status != 200) return false;
  std::string body = body_text(r);
  std::string open = json_field(body, "open_rooms"), active = json_field(body, "active_matches");
  out = "房间:" + (open.empty() ? std::string("0") : open) + " 对战中:" + (active.empty() ? std::string("0") : active);
  return true;
}

std::vector<RoomInfo> parse_room_list(const std::string& t) {
  std::vector<RoomInfo> out;
  size_t key = t.find("\"rooms\":");
  if (t.size() <= 7 || key == std::string::npos) return out;
  size_t i = t.find('[', key);
  if (i == std::string::npos) return out;
  ++i;
  while (i < t.size()) {
    // Next "{" or "]", stepping over strings.
    while (i < t.size() && t[i] != '{' && t[i] != ']') i = t[i] == '"' ? skip_string(t, i) : i + 1;
    if (i >= t.size() || t[i] == ']') break;
    size_t start = i;
    int depth = 0;
    size_t end = std::string::npos;
    // Finds the brace closing this object by depth: {"a":{"b":1}} goes 1, 2, 1, 0. Strings are
    // stepped over, so a brace inside a host name does not count.
    while (i < t.size()) {
      if (t[i] == '"') {
        i = skip_string(t, i);
        continue;
      }
      if (t[i] == '{') ++depth;
      else if (t[i] == '}' && --depth == 0) {
        end = i;
        break;
      }
      ++i;
    }
    // An object cut off by the end of the body stops the parse; the rooms read before it are kept.
    if (end == std::string::npos) break;
    std::string room = t.substr(start, end - start + 1);
    RoomInfo info;
    info.room_id = read_number(json_field(room, "room_id"));
    info.game = json_field(room, "game");
    info.host = clean_display_name(json_field(room, "host"));
    info.bo3 = bo3_word(json_field(room, "format"));
    // Drops entries whose id is missing or unreadable, as join_room takes 0 to mean a quick match.
    if (info.room_id != 0) out.push_back(std::move(info));
    i = end + 1;
  }
  return out;
}

bool fetch_room_list(const ServerAddress& server, const std::string& game, int32_t timeout_ms,
                     std::vector<RoomInfo>& out) {
  out.clear();
  HttpResponse r;
  if (!http_request(server, "GET", "/pvp/rooms?game=" + url_encode(game), {}, {}, r, timeout_ms) || r.status != 200)
    return false;
  out = parse_room_list(body_text(r));
  return true;
}

}  // namespace tovra
