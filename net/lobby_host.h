// What the network code reads and writes of the host's settings. The host
// layer sits above the network code, so it implements this interface (its
// HostSettings) and registers it at start-up with set_lobby_host. The server
// address is not read back through it: the host hands it down, parsed.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/url.h"

namespace tovra {

// A lobby create or join asked for before any game code runs (--pvp-create,
// --pvp-join); performed once per idle frame of the battle engine.
struct PendingLobbyRequest {
  uint8_t action = 0;      // 0 none, 1 create, 2 join
  uint32_t room = 0;       // join: 0 = quick match
  uint32_t join_failures = 0;  // never reset
  bool bo3_override_given = false;
  int32_t bo3_override = 0;
  // Where it goes: the server address set now, read once.
  ServerAddress server;
};

class LobbyHost {
 public:
  virtual ~LobbyHost() = default;
  virtual bool online_mode() const = 0;
  virtual void set_online_mode(bool on) = 0;
  virtual std::string player_uid() const = 0;
  // Six upper-case hexadecimal digits drawn once per run.
  virtual std::string lobby_suffix() const = 0;
  // The single-game programs' --uid value; empty otherwise.
  virtual std::string uid_override() const = 0;
  virtual std::string player_name() const = 0;
  virtual int32_t pvp_bo3_mode() const = 0;
  // The second game (VyR) is running.
  virtual bool second_game() const = 0;
  virtual void set_notice(const std::string& text, int32_t frames) = 0;
  // Writes controls.cfg.
  virtual void save_settings() = 0;
  virtual bool settings_menu_open() const = 0;
  // Closes the settings menu: ends text entry and releases all held keys.
  virtual void close_settings_menu() = 0;
  // 0 create, 1 join the first open room, n >= 2 join room_list entry n - 2.
  virtual int32_t room_choice() const = 0;
  virtual void set_room_choice(int32_t choice) = 0;
  virtual PendingLobbyRequest& pending_lobby_request() = 0;
};

void set_lobby_host(LobbyHost* host);
LobbyHost* lobby_host();

inline std::string lobby_game_key(const LobbyHost& h) { return h.second_game() ? "vyr" : "qeb"; }
// The uid sent to the lobby: the override, else player_uid + "-" + the
// per-run suffix, so two copies sharing one controls.cfg differ.
std::string lobby_uid(const LobbyHost& h);
// Copy of the player_name setting (empty without a registered host).
std::string get_player_name();

}  // namespace tovra
