// The online arena's combat frame over the first game's own draw methods on
// the generated cartridge, side by side with its read-only bracket alone:
// the copies of the combat block, the statics and the audio statics, the
// copies of the heap records a frame reaches (the bracket takes each when
// the render first reaches it: here the records the last frame reached are
// reached again, with no drawing), and their restore. The bracket's share
// is the bracket's time over the render's time less the bracket's.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <vector>

#include "bench/temp_cartridge.h"
#include "pvp/qeb/render.h"
#include "pvp/qeb/render_bracket.h"
#include "tests/pvp/two_sided_arena.h"
#include "tools/fixtures/qeb_cartridge.h"

namespace {

namespace arena = qeb_pvp_test::jp;
namespace qp = qeb::jp::pvp;

const std::string& cartridge() {
  namespace cart = tovra::fixtures::qeb_cartridge;
  static const bench::TempCartridge c("renderbench", &cart::write, cart::Form::Installed);
  static const std::string dir = c.dir + "/assets/QeB_jp";
  return dir;
}

// A combat frame a few dozen bot turns into a match.
struct Board {
  arena::Arena a{cartridge()};
  Board() {
    a.m().phase = tovra::pvp::Phase::COMBAT;
    a.m().builds[1].name = "LEFT";
    a.m().builds[2].name = "RIGHT";
    arena::Bot b0(3), b1(4);
    for (int t = 0; t < 40; ++t)
      a.tick(b0.next() & ~(arena::kSoft1 | arena::kSoft2), b1.next() & ~(arena::kSoft1 | arena::kSoft2));
  }
};

void combat_frame(benchmark::State& state) {
  Board b;
  for (auto _ : state) qp::render_pvp_combat_frame(b.a.rt, b.a.canvas);
  state.counters["heap_objects"] = static_cast<double>(b.a.rt.object_count() - b.a.m().heap_watermark);
}
BENCHMARK(combat_frame)->Unit(benchmark::kMicrosecond);

// The records a combat frame reaches on this board, from one frame drawn.
std::vector<int32_t> reached_records(Board& b) {
  qp::render_pvp_combat_frame(b.a.rt, b.a.canvas);
  const tovra::pvp::HeapImage& copies = qp::RenderBracket::last_heap_copies();
  std::vector<int32_t> refs;
  for (const tovra::pvp::HeapImagePart& p : copies.parts) refs.push_back(p.index);
  for (const tovra::pvp::PaletteRef& r : copies.palette_refs) refs.push_back(static_cast<int32_t>(r.index));
  return refs;
}

// The bracket of one combat frame without its drawing.
void bracket_of_a_frame(Board& b, const std::vector<int32_t>& reached) {
  qp::RenderBracket bracket(b.a.rt, b.a.m(), b.a.m().heap_watermark);
  for (int32_t ref : reached) benchmark::DoNotOptimize(&b.a.rt.get(ref));
  bracket.put_back(false);
}

void bracket_alone(benchmark::State& state) {
  Board b;
  const std::vector<int32_t> reached = reached_records(b);
  for (auto _ : state) bracket_of_a_frame(b, reached);
  state.counters["records_copied"] = static_cast<double>(reached.size());
}
BENCHMARK(bracket_alone)->Unit(benchmark::kMicrosecond);

// The thread's CPU time in microseconds: the machine's other load does not
// count against either side.
double cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Both in one loop, timed on the thread's CPU clock: the counters give the
// bracket's time, the drawing's (the render less its bracket) and the
// bracket's share of the drawing.
void bracket_share(benchmark::State& state) {
  Board b;
  const std::vector<int32_t> reached = reached_records(b);
  double render = 0, bracket = 0;
  int64_t n = 0;
  for (auto _ : state) {
    const double t0 = cpu_us();
    qp::render_pvp_combat_frame(b.a.rt, b.a.canvas);
    const double t1 = cpu_us();
    bracket_of_a_frame(b, reached);
    const double t2 = cpu_us();
    render += t1 - t0;
    bracket += t2 - t1;
    ++n;
  }
  const double r = render / static_cast<double>(n), k = bracket / static_cast<double>(n);
  state.counters["bracket_us"] = k;
  state.counters["drawing_us"] = r - k;
  state.counters["share"] = r > k ? k / (r - k) : 0.0;
}
BENCHMARK(bracket_share)->Unit(benchmark::kMicrosecond);

}  // namespace
