#include "apps/server/lib/startup_guard.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

namespace fs = std::filesystem;

namespace tovra::server {

namespace {

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string normalize_path(const std::string& path) {
  if (path.empty()) return "";
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  if (ec) {
    ec.clear();
    p = fs::absolute(fs::path(path), ec);
    if (ec) return path;
  }
  return p.lexically_normal().string();
}

bool same_path(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  return lower_ascii(normalize_path(a)) == lower_ascii(normalize_path(b));
}

std::string read_link(const std::string& path) {
  std::error_code ec;
  fs::path target = fs::read_symlink(path, ec);
  return ec ? std::string() : target.string();
}

std::string folder_variable(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v || std::string(v).size() > 32767) return "";
  return v;
}

// The Windows image is "farlow.exe"; here the same program may lack the suffix.
bool is_blocked_image_name(const std::string& name) {
  const std::string n = lower_ascii(name);
  return n == "farlow.exe" || n == "farlow";
}

std::string process_name(const std::string& pid) {
  std::string exe = read_link("/proc/" + pid + "/exe");
  if (!exe.empty()) {
    // A replaced image reads "<path> (deleted)".
    const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
      exe.resize(exe.size() - deleted.size());
    return fs::path(exe).filename().string();
  }
  FILE* f = std::fopen(("/proc/" + pid + "/comm").c_str(), "r");
  if (!f) return "";
  char buf[64] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::string name(buf, n);
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

}  // namespace

std::vector<std::string> scan_for_blocked_program(const std::string& own_path_in) {
  const std::string own_path =
      own_path_in.empty() ? normalize_path(read_link("/proc/self/exe")) : normalize_path(own_path_in);
  const std::string own_pid = std::to_string(::getpid());

  std::vector<std::string> candidates;
  auto add = [&](const char* var, const char* rest) {
    const std::string v = folder_variable(var);
    if (!v.empty()) candidates.push_back((fs::path(v) / rest).string());
  };
  add("LOCALAPPDATA", "farlow");
  add("APPDATA", "farlow");
  add("APPDATA", "Microsoft/Windows/Start Menu/Programs/farlow.lnk");
  add("ProgramFiles", "farlow");
  add("ProgramFiles(x86)", "farlow");
  add("USERPROFILE", "Desktop/farlow.lnk");

  // No uninstall registry exists here, so the registry finding never occurs.
  std::vector<std::string> others;
  if (DIR* d = ::opendir("/proc")) {
    while (dirent* e = ::readdir(d)) {
      const std::string pid = e->d_name;
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == own_pid) continue;
      if (!is_blocked_image_name(process_name(pid))) continue;
      if (!own_path.empty()) {
        const std::string image = read_link("/proc/" + pid + "/exe");
        if (!image.empty() && same_path(image, own_path)) continue;  // another copy of this very program
      }
      others.push_back("process: farlow.exe (PID " + pid + ")");
    }
    ::closedir(d);
  }

  std::vector<std::string> items;
  std::set<std::string> keys;
  for (const std::string& c : candidates) {
    struct stat st;
    if (::lstat(c.c_str(), &st) != 0) continue;
    const std::string norm = normalize_path(c);
    if (!own_path.empty() && same_path(norm, own_path)) continue;
    if (!keys.insert(lower_ascii(norm)).second) continue;
    // The entry's own type: a link to a folder is not itself a folder.
    items.push_back((S_ISDIR(st.st_mode) ? "dir: " : "file: ") + norm);
  }
  items.insert(items.end(), others.begin(), others.end());

  std::vector<std::string> result;
  std::set<std::string> seen;
  for (auto& item : items)
    if (!item.empty() && seen.insert(item).second) result.push_back(item);
  return result;
}

std::string format_startup_block_message(const std::vector<std::string>& items) {
  std::string text = "Startup blocked: detected `farlow` on this device.\n";
  text += "启动已阻止：检测到本机安装或运行了 `farlow`。\n\n";
  text += "Detected item(s) / 命中项:\n";
  for (const auto& item : items) text += "  - " + item + "\n";
  text += "\nPlease completely uninstall/remove `farlow` and try again.\n";
  text += "请彻底卸载或移除 `farlow` 后重试。";
  return text;
}

void run_startup_guard(const StartupBoxFn& box) {
  const std::vector<std::string> items = scan_for_blocked_program();
  if (items.empty()) return;
  const std::string message = format_startup_block_message(items);
  std::cerr << message << std::endl;
  if (box) box("Startup Blocked / 启动已阻止", message);
  std::exit(1);
}

}  // namespace tovra::server
