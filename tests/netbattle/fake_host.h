// A LobbyHost with plain fields for the worker and pending-request tests.
#pragma once
#include <string>
#include <vector>

#include "net/lobby_host.h"

namespace tovra::test {

// Getters answer from plain fields that a test sets beforehand, and setters write to the same
// fields, so a test can read back what the code under test did.
struct FakeHost : LobbyHost {
  std::string server;
  bool online = false;
  std::string uid = "U";
  std::string suffix = "A1B2C3";
  std::string override_uid;
  std::string name = "Navi";
  int32_t bo3_mode = 0;
  bool vyr = false;
  // Every notice is kept in order with its frame count, so a test can check earlier ones too.
  std::vector<std::pair<std::string, int32_t>> notices;
  int saves = 0;
  bool menu_open = true;
  int32_t choice = 0;
  PendingLobbyRequest pending;

  bool online_mode() const override { return online; }
  void set_online_mode(bool on) override { online = on; }
  std::string player_uid() const override { return uid; }
  std::string lobby_suffix() const override { return suffix; }
  std::string uid_override() const override { return override_uid; }
  std::string player_name() const override { return name; }
  int32_t pvp_bo3_mode() const override { return bo3_mode; }
  bool second_game() const override { return vyr; }
  void set_notice(const std::string& text, int32_t frames) override { notices.emplace_back(text, frames); }
  void save_settings() override { ++saves; }
  bool settings_menu_open() const override { return menu_open; }
  void close_settings_menu() override { menu_open = false; }
  int32_t room_choice() const override { return choice; }
  void set_room_choice(int32_t c) override { choice = c; }
  // As the host's: the request goes to the address set at the ask.
  PendingLobbyRequest& pending_lobby_request() override {
    // The address is assigned only when its text differs, so asking again with the same server
    // leaves it untouched. The caller gets a reference, and its changes to the request last
    // between calls.
    if (pending.server.text != server) pending.server = server;
    return pending;
  }

  // With no notice yet this gives an empty text, since back() must not be called on an empty
  // vector.
  std::string last_notice() const { return notices.empty() ? "" : notices.back().first; }
  int32_t last_frames() const { return notices.empty() ? 0 : notices.back().second; }
};

}  // namespace tovra::test
