// What a new user meets first: windows that fit the screen, texts the host
// draws whole, and the README's controls as the code binds them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/shell/game_host.h"
#include "host/shell/play_events.h"
#include "host/config/host_settings.h"
#include "host/present/overlay.h"
#include "host/input/touch_overlay.h"
#include "host/shell/variants.h"
#include "host/present/window_fit.h"

using namespace tovra;

namespace {

TEST(WindowFit, NeverLargerThanTheUsableAreaAndKeepsItsShape) {
  struct Case {
    int w, h;
    int ax, ay, aw, ah;
    WindowPlace want;
  };
  const std::vector<Case> cases = {
      // the launcher on a 1280 × 800 screen: the height decides
      {540, 900, 0, 0, 1280, 800, {400, 0, 480, 800}},
      // on 1920 × 1080 it keeps its size, centred
      {540, 900, 0, 0, 1920, 1080, {690, 90, 540, 900}},
      // a panel takes the top 30 rows: the area starts under it
      {540, 900, 0, 30, 1280, 770, {409, 30, 462, 770}},
      // too wide: the width decides
      {2000, 500, 0, 0, 1000, 1000, {0, 375, 1000, 250}},
      // exactly the area's size stays
      {1280, 800, 0, 0, 1280, 800, {0, 0, 1280, 800}},
      // a second screen to the right
      {720, 780, 1920, 0, 1280, 720, {1920 + 308, 0, 664, 720}},
  };
  for (const Case& c : cases) {
    const WindowPlace p = fit_window_to_area(c.w, c.h, c.ax, c.ay, c.aw, c.ah);
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " in " + std::to_string(c.aw) + "x" +
                           std::to_string(c.ah);
    EXPECT_EQ(p.x, c.want.x) << at;
    EXPECT_EQ(p.y, c.want.y) << at;
    EXPECT_EQ(p.w, c.want.w) << at;
    EXPECT_EQ(p.h, c.want.h) << at;
    EXPECT_LE(p.x + p.w, c.ax + c.aw) << at;
    EXPECT_LE(p.y + p.h, c.ay + c.ah) << at;
  }
  // No display known: the size stays and SDL centres it.
  const WindowPlace none = fit_window_to_area(540, 900, 0, 0, 0, 0);
  EXPECT_EQ(none.w, 540);
  EXPECT_EQ(none.h, 900);
  EXPECT_EQ(none.x, static_cast<int>(SDL_WINDOWPOS_CENTERED));
}

// Draws every state of the launcher and of the touch pad into a software
// renderer: not one character may be asked of a font that lacks it.
TEST(HostTexts, EveryTextTheHostDrawsHasItsGlyphs) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(r, nullptr) << SDL_GetError();

  std::string last;
  const uint64_t launcher_before = launcher_glyph_misses(nullptr);
  const uint64_t block_before = block_text_glyph_misses(nullptr);

  // The launcher: no files at all, then every build ready, in every
  // selection, with the notice of what is missing and of a refused confirm;
  // the search folders hold characters the glyphs do not have.
  BuildDescriptors builds;
  builds.all_compiled = true;
  std::vector<GameVariant> missing = make_variant_table(builds);
  std::vector<GameVariant> ready = missing;
  for (GameVariant& v : ready) v.jp.ready = v.en.ready = v.zh_ready = true;
  std::vector<GameVariant> uncompiled = make_variant_table(BuildDescriptors{});
  const std::vector<std::string> dirs = {"/home/ünï~user/Tovra builds#2/", "C:\\Games\\tovra"};
  for (const std::vector<GameVariant>* table : {&missing, &ready, &uncompiled})
    for (int title = 0; title < 2; ++title)
      for (int language = 0; language < 3; ++language)
        for (bool alert : {false, true}) {
          const std::vector<std::string> notice =
              launcher_notice((*table)[static_cast<size_t>(title)], language, dirs, alert);
          draw_launcher_frame(r, *table, title, language, notice, alert);
        }
  EXPECT_EQ(launcher_glyph_misses(&last), launcher_before) << "the launcher drew '" << last << "'";

  // The touch pad in both orientations, playing, with the menu open and in
  // its edit mode.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1080, 1920}, {1280, 720}, {720, 780}}) {
    TouchOverlay t;
    t.enabled = true;
    t.layout(w, h, 260);
    ASSERT_FALSE(t.buttons.empty());
    for (bool editing : {false, true})
      for (bool menu : {false, true}) {
        t.editing = editing;
        draw_touch_pad(t, r, menu);
      }
  }
  EXPECT_EQ(block_text_glyph_misses(&last), block_before) << "the touch pad drew '" << last << "'";

  // The test itself sees a miss: a character no glyph has.
  draw_block_text(r, {0, 0, 100, 40}, "R/WOD", 255, 255, 255, 255);
  EXPECT_EQ(block_text_glyph_misses(&last), block_before + 1);
  EXPECT_EQ(last, "R/WOD");
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}

// The README's "Controls" section as a list of its table rows' cells.
std::vector<std::vector<std::string>> readme_control_rows() {
  std::ifstream in(std::string(TOVRA_SOURCE_DIR) + "/README.md");
  std::string line;
  bool inside = false;
  std::vector<std::vector<std::string>> rows;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) inside = line == "## Controls";
    if (!inside || line.rfind("| ", 0) != 0 || line.rfind("| ---", 0) == 0) continue;
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '|') {
        cells.push_back(cell);
        cell.clear();
      } else {
        cell += c;
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

// The names in backticks of a cell: "`Up`, `W`" → {"Up", "W"}; "`` ` ``"
// (a backtick key written in double ones) → {"`"}.
std::vector<std::string> code_names(const std::string& cell) {
  std::vector<std::string> names;
  size_t at = 0;
  while ((at = cell.find('`', at)) != std::string::npos) {
    size_t ticks = 0;
    while (at + ticks < cell.size() && cell[at + ticks] == '`') ++ticks;
    const std::string fence(ticks, '`');
    const size_t end = cell.find(fence, at + ticks);
    if (end == std::string::npos) break;
    std::string name = cell.substr(at + ticks, end - at - ticks);
    if (ticks > 1 && name.size() >= 2 && name.front() == ' ' && name.back() == ' ') name = name.substr(1, name.size() - 2);
    names.push_back(name);
    at = end + ticks;
  }
  return names;
}

std::string key_name(int32_t key) { return SDL_GetKeyName(key); }

TEST(Readme, ControlsSectionMatchesTheKeyBindings) {
  const std::vector<std::vector<std::string>> rows = readme_control_rows();
  ASSERT_FALSE(rows.empty()) << "README.md has no controls tables";
  // Phone keys: the row whose first cell names the action, with both its
  // keys and its pad button.
  std::map<std::string, std::vector<std::string>> phone;
  std::set<std::string> host_keys;
  for (const std::vector<std::string>& row : rows) {
    if (row.size() == 3 && row[0].find("(`") != std::string::npos) {
      const size_t open = row[0].find("(`");
      const std::string action = row[0].substr(open + 2, row[0].find("`)", open) - open - 2);
      std::vector<std::string> v = code_names(row[1]);
      for (const std::string& pad : code_names(row[2])) v.push_back("pad " + pad);
      phone[action] = v;
    } else if (row.size() == 2 && row[0] != " Keys ") {
      for (const std::string& k : code_names(row[0])) host_keys.insert(k);
    }
  }
  std::map<std::string, std::vector<std::string>> bound;
  for (const KeyAction& a : default_actions())
    bound[a.name] = {key_name(a.key1), key_name(a.key2), "pad " + pad_short_name(a.pad)};
  EXPECT_EQ(phone, bound);

  std::set<std::string> hotkeys;
  for (const HostHotkey& h : host_hotkeys())
    hotkeys.insert(std::string(h.modifier & KMOD_ALT ? "Alt+" : "") + key_name(h.key));
  EXPECT_EQ(host_keys, hotkeys);

  // What the section says about controls.cfg.
  std::ifstream in(std::string(TOVRA_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  const size_t at = readme.find("## Controls");
  const std::string section = readme.substr(at, readme.find("\n## ", at + 1) - at);
  for (const char* words : {"`controls.cfg`", "`--data-dir`", "beside the program", "shares the one file"})
    EXPECT_NE(section.find(words), std::string::npos) << words;
}

}  // namespace
