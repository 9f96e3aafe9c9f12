/*
 * Looks for `farlow` in a fixed set of folders and shortcuts, under an uninstall registry key and
 * among the running processes, and ends the process on a finding. The scan builds candidate paths
 * from folder variables, keeps those that exist on disk, then appends the registry and process
 * findings, so paths come first in the report. Path comparisons go through one normalised,
 * case-folded form, which also keeps this program's own executable out of the findings.
 */
#include "startup/startup_guard.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

#include "platform/process.h"

namespace fs = std::filesystem;

namespace tovra {

namespace {

// Must stay lower case: is_blocked_image_name compares it with a name already folded by
// lower_ascii.
const char* kBlockedName = "farlow";

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The Windows image is "farlow.exe"; on Linux the same program has no suffix.
bool is_blocked_image_name(const std::string& name) {
  const std::string n = lower_ascii(name);
  return n == "farlow.exe" || n == kBlockedName;
}

}  // namespace

// Resolves links in the part of the path that exists, so a missing tail is no error. If that fails
// it falls back to the absolute path, then to the text as given.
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

// An empty path equals nothing, not even another empty one, so an unknown path never counts as a
// match.
bool same_path(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  return lower_ascii(normalize_path(a)) == lower_ascii(normalize_path(b));
}

std::vector<std::string> collect_existing_paths(const std::vector<std::string>& candidates,
                                                const std::string& own_path) {
  std::vector<std::string> items;
  std::set<std::string> keys;
  for (const std::string& c : candidates) {
    if (c.empty()) continue;
    struct stat st;
    // lstat looks at the entry itself, so a shortcut or link whose target is gone still counts as
    // existing.
    if (::lstat(c.c_str(), &st) != 0) continue;
    const std::string norm = normalize_path(c);
    if (!own_path.empty() && same_path(norm, own_path)) continue;
    // Keyed without ASCII case: of "/a/Farlow" and "/a/farlow" only the first is listed, in its
    // own spelling.
    if (!keys.insert(lower_ascii(norm)).second) continue;
    // The entry's own type: a link to a folder is not itself a folder.
    items.push_back((S_ISDIR(st.st_mode) ? "dir: " : "file: ") + norm);
  }
  return items;
}

std::vector<std::string> scan_for_blocked_program(const std::string& own_path_in) {
  const std::string own_path = own_path_in.empty() ? normalize_path(platform::own_executable_path())
                                                   : normalize_path(own_path_in);
  const int64_t own_pid = platform::own_process_id();

  std::vector<std::string> candidates;
  auto add = [&](const char* var, const char* rest) {
    const std::string v = platform::folder_variable(var);
    // Without this test an empty variable would leave the relative path "farlow", looked up in the
    // working folder.
    if (!v.empty()) candidates.push_back((fs::path(v) / rest).string());
  };
  add("LOCALAPPDATA", "farlow");
  add("APPDATA", "farlow");
  add("APPDATA", "Microsoft/Windows/Start Menu/Programs/farlow.lnk");
  add("ProgramFiles", "farlow");
  add("ProgramFiles(x86)", "farlow");
  add("USERPROFILE", "Desktop/farlow.lnk");

  std::vector<std::string> others;
  if (platform::uninstall_key_exists(kBlockedName))
    others.push_back("registry: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\farlow");

  std::vector<platform::ProcessEntry> procs;
  if (platform::list_processes(procs)) {
    for (const auto& p : procs) {
      if (p.pid == own_pid) continue;
      if (!is_blocked_image_name(p.name)) continue;
      if (!own_path.empty()) {
        const std::string image = platform::process_image_path(p.pid);
        // A process whose image path cannot be had stays a finding.
        if (!image.empty() && same_path(image, own_path)) continue;  // another copy of this very program
      }
      others.push_back("process: farlow.exe (PID " + std::to_string(p.pid) + ")");
    }
  }

  std::vector<std::string> items = collect_existing_paths(candidates, own_path);
  items.insert(items.end(), others.begin(), others.end());
  std::vector<std::string> result;
  std::set<std::string> seen;
  // Drops exact repeats and keeps the order; two processes differ by PID, so both stay.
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
  // Written before the box is called, so the text is already out while a box waits.
  std::cerr << message << std::endl;
  if (box) box("Startup Blocked / 启动已阻止", message);
  std::exit(1);
}

}  // namespace tovra
