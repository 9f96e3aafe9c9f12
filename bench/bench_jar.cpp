// Reading every entry of a JAR as the games read their resources
// (read_jar_entry by name), beside a plain zlib reader reading the same
// entries of the same file, also held open, from its central directory: each
// game's generated JAR and an archive of 200 entries. The goal is a ratio of
// at most 1.2.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/jar.h"
#include "tools/fixtures/zip_writer.h"

namespace {

uint32_t u16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

struct Listed {
  std::string name;
  uint64_t local = 0;
  uint32_t c = 0, u = 0, method = 0;
};

// The central directory of a whole archive.
std::vector<Listed> directory(const std::vector<uint8_t>& z) {
  std::vector<Listed> out;
  if (z.size() < 22) return out;
  const uint8_t* end = z.data() + z.size() - 22;
  const uint32_t count = u16(end + 10);
  size_t p = u32(end + 16);
  for (uint32_t i = 0; i < count && p + 46 <= z.size(); ++i) {
    const uint8_t* h = z.data() + p;
    Listed e;
    e.method = u16(h + 10);
    e.c = u32(h + 20);
    e.u = u32(h + 24);
    e.local = u32(h + 42);
    e.name.assign(reinterpret_cast<const char*>(h + 46), u16(h + 28));
    p += 46 + u16(h + 28) + u16(h + 30) + u16(h + 32);
    if (!e.name.empty() && e.name.back() != '/') out.push_back(std::move(e));
  }
  return out;
}

// One entry the way a zlib reader does: its local header, its data, and a
// one-shot inflate into an output of the size the directory gives.
std::vector<uint8_t> zlib_read(int fd, const Listed& e) {
  uint8_t h[30];
  if (::pread(fd, h, sizeof h, static_cast<off_t>(e.local)) != static_cast<ssize_t>(sizeof h)) return {};
  const uint64_t data = e.local + 30 + u16(h + 26) + u16(h + 28);
  std::vector<uint8_t> packed(e.c);
  if (::pread(fd, packed.data(), e.c, static_cast<off_t>(data)) != static_cast<ssize_t>(e.c)) return {};
  if (e.method == 0) return packed;
  std::vector<uint8_t> out(e.u);
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) return {};
  zs.next_in = packed.data();
  zs.avail_in = e.c;
  zs.next_out = out.data();
  zs.avail_out = e.u;
  inflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

struct Archive {
  std::string path;
  std::vector<Listed> entries;
  uint64_t bytes = 0;  // of every entry, unpacked
};

Archive load(const std::string& path) {
  Archive a;
  a.path = path;
  std::vector<uint8_t> z;
  tovra::platform::read_file(path, z);
  a.entries = directory(z);
  for (const Listed& e : a.entries) a.bytes += e.u;
  return a;
}

// 200 entries of text and image-like bytes, 0.5 to 4 KB each, deflated.
// A private folder removed at exit.
struct TempDir {
  std::string path = tovra::platform::make_private_temp_dir("tovra_jarbench");
  ~TempDir() { tovra::platform::remove_tree(path); }
};

const Archive& many_entries() {
  static const TempDir dir;
  static const Archive a = [] {
    tovra::fixtures::ZipWriter w;
    uint32_t seed = 7;
    for (int i = 0; i < 200; ++i) {
      std::string text;
      const int lines = 10 + i % 60;
      for (int l = 0; l < lines; ++l) text += "entry " + std::to_string(i) + " line " + std::to_string(l) + "\n";
      std::vector<uint8_t> bytes(text.begin(), text.end());
      for (int k = 0; k < 200 + i * 3; ++k) bytes.push_back(static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 28));
      w.add_deflated("data/res" + std::to_string(i) + ".dat", bytes);
    }
    const std::string path = dir.path + "/many.jar";
    w.write(path);
    return load(path);
  }();
  return a;
}

std::string cartridge_jar(const char* game, const char* build) {
  return std::string(TOVRA_BINARY_DIR) + "/cartridges/" + game + "/installed/assets/" + build + "/bin/" +
         (game[0] == 'q' ? "QeB.jar" : "VyR.jar");
}

const Archive& archive(int which) {
  static const Archive qeb = load(cartridge_jar("qeb", "QeB_jp"));
  static const Archive vyr = load(cartridge_jar("vyr", "VyR"));
  return which == 0 ? qeb : which == 1 ? vyr : many_entries();
}

void label(benchmark::State& state, const Archive& a) {
  static const char* names[] = {"first game's JAR", "second game's JAR", "200 entries"};
  state.SetLabel(names[state.range(0)]);
  state.counters["entries"] = static_cast<double>(a.entries.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a.bytes));
}

// Each iteration reads every entry both ways, in turn first, and the two
// are timed apart: the iteration time is the reader's, the reference's time
// and the ratio are counters, so both saw the same load.
void BM_ReadEveryEntry(benchmark::State& state) {
  const Archive& a = archive(static_cast<int>(state.range(0)));
  const int fd = ::open(a.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (a.entries.empty() || fd < 0) {
    state.SkipWithError("no archive");
    return;
  }
  tovra::DojaRuntime rt;
  rt.jar_path = a.path;
  auto ours = [&] {
    for (const Listed& e : a.entries) benchmark::DoNotOptimize(tovra::read_jar_entry(rt, e.name).data());
  };
  auto reference = [&] {
    for (const Listed& e : a.entries) benchmark::DoNotOptimize(zlib_read(fd, e).data());
  };
  using clock = std::chrono::steady_clock;
  double ours_s = 0, reference_s = 0;
  bool ours_first = true;
  for (auto _ : state) {
    const auto t0 = clock::now();
    if (ours_first) ours(); else reference();
    const auto t1 = clock::now();
    if (ours_first) reference(); else ours();
    const auto t2 = clock::now();
    const double first = std::chrono::duration<double>(t1 - t0).count();
    const double second = std::chrono::duration<double>(t2 - t1).count();
    const double mine = ours_first ? first : second;
    ours_s += mine;
    reference_s += ours_first ? second : first;
    state.SetIterationTime(mine);
    ours_first = !ours_first;
  }
  ::close(fd);
  label(state, a);
  state.counters["zlib_us"] = benchmark::Counter(reference_s * 1e6 / static_cast<double>(state.iterations()));
  state.counters["ratio"] = reference_s > 0 ? ours_s / reference_s : 0;
}
BENCHMARK(BM_ReadEveryEntry)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
