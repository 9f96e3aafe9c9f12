#include "apps/server/lib/options.h"

#include <algorithm>
#include <cstdlib>

namespace tovra::server {

uint16_t port_from_text(const std::string& text) {
  long long v = std::atoll(text.c_str());
  return static_cast<uint16_t>(std::clamp<long long>(v, 1, 65535));
}

size_t limit_from_text(const std::string& text) {
  long long v = std::atoll(text.c_str());
  return static_cast<size_t>(std::max<long long>(v, 1));
}

ServerOptions parse_server_options(const std::vector<std::string>& args) {
  ServerOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      break;
    }
    if (a == "--quiet") {
      o.quiet = true;
      continue;
    }
    const bool takes_value = a == "--port" || a == "--bind" || a == "--data-dir" || a == "--qeb-sp" || a == "--vyr-sp" ||
                             a == "--max-rooms" || a == "--max-accounts" || a == "--ip-conns";
    if (!takes_value || i + 1 >= args.size()) continue;
    const std::string& v = args[++i];
    if (a == "--port")
      o.port = port_from_text(v);
    else if (a == "--bind")
      o.bind_address = v;
    else if (a == "--data-dir")
      o.data_dir = v;
    else if (a == "--max-rooms")
      o.max_rooms = limit_from_text(v);
    else if (a == "--max-accounts")
      o.max_accounts = limit_from_text(v);
    else if (a == "--ip-conns")
      o.connections_per_ip = limit_from_text(v);
    else if (a == "--qeb-sp")
      o.qeb_sp = v;
    else
      o.vyr_sp = v;
  }
  return o;
}

std::string usage_text(const std::string& program_name) {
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
         "  --ip-conns <n>      Connections per IP  (default: 32)\n";
}

}  // namespace tovra::server
