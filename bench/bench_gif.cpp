// GIF decoding: the runtime's decoder against giflib on the same files.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <chrono>
#include <cstring>

#include "runtime/gfx/images.h"
#include "tools/fixtures/gif_encoder.h"

namespace {

using tovra::fixtures::GifFile;

std::vector<uint8_t> make_file(int w, int h, int bits, bool interlaced) {
  GifFile s;
  s.width = w;
  s.height = h;
  s.global_bits = bits;
  for (int i = 0; i < (1 << bits); ++i) s.global_table.push_back(static_cast<uint32_t>(i) * 0x010203u);
  tovra::fixtures::GifFrame f = tovra::fixtures::pattern_frame(w, h, 1 << bits, 5);
  f.interlaced = interlaced;
  s.frames.push_back(f);
  return tovra::fixtures::encode_gif(s);
}

struct File {
  const char* name;
  std::vector<uint8_t> bytes;
};

const std::vector<File>& files() {
  static const std::vector<File> f = {
      {"screen_240x240_8bit", make_file(240, 240, 8, false)},
      {"screen_240x240_4bit_interlaced", make_file(240, 240, 4, true)},
      {"sheet_128x96_5bit", make_file(128, 96, 5, false)},
      {"sprite_16x16_2bit", make_file(16, 16, 2, false)},
  };
  return f;
}

struct MemReader {
  const std::vector<uint8_t>* data;
  size_t pos;
};
int read_mem(GifFileType* gif, GifByteType* buf, int n) {
  auto* r = static_cast<MemReader*>(gif->UserData);
  size_t take = std::min(r->data->size() - r->pos, static_cast<size_t>(n));
  std::memcpy(buf, r->data->data() + r->pos, take);
  r->pos += take;
  return static_cast<int>(take);
}

void decode_giflib(const std::vector<uint8_t>& bytes) {
  MemReader r{&bytes, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&r, read_mem, &err);
  if (!gif) return;
  DGifSlurp(gif);
  benchmark::DoNotOptimize(gif->SavedImages);
  DGifCloseFile(gif, &err);
}

void decode_runtime(const std::vector<uint8_t>& bytes) {
  tovra::ImageData img;
  tovra::PaletteData pal;
  tovra::decode_gif(bytes.data(), bytes.size(), img, pal);
  benchmark::DoNotOptimize(img.indices.data());
}

void BM_Runtime(benchmark::State& state) {
  const File& f = files()[static_cast<size_t>(state.range(0))];
  state.SetLabel(f.name);
  for (auto _ : state) decode_runtime(f.bytes);
}
void BM_Giflib(benchmark::State& state) {
  const File& f = files()[static_cast<size_t>(state.range(0))];
  state.SetLabel(f.name);
  for (auto _ : state) decode_giflib(f.bytes);
}

// Both decoders in turn on the same file; the counter `ratio` is the
// runtime's time over giflib's (below 1: the runtime is faster).
void BM_Ratio(benchmark::State& state) {
  const File& f = files()[static_cast<size_t>(state.range(0))];
  state.SetLabel(f.name);
  using clock = std::chrono::steady_clock;
  clock::duration ours{}, theirs{};
  for (auto _ : state) {
    auto a = clock::now();
    decode_runtime(f.bytes);
    auto b = clock::now();
    decode_giflib(f.bytes);
    auto c = clock::now();
    ours += b - a;
    theirs += c - b;
  }
  state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
}

BENCHMARK(BM_Runtime)->DenseRange(0, 3);
BENCHMARK(BM_Giflib)->DenseRange(0, 3);
BENCHMARK(BM_Ratio)->DenseRange(0, 3);

}  // namespace
