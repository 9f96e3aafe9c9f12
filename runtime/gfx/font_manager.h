// Fonts found on the player's machine: the pixel list (text at 1x, the look
// of the phone's 12-pixel font) and the HD list (smooth text at the HD
// scale), each with a selection and a glyph cache.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <stb_truetype.h>

namespace tovra {

// One cached glyph. Coverage is row-major, width*height bytes, 0..255; the
// offsets place the bitmap's top-left corner relative to the pen on the
// baseline.
struct GlyphBitmap {
  uint8_t present = 0;  // 0: no font has the code point (cached as well)
  uint8_t crisp = 0;    // one-bit glyph: coverage is 0 or 255
  int32_t advance = 0;
  int32_t x_offset = 0, y_offset = 0;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> coverage;
};

// Where a face's 12-ppem, 1-bit embedded bitmap strike lies in the file.
struct StrikeLocation {
  uint32_t location_offset = 0, location_length = 0;  // EBLC or bloc
  uint32_t data_offset = 0, data_length = 0;          // EBDT or bdat
  uint32_t subtable_array_offset = 0;                 // from the file's start
  uint32_t subtable_count = 0;
};

// One loaded face of a font file.
struct FontEntry {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  stbtt_fontinfo info{};
  std::string file_name;     // file-name part of the path, as loaded
  std::string display_name;  // font_display_name(file_name)
  uint8_t listed = 0;        // offered for selection
  float fallback_scale = 0;  // 12 / unitsPerEm, else 13 / (ascender - descender)
  float pixel_scale = 0;     // 12 / unitsPerEm, else the fallback scale
  uint8_t has_cjk = 0;       // maps U+3042 or U+4E2D
  uint8_t has_strike = 0;    // has a 12x12 ppem 1-bit strike
  uint8_t pixel_outline = 0; // no strike, but outlines drawn crisp at 12 px
  StrikeLocation strike;
  std::unordered_map<int32_t, int32_t> baseline_offsets;  // HD scale -> offset

  // Looks for the strike in the table directory at `face_offset`; sets
  // has_strike and the location when found.
  bool find_bitmap_strike(uint32_t face_offset);
  // Fills `out` from the strike; false when the strike lacks the glyph or
  // its data do not hold together.
  bool strike_glyph(uint32_t code_point, GlyphBitmap& out) const;
  // Glyph index of a code point; 0 when the face does not map it.
  int glyph_index(uint32_t code_point) const;
  // unitsPerEm of the face's head table; 0 when it cannot be read.
  int32_t units_per_em() const;
  // Vertical offset that puts the middle of an ideograph 4.5*s above the
  // baseline at HD scale s; computed once per scale.
  int32_t baseline_offset(int32_t s);
};

// The largest font file read: the biggest CJK collections are about 120 MB.
// A larger one found by the font search is passed over unread; one named on
// the command line stops the start.
inline constexpr uint64_t kMaxFontFileBytes = 256u << 20;

class FontManager {
 public:
  enum List : int { kPixel = 0, kHd = 1 };

  // Fonts forced by a program's command line; set before load_fonts.
  std::string forced_pixel_font_path;
  std::string forced_hd_font_path;

  // Searches the font folders and fills both lists; does its work once.
  // base: the program's folder, assets: the runtime's asset folder (either
  // may be empty).
  void load_fonts(const std::string& base, const std::string& assets);
  bool add_font(int list, const std::string& path, bool require_cjk, bool require_strike, bool force_pixel_outline,
                bool prefer_face2, bool listed);

  // Selects the listed font with that file name (its folder part and case
  // ignored); false and no change when none matches.
  bool select_font(int list, const std::string& name);
  // Number of fonts offered for selection.
  size_t font_count(int list) const;
  // The selection's position among the offered fonts (0 when not among them).
  size_t font_position(int list) const;
  // Display name of the selected font, or "默认".
  std::string current_font_name(int list) const;
  // File name of the selected font; empty when the list is empty.
  std::string selected_file_name(int list) const;
  // Moves the selection to the next (direction > 0) or previous offered
  // font, wrapping; false and no change with fewer than two offered. The
  // caller stores the new file name in its setting.
  bool cycle_font(int list, int direction);
  void clear_glyph_cache(int list);
  // Code points (per scale for HD) in a list's glyph cache, missing ones too.
  size_t cached_glyphs(int list) const { return (list & 1) == kPixel ? pixel_cache_.size() : hd_cache_.size(); }

  // The 1x glyph from the pixel list, or null when no font has it. Glyph
  // pointers stay valid until their list's cache is emptied.
  const GlyphBitmap* glyph(uint32_t code_point);
  // The glyph at HD scale s (clamped to 2..4) from the HD list, or null.
  const GlyphBitmap* scaled_glyph(uint32_t code_point, int32_t scale);

  bool loaded() const { return loaded_ != 0; }
  bool any_font() const { return any_font_ != 0; }
  const std::vector<FontEntry>& entries(int list) const { return lists_[list & 1].entries; }
  size_t selected(int list) const { return lists_[list & 1].selected; }

 private:
  struct FontList {
    std::vector<FontEntry> entries;
    std::unordered_set<std::string> keys;
    std::vector<size_t> listed;
    size_t selected = 0;
  };
  // Positions of a list in lookup order: the selection, then the others.
  std::vector<size_t> lookup_order(const FontList& l) const;

  FontList lists_[2];
  std::unordered_map<std::string, std::shared_ptr<const std::vector<uint8_t>>> file_cache_;
  std::unordered_map<uint32_t, GlyphBitmap> pixel_cache_;
  std::unordered_map<uint64_t, GlyphBitmap> hd_cache_;
  uint8_t any_font_ = 0;
  uint8_t loaded_ = 0;
};

// The process's one font manager. The runtime's initialisation calls
// font_manager().load_fonts(base folder, asset folder).
FontManager& font_manager();

std::string font_display_name(const std::string& file_name);
bool is_pixel_font_name(const std::string& path);
bool is_font_file_name(const std::string& path);

}  // namespace tovra
