// The server's command line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovra::server {

struct ServerOptions {
  uint16_t port = 8765;
  std::string bind_address = "0.0.0.0";
  std::string data_dir = "server_data";
  std::string qeb_sp;
  std::string vyr_sp;
  bool quiet = false;
  // Limits that keep one machine's memory and connections shared fairly.
  size_t max_rooms = 4096;         // battle rooms at once
  size_t max_accounts = 20000;     // accounts in the state file
  size_t connections_per_ip = 32;  // open connections from one address
  bool help = false;  // --help or -h: print the usage and stop
};

// Reads the arguments after the program name, left to right; a later option
// overrides an earlier one, unknown arguments are ignored, and a value
// option standing last is ignored. Reading stops at --help / -h.
ServerOptions parse_server_options(const std::vector<std::string>& args);
// The --port rule: atoi, then clamped to 1..65535.
uint16_t port_from_text(const std::string& text);
// A limit's text: atoi, at least 1.
size_t limit_from_text(const std::string& text);
std::string usage_text(const std::string& program_name);

}  // namespace tovra::server
