// The server's command line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/url.h"

namespace tovra::server {

// Connections served at once at most.
inline constexpr size_t kMaxClients = 4096;

struct ServerOptions {
  uint16_t port = kDefaultServerPort;
  std::string bind_address = "0.0.0.0";
  std::string data_dir = "server_data";
  std::string qeb_sp;
  std::string vyr_sp;
  bool quiet = false;
  // Limits that keep one machine's memory and connections shared fairly.
  size_t max_rooms = 4096;         // battle rooms at once
  size_t max_accounts = 20000;     // accounts in the state file
  size_t connections_per_ip = 32;  // open connections from one address
  size_t rooms_per_ip = 16;        // rooms made by one address held at once
  // Accounts one address may make in a run, and in a minute: far beyond a
  // household or a shared NAT address of players, far short of the table.
  size_t accounts_per_ip = 1000;
  size_t account_rate_per_ip = 30;
  // Tests only: every room gets this battle seed, so that two runs of one
  // match can be compared; 0 draws a seed per room.
  uint32_t room_seed = 0;
  size_t max_clients = kMaxClients;  // not on the command line
  // Threads of the relay, each on a socket of its own (not on the command
  // line; 0: the loop reads the relay's socket itself between requests).
  size_t relay_threads = 0;
  bool help = false;  // --help or -h: print the usage and stop
  // The line of the value refused, which ended the reading; the program
  // does not start with one.
  std::string refusal;
};

// Reads the arguments after the program name, left to right, with the
// option reader of every program: a later option overrides an earlier one,
// an argument naming no option is warned about and skipped, and reading
// stops at --help / -h.
// A value option needs a value that is no option; numbers must be whole
// decimal numbers in their option's range and texts free of control bytes.
// The first value refused ends the reading with its line in `refusal`.
ServerOptions parse_server_options(const std::vector<std::string>& args);
ServerOptions parse_server_options(int argc, char** argv);
std::string usage_text(const std::string& program_name);

}  // namespace tovra::server
