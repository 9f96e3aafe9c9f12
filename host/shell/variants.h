// The collection program's table of game builds, the asset search, and the
// launcher window in which the player picks a title and a language.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct _SDL_GameController;

namespace tovra {

struct AppDescriptor;

struct VariantBuild {
  bool compiled = false;
  bool ready = false;
  std::string jar_path;
  std::string sp_path;
  const AppDescriptor* descriptor = nullptr;
};

struct GameVariant {
  std::string key;
  std::string jp_title;
  std::string en_title;
  std::string full_title;
  std::string zh_pack;
  bool zh_ready = false;
  VariantBuild jp;
  VariantBuild en;
};

// Launch languages: 0 JP build with the Chinese overlay, 1 JP build, 2 EN build.
inline constexpr int kLangZh = 0, kLangJp = 1, kLangEn = 2;

// The entry points of the four builds linked into a program; a null entry
// marks a build that is not part of it.
struct BuildDescriptors {
  const AppDescriptor* qeb_jp = nullptr;
  const AppDescriptor* qeb_en = nullptr;
  const AppDescriptor* vyr_jp = nullptr;
  const AppDescriptor* vyr_en = nullptr;
  // Builds marked compiled even without entry points.
  bool all_compiled = false;
};

std::vector<GameVariant> make_variant_table(const BuildDescriptors& builds);
std::string find_asset_in_search_dirs(const std::string& path, const std::vector<std::string>& dirs);
void probe_variant_build(VariantBuild& build, const std::string& name, const std::vector<std::string>& dirs);
bool probe_zh_pack(const std::string& file_name, const std::vector<std::string>& dirs);
int32_t find_variant(const std::vector<GameVariant>& table, const std::string& key);
std::string variant_window_title(const GameVariant& row, int32_t language);
bool variant_available(const GameVariant& row, int32_t language);
const VariantBuild& variant_build(const GameVariant& row, int32_t language);
// The status line of a title row for a language.
std::string variant_status_text(const GameVariant& row, int32_t language);
// Build names as the command line writes them: "qeb_jp", "vyr_en"; the
// overlay language is the JP build's.
std::string variant_build_name(const GameVariant& row, int32_t language);
// The same with " with ZH" for the overlay language: what a player picks.
std::string variant_choice_name(const GameVariant& row, int32_t language);
// Where the asset search looks, in its order: the search directories, then
// the working folder (a path found in none is tried from there).
std::string asset_search_places(const std::vector<std::string>& dirs);
// What keeps a (row, language) pair from being played: one line per missing
// piece ("not found: assets/..."), each file as the search looks for it;
// empty when the pair is available.
std::vector<std::string> variant_missing_files(const GameVariant& row, int32_t language,
                                               const std::vector<std::string>& dirs);

// `dirs`: the search directories, named in the notice of a pair that cannot
// be played. `max_frames` (0: none) ends the wait after that many frames
// with no pick, as closing the window does.
bool run_launcher(const std::vector<GameVariant>& table, int32_t& title, int32_t& language, SDL_Window*& window_out,
                  SDL_Renderer*& renderer_out, const std::vector<std::string>& dirs = {}, int32_t max_frames = 0);
// One frame of the launcher in a renderer: `notice` lines, when any, under
// the title rows; `alert` draws them as the answer to a refused confirm.
void draw_launcher_frame(SDL_Renderer* renderer, const std::vector<GameVariant>& table, int32_t title, int32_t language,
                         const std::vector<std::string>& notice, bool alert);
// The lines the launcher shows under its rows for a pair that cannot be
// played (empty for one that can); `alert` heads them as the answer to a
// confirm.
std::vector<std::string> launcher_notice(const GameVariant& row, int32_t language, const std::vector<std::string>& dirs,
                                         bool alert);
// How many characters the launcher's texts have asked for without a glyph,
// and the last such text.
uint64_t launcher_glyph_misses(std::string* last_text);
void draw_pixel_text(SDL_Renderer* renderer, const std::string& text, int32_t x, int32_t y, int32_t unit, uint8_t r,
                     uint8_t g, uint8_t b, uint8_t a);
void reopen_launcher_controllers(std::vector<_SDL_GameController*>& list);

}  // namespace tovra
