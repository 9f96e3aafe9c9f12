/*
 * Reads the server's command line into a ServerOptions and holds the usage text. The shared reader
 * gets the option table and a callback, which sorts what it is handed by kind: help, the quiet
 * switch, a number checked against its rule, or a text. A refusal is returned in the result, not
 * printed. Several kinds end in a catch-all branch, so a new option needs its own branch as well
 * as its table entry.
 */
#include "apps/server/lib/options.h"

#include "startup/command_line.h"

namespace tovra::server {

namespace {

struct NumberRule {
  const char* name;
  // Both are cast to int64_t for the check, so a limit must fit a signed 64-bit number.
  uint64_t low, high;
};
// The ranges also keep the later narrowing casts lossless: a port up to 65535 fits 16 bits, and a
// seed up to 0xFFFFFFFF fits 32.
constexpr NumberRule kNumbers[] = {
    {"--port", 1, 65535},
    {"--max-rooms", 1, 1000000},
    {"--max-accounts", 1, 100000000},
    {"--ip-conns", 1, kMaxClients},
    {"--ip-rooms", 1, 1000000},
    {"--ip-accounts", 1, 100000000},
    {"--ip-acct-rate", 1, 100000000},
    {"--room-seed", 0, 0xFFFFFFFFu},
};

// A text that reaches log lines and paths.
constexpr size_t kMaxTextOption = 4096;

// A whole number inside the rule's range, read as the games' programs read
// theirs; otherwise the refusal line.
std::string read_number(const NumberRule& rule, const std::string& value, uint64_t& out) {
  int64_t n = 0;
  std::string line = check_int_option(rule.name, value.c_str(), static_cast<int64_t>(rule.low),
                                      static_cast<int64_t>(rule.high), n);
  // A refused value leaves out unchanged.
  if (line.empty()) out = static_cast<uint64_t>(n);
  return line;
}

std::string check_text(const std::string& option, const std::string& value) {
  bool ok = value.size() <= kMaxTextOption;
  // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, do not turn negative and count
  // as control characters. An empty value passes.
  for (unsigned char c : value)
    if (c < 0x20 || c == 0x7F) ok = false;
  if (ok) return "";
  return option + ": refused: the value must be at most " + std::to_string(kMaxTextOption) +
         " bytes without control characters";
}

const std::vector<OptionSpec> kOptions = {
    {"--port", true},       {"--bind", true},         {"--data-dir", true}, {"--qeb-sp", true},
    {"--vyr-sp", true},     {"--quiet", false},       {"--help", false},    {"-h", false},
    {"--max-rooms", true},  {"--max-accounts", true}, {"--ip-conns", true}, {"--ip-rooms", true},
    {"--room-seed", true},  {"--ip-accounts", true},  {"--ip-acct-rate", true},
};

}  // namespace

ServerOptions parse_server_options(int argc, char** argv) {
  ServerOptions o;
  const LineResult r =
      read_command_line(argc, argv, kOptions, [&](const std::string& a, const char* value, std::string& refusal) {
        if (a == "--help" || a == "-h") {
          o.help = true;
          return false;
        }
        if (!value) {
          // Help has already returned, so a missing value can only mean --quiet. Another switch
          // would need its own test before this one.
          o.quiet = true;  // the only other switch
          return true;
        }
        const std::string v = value;
        for (const NumberRule& rule : kNumbers) {
          if (a != rule.name) continue;
          uint64_t n = 0;
          refusal = read_number(rule, v, n);
          // Leaves before any field is assigned: "--port 70000" is over the rule's 65535, so
          // o.port keeps its default.
          if (!refusal.empty()) return false;
          if (a == "--port")
            o.port = static_cast<uint16_t>(n);
          else if (a == "--max-rooms")
            o.max_rooms = n;
          else if (a == "--max-accounts")
            o.max_accounts = n;
          else if (a == "--ip-conns")
            o.connections_per_ip = n;
          else if (a == "--room-seed")
            o.room_seed = static_cast<uint32_t>(n);
          else if (a == "--ip-accounts")
            o.accounts_per_ip = n;
          else if (a == "--ip-acct-rate")
            o.account_rate_per_ip = n;
          else
            o.rooms_per_ip = n;
          // The last branch above takes whatever number is left, now --ip-rooms. A new row in
          // kNumbers without its own branch would overwrite rooms_per_ip.
          return true;
        }
        refusal = check_text(a, v);
        if (!refusal.empty()) return false;
        // These are the options with a value but no number rule; here too the last branch takes
        // the remaining one, --vyr-sp.
        if (a == "--bind")
          o.bind_address = v;
        else if (a == "--data-dir")
          o.data_dir = v;
        else if (a == "--qeb-sp")
          o.qeb_sp = v;
        else
          o.vyr_sp = v;
        return true;
      });
  // After --help the refusal stays as it was, and the caller learns of the request through o.help.
  if (r.outcome == LineOutcome::Refused) o.refusal = r.refusal;
  return o;
}

ServerOptions parse_server_options(const std::vector<std::string>& args) {
  // The argv form wants writable char pointers, which the const arguments cannot give. The
  // pointers below lead into this copy, so it must not be resized once they are taken.
  std::vector<std::string> copy = args;
  // Stands in the program name's place, ahead of the real arguments.
  std::vector<char*> argv = {const_cast<char*>("tovra_server")};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The count includes the name but not the closing null: for "--port" and "9000" it is 3, while
  // argv has 4 entries.
  return parse_server_options(static_cast<int>(copy.size() + 1), argv.data());
}

std::string usage_text(const std::string& program_name) {
  // The defaults shown are plain text and must be kept in step with those of ServerOptions by
  // hand.
  return "Usage: " + program_name +
         " [options]\n"
         "  --port <port>       TCP+UDP listen port (default: 8765)\n"
         "  --bind <ip>         Bind address        (default: 0.0.0.0)\n"
         "  --data-dir <dir>    Persistence folder  (default: server_data)\n"
         "  --qeb-sp <path>     Optional QeB.sp for dataget.php asset slices\n"
         "  --vyr-sp <path>     Optional VyR.sp for dataget.php asset slices\n"
         "  --quiet             Suppress per-request HTTP access logs\n"
         "  --max-rooms <n>     Rooms at once       (default: 4096)\n"
         "  --max-accounts <n>  Accounts stored     (default: 20000)\n"
         "  --ip-conns <n>      Connections per IP  (default: 32)\n"
         "  --ip-rooms <n>      Rooms held per IP   (default: 16)\n"
         "  --ip-accounts <n>   Accounts per IP     (default: 1000)\n"
         "  --ip-acct-rate <n>  New accounts/IP/min (default: 30)\n"
         "  --room-seed <n>     Test battle seed    (default: 0, random)\n";
}

}  // namespace tovra::server
