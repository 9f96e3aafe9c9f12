/*
 * Finds a font file by name, with WINDIR deciding both the folder and the way of searching. When
 * it is set, the name is looked up directly in one flat folder; otherwise the whole tree is
 * searched, first for the name itself and then for its substitutes in table order. Nothing is
 * cached, so each call reads the environment and the disk again.
 */
#include "platform/fonts_dir.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace tovra::platform {

namespace {

// Changes only A to Z, whatever the locale; bytes of non-ASCII names pass through as they are.
std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);  // follows links
}

// Windows font files that callers name, and the fonts a Debian-like system
// ships for the same role (CJK sans serif, the Latin fallback), best first.
struct Substitute {
  const char* windows_name;
  // Shorter lists end in a null pointer; a full row has none and ends with the array.
  const char* system_names[3];
};
constexpr Substitute kSubstitutes[] = {
    {"msyh.ttc", {"wqy-microhei.ttc", "NotoSansCJK-Regular.ttc", nullptr}},
    {"NotoSansSC-VF.ttf", {"NotoSansCJK-Regular.ttc", "wqy-microhei.ttc", nullptr}},
    {"Deng.ttf", {"wqy-microhei.ttc", "NotoSansCJK-Regular.ttc", nullptr}},
    {"YuGothR.ttc", {"NotoSansCJK-Regular.ttc", "wqy-microhei.ttc", nullptr}},
    {"YuGothM.ttc", {"NotoSansCJK-Medium.ttc", "NotoSansCJK-Regular.ttc", "wqy-microhei.ttc"}},
    {"meiryo.ttc", {"NotoSansCJK-Regular.ttc", "wqy-microhei.ttc", nullptr}},
    {"arial.ttf", {"LiberationSans-Regular.ttf", "DejaVuSans.ttf", nullptr}},
};

// First path in byte order under `root` whose file name equals `lname`
// (already lower-cased).
std::string search_tree(const fs::path& root, const std::string& lname) {
  // A missing root yields no hits instead of an exception, and an error midway ends the walk but
  // keeps the hits found so far.
  std::error_code ec;
  std::vector<std::string> hits;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (lower_ascii(p.filename().string()) == lname && is_file(p)) hits.push_back(p.string());
  }
  if (hits.empty()) return {};
  // Directory order is unspecified, so taking the smallest path keeps the choice stable between
  // runs.
  return *std::min_element(hits.begin(), hits.end());
}

}  // namespace

std::string fonts_dir() {
  std::string windir = env_var("WINDIR");
  if (!windir.empty()) {
#ifdef _WIN32
    return windir + "\\Fonts";
#else
    return windir + "/Fonts";
#endif
  }
  return "/usr/share/fonts";
}

std::string find_system_font(const std::string& name) {
  // Only bare names pass, which keeps the lookup from being steered into another folder by a
  // separator.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return {};
  fs::path dir = fonts_dir();
  if (!env_var("WINDIR").empty()) {
    fs::path p = dir / name;
    return is_file(p) ? p.string() : std::string();
  }
  std::string lname = lower_ascii(name);
  std::string hit = search_tree(dir, lname);
  if (!hit.empty()) return hit;
  for (const Substitute& s : kSubstitutes) {
    if (lower_ascii(s.windows_name) != lname) continue;
    for (const char* alt : s.system_names) {
      if (!alt) break;
      // For "MSYH.TTC" this tries wqy-microhei.ttc, then the Noto file, lower-cased because
      // search_tree expects that.
      hit = search_tree(dir, lower_ascii(alt));
      if (!hit.empty()) return hit;
    }
  }
  return {};
}

}  // namespace tovra::platform
