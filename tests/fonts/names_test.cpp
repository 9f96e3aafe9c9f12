/*
 * Checks three pure lookups with tables of cases: the cell width of a code point, the
 * classification of a font by its file name, and the label shown for it. No font is opened, so the
 * paths need not exist and the tests share no state. Each loop uses EXPECT, so one failing row
 * doesn't hide the rows after it.
 */
#include <gtest/gtest.h>

#include "runtime/gfx/font_manager.h"
#include "runtime/gfx/text.h"

using namespace tovra;

// The rows sit on both sides of each width change: 0x7F is 6 but 0x80 is 12, and 0xFF61 to 0xFF9F
// is a narrow island between wide neighbours 0xFF60 and 0xFFA0.
TEST(FontNames, CellAdvance) {
  struct Case {
    uint32_t cp;
    int32_t cell;
  } cases[] = {{0x41, 6},   {0x20, 6},    {0x7F, 6},     {0x80, 12},    {0x3042, 12}, {0xFF60, 12},
               {0xFF61, 6}, {0xFF76, 6},  {0xFF9F, 6},   {0xFFA0, 12},  {0xFFE5, 12}, {0x1F600, 12}};
  for (const Case& c : cases) EXPECT_EQ(cell_advance(c.cp), c.cell) << std::hex << c.cp;
}

TEST(FontNames, FontFileAndPixelFontNames) {
  struct Case {
    const char* path;
    // The flags are independent: unifont.woff has a pixel font's name without an accepted
    // extension, and wqy-microhei.ttc is the reverse.
    bool font_file, pixel;
  } cases[] = {
      {"a/b/Zpix.TTF", true, true},
      {"fusion-pixel-12px.otf", true, true},
      {"Cubic_11_1.100_R.ttf", true, true},
      {"x/MSGOTHIC.TTC", true, true},
      {"simsun.ttc", true, true},
      {"mingliu.ttc", true, true},
      {"simsunb.ttf", true, false},  // only the exact Windows bitmap-font names count
      {"misaki_gothic.ttf", true, true},
      {"DotGothic16-Regular.ttf", true, true},
      {"NotoSansSC-Regular.ttf", true, false},
      {"wqy-microhei.ttc", true, false},
      {"pixel/NotoSans.ttf", true, false},  // folder names do not count
      {"readme.txt", false, false},
      {"font.ttf.bak", false, false},
      {"unifont.woff", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_font_file_name(c.path), c.font_file) << c.path;
    EXPECT_EQ(is_pixel_font_name(c.path), c.pixel) << c.path;
  }
}

// Unrecognised names fall back to the file name without its extension, except that ".ttf" stays
// whole rather than becoming empty.
TEST(FontNames, DisplayNames) {
  struct Case {
    const char* file;
    const char* display;
  } cases[] = {
      {"NotoSansSC-Regular.ttf", "思源黑体"},
      {"SourceHanSansCN.otf", "思源黑体"},
      {"sarasa-ui-sc-regular.ttf", "更纱黑体"},
      {"ChillDuanSans_Medium.otf", "寒蝉端黑体"},
      {"wqy-microhei.ttc", "文泉驿微米黑"},
      {"wqy-zenhei.ttc", "文泉驿正黑"},
      {"fusion-pixel.ttf", "缝合像素"},
      {"zpix.ttf", "Zpix像素"},
      {"Cubic_11_1.100_R.ttf", "俐方体11号"},
      {"unifont.ttf", "Unifont点阵"},
      {"msgothic.ttc", "MS Gothic"},
      {"simsun.ttc", "宋体(点阵)"},
      {"mingliu.ttc", "细明体(点阵)"},
      {"msyh.ttc", "微软雅黑"},
      {"NotoSansCJK-Regular.ttc", "Noto CJK"},
      {"hd_zh.ttf", "hd_zh"},
      {"abcdefghijklmnopqrst.ttf", "abcdefghijkl.."},  // 20 characters: 12 and ".."
      {"abcdefghijklmn.ttf", "abcdefghijklmn"},        // 14 fit
      {".ttf", ".ttf"},
      {"", "默认字体"},
  };
  for (const Case& c : cases) EXPECT_EQ(font_display_name(c.file), c.display) << c.file;
}
