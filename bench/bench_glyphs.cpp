// Glyph drawing with a warm cache (every glyph cached) and a cold one (the
// cache emptied before each line, so every glyph is rasterised again), at 1x
// on the 240x240 text layer and at HD scale 3 on the 720x720 one. Fonts come
// from the system's fonts folder, as on a machine without game fonts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/gfx/font_manager.h"
#include "runtime/gfx/text.h"

namespace {

// One line of game text: kana, kanji, full-width and ASCII.
const std::string kLine = "\xE3\x83\x90\xE3\x83\x88\xE3\x83\xAB\xE9\x96\x8B\xE5\xA7\x8B! HP 120/120 "
                          "\xE3\x83\x81\xE3\x83\x83\xE3\x83\x97\xE3\x82\x92\xE9\x81\xB8\xE6\x8A\x9E";

tovra::FontManager& fonts() {
  static tovra::FontManager fm;
  fm.load_fonts("", "");
  return fm;
}

size_t code_points(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

void draw(benchmark::State& state, int32_t scale, bool cold) {
  tovra::FontManager& fm = fonts();
  const int list = scale < 2 ? tovra::FontManager::kPixel : tovra::FontManager::kHd;
  if (fm.entries(list).empty()) {
    state.SkipWithError("no system font found");
    return;
  }
  const int32_t side = 240 * scale;
  std::vector<uint32_t> layer(size_t(side) * side, 0);
  tovra::draw_text_argb(fm, layer.data(), side, side, kLine, 0, 20 * scale, 0xFFFFFFFF, true, scale);
  for (auto _ : state) {
    if (cold) fm.clear_glyph_cache(list);
    tovra::draw_text_argb(fm, layer.data(), side, side, kLine, 0, 20 * scale, 0xFFFFFFFF, true, scale);
    benchmark::DoNotOptimize(layer.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(code_points(kLine)));
  state.SetLabel(fm.current_font_name(list));
}

void BM_Text1xWarm(benchmark::State& s) { draw(s, 1, false); }
void BM_Text1xCold(benchmark::State& s) { draw(s, 1, true); }
void BM_TextHd3Warm(benchmark::State& s) { draw(s, 3, false); }
void BM_TextHd3Cold(benchmark::State& s) { draw(s, 3, true); }

}  // namespace

BENCHMARK(BM_Text1xWarm);
BENCHMARK(BM_Text1xCold);
BENCHMARK(BM_TextHd3Warm);
BENCHMARK(BM_TextHd3Cold);
