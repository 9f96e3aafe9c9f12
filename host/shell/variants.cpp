/*
 * Builds the table of playable titles, finds their files on disk and words the result for the
 * player. Rows start out with nothing ready; probing a build sets its ready flag, and the
 * availability and status functions then read the stored flags without touching the disk. The
 * Chinese choice has no build of its own: it runs the JP build and also needs the row's overlay
 * pack.
 */
#include "host/shell/variants.h"

#include <SDL.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace tovra {

// A build counts as compiled when it has a descriptor or all_compiled is set, so with all_compiled
// a compiled build may still carry a null descriptor. The ready and zh_ready flags stay false
// here.
std::vector<GameVariant> make_variant_table(const BuildDescriptors& b) {
  auto build = [&](const char* jar, const char* sp, const AppDescriptor* d) {
    VariantBuild v;
    v.compiled = b.all_compiled || d != nullptr;
    v.jar_path = jar;
    v.sp_path = sp;
    v.descriptor = d;
    return v;
  };
  std::vector<GameVariant> table(2);
  table[0] = {"qeb", "DELVARO QUN QEB", "SORVENT ZT QEB", "OMBRASIL", "qeb_zh.json", false,
              build("assets/QeB_jp/bin/QeB.jar", "assets/QeB_jp/sp/QeB.sp", b.qeb_jp),
              build("assets/QeB/bin/QeB.jar", "assets/QeB/sp/QeB.sp", b.qeb_en)};
  table[1] = {"vyr", "DELVARO QUN VYR", "SORVENT ZT VYR", "VALDRENNE", "vyr_zh.json", false,
              build("assets/VyR_jp/bin/VyR.jar", "assets/VyR_jp/sp/VyR.sp", b.vyr_jp),
              build("assets/VyR/bin/VyR.jar", "assets/VyR/sp/VyR.sp", b.vyr_en)};
  return table;
}

namespace {

// A symbolic link to a file is that file, as the game's own reading takes it.
bool is_file(const fs::path& p) {
  // The error code overload keeps a missing or unreadable path from throwing; it simply counts as
  // no file.
  std::error_code ec;
  return fs::is_regular_file(fs::status(p, ec));
}

}  // namespace

// The first directory that holds the file wins. When none does, the path comes back unchanged and
// is then relative to the working folder, so a returned path is no proof that the file exists;
// callers test it with is_file.
std::string find_asset_in_search_dirs(const std::string& path, const std::vector<std::string>& dirs) {
  const fs::path rel(path);
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    // A path that is absolute or names a drive is tested as it stands and not joined to the
    // directory.
    const fs::path joined = rel.is_absolute() || rel.has_root_name() ? rel : fs::path(dir) / rel;
    if (is_file(joined)) return joined.string();
  }
  return path;
}

// Both files must exist for the build to be ready, though they may come from different
// directories. A build that is not compiled is skipped and keeps its flag.
void probe_variant_build(VariantBuild& build, const std::string& name, const std::vector<std::string>& dirs) {
  if (!build.compiled) return;
  const std::string jar = find_asset_in_search_dirs(build.jar_path, dirs);
  const std::string sp = find_asset_in_search_dirs(build.sp_path, dirs);
  build.ready = is_file(jar) && is_file(sp);
  SDL_Log("TOVRA variant=%s ready=%d jar=%s sp=%s", name.c_str(), build.ready ? 1 : 0, jar.c_str(), sp.c_str());
}

bool probe_zh_pack(const std::string& file_name, const std::vector<std::string>& dirs) {
  for (const char* prefix : {"assets/translations/", "translations/"}) {
    const std::string found = find_asset_in_search_dirs(prefix + file_name, dirs);
    if (!is_file(found)) continue;
    std::error_code ec;
    const auto size = fs::file_size(found, ec);
    // An empty file does not count as a pack, and the search goes on with the next prefix. A file
    // whose size cannot be read is accepted.
    if (ec || size != 0) return true;
  }
  return false;
}

// Gives the row's index, or -1 for an unknown key, which must be checked before indexing the
// table.
int32_t find_variant(const std::vector<GameVariant>& table, const std::string& key) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].key == key) return static_cast<int32_t>(i);
  return -1;
}

std::string variant_window_title(const GameVariant& row, int32_t language) {
  if (language == kLangZh) return row.jp_title + " (ZH)";
  if (language == kLangJp) return row.jp_title + " (JP)";
  return row.en_title + " (EN)";
}

const VariantBuild& variant_build(const GameVariant& row, int32_t language) {
  return language == kLangEn ? row.en : row.jp;
}

// Answers from the flags of the last probe, so files added or removed since then do not change it.
bool variant_available(const GameVariant& row, int32_t language) {
  if (language == kLangZh) return row.jp.compiled && row.jp.ready && row.zh_ready;
  if (language == kLangJp) return row.jp.compiled && row.jp.ready;
  return row.en.compiled && row.en.ready;
}

std::string variant_status_text(const GameVariant& row, int32_t language) {
  if (language == kLangJp)
    return row.jp.compiled && row.jp.ready ? "READY - OFFICIAL JP ROM" : "MISSING JP ROM IN ASSETS";
  if (language == kLangEn) return row.en.compiled && row.en.ready ? "READY - FAN EN ROM" : "MISSING EN ROM IN ASSETS";
  // For the overlay language the JP build is checked first: with both ROM and pack missing, the
  // status names the ROM.
  if (!row.jp.compiled || !row.jp.ready) return "MISSING JP ROM IN ASSETS";
  if (!row.zh_ready) return "MISSING ZH PATCH IN ASSETS";
  return "READY - JP ROM + ZH PATCH";
}

std::string variant_build_name(const GameVariant& row, int32_t language) {
  return row.key + (language == kLangEn ? "_en" : "_jp");
}

std::string variant_choice_name(const GameVariant& row, int32_t language) {
  return variant_build_name(row, language) + (language == kLangZh ? " with ZH" : "");
}

// Empty entries are left out, as in the search itself: "a", "" and "b" with working folder /w give
// "a, b, the working folder /w".
std::string asset_search_places(const std::vector<std::string>& dirs) {
  std::string places;
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    places += dir + ", ";
  }
  // If the working folder cannot be determined, the text still mentions it but without its path.
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  places += "the working folder";
  if (!ec) places += " " + cwd.string();
  return places;
}

std::vector<std::string> variant_missing_files(const GameVariant& row, int32_t language,
                                               const std::vector<std::string>& dirs) {
  std::vector<std::string> lines;
  if (variant_available(row, language)) return lines;
  const VariantBuild& b = variant_build(row, language);
  // Without the build in the program no file could help, so this is the only line reported.
  if (!b.compiled) {
    lines.push_back("this program has no " + variant_build_name(row, language) + " build");
    return lines;
  }
  for (const std::string* path : {&b.jar_path, &b.sp_path}) {
    // Looks at the disk again, whereas the availability test above used stored flags; the two can
    // disagree, which is why the list may still be empty at the end.
    if (!is_file(find_asset_in_search_dirs(*path, dirs)))
      lines.push_back("not found: " + *path);
  }
  if (language == kLangZh && !row.zh_ready)
    lines.push_back("not found: assets/translations/" + row.zh_pack + " (or translations/" + row.zh_pack +
                    "), not empty");
  // A build whose files appeared after the probe: the probe's answer stands.
  if (lines.empty()) lines.push_back("not found at start: the files of " + variant_build_name(row, language));
  return lines;
}

}  // namespace tovra
