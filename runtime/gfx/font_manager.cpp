// Font discovery and selection.
#include "runtime/gfx/font_manager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/fonts_dir.h"
#include "platform/platform.h"
#include "runtime/gfx/font_tables.h"

namespace fs = std::filesystem;

namespace tovra {

namespace {

// Folds A to Z only and leaves other bytes as they are, so UTF-8 names pass through intact and the
// result does not depend on the locale.
std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// File-name part of a path, both separators accepted (settings may hold a
// Windows path).
std::string file_name_of(const std::string& path) {
  // "C:\fonts\a.ttf" gives "a.ttf"; a path ending in a separator gives an empty string.
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string join(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

bool exists_any(const std::string& p) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // existing here.
  return fs::exists(fs::symlink_status(p, ec)) && !ec;
}

// A path as given when it exists, is absolute or there is no base; else the
// base joined with it when that exists; else unchanged.
std::string resolve_against(const std::string& path, const std::string& base) {
  // The path as given is tried first, so a file in the working directory wins over one of the same
  // name under the base.
  if (path.empty() || exists_any(path) || fs::path(path).is_absolute() || base.empty()) return path;
  std::string joined = join(base, path);
  return exists_any(joined) ? joined : path;
}

// A font named on the command line, resolved against the base. A FIFO or a
// device there is never opened (it would hold the start until a writer
// came): passed over with a line, once a run (--font names both lists').
std::string named_font(const std::string& path, const std::string& base) {
  const std::string resolved = resolve_against(path, base);
  if (!platform::path_is_special_file(resolved)) return resolved;
  // Kept for the whole process, so a path resolved for both the pixel and the HD list is reported
  // at its first insertion only.
  static std::set<std::string> said;
  if (said.insert(resolved).second) {
    std::fprintf(stderr, "The font file %s is passed over: %s\n", resolved.c_str(), platform::kNotRegularFile);
    std::fflush(stderr);
  }
  // add_font turns down an empty path, so the search simply goes on with the next candidate.
  return "";
}

// Identity of a font file within a list. Resolving links and folding case lets different spellings
// of one path meet in one key; when the path cannot be resolved, its textual normal form serves
// instead.
std::string canonical_key(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::canonical(path, ec);
  if (ec) p = fs::path(path).lexically_normal();
  return lower_ascii(p.string());
}

// Font files directly in a folder, in byte order.
std::vector<std::string> font_files_in(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // An unreadable folder yields an empty list, and an error while stepping ends the walk with what
  // was gathered so far. Neither throws.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    // The separate error code matters: an entry that cannot be examined is skipped without ending
    // the walk, which is steered by ec.
    if (it->is_regular_file(ec2) && !ec2 && is_font_file_name(it->path().string())) out.push_back(it->path().string());
  }
  // Directory iteration has no defined order. Sorting keeps the order of entries, and with it the
  // default selection, the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// The tables stb_truetype reads must lie inside the file; it does not check
// their bounds itself, so a truncated file would be read past its end.
bool tables_inside(const std::vector<uint8_t>& b, uint32_t face_offset) {
  using namespace font_tables;
  std::vector<TableRecord> recs;
  if (!read_directory(b, face_offset, recs, 0xFFFF)) return false;
  // Tables outside this set are not examined, so a bad range in one of them does not reject the
  // face.
  for (const TableRecord& r : recs) {
    if (r.tag == tag("cmap") || r.tag == tag("head") || r.tag == tag("hhea") || r.tag == tag("hmtx") ||
        r.tag == tag("loca") || r.tag == tag("glyf") || r.tag == tag("maxp") || r.tag == tag("CFF ") ||
        r.tag == tag("kern") || r.tag == tag("GPOS") || r.tag == tag("svg ")) {
      if (!fits(b, r.offset, r.length)) return false;
    }
  }
  return true;
}


}  // namespace

// Built on the first call and shared by all later ones.
FontManager& font_manager() {
  static FontManager manager;
  return manager;
}

bool is_font_file_name(const std::string& path) {
  std::string n = lower_ascii(path);
  auto ends = [&](const char* e) {
    size_t l = std::char_traits<char>::length(e);
    // The size test comes first because n.size() - l is unsigned and would wrap for a name shorter
    // than the extension.
    return n.size() >= l && n.compare(n.size() - l, l, e) == 0;
  };
  return ends(".ttf") || ends(".ttc") || ends(".otf");
}

bool is_pixel_font_name(const std::string& path) {
  // Only the file-name part is tested, so a folder called "pixel" does not turn the fonts inside
  // it into pixel fonts.
  std::string n = lower_ascii(file_name_of(path));
  for (const char* part : {"pixel", "zpix", "cubic", "bitmap", "unifont", "misaki", "galmuri", "dotgothic", "boutique"})
    if (contains(n, part)) return true;
  // These three must match in full; "simsun.ttf" does not qualify.
  return n == "msgothic.ttc" || n == "simsun.ttc" || n == "mingliu.ttc";
}

std::string font_display_name(const std::string& file_name) {
  std::string n = lower_ascii(file_name);
  struct Rule {
    const char* parts[3];
    const char* name;
  };
  static const Rule rules[] = {
      {{"notosanssc", "noto_sans_sc", "sourcehansans"}, "思源黑体"},
      {{"sarasa"}, "更纱黑体"},
      {{"chillduan"}, "寒蝉端黑体"},
      {{"wqy-microhei", "wqymicrohei"}, "文泉驿微米黑"},
      {{"wqy-zenhei", "wqyzenhei"}, "文泉驿正黑"},
      {{"fusion-pixel", "fusion_pixel"}, "缝合像素"},
      {{"zpix"}, "Zpix像素"},
      {{"cubic_11", "cubic-11", "cubic11"}, "俐方体11号"},
      {{"unifont"}, "Unifont点阵"},
      {{"msgothic"}, "MS Gothic"},
      {{"simsun"}, "宋体(点阵)"},
      {{"mingliu"}, "细明体(点阵)"},
      {{"msyh"}, "微软雅黑"},
      {{"notosanscjk"}, "Noto CJK"},
  };
  // The first matching rule wins. Unused slots in parts are null, hence the test of p before the
  // search.
  for (const Rule& r : rules)
    for (const char* p : r.parts)
      if (p && contains(n, p)) return r.name;
  std::string stem = file_name;
  size_t dot = stem.find_last_of('.');
  if (dot != std::string::npos) stem = stem.substr(0, dot);
  // A name such as ".ttf" has nothing before its dot, so the whole name is shown instead.
  if (stem.empty()) stem = file_name;
  if (stem.empty()) return "默认字体";
  if (stem.size() > 14) return stem.substr(0, 12) + "..";
  return stem;
}

int32_t FontEntry::units_per_em() const {
  if (!bytes) return 0;
  const std::vector<uint8_t>& b = *bytes;
  // unitsPerEm is the two bytes at offset 18 of the head table, so 20 bytes must lie inside the
  // file before it is read.
  if (info.head <= 0 || !font_tables::fits(b, uint64_t(info.head), 20)) return 0;
  return static_cast<int32_t>(font_tables::u16(b, size_t(info.head) + 18));
}

int FontEntry::glyph_index(uint32_t code_point) const {
  if (!bytes) return 0;
  return stbtt_FindGlyphIndex(&info, static_cast<int>(code_point));
}

// Loads one face into a list, cheap tests first, and returns true only if an entry was appended.
// Every refusal, a duplicate included, returns false and leaves the list untouched, so callers can
// offer candidates in order of preference without checking them first.
bool FontManager::add_font(int list, const std::string& path, bool require_cjk, bool require_strike,
                           bool force_pixel_outline, bool prefer_face2, bool listed) {
  // The mask keeps any int inside the two-element array.
  FontList& l = lists_[list & 1];
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec) || ec) return false;
  if (fs::file_size(path, ec) > kMaxFontFileBytes || ec) return false;
  std::string key = canonical_key(path);
  // The first entry for a file stands, with the flags it was added with; a later call cannot
  // change them.
  if (l.keys.count(key)) return false;

  std::shared_ptr<const std::vector<uint8_t>> bytes;
  // Both lists share this cache, so a file used in each, such as wqy-microhei.ttc, is read once
  // and held once.
  auto cached = file_cache_.find(key);
  if (cached != file_cache_.end()) {
    bytes = cached->second;
  } else {
    auto data = std::make_shared<std::vector<uint8_t>>();
    // The 64-byte minimum also covers the collection header and the first offsets that the face
    // lookup below reads.
    if (!platform::read_file(path, *data, kMaxFontFileBytes) || data->size() < 64) return false;
    bytes = data;
    file_cache_.emplace(key, bytes);
  }

  const unsigned char* raw = bytes->data();
  int face = 0;
  // Index 2 is the third face of a collection; the lookup gives a negative offset when the file
  // has no such face, and face 0 is then kept.
  if (prefer_face2 && contains(lower_ascii(path), "notosanscjk") && stbtt_GetFontOffsetForIndex(raw, 2) >= 0) face = 2;
  int offset = stbtt_GetFontOffsetForIndex(raw, face);
  if (offset < 0) offset = stbtt_GetFontOffsetForIndex(raw, 0);
  if (offset < 0 || uint64_t(offset) >= bytes->size()) return false;
  // Must come before stbtt_InitFont, which already reads from these tables.
  if (!tables_inside(*bytes, static_cast<uint32_t>(offset))) return false;

  FontEntry e;
  // info keeps a raw pointer into this buffer. The shared pointer keeps it alive, and moving the
  // entry into the vector does not move the buffer.
  e.bytes = bytes;
  if (!stbtt_InitFont(&e.info, raw, offset)) return false;
  e.file_name = file_name_of(path);
  e.display_name = font_display_name(e.file_name);
  e.listed = listed ? 1 : 0;
  e.has_cjk = (e.glyph_index(0x3042) != 0 || e.glyph_index(0x4E2D) != 0) ? 1 : 0;
  if (require_cjk && !e.has_cjk) return false;
  e.find_bitmap_strike(static_cast<uint32_t>(offset));
  if (require_strike && !e.has_strike) return false;

  int32_t upem = e.units_per_em();
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&e.info, &asc, &desc, &gap);
  // With 1000 units per em the scale is 12 / 1000 = 0.012. Without a usable em size, ascender 880
  // and descender -120 give 13 / 1000 = 0.013.
  if (upem > 0) e.fallback_scale = 12.0f / static_cast<float>(upem);
  else if (asc - desc > 0) e.fallback_scale = 13.0f / static_cast<float>(asc - desc);
  e.pixel_scale = upem > 0 ? 12.0f / static_cast<float>(upem) : e.fallback_scale;
  // A real strike takes precedence; crisp outlines are chosen only for a face without one.
  if (!e.has_strike && (force_pixel_outline || is_pixel_font_name(path))) e.pixel_outline = 1;

  // The key is recorded only on success, so a file refused under strict requirements can be
  // offered again with looser ones; its bytes are then already cached.
  l.keys.insert(key);
  if (e.listed) l.listed.push_back(l.entries.size());
  l.entries.push_back(std::move(e));
  return true;
}

void FontManager::load_fonts(const std::string& base, const std::string& assets) {
  if (loaded_) return;
  // Set before the search, so a search that finds nothing is not repeated either.
  loaded_ = 1;
  for (FontList& l : lists_) l = FontList{};
  pixel_cache_.clear();
  hd_cache_.clear();

  // Folder order is priority order: asset folder, program folder, then the working directory.
  std::vector<std::string> dirs;
  if (!assets.empty()) {
    dirs.push_back(join(assets, "fonts"));
    dirs.push_back(join(join(assets, "assets"), "fonts"));
  }
  if (!base.empty()) {
    dirs.push_back(join(base, "fonts"));
    dirs.push_back(join(join(base, "assets"), "fonts"));
  }
  dirs.push_back("fonts");
  dirs.push_back(join("assets", "fonts"));

  std::vector<std::string> found;
  for (const std::string& d : dirs) {
    if (!platform::path_is_directory(d)) continue;
    for (std::string& f : font_files_in(d)) found.push_back(std::move(f));
  }
  // The system's fonts folder stands in for the Windows one.
  auto sys = [](const char* name) { return platform::find_system_font(name); };

  // Pixel list.
  if (!forced_pixel_font_path.empty())
    add_font(kPixel, named_font(forced_pixel_font_path, base), false, false, true, false, true);
  // Folders form the outer loop, so every preferred name in an earlier folder precedes those of a
  // later one. Absent files are refused by add_font.
  for (const std::string& d : dirs)
    for (const char* n : {"pixel12.ttf", "pixel12.ttc", "fusion-pixel.ttf", "zpix.ttf", "Cubic_11_1.100_R.ttf",
                          "msgothic.ttc", "simsun.ttc", "unifont.ttf"})
      add_font(kPixel, join(d, n), false, false, false, false, true);
  // Picks up the remaining pixel fonts; those already added by name are dropped as duplicates and
  // keep their earlier place.
  for (const std::string& f : found)
    if (is_pixel_font_name(f)) add_font(kPixel, f, false, false, false, false, true);
  // System copies are accepted only with a 12-pixel strike, and are added unlisted: they supply
  // missing glyphs without being offered to the player.
  for (const char* n : {"msgothic.ttc", "simsun.ttc", "mingliu.ttc"})
    add_font(kPixel, sys(n), false, true, false, false, false);
  {
    // The first CJK font that loads; system folder names are looked up only
    // when reached, as each lookup walks the folder.
    std::vector<std::string> cjk;
    for (const std::string& d : dirs) cjk.push_back(join(d, "wqy-microhei.ttc"));
    if (!base.empty()) cjk.push_back(join(base, "wqy-microhei.ttc"));
    cjk.push_back("wqy-microhei.ttc");
    bool done = false;
    for (const std::string& p : cjk)
      if ((done = add_font(kPixel, p, true, false, false, false, false))) break;
    for (const char* n : {"msyh.ttc", "YuGothR.ttc", "meiryo.ttc"})
      if (!done && (done = add_font(kPixel, sys(n), true, false, false, false, false))) break;
  }
  // Last resort, without any CJK requirement, so that Latin text at least can be drawn.
  if (lists_[kPixel].entries.empty()) add_font(kPixel, sys("arial.ttf"), false, false, false, false, false);

  // HD list.
  if (!forced_hd_font_path.empty())
    add_font(kHd, named_font(forced_hd_font_path, base), false, false, false, true, true);
  for (const std::string& d : dirs)
    for (const char* n : {"hd_zh.ttf", "hd_zh.otf", "hd_zh.ttc", "NotoSansSC-Medium.ttf", "NotoSansSC_500Medium.ttf",
                          "NotoSansSC-Regular.ttf", "sarasa-ui-sc-regular.ttf", "ChillDuanSans_Medium.otf",
                          "wqy-microhei.ttc"})
      add_font(kHd, join(d, n), false, false, false, true, true);
  for (const std::string& f : found)
    if (!is_pixel_font_name(f)) add_font(kHd, f, false, false, false, true, true);
  // One system CJK font is enough, so the loop stops at the first that loads.
  for (const char* n : {"msyh.ttc", "NotoSansSC-VF.ttf", "Deng.ttf", "YuGothM.ttc", "meiryo.ttc"})
    if (add_font(kHd, sys(n), true, false, false, true, false)) break;
  if (lists_[kHd].entries.empty()) add_font(kHd, sys("arial.ttf"), false, false, false, false, false);

  for (FontList& l : lists_) {
    l.listed.clear();
    for (size_t i = 0; i < l.entries.size(); ++i)
      if (l.entries[i].listed) l.listed.push_back(i);
    // A list holding only unlisted fallbacks still offers its first entry.
    if (l.listed.empty() && !l.entries.empty()) l.listed.push_back(0);
    // For an empty list this 0 is not a valid index, so readers compare selected with the entry
    // count before using it.
    l.selected = l.listed.empty() ? 0 : l.listed.front();
  }
  any_font_ = (!lists_[kPixel].entries.empty() || !lists_[kHd].entries.empty()) ? 1 : 0;
}

bool FontManager::select_font(int list, const std::string& name) {
  if (name.empty()) return false;
  FontList& l = lists_[list & 1];
  std::string want = lower_ascii(file_name_of(name));
  for (size_t i : l.listed) {
    if (lower_ascii(l.entries[i].file_name) != want) continue;
    // Choosing the current font again succeeds but keeps the cached glyphs.
    if (l.selected != i) {
      l.selected = i;
      clear_glyph_cache(list);
    }
    return true;
  }
  return false;
}

size_t FontManager::font_count(int list) const { return lists_[list & 1].listed.size(); }

size_t FontManager::font_position(int list) const {
  const FontList& l = lists_[list & 1];
  for (size_t p = 0; p < l.listed.size(); ++p)
    if (l.listed[p] == l.selected) return p;
  return 0;
}

std::string FontManager::current_font_name(int list) const {
  const FontList& l = lists_[list & 1];
  if (l.selected < l.entries.size() && !l.entries[l.selected].display_name.empty())
    return l.entries[l.selected].display_name;
  return "默认";
}

std::string FontManager::selected_file_name(int list) const {
  const FontList& l = lists_[list & 1];
  return l.selected < l.entries.size() ? l.entries[l.selected].file_name : std::string();
}

bool FontManager::cycle_font(int list, int direction) {
  FontList& l = lists_[list & 1];
  size_t n = l.listed.size();
  if (n < 2) return false;
  size_t p = font_position(list);
  // Adding n - 1 steps back without going below zero in unsigned arithmetic: with n = 3 and p = 0,
  // (0 + 2) % 3 = 2. A direction of 0 steps forward.
  size_t next = (p + (direction < 0 ? n - 1 : 1)) % n;
  l.selected = l.listed[next];
  clear_glyph_cache(list);
  return true;
}

// Needed after each change of selection, since cached glyphs came from the old lookup order. It
// destroys the bitmaps, so glyph pointers must not be held across it.
void FontManager::clear_glyph_cache(int list) {
  if ((list & 1) == kPixel) pixel_cache_.clear();
  else hd_cache_.clear();
}

// With four entries and entry 2 selected the order is 2, 0, 1, 3. Unlisted entries take part too.
std::vector<size_t> FontManager::lookup_order(const FontList& l) const {
  std::vector<size_t> order;
  if (l.entries.empty()) return order;
  size_t first = l.selected < l.entries.size() ? l.selected : 0;
  order.push_back(first);
  for (size_t i = 0; i < l.entries.size(); ++i)
    if (i != first) order.push_back(i);
  return order;
}

}  // namespace tovra
