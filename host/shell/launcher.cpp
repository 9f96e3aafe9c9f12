// The launcher: the window that lets the player pick a game and a language,
// drawn with its own block font, before the chosen build's runtime starts.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "host/present/window_fit.h"
#include "host/shell/process_exit.h"
#include "host/shell/variants.h"

namespace tovra {

namespace {

// 3x5 block glyphs, rows top first, 'X' lit.
struct Glyph {
  char ch;
  // Fifteen characters, read as row * 3 + column: 'A' is .X. / X.X / XXX / X.X / X.X from top to
  // bottom. A shorter string would be read past its end.
  const char* rows;
};
// Only capitals are listed, because glyph_rows turns small letters into capitals before it
// searches. A new character needs just one more entry here.
const Glyph kGlyphs[] = {
    {'A', ".X.X.XXXXX.XX.X"}, {'B', "XX.X.XXX.X.XXX."}, {'C', ".XXX..X..X...XX"}, {'D', "XX.X.XX.XX.XXX."},
    {'E', "XXXX..XX.X..XXX"}, {'F', "XXXX..XX.X..X.."}, {'G', ".XXX..X.XX.X.XX"}, {'H', "X.XX.XXXXX.XX.X"},
    {'I', "XXX.X..X..X.XXX"}, {'J', "..X..X..XX.X.X."}, {'K', "X.XX.XXX.X.XX.X"}, {'L', "X..X..X..X..XXX"},
    {'M', "X.XXXXX.XX.XX.X"}, {'N', "XX.X.XX.XX.XX.X"}, {'O', ".X.X.XX.XX.X.X."}, {'P', "XX.X.XXX.X..X.."},
    {'Q', ".X.X.XX.XXXX.XX"}, {'R', "XX.X.XXX.X.XX.X"}, {'S', ".XXX...X...XXX."}, {'T', "XXX.X..X..X..X."},
    {'U', "X.XX.XX.XX.XXXX"}, {'V', "X.XX.XX.XX.X.X."}, {'W', "X.XX.XX.XXXXX.X"}, {'X', "X.XX.X.X.X.XX.X"},
    {'Y', "X.XX.X.X..X..X."}, {'Z', "XXX..X.X.X..XXX"}, {'0', "XXXX.XX.XX.XXXX"}, {'1', ".X.XX..X..X.XXX"},
    {'2', "XXX..XXXXX..XXX"}, {'3', "XXX..XXXX..XXXX"}, {'4', "X.XX.XXXX..X..X"}, {'5', "XXXX..XXX..XXXX"},
    {'6', "XXXX..XXXX.XXXX"}, {'7', "XXX..X..X.X..X."}, {'8', "XXXX.XXXXX.XXXX"}, {'9', "XXXX.XXXX..XXXX"},
    {'-', "......XXX......"}, {':', "....X.....X...."}, {'/', "..X..X.X.X..X.."}, {'.', ".............X."},
    {'(', "..X.X..X..X...X"}, {')', "X...X..X..X.X.."}, {'[', "XX.X..X..X..XX."}, {']', ".XX..X..X..X.XX"},
    {'!', ".X..X..X.....X."}, {',', "..........X.X.."}, {'+', "....X.XXX.X...."}, {'<', "..X.X.X...X...X"},
    {'>', "X...X...X.X.X.."},
    // For the paths of the missing-files notice.
    {'_', "............XXX"}, {'\\', "X..X...X...X..X"}, {'?', "XXX..X.X.....X."}, {'=', "...XXX...XXX..."},
    {'\'', ".X..X.........."},
};

// Characters drawn without a glyph (a space draws nothing on purpose): a
// text the launcher shows must be readable whole.
uint64_t g_glyph_misses = 0;
// The whole string is kept, not just the character, so that the launcher text at fault can be
// found.
std::string g_last_missed_text;

const char* glyph_rows(char c);

// The notice's texts come from paths: a character without a glyph shows as
// "?" rather than as a gap that reads as another name.
std::string drawable(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c != ' ' && !glyph_rows(c)) c = '?';
  return out;
}

const char* glyph_rows(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kGlyphs)
    if (g.ch == c) return g.rows;
  return nullptr;
}

// Positions and sizes for one frame, in pixels. PX and PW bound the centred column that holds
// everything, BY, BH, BG and BW place the three language buttons, and LT, RG and RH place the game
// rows. Drawing and hit testing both take their rectangles from button() and row(), so a change
// here moves the picture and the clickable areas together.
struct Layout {
  int W, H, M, PW, PX, HU, HY, SU, LB, BY, BH, BG, BW, FU, FH, LT, AV, RG, RH;
  SDL_Rect button(int l) const { return {PX + l * (BW + BG), BY, BW, BH}; }
  SDL_Rect row(int k) const { return {PX, LT + k * (RG + RH), PW, RH}; }
};

Layout make_layout(SDL_Window* window, SDL_Renderer* renderer, int n) {
  Layout L{};
  SDL_GetRendererOutputSize(renderer, &L.W, &L.H);
  // If the renderer gives no usable size the window is asked, and after that 720 x 1280 stands in,
  // so the divisions below never start from zero.
  if ((L.W < 1 || L.H < 1) && window) SDL_GetWindowSize(window, &L.W, &L.H);
  if (L.W < 1) L.W = 720;
  if (L.H < 1) L.H = 1280;
  L.M = std::max(L.W / 20, 14);
  // A 540-pixel width gives a margin of 27 and a column of 486; the cap of 760 keeps the column
  // from stretching across a wide window.
  L.PW = std::min(L.W - 2 * L.M, 760);
  L.PX = (L.W - L.PW) / 2;
  L.HU = std::clamp(L.W / 140, 3, 6);
  L.HY = std::max(L.H / 26, 18);
  L.SU = std::max(L.HU - 1, 2);
  // Adds up the title, the key hint below it and a gap of at least 14 pixels, so that the buttons
  // start clear of both text lines at any size.
  L.LB = L.HY + 6 * L.HU + std::max(L.H / 36, 14) + 5 * L.SU;
  L.BY = L.LB + 4;
  L.BH = std::clamp(L.H / 11, 50, 82);
  L.BG = std::max(L.PW / 40, 8);
  // Two gaps are taken off before dividing by three: with a column of 486 and gaps of 12 each
  // button is 154 wide.
  L.BW = (L.PW - 2 * L.BG) / 3;
  L.FU = std::clamp(L.PW / 180, 2, 3);
  L.FH = std::max(L.H / 36, 18) + 14 * L.FU;
  L.LT = L.LB + L.BH + std::max(L.H / 32, 14) + 4;
  // What is left for the rows between the buttons and the footer. The floor of 140 applies in a
  // very low window, where rows may then run into the footer.
  L.AV = std::max(L.H - L.LT - L.FH - L.M, 140);
  L.RG = std::max(L.AV / 18, 14);
  const int g = n >= 2 ? n - 1 : 0;
  // The gaps come off first and the rest is shared out. At 540 x 900 with two games that is (620 -
  // 34) / 2 = 293, cut to 175, and the space saved goes to the notice under the rows. The max
  // keeps an empty table from dividing by zero.
  L.RH = std::clamp((L.AV - L.RG * g) / std::max(n, 1), 76, 175);
  return L;
}

// The far edges count as inside, one pixel more than SDL fills. The gaps, at least 8 pixels
// between buttons and 14 between rows, keep two areas from claiming the same point.
bool inside(const SDL_Rect& r, int x, int y) { return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h; }

void fill(SDL_Renderer* r, const SDL_Rect& rect, uint8_t cr, uint8_t cg, uint8_t cb) {
  SDL_SetRenderDrawColor(r, cr, cg, cb, 255);
  SDL_RenderFillRect(r, &rect);
}

// With `twice` a second frame is drawn two pixels further in, which marks the selected button or
// row.
void outline(SDL_Renderer* r, const SDL_Rect& rect, uint8_t cr, uint8_t cg, uint8_t cb, bool twice) {
  SDL_SetRenderDrawColor(r, cr, cg, cb, 255);
  SDL_RenderDrawRect(r, &rect);
  if (twice) {
    const SDL_Rect in{rect.x + 2, rect.y + 2, rect.w - 4, rect.h - 4};
    SDL_RenderDrawRect(r, &in);
  }
}

struct Rgb {
  uint8_t r, g, b;
};

void text(SDL_Renderer* r, const std::string& s, int x, int y, int unit, Rgb c) {
  draw_pixel_text(r, s, x, y, unit, c.r, c.g, c.b, 255);
}

int label_x(const SDL_Rect& box, const std::string& s, int unit) {
  // Each character takes 3 units plus 1 of spacing, and the last needs no spacing: "ENGLISH" at
  // unit 2 is (4 * 7 - 1) * 2 = 54 pixels. A text too wide for its box starts at the left edge
  // instead of before it.
  const int w = (4 * static_cast<int>(s.size()) - 1) * unit;
  const int half = (box.w - w) / 2;
  return half >= 1 ? box.x + half : box.x;
}

// `text` cut into lines of at most `width` characters, at a space where one
// is near the end.
std::vector<std::string> wrap(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string rest = text;
  // With at least 8 characters a line the cut below is at least 4, so each pass shortens the rest
  // and the loop ends.
  width = std::max<size_t>(width, 8);
  while (rest.size() > width) {
    size_t cut = rest.rfind(' ', width);
    // A space in the first half of the line would leave it too short, so the word is split
    // instead. At width 8, "looked in: saves" becomes "looked", "in: save" and "s": the space at 6
    // is used, the one at 3 in the remainder is not.
    if (cut == std::string::npos || cut < width / 2) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  }
  // The remainder is added even when empty, so an empty text gives one empty line and not none.
  lines.push_back(rest);
  return lines;
}

void draw_notice(SDL_Renderer* r, const Layout& L, int n, const std::vector<std::string>& notice, bool alert) {
  if (notice.empty()) return;
  const int unit = L.FU;
  const int step = 5 * unit + 5;
  // A character is 4 units wide, so a column of 486 at unit 2 holds 60 of them.
  const size_t width = static_cast<size_t>(std::max(L.PW / (4 * unit), 1));
  // The notice begins one gap below the last row. It has no scrolling: the first line that would
  // reach the footer ends the drawing, and the lines after it are dropped.
  int y = L.LT + n * (L.RG + L.RH);
  const int bottom = L.H - L.FH;
  const Rgb colour = alert ? Rgb{255, 130, 120} : Rgb{200, 150, 150};
  for (const std::string& item : notice)
    for (const std::string& line : wrap(drawable(item), width)) {
      if (y + 5 * unit > bottom) return;
      text(r, line, L.PX, y, unit, colour);
      y += step;
    }
}

void draw_launcher(SDL_Renderer* r, const Layout& L, const std::vector<GameVariant>& table, int title, int language) {
  SDL_SetRenderDrawColor(r, 10, 16, 32, 255);
  SDL_RenderClear(r);
  text(r, "TOVRA COLLECTION", L.PX, L.HY, L.HU, {96, 200, 255});
  text(r, "L/R: LANG  U/D: GAME  ENTER: PLAY", L.PX, L.HY + 6 * L.HU + 4, L.SU, {160, 185, 220});
  static const char* kShort[3] = {"ZH", "JP", "EN"};
  static const char* kLong[3] = {"CHINESE", "JAPANESE", "ENGLISH"};
  // `title` is used as an index unchecked; run_launcher and draw_launcher_frame clamp it and make
  // sure that the table is not empty.
  const GameVariant& cur = table[static_cast<size_t>(title)];
  for (int l = 0; l < 3; ++l) {
    const SDL_Rect b = L.button(l);
    // The buttons show which languages the selected game can be played in, while the rows further
    // down show which games can be played in the selected language. Changing either selection can
    // therefore recolour the other group.
    const bool sel = l == language, avail = variant_available(cur, l);
    if (sel) fill(r, b, 32, 68, 116);
    else fill(r, b, 16, 26, 48);
    if (sel) outline(r, b, 110, 215, 255, true);
    else outline(r, b, 48, 96, 150, false);
    // The short and the long name are stacked with 6 pixels between them and centred in the
    // button. A height of 81 gives units 3 and 2 and a top offset of (81 - 10 - 15 - 6) / 2 = 25.
    const int U1 = std::clamp(L.BH / 22, 2, 4);
    const int U2 = std::clamp(std::min(L.BH / 28, (L.PW - 2 * L.BG) / 132), 2, 3);
    const int T = std::max((L.BH - 5 * U2 - 5 * U1 - 6) / 2, 4);
    const Rgb c1 = !avail ? Rgb{135, 140, 155} : sel ? Rgb{255, 255, 255} : Rgb{210, 225, 255};
    const Rgb c2 = !avail ? Rgb{210, 105, 105} : sel ? Rgb{140, 240, 190} : Rgb{150, 185, 210};
    text(r, kShort[l], label_x(b, kShort[l], U1), L.BY + T, U1, c1);
    text(r, kLong[l], label_x(b, kLong[l], U2), L.BY + T + 5 * U1 + 6, U2, c2);
  }
  for (size_t k = 0; k < table.size(); ++k) {
    const SDL_Rect row = L.row(static_cast<int>(k));
    const bool sel = static_cast<int>(k) == title;
    const bool avail = variant_available(table[k], language);
    if (sel) fill(r, row, 26, 48, 88);
    else fill(r, row, 16, 26, 50);
    if (sel) outline(r, row, 88, 188, 255, true);
    else outline(r, row, 48, 100, 160, false);
    // The text unit follows both the row's height and the column's width, so a low or a narrow
    // window shrinks it. A row of 175 in a column of 486 gives unit 4 for the title and 3 for the
    // two lines below.
    const int TU = std::clamp(std::min(L.RH / 26, L.PW / 100), 2, 4);
    const int TU2 = std::max(TU - 1, 2);
    const int T0 = std::max((L.RH - 5 * TU - 10 * TU2 - 14) / 2, 10);
    const int x = row.x + 18;
    text(r, variant_window_title(table[k], language), x, row.y + T0, TU,
         avail ? Rgb{245, 250, 255} : Rgb{140, 145, 160});
    text(r, table[k].full_title, x, row.y + T0 + 5 * TU + 6, TU2, {160, 190, 230});
    text(r, variant_status_text(table[k], language), x, row.y + T0 + 5 * TU + 5 * TU2 + 12, TU2,
         avail ? Rgb{110, 220, 160} : Rgb{230, 100, 100});
  }
  text(r, "NOTE: ZH + JP SHARE ONE SAVE FILE.", L.PX, L.H - L.FH + 4, L.FU, {155, 185, 220});
  text(r, "EN USES A SEPARATE SAVE (FAN EN ROM).", L.PX, L.H - L.FH + 5 * L.FU + 9, L.FU, {155, 185, 220});
}

}  // namespace

// Draws one line with no wrapping or clipping; x and y are its top left corner. It leaves the
// renderer's draw colour changed, so callers must set their own before drawing anything else.
void draw_pixel_text(SDL_Renderer* renderer, const std::string& s, int32_t x, int32_t y, int32_t unit, uint8_t r,
                     uint8_t g, uint8_t b, uint8_t a) {
  SDL_SetRenderDrawColor(renderer, r, g, b, a);
  for (size_t i = 0; i < s.size(); ++i) {
    const char* rows = glyph_rows(s[i]);
    if (!rows) {
      if (s[i] != ' ') {
        // Counts drawings, not distinct characters: the same missing glyph adds one each time the
        // text is drawn. The position still moves on, so a gap of one character stays.
        ++g_glyph_misses;
        g_last_missed_text = s;
      }
      continue;
    }
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (rows[row * 3 + col] == 'X') {
          // Position follows the character's index: at unit 3, column 2 of the second character
          // lies 3 * (4 * 1 + 2) = 18 pixels to the right of x.
          const SDL_Rect cell{x + unit * (4 * static_cast<int>(i) + col), y + unit * row, unit, unit};
          SDL_RenderFillRect(renderer, &cell);
        }
  }
}

// The count runs from the program's start and is not reset by reading it; last_text may be null
// when only the number is wanted.
uint64_t launcher_glyph_misses(std::string* last_text) {
  if (last_text) *last_text = g_last_missed_text;
  return g_glyph_misses;
}

// The notice of a pair that cannot be played: what is missing, then where it
// was looked for.
std::vector<std::string> launcher_notice(const GameVariant& row, int32_t language, const std::vector<std::string>& dirs,
                                         bool alert) {
  std::vector<std::string> lines = variant_missing_files(row, language, dirs);
  // No missing files means that the pair can be played, so neither the heading nor the search
  // places are added and draw_notice has nothing to draw.
  if (lines.empty()) return lines;
  if (alert) lines.insert(lines.begin(), "cannot play " + variant_choice_name(row, language) + ":");
  lines.push_back("looked in: " + asset_search_places(dirs));
  return lines;
}

// Draws one frame outside the launcher's loop. With no window passed on, the layout's size comes
// from the renderer alone, out-of-range selections are clamped, and presenting is left to the
// caller.
void draw_launcher_frame(SDL_Renderer* renderer, const std::vector<GameVariant>& table, int32_t title, int32_t language,
                         const std::vector<std::string>& notice, bool alert) {
  if (table.empty()) return;
  const int n = static_cast<int>(table.size());
  const Layout L = make_layout(nullptr, renderer, n);
  draw_launcher(renderer, L, table, std::clamp(title, 0, n - 1), std::clamp(language, 0, 2));
  draw_notice(renderer, L, n, notice, alert);
}

// Device indexes shift as controllers come and go, so the whole list is closed and opened again
// instead of being patched. The list owns its handles, and the caller closes the last set.
void reopen_launcher_controllers(std::vector<_SDL_GameController*>& list) {
  for (SDL_GameController* c : list)
    if (c) SDL_GameControllerClose(c);
  list.clear();
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i)
    if (SDL_IsGameController(i))
      if (SDL_GameController* c = SDL_GameControllerOpen(i)) list.push_back(c);
}

// On true the caller takes over the window and the renderer, and SDL stays running. On false both
// outputs are null. `title` and `language` carry the first selection in and the last one out, even
// if the player leaves without choosing.
bool run_launcher(const std::vector<GameVariant>& table, int32_t& title, int32_t& language, SDL_Window*& window_out,
                  SDL_Renderer*& renderer_out, const std::vector<std::string>& dirs, int32_t max_frames) {
  window_out = nullptr;
  renderer_out = nullptr;
  if (table.empty()) return false;
  if (SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_Log("TOVRA Launcher SDL_Init failed: %s", SDL_GetError());
    return false;
  }
  // 540 × 900 does not fit every screen (1280 × 800 among them): a window
  // whose title bar is off the screen cannot even be moved.
  const WindowPlace place = place_new_window(540, 900);
  // Shown only once its renderer exists: an OpenGL renderer makes the
  // window anew, and a shown one would flash up, vanish and come back.
  SDL_Window* window = SDL_CreateWindow("tovra_collection (QeB + VyR)", place.x, place.y, place.w, place.h,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window) {
    SDL_Log("TOVRA Launcher SDL_CreateWindow failed: %s", SDL_GetError());
    return false;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // Without an accelerated renderer the software one is tried, so the launcher still opens on a
  // machine with no usable graphics driver.
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    SDL_Log("TOVRA Launcher SDL_CreateRenderer failed: %s", SDL_GetError());
    SDL_DestroyWindow(window);
    return false;
  }
  SDL_ShowWindow(window);
  // The frame's size is known once the window is shown.
  fit_window_frame(window, 540, 900);
  std::vector<SDL_GameController*> controllers;
  reopen_launcher_controllers(controllers);

  const int n = static_cast<int>(table.size());
  title = std::clamp(title, 0, n - 1);
  language = std::clamp(language, 0, 2);
  int stick_y = 0, stick_x = 0;
  bool leaving = false, picked = false;
  // A confirm on a pair that cannot be played answers with what is missing
  // and where it was looked for, until the selection changes.
  int alert_title = -1, alert_language = -1;
  // Only a playable pair sets `picked`. `leaving` on its own means that the player backed out, and
  // the code after the loop tells the two apart by `picked`.
  auto confirm = [&] {
    const GameVariant& row = table[static_cast<size_t>(title)];
    if (variant_available(row, language)) {
      leaving = picked = true;
      return;
    }
    alert_title = title;
    alert_language = language;
    const std::vector<std::string> notice = launcher_notice(row, language, dirs, true);
    std::string line = "TOVRA launcher:";
    // The heading and the first missing file follow after a space, later entries after "; ", which
    // puts the whole notice on one log line.
    for (size_t i = 0; i < notice.size(); ++i) line += (i < 2 ? " " : "; ") + notice[i];
    SDL_Log("%s", line.c_str());
  };
  // Adding n first keeps the left side of % from going negative: with two games, up from 0 gives
  // (2 + 0 - 1) % 2 = 1. This holds for the steps of 1 and -1 used below.
  auto move_title = [&](int d) { title = (n + title + d) % n; };
  auto move_lang = [&](int d) { language = (language + d + 3) % 3; };

  int32_t frames = 0;
  while (!leaving) {
    // A signal (SIGINT, SIGTERM, or SIGHUP as the terminal closes) ends the
    // wait as closing the window does.
    if (quit_requested.load()) break;
    // The frame limit ends a run that waits here as closing the window does.
    if (max_frames > 0 && frames >= max_frames) {
      SDL_Log("TOVRA launcher: the frame limit of %d frames was reached before a game was chosen", max_frames);
      break;
    }
    // Made anew for each frame, so a resized window is followed, and clicks are tested against the
    // same rectangles that this pass draws.
    const Layout L = make_layout(window, renderer, n);
    SDL_Event ev;
    while (!leaving && SDL_PollEvent(&ev)) {
      // Stays negative unless this event is a click or a tap, which is what the test after the
      // switch relies on.
      int px = -1, py = -1;
      switch (ev.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: leaving = true; break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED: reopen_launcher_controllers(controllers); break;
        case SDL_KEYDOWN:
          switch (ev.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_SPACE:
            case SDLK_z: confirm(); break;
            case SDLK_ESCAPE:
            case SDLK_AC_BACK: leaving = true; break;
            case SDLK_a:
            case SDLK_LEFT: move_lang(-1); break;
            case SDLK_d:
            case SDLK_RIGHT: move_lang(1); break;
            case SDLK_s:
            case SDLK_DOWN: move_title(1); break;
            case SDLK_w:
            case SDLK_UP: move_title(-1); break;
            default: break;
          }
          break;
        case SDL_CONTROLLERBUTTONDOWN:
          switch (ev.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP: move_title(-1); break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: move_title(1); break;
            case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: move_lang(-1); break;
            case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: move_lang(1); break;
            case SDL_CONTROLLER_BUTTON_A:
            case SDL_CONTROLLER_BUTTON_START: confirm(); break;
            case SDL_CONTROLLER_BUTTON_B:
            case SDL_CONTROLLER_BUTTON_BACK: leaving = true; break;
            default: break;
          }
          break;
        case SDL_CONTROLLERAXISMOTION: {
          const int v = ev.caxis.value;
          // Tilts of up to 16000 either way count as centred, so a stick at rest with a little
          // drift does nothing.
          const int dir = v < -16000 ? -1 : v > 16000 ? 1 : 0;
          if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            // A held stick moves the selection once: the readings 20000, 25000, 3000, 20000 make
            // two moves, as only the change from centre counts. Swinging straight to the other
            // side also moves.
            if (dir != 0 && dir != stick_y) move_title(dir);
            stick_y = dir;
          } else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            if (dir != 0 && dir != stick_x) move_lang(dir);
            stick_x = dir;
          }
          break;
        }
        case SDL_MOUSEBUTTONUP:
          if (ev.button.button == SDL_BUTTON_LEFT) {
            px = ev.button.x;
            py = ev.button.y;
          }
          break;
        case SDL_FINGERUP:
          // SDL gives finger positions as fractions of the window, so 0.5 at a width of 540
          // becomes 270.
          px = static_cast<int>(ev.tfinger.x * static_cast<float>(L.W));
          py = static_cast<int>(ev.tfinger.y * static_cast<float>(L.H));
          break;
        default: break;
      }
      if (px >= 0 && py >= 0) {
        bool on_button = false;
        for (int l = 0; l < 3 && !on_button; ++l)
          if (inside(L.button(l), px, py)) {
            // A language button only selects, whereas a game row selects and confirms at once. The
            // language is therefore chosen first when using a mouse or a finger.
            language = l;
            on_button = true;
          }
        for (int k = 0; k < n && !on_button; ++k)
          if (inside(L.row(k), px, py)) {
            title = k;
            on_button = true;
            confirm();
          }
      }
    }
    // A choice or a cancel in the event loop skips the drawing, so no further frame appears before
    // the launcher ends.
    if (leaving) break;
    draw_launcher(renderer, L, table, title, language);
    // The stronger form of the notice needs both parts of the refused pair to match, so moving to
    // another game or language brings back the plain one.
    const bool alert = alert_title == title && alert_language == language;
    draw_notice(renderer, L, n, launcher_notice(table[static_cast<size_t>(title)], language, dirs, alert), alert);
    SDL_RenderPresent(renderer);
    ++frames;
    // The software renderer is created without vsync; this rest keeps the loop from running a
    // processor core flat out.
    SDL_Delay(16);
  }
  // The controller handles are closed whichever way the loop ended; only the window and the
  // renderer can outlive the launcher.
  for (SDL_GameController* c : controllers) SDL_GameControllerClose(c);
  if (picked) {
    window_out = window;
    renderer_out = renderer;
    return true;
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return false;
}

}  // namespace tovra
