/*
 * Checks how FontManager fills its pixel and HD lists from asset folders, the system font folder
 * and forced paths, and how a font is then selected by file name or by stepping. Most tests copy
 * small test fonts into a temporary tree under the names the search looks for, load the tree and
 * compare the resulting entries. WINDIR and the working directory are set before the load, so that
 * the machine's own settings do not decide the outcome. Where an installed system font matters, a
 * test either requires it or adapts its expectations to its absence.
 */
#include <gtest/gtest.h>

#include "font_test_util.h"
#include "platform/fonts_dir.h"
#include "runtime/gfx/font_manager.h"

using namespace tovra;
using namespace tovra::fonts_test;

namespace {

// The suffix marks entries that are not listed, so one comparison of vectors checks names, order
// and the listed flag together.
std::vector<std::string> file_names(const FontManager& fm, int list) {
  std::vector<std::string> out;
  for (const FontEntry& e : fm.entries(list)) out.push_back(e.file_name + (e.listed ? "" : " (unlisted)"));
  return out;
}

// Empty when the font is not installed; several tests branch on that instead of failing.
std::string system_wqy() { return platform::find_system_font("wqy-microhei.ttc"); }

}  // namespace

// The four good files hold the same bytes, so only their names can decide which list takes them
// and what they are called.
TEST(FontDiscovery, AssetFolderFillsEachListWithItsOwnFonts) {
  EnvGuard windir("WINDIR", nullptr);
  TempDir t;
  t.copy(test_font("outline.ttf"), "assets/fonts/zpix.ttf");
  t.copy(test_font("outline.ttf"), "assets/fonts/NotoSansSC-Regular.ttf");
  t.copy(test_font("outline.ttf"), "assets/fonts/MyPixelFont.ttf");
  t.copy(test_font("outline.ttf"), "assets/fonts/Other.otf");
  std::vector<uint8_t> whole = read_bytes(test_font("outline.ttf"));
  // Keeps the start of a real font and cuts the rest, so looking at the first bytes alone would
  // not reveal the damage. The name contains "pixel", which makes it a candidate for the pixel
  // list.
  write_bytes(t / "assets/fonts/pixel-truncated.ttf", std::vector<uint8_t>(whole.begin(), whole.begin() + 300));
  write_bytes(t / "assets/fonts/pixel-tiny.ttf", std::vector<uint8_t>(20, 0));
  write_bytes(t / "assets/fonts/garbage.ttf", std::vector<uint8_t>(4096, 0x5A));
  // A folder whose name ends like a font file must not become an entry.
  fs::create_directories(t / "assets/fonts/folder.ttf");
  t.copy(test_font("outline.ttf"), "assets/fonts/sub/hd_zh.ttf");  // not searched: one level only
  // An empty working directory keeps fonts near the place the tests were started from out of the
  // lists.
  fs::create_directories(t / "cwd");
  CwdGuard cwd(t / "cwd");

  FontManager fm;
  fm.load_fonts("", t / "assets");
  ASSERT_TRUE(fm.loaded());
  ASSERT_TRUE(fm.any_font());

  // Named pixel fonts first, then the other pixel-named files in byte
  // order, then the system's CJK font as an unlisted fallback.
  std::vector<std::string> pixel = {"zpix.ttf", "MyPixelFont.ttf"};
  // The unparsable, truncated and tiny files are skipped.
  std::vector<std::string> hd = {"NotoSansSC-Regular.ttf", "Other.otf"};
  if (!system_wqy().empty()) {
    pixel.push_back("wqy-microhei.ttc (unlisted)");
    hd.push_back("wqy-microhei.ttc (unlisted)");
  }
  EXPECT_EQ(file_names(fm, FontManager::kPixel), pixel);
  EXPECT_EQ(file_names(fm, FontManager::kHd), hd);

  // The count covers listed fonts only: it stays 2 even when the system fallback makes the list
  // three entries long.
  EXPECT_EQ(fm.font_count(FontManager::kPixel), 2u);
  EXPECT_EQ(fm.font_count(FontManager::kHd), 2u);
  EXPECT_EQ(fm.current_font_name(FontManager::kPixel), "Zpix像素");
  EXPECT_EQ(fm.current_font_name(FontManager::kHd), "思源黑体");
  EXPECT_EQ(fm.font_position(FontManager::kHd), 0u);
  // A file with no pixel-font name becomes a crisp outline only when forced.
  EXPECT_TRUE(fm.entries(FontManager::kPixel)[0].pixel_outline);
  EXPECT_FALSE(fm.entries(FontManager::kHd)[0].pixel_outline);

  // Loading again does nothing.
  fm.load_fonts("", "");
  // The size would change if the second call, with its empty paths, rebuilt the lists or added to
  // them.
  EXPECT_EQ(fm.entries(FontManager::kPixel).size(), pixel.size());
}

TEST(FontDiscovery, OneFileReachedThroughTwoFoldersLoadsOncePerList) {
  EnvGuard windir("WINDIR", nullptr);
  TempDir t;
  t.copy(test_font("outline.ttf"), "a/fonts/zpix.ttf");
  t.copy(test_font("outline.ttf"), "a/fonts/hd_zh.ttf");
  t.link(t / "a/fonts/zpix.ttf", "a/assets/fonts/zpix.ttf");  // same file through a link
  fs::create_directories(t / "cwd");
  CwdGuard cwd(t / "cwd");

  FontManager fm;
  // The trailing slash makes the two paths differ as text, so comparing the strings as given would
  // not reveal the duplicates.
  fm.load_fonts(t / "a", t / "a/");  // base and assets name the same folder
  size_t zpix = 0, hd = 0;
  // Each comparison adds 0 or 1, so a font loaded twice gives 2 wherever its entries stand, and a
  // system fallback in the list does not disturb the result.
  for (const FontEntry& e : fm.entries(FontManager::kPixel)) zpix += e.file_name == "zpix.ttf";
  for (const FontEntry& e : fm.entries(FontManager::kHd)) hd += e.file_name == "hd_zh.ttf";
  EXPECT_EQ(zpix, 1u);
  EXPECT_EQ(hd, 1u);
  EXPECT_EQ(fm.font_count(FontManager::kPixel), 1u);
  EXPECT_EQ(fm.font_count(FontManager::kHd), 1u);
}

TEST(FontDiscovery, SystemFolderAloneGivesUnlistedFallbacks) {
  EnvGuard windir("WINDIR", nullptr);
  ASSERT_FALSE(system_wqy().empty()) << "fonts-wqy-microhei is not installed";
  TempDir t;
  CwdGuard cwd(t.path);

  FontManager fm;
  fm.load_fonts("", "");
  for (int list : {FontManager::kPixel, FontManager::kHd}) {
    ASSERT_EQ(fm.entries(list).size(), 1u);
    const FontEntry& e = fm.entries(list)[0];
    EXPECT_EQ(e.file_name, "wqy-microhei.ttc");
    EXPECT_FALSE(e.listed);
    EXPECT_TRUE(e.has_cjk);
    // No font is listed, so position 0 alone is offered.
    EXPECT_EQ(fm.font_count(list), 1u);
    EXPECT_EQ(fm.selected(list), 0u);
    EXPECT_EQ(fm.current_font_name(list), "文泉驿微米黑");
    // With a single position on offer there is nothing to step to, and the call reports that by
    // returning false.
    EXPECT_FALSE(fm.cycle_font(list, 1));
  }
  EXPECT_FALSE(fm.entries(FontManager::kPixel)[0].pixel_outline);
}

TEST(FontDiscovery, SystemFolderServesWindowsNamesWithDebianFonts) {
  EnvGuard windir("WINDIR", nullptr);
  EXPECT_EQ(platform::fonts_dir(), "/usr/share/fonts");
  // The Windows name, in capitals, resolves to the installed Debian font, so neither the case nor
  // the exact file name has to match a file on disk.
  std::string yahei = platform::find_system_font("MSYH.TTC");
  EXPECT_EQ(yahei, system_wqy());
  std::string noto = platform::find_system_font("NotoSansSC-VF.ttf");
  ASSERT_NE(noto.find("NotoSansCJK"), std::string::npos) << "fonts-noto-cjk is not installed: " << noto;
  EXPECT_TRUE(platform::find_system_font("no-such-font.ttf").empty());
  EXPECT_TRUE(platform::find_system_font("../etc/passwd").empty());

  // Face 2 of a Noto CJK collection is the Simplified Chinese one.
  FontManager fm;
  // The sixth argument asks for the Simplified Chinese face of a collection; the second add below
  // passes false there and gets face 0.
  ASSERT_TRUE(fm.add_font(FontManager::kHd, noto, true, false, false, true, true));
  std::vector<uint8_t> bytes = read_bytes(noto);
  const FontEntry& e = fm.entries(FontManager::kHd)[0];
  // The start offset tells which face of the collection was opened. The next check makes sure that
  // face 0 lies elsewhere, since equal offsets would prove nothing.
  EXPECT_EQ(e.info.fontstart, stbtt_GetFontOffsetForIndex(bytes.data(), 2));
  EXPECT_NE(e.info.fontstart, stbtt_GetFontOffsetForIndex(bytes.data(), 0));
  EXPECT_TRUE(e.has_cjk);
  EXPECT_FALSE(e.has_strike);
  // Without the preference the first face is used.
  ASSERT_TRUE(fm.add_font(FontManager::kPixel, noto, true, false, false, false, true));
  EXPECT_EQ(fm.entries(FontManager::kPixel)[0].info.fontstart, stbtt_GetFontOffsetForIndex(bytes.data(), 0));
}

// The same strikeless file is placed in both folders under one name. The Windows copy is refused
// for want of a strike, while the asset copy is accepted, so msgothic.ttc appears once and as a
// listed font.
TEST(FontDiscovery, WindowsFolderNeedsStrikeForItsBitmapFonts) {
  TempDir t;
  t.copy(test_font("outline.ttf"), "windows/Fonts/msgothic.ttc");  // no 12-ppem strike
  t.copy(test_font("strike12.ttf"), "windows/Fonts/simsun.ttc");
  t.copy(test_font("outline.ttf"), "assets/fonts/msgothic.ttc");  // in a search folder: taken as it is
  fs::create_directories(t / "cwd");
  CwdGuard cwd(t / "cwd");
  EnvGuard windir("WINDIR", (t / "windows").c_str());
  EXPECT_EQ(platform::fonts_dir(), t / "windows/Fonts");
  EXPECT_TRUE(platform::find_system_font("arial.ttf").empty());  // no stand-ins in a Windows folder

  FontManager fm;
  fm.load_fonts("", t / "assets");
  EXPECT_EQ(file_names(fm, FontManager::kPixel),
            (std::vector<std::string>{"msgothic.ttc", "simsun.ttc (unlisted)"}));
  EXPECT_TRUE(fm.entries(FontManager::kPixel)[1].has_strike);
}

TEST(FontDiscovery, ForcedFontsComeFirstResolvedAgainstTheBase) {
  EnvGuard windir("WINDIR", nullptr);
  TempDir t;
  t.copy(test_font("outline.ttf"), "base/my font.ttf");
  t.copy(test_font("outline.ttf"), "base/fonts/zpix.ttf");
  t.copy(test_font("outline.ttf"), "base/fonts/hd_zh.ttf");
  t.copy(test_font("outline.ttf"), "hd.ttf");
  fs::create_directories(t / "cwd");
  CwdGuard cwd(t / "cwd");

  FontManager fm;
  // Forced paths must be set before load_fonts(), because a second load does nothing. The working
  // directory is empty, so the relative name can be found only through the base folder.
  fm.forced_pixel_font_path = "my font.ttf";  // relative: found beside the program
  fm.forced_hd_font_path = t / "hd.ttf";
  fm.load_fonts(t / "base", "");
  // Only a minimum is checked, since an installed system font may add a fallback after the forced
  // font and zpix.ttf.
  ASSERT_GE(fm.entries(FontManager::kPixel).size(), 2u);
  EXPECT_EQ(fm.entries(FontManager::kPixel)[0].file_name, "my font.ttf");
  EXPECT_TRUE(fm.entries(FontManager::kPixel)[0].pixel_outline);  // forced fonts are drawn crisp
  EXPECT_EQ(fm.selected_file_name(FontManager::kPixel), "my font.ttf");
  EXPECT_EQ(fm.entries(FontManager::kHd)[0].file_name, "hd.ttf");
  EXPECT_EQ(fm.selected_file_name(FontManager::kHd), "hd.ttf");
}

TEST(FontSelection, ByFileNameAndByStepping) {
  EnvGuard windir("WINDIR", nullptr);
  TempDir t;
  for (const char* n : {"zpix.ttf", "fusion-pixel.ttf", "unifont.ttf"}) t.copy(test_font("outline.ttf"), std::string("a/fonts/") + n);
  fs::create_directories(t / "cwd");
  CwdGuard cwd(t / "cwd");
  FontManager fm;
  fm.load_fonts("", t / "a");
  const int P = FontManager::kPixel;
  // Candidate order: fusion-pixel, zpix, unifont.
  ASSERT_EQ(fm.font_count(P), 3u);
  EXPECT_EQ(fm.selected_file_name(P), "fusion-pixel.ttf");

  // Puts one glyph into the cache, so that the selection below has something to empty.
  ASSERT_NE(fm.glyph('H'), nullptr);
  EXPECT_EQ(fm.cached_glyphs(P), 1u);
  // Only the last part of the path counts, with either kind of slash and in any case: this one
  // selects zpix.ttf though no such folder exists here.
  EXPECT_TRUE(fm.select_font(P, "C:\\Games\\Fonts\\ZPIX.TTF"));
  EXPECT_EQ(fm.selected_file_name(P), "zpix.ttf");
  EXPECT_EQ(fm.cached_glyphs(P), 0u);  // a new selection empties the cache
  EXPECT_EQ(fm.font_position(P), 1u);
  ASSERT_NE(fm.glyph('H'), nullptr);
  EXPECT_TRUE(fm.select_font(P, "/x/zpix.ttf"));
  EXPECT_EQ(fm.cached_glyphs(P), 1u);  // same selection: cache kept

  // A failed selection returns false and leaves the current one alone, as the check for zpix.ttf
  // after these calls shows.
  EXPECT_FALSE(fm.select_font(P, "missing.ttf"));
  EXPECT_FALSE(fm.select_font(P, ""));
  if (!system_wqy().empty()) {
    EXPECT_FALSE(fm.select_font(P, "wqy-microhei.ttc"));  // unlisted
  }
  EXPECT_EQ(fm.selected_file_name(P), "zpix.ttf");

  // Starting from zpix.ttf at position 1, the steps go to 2, wrap forward to 0, wrap back to 2 and
  // return to 1, so both ends of the list are crossed.
  struct Step {
    int direction;
    const char* file;
    size_t position;
  } steps[] = {{1, "unifont.ttf", 2}, {1, "fusion-pixel.ttf", 0}, {-1, "unifont.ttf", 2}, {-1, "zpix.ttf", 1}};
  for (const Step& s : steps) {
    // Fills the cache before each step; without it, the check for an empty cache would pass even
    // if stepping cleared nothing.
    ASSERT_NE(fm.glyph('H'), nullptr);
    EXPECT_TRUE(fm.cycle_font(P, s.direction));
    EXPECT_EQ(fm.selected_file_name(P), s.file);
    EXPECT_EQ(fm.font_position(P), s.position);
    EXPECT_EQ(fm.cached_glyphs(P), 0u);
  }
  EXPECT_EQ(fm.current_font_name(P), "Zpix像素");
  // The HD list has nothing listed here but its fallback.
  if (!system_wqy().empty()) {
    EXPECT_FALSE(fm.cycle_font(FontManager::kHd, 1));
  }
}

// Nothing is loaded, so the count is 0, unlike a list holding only an unlisted fallback, which
// counts 1. Names fall back to defaults and glyph lookups give null.
TEST(FontSelection, EmptyListsGiveDefaults) {
  FontManager fm;
  EXPECT_EQ(fm.font_count(FontManager::kPixel), 0u);
  EXPECT_EQ(fm.font_position(FontManager::kPixel), 0u);
  EXPECT_EQ(fm.current_font_name(FontManager::kHd), "默认");
  EXPECT_EQ(fm.selected_file_name(FontManager::kHd), "");
  EXPECT_FALSE(fm.select_font(FontManager::kHd, "x.ttf"));
  EXPECT_EQ(fm.glyph('A'), nullptr);
  EXPECT_EQ(fm.scaled_glyph('A', 3), nullptr);
}

// In these calls the third argument demands CJK glyphs and the fourth a bitmap strike; a font
// lacking what is demanded is refused.
TEST(FontDiscovery, AddFontRejects) {
  TempDir t;
  t.copy(test_font("outline.ttf"), "plain.ttf");
  FontManager fm;
  const int P = FontManager::kPixel;
  EXPECT_FALSE(fm.add_font(P, t / "missing.ttf", false, false, false, false, true));
  EXPECT_FALSE(fm.add_font(P, t.path, false, false, false, false, true));  // a folder
  EXPECT_FALSE(fm.add_font(P, t / "plain.ttf", false, true, false, false, true));  // no strike
  EXPECT_TRUE(fm.add_font(P, t / "plain.ttf", true, false, false, false, true));  // has あ
  // The path is spelled differently but leads to the same file, which a list accepts only once.
  // The next call shows that another list may still take it.
  EXPECT_FALSE(fm.add_font(P, t / "./plain.ttf", false, false, false, false, true));  // same key
  EXPECT_TRUE(fm.add_font(FontManager::kHd, t / "plain.ttf", false, false, false, false, true));  // other list
  // Compares the pointers, not the contents: both lists share one buffer.
  EXPECT_EQ(fm.entries(P)[0].bytes.get(), fm.entries(FontManager::kHd)[0].bytes.get());  // one copy of the file
  std::string latin = platform::find_system_font("DejaVuSans.ttf");
  if (!latin.empty()) {
    // The same file is added again without the CJK demand and accepted, so a refused font leaves
    // nothing behind that blocks a later add.
    EXPECT_FALSE(fm.add_font(P, latin, true, false, false, false, true));  // no CJK
    EXPECT_TRUE(fm.add_font(P, latin, false, false, false, false, true));
  }
}
