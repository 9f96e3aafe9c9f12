#include "host/shell/collection.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

#include "host/config/host_settings.h"
#include "host/present/display.h"
#include "host/shell/display_check.h"
#include "host/shell/game_host.h"
#include "host/shell/game_run.h"
#include "host/shell/process_exit.h"
#include "host/shell/runtime_init.h"
#include "runtime/app_descriptor.h"
#include "runtime/doja_runtime.h"
#include "runtime/heap_budget.h"

namespace tovra {

std::string nothing_to_run_text(const std::vector<GameVariant>& table, const CollectionOptions& o,
                                const std::vector<std::string>& dirs) {
  std::string text = "Nothing to run: no game build has its files";
  if (o.lang_given) text += " for --lang " + o.lang_text;
  text += " (put them under assets/ in one of the folders below, or name a folder with --asset-dir)\n";
  for (const GameVariant& row : table) {
    const std::vector<int32_t> languages =
        o.lang_given ? std::vector<int32_t>{o.lang} : std::vector<int32_t>{kLangJp, kLangEn};
    for (int32_t l : languages) {
      text += "  " + variant_choice_name(row, l) + ":";
      for (const std::string& line : variant_missing_files(row, l, dirs)) text += " " + line + ";";
      text += "\n";
    }
  }
  text += "Looked in: " + asset_search_places(dirs) + "\n";
  return text;
}

CollectionChoice choose_build(const std::vector<GameVariant>& table, const CollectionOptions& o) {
  CollectionChoice c;
  const int n = static_cast<int>(table.size());
  // Default choice.
  bool found = false;
  if (o.lang_given) {
    c.language = o.lang;
    for (int k = 0; k < n && !found; ++k)
      if (variant_available(table[static_cast<size_t>(k)], o.lang)) {
        c.title = k;
        found = true;
      }
  } else {
    for (int l = 0; l < 3 && !found; ++l)
      for (int k = 0; k < n && !found; ++k)
        if (variant_available(table[static_cast<size_t>(k)], l)) {
          c.title = k;
          c.language = l;
          found = true;
        }
  }
  c.default_found = found;
  if (!o.game.empty()) {
    const std::string& g = o.game;
    if (g == "qeb_jp" || g == "vyr_jp" || g == "qeb_en" || g == "vyr_en") {
      const int row = find_variant(table, g.substr(0, 3));
      if (row >= 0) {
        c.title = row;
        const bool en = g.substr(4) == "en";
        c.language = en ? kLangEn : (o.lang_given && o.lang == kLangJp ? kLangJp : kLangZh);
        c.proceed = en ? table[static_cast<size_t>(row)].en.compiled : table[static_cast<size_t>(row)].jp.compiled;
        c.exact = true;
      }
    } else {
      const int row = find_variant(table, g);
      if (row >= 0) {
        const GameVariant& v = table[static_cast<size_t>(row)];
        c.title = row;
        if (o.lang_given) {
          c.language = o.lang;
        } else {
          bool any = false;
          for (int l = 0; l < 3 && !any; ++l)
            if (variant_available(v, l)) {
              c.language = l;
              any = true;
            }
        }
        c.proceed = variant_build(v, c.language).compiled;
      }
    }
    c.decided = true;
  } else if (o.headless) {
    c.proceed = found;
    c.decided = true;
  }
  return c;
}

int run_collection(const CollectionOptions& o, const BuildDescriptors& builds) {
  // From the first wait on: a signal that comes before a game runs (in the
  // launcher, above all) ends the run as closing the window does, and one
  // that comes later ends the game at its first frame.
  install_signal_handlers();
  uint64_t budget = 0;
  std::string budget_refusal;
  if (!heap_budget_setting(budget, budget_refusal)) {
    std::cerr << budget_refusal << "\n";
    return 1;
  }
  if (!o.headless) {
    const std::string no_display = missing_display_line();
    if (!no_display.empty()) {
      std::cerr << no_display << "\n";
      return 1;
    }
  }
  // The folders searched for each build's files: --asset-dir first, then the program's own.
  std::vector<std::string> dirs;
  if (!o.asset_dir.empty()) dirs.push_back(o.asset_dir);
  if (char* base = SDL_GetBasePath()) {
    if (*base) dirs.push_back(base);
    SDL_free(base);
  }
  // Which builds are here, and which have their Chinese pack.
  std::vector<GameVariant> table = make_variant_table(builds);
  for (GameVariant& v : table) {
    probe_variant_build(v.jp, v.key + "_jp", dirs);
    probe_variant_build(v.en, v.key + "_en", dirs);
    v.zh_ready = probe_zh_pack(v.zh_pack, dirs);
    SDL_Log("TOVRA title=%s zh_pack_ready=%d", v.key.c_str(), v.zh_ready ? 1 : 0);
  }
  // The build to play: from the command line, or picked in the launcher.
  CollectionChoice c = choose_build(table, o);
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  if (!c.decided) c.proceed = run_launcher(table, c.title, c.language, window, renderer, dirs, o.max_frames);
  // A headless run exists to play: with nothing to play it is a failure, and
  // says what it looked for.
  if (o.headless && o.game.empty() && !c.proceed) {
    SDL_Log("TOVRA launcher exited without selecting a game (proceed=0, pick_title=%d)", c.title);
    std::cerr << nothing_to_run_text(table, o, dirs);
    return 1;
  }
  // Nothing picked: the launcher was closed.
  if (!c.proceed || c.title < 0 || c.title >= static_cast<int>(table.size())) {
    SDL_Log("TOVRA launcher exited without selecting a game (proceed=%d, pick_title=%d)", c.proceed ? 1 : 0,
            c.title);
    return 0;
  }
  const GameVariant& row = table[static_cast<size_t>(c.title)];
  const VariantBuild& build = variant_build(row, c.language);
  if (!build.compiled || !build.descriptor) {
    SDL_Log("TOVRA selected variant not compiled (title=%s, lang=%d)", row.key.c_str(), c.language);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    return 1;
  }
  // The overlay language follows the pick unless the command line named the build exactly.
  if (c.exact) {
    if (!o.lang_text.empty()) set_language_option(o.lang_text);
  } else if (c.language == kLangZh) {
    set_language_option("zh");
  } else if (c.language == kLangJp) {
    set_language_option("orig");
  }
  set_asset_search_dirs(dirs);
  const std::string jar = find_asset_in_search_dirs(build.jar_path, dirs);
  const std::string sp = find_asset_in_search_dirs(build.sp_path, dirs);
  const std::string title = variant_window_title(row, c.language);
  SDL_Log("TOVRA launching %s lang=%d (jar=%s, sp=%s)", row.key.c_str(), c.language, jar.c_str(), sp.c_str());
  // The runtime of the picked build, with the command line's settings.
  GameHost& host = game_host();
  auto rt = std::make_unique<DojaRuntime>();
  rt->set_host(&host);
  if (window && renderer) {
    host_display().window = window;
    host_display().renderer = renderer;
  }
  if (!o.data_dir.empty()) rt->data_dir = o.data_dir;
  if (!o.asset_dir.empty()) rt->asset_dir = o.asset_dir;
  set_touch_enabled(o.touch);
  rt->headless = o.headless ? 1 : 0;
  rt->fps = static_cast<uint32_t>(o.fps);
  rt->fast_forward = o.fast_forward ? 1 : 0;
  if (o.max_frames > 0) {
    rt->max_frames = o.max_frames;
    rt->dump_ppm_path.clear();
  }
  rt->app_descriptor = build.descriptor;
  CompiledBuild compiled;
  compiled.known = true;
  compiled.en = c.language == kLangEn;
  compiled.second_game = row.key == "vyr";
  set_compiled_build(compiled);
  // The build's own names: init_runtime searches the same folders, and says
  // which files --asset-dir did not hold.
  if (!init_runtime(*rt, build.jar_path, build.sp_path, o.scale, title)) {
    SDL_Log("TOVRA DojaRuntime::init FAILED for %s", row.key.c_str());
    rt.reset();
    return 1;
  }
  const int code = run_game_entries(*rt, build.descriptor, true);
  rt.reset();
  return code;
}

}  // namespace tovra
