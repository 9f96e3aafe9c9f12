// GIF decoding: the runtime's decoder against giflib on the same files: four
// made-up screens and sheets, and every distinct GIF of both games' generated
// cartridges (their JARs' entries, nested JARs included, and their
// ScratchPads; BM_CartridgeGifs).
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_set>
#include <string>

#include "runtime/gfx/images.h"
#include "runtime/io/jar.h"
#include "runtime/peers.h"
#include "tools/fixtures/gif_encoder.h"
#include "tools/fixtures/qeb_cartridge.h"
#include "tools/fixtures/vyr_cartridge.h"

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

uint32_t u16(const uint8_t* p) { return p[0] | p[1] << 8; }

// The length of the GIF file starting at `p` (through its trailer), or 0
// when its blocks run past `n` bytes.
size_t gif_length(const uint8_t* p, size_t n) {
  if (n < 13) return 0;
  size_t at = 13;
  if (p[10] & 0x80) at += 3u << ((p[10] & 7) + 1);
  const auto sub_blocks = [&] {
    while (at < n && p[at] != 0) at += 1u + p[at];
    ++at;
  };
  while (at < n) {
    if (p[at] == 0x3B) return at + 1;
    if (p[at] == 0x21) {
      at += 2;
    } else if (p[at] == 0x2C && n - at >= 10) {
      const uint8_t packed = p[at + 9];
      at += 10;
      if (packed & 0x80) at += 3u << ((packed & 7) + 1);
      ++at;  // the code size
    } else {
      return 0;
    }
    sub_blocks();
  }
  return 0;
}

// Every GIF in a file's bytes, and in the entries of the zip archives in it
// (the local headers walked): a JAR, a JAR in a JAR, a ScratchPad's blocks.
void find_gifs(const std::vector<uint8_t>& b, std::unordered_set<std::string>& found) {
  for (size_t i = 0; i + 6 <= b.size(); ++i) {
    if (std::memcmp(b.data() + i, "GIF8", 4) == 0) {
      if (const size_t n = gif_length(b.data() + i, b.size() - i)) found.emplace(reinterpret_cast<const char*>(b.data() + i), n);
    } else if (b.size() - i >= 30 && std::memcmp(b.data() + i, "PK\x03\x04", 4) == 0) {
      const std::string name(reinterpret_cast<const char*>(b.data() + i + 30),
                             std::min<size_t>(u16(b.data() + i + 26), b.size() - i - 30));
      tovra::StreamData entry;
      if (u16(b.data() + i + 8) == 8 && tovra::jar_inflate_entry(b.data() + i, b.size() - i, name, entry))
        find_gifs(entry.bytes, found);
    }
  }
}

std::vector<File> cartridge_gifs() {
  std::unordered_set<std::string> found;
  namespace q = tovra::fixtures::qeb_cartridge;
  namespace v = tovra::fixtures::vyr_cartridge;
  for (const auto& c : {q::build(q::Form::Installed, q::Build::Jp), q::build(q::Form::Installed, q::Build::En)}) {
    find_gifs(c.jar, found);
    find_gifs(c.sp, found);
  }
  for (const auto& c : {v::build(v::Form::Installed, v::Build::Jp), v::build(v::Form::Installed, v::Build::En)}) {
    find_gifs(c.jar, found);
    find_gifs(c.sp, found);
  }
  std::vector<File> out;
  for (const std::string& g : found) out.push_back({"cartridge", std::vector<uint8_t>(g.begin(), g.end())});
  // In a stable order, whatever the set's.
  std::sort(out.begin(), out.end(), [](const File& a, const File& b) {
    return a.bytes.size() != b.bytes.size() ? a.bytes.size() > b.bytes.size()
                                            : std::lexicographical_compare(a.bytes.begin(), a.bytes.end(), b.bytes.begin(), b.bytes.end());
  });
  return out;
}

// A cartridge GIF's screen and size.
std::string label_of(const File& f) {
  return std::to_string(u16(f.bytes.data() + 6)) + "x" + std::to_string(u16(f.bytes.data() + 8)) + "_" +
         std::to_string(f.bytes.size()) + "B";
}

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

// Every cartridge GIF each iteration, each timed apart with both decoders.
// A file's ratio is the median of its times with the runtime over the median
// with giflib (medians: one decode takes microseconds, and a preempted one
// must not stand for the file); `worst_ratio` is the highest of them, the
// label names that file, `ratio` is the sum of the medians over the other
// sum.
void BM_CartridgeGifs(benchmark::State& state) {
  static const std::vector<File> gifs = cartridge_gifs();
  using clock = std::chrono::steady_clock;
  std::vector<std::vector<double>> ours(gifs.size()), theirs(gifs.size());
  for (auto _ : state) {
    for (size_t i = 0; i < gifs.size(); ++i) {
      auto a = clock::now();
      decode_runtime(gifs[i].bytes);
      auto b = clock::now();
      decode_giflib(gifs[i].bytes);
      auto c = clock::now();
      ours[i].push_back(std::chrono::duration<double>(b - a).count());
      theirs[i].push_back(std::chrono::duration<double>(c - b).count());
    }
  }
  const auto median = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  double worst = 0, all_ours = 0, all_theirs = 0;
  size_t worst_at = 0;
  for (size_t i = 0; i < gifs.size(); ++i) {
    const double o = median(ours[i]), t = median(theirs[i]);
    all_ours += o;
    all_theirs += t;
    if (t > 0 && o / t > worst) {
      worst = o / t;
      worst_at = i;
    }
  }
  state.counters["files"] = static_cast<double>(gifs.size());
  state.counters["worst_ratio"] = worst;
  state.counters["ratio"] = all_theirs > 0 ? all_ours / all_theirs : 0;
  if (!gifs.empty()) state.SetLabel("worst " + label_of(gifs[worst_at]));
}

BENCHMARK(BM_Runtime)->DenseRange(0, 3);
BENCHMARK(BM_Giflib)->DenseRange(0, 3);
BENCHMARK(BM_Ratio)->DenseRange(0, 3);
BENCHMARK(BM_CartridgeGifs)->Unit(benchmark::kMicrosecond);

}  // namespace
