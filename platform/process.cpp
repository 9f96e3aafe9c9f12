#include "platform/process.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace tovra::platform {

namespace {

std::string read_link(const std::string& path) {
  std::string buf(4096, '\0');
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      return buf;
    }
    if (buf.size() >= 32768) return "";
    buf.resize(buf.size() * 2);
  }
}

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool list_processes(std::vector<ProcessEntry>& out) {
  out.clear();
  DIR* dir = ::opendir("/proc");
  if (!dir) return false;
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long long pid = std::strtoll(e->d_name, &end, 10);
    if (!end || *end != '\0' || pid <= 0) continue;
    ProcessEntry p;
    p.pid = pid;
    const std::string root = "/proc/" + std::string(e->d_name);
    // The image's file name; processes of other users hide their image
    // link, so their command name stands in.
    std::string image = read_link(root + "/exe");
    const std::string deleted = " (deleted)";
    if (image.size() > deleted.size() && image.compare(image.size() - deleted.size(), deleted.size(), deleted) == 0)
      image.resize(image.size() - deleted.size());
    if (!image.empty()) {
      p.name = base_name(image);
    } else {
      std::ifstream comm(root + "/comm");
      std::getline(comm, p.name);
    }
    if (!p.name.empty()) out.push_back(std::move(p));
  }
  ::closedir(dir);
  return true;
}

std::string process_image_path(int64_t pid) { return read_link("/proc/" + std::to_string(pid) + "/exe"); }

bool process_running(int64_t pid) {
  if (pid <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!stat || !std::getline(stat, line)) return false;
  // The state follows the command name, which is in parentheses and may
  // itself hold any character.
  const size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  const char state = line[close + 2];
  return state != 'Z' && state != 'X';
}

int64_t own_process_id() { return static_cast<int64_t>(::getpid()); }

std::string own_executable_path() { return read_link("/proc/self/exe"); }

std::string folder_variable(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return "";
  std::string s = v;
  if (s.size() > 32767) return "";
  return s;
}

bool uninstall_key_exists(const std::string&) { return false; }

}  // namespace tovra::platform
