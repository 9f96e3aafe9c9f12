// Hostile inputs: how long a reader takes to refuse or cut them. A 35-byte
// GIF claiming a 65,535 x 65,535 screen, and a deflated JAR entry whose
// header claims 0xFFFFFFFF bytes while it inflates past the entry cap.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/gfx/images.h"
#include "runtime/io/jar.h"
#include "tools/fixtures/zip_writer.h"

namespace {

// Header, a two-entry global table, a frame of the same size, two LZW bytes.
std::vector<uint8_t> huge_screen_gif() {
  return {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF,
          0xFF, 0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
}

void BM_GifHugeScreen(benchmark::State& state) {
  const std::vector<uint8_t> gif = huge_screen_gif();  // 35 bytes
  for (auto _ : state) {
    tovra::ImageData img;
    tovra::PaletteData pal;
    benchmark::DoNotOptimize(tovra::decode_gif(gif.data(), gif.size(), img, pal));
  }
  state.counters["bytes"] = static_cast<double>(gif.size());
}

void BM_JarEntryClaimingFourGigabytes(benchmark::State& state) {
  const std::vector<uint8_t> zeros(tovra::kMaxJarEntryBytes * 2, 0);
  tovra::fixtures::ZipEntry e;
  e.name = "big";
  e.data = tovra::fixtures::raw_deflate(zeros);
  e.raw = true;
  e.uncompressed_size = 0xFFFFFFFFu;
  tovra::fixtures::ZipWriter z;
  z.add(e);
  const std::vector<uint8_t> archive = z.finish();
  for (auto _ : state) {
    tovra::StreamData s;
    tovra::jar_inflate_entry(archive.data(), archive.size(), "big", s);
    benchmark::DoNotOptimize(s.bytes.data());
  }
  state.counters["entry_mb"] = static_cast<double>(tovra::kMaxJarEntryBytes) / (1 << 20);
}

BENCHMARK(BM_GifHugeScreen);
BENCHMARK(BM_JarEntryClaimingFourGigabytes)->Unit(benchmark::kMillisecond);

}  // namespace
