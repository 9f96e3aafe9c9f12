// The second game's online combat frame over the game's own draw methods on
// the generated cartridge, side by side with its read-only bracket alone
// (the copies of the combat state, the statics, the heap above the battle's
// start and the sound statics, and their restore); and the custom backdrop,
// whose bracket images the whole heap, with that bracket beside it. The
// bracket's share is the bracket's time over the drawing's (the render's
// time less the bracket's), both timed in one loop on the thread's clock.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <string>

#include "bench/temp_cartridge.h"
#include "bench/vyr_booted.h"
#include "games/common/jlib.h"
#include "games/common/pass_through.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/main_loop.h"
#include "games/vyr/statics.h"
#include "platform/platform.h"
#include "pvp/vyr/engine.h"
#include "pvp/vyr/render.h"
#include "pvp/vyr/render_bracket.h"
#include "runtime/doja_runtime.h"
#include "tools/fixtures/vyr_cartridge.h"

namespace {

using namespace vyr;
using namespace vyr::jp;
using namespace vyr::jp::pvp;
namespace cart = tovra::fixtures::vyr_cartridge;

struct Quiet : tovra::games::HookProbe {
  Quiet() { tovra::games::set_hook_probe(this); }
  ~Quiet() override { tovra::games::set_hook_probe(nullptr); }
  bool hook(const char*, const char*, int64_t& v) override {
    (void)v;
    return false;
  }
};

tovra::FighterBuild build(int32_t hp, uint32_t first_chip, const char* name) {
  tovra::FighterBuild b;
  b.hp = hp;
  b.level[0] = 3;
  b.level[1] = 3;
  for (uint32_t i = 0; i < 30; ++i) b.folder[i] = (first_chip + i) << 8 | (i % 3);
  b.name = name;
  return b;
}

// A match a few dozen ticks into combat, the game booted as the main loop's
// set-up leaves it.
struct Match {
  bench::TempCartridge files{"vyrrender", &cart::write, cart::Form::Installed};
  Quiet quiet;
  tovra::DojaRuntime rt;
  int32_t cv = 0;
  PvpMatchState& m = pvp_match();

  Match() {
    cv = bench::boot_vyr_game(rt, files.dir + "/assets/VyR_jp", files.dir + "/VyR.sp.sav");
    sf_app_HvCanvas_scene = 3;
    m.combat = VyrCombatState{};
    m.phase = tovra::pvp::Phase::COMBAT;
    m.local_idx = 0;
    m.match_seed = 0x5EEDu;
    m.builds[0] = build(700, 1, "LEFT");
    m.builds[2] = build(800, 40, "RIGHT");
    init_pvp_battle_arena(rt, cv, nullptr);
    m.combat.custom_round = 1;
    uint32_t s = 7;
    for (int t = 0; t < 40; ++t) {
      s = s * 1103515245u + 12345u;
      const uint32_t keys[] = {0, 0x80, 0x10000, 0x40000, 0x80000, 0x100000};
      step_combat_tick(rt, keys[(s >> 16) % 6], keys[(s >> 20) % 6]);
    }
    rt.suppress_side_effects = 0;
  }
};

double cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// One render and its bracket alone, alternating in one loop.
template <class Render>
void share(benchmark::State& state, BracketKind kind, Render render) {
  Match b;
  double drawn = 0, bracketed = 0;
  int64_t n = 0;
  for (auto _ : state) {
    const double t0 = cpu_us();
    render(b);
    const double t1 = cpu_us();
    {
      RenderBracket br(b.rt, b.m, kind);
      br.finish();
    }
    const double t2 = cpu_us();
    drawn += t1 - t0;
    bracketed += t2 - t1;
    ++n;
  }
  const double r = drawn / static_cast<double>(n), k = bracketed / static_cast<double>(n);
  state.counters["bracket_us"] = k;
  state.counters["drawing_us"] = r - k;
  state.counters["share"] = r > k ? k / (r - k) : 0.0;
  state.counters["imaged_objects"] = static_cast<double>(
      kind == BracketKind::CombatFrame ? b.rt.object_count() - b.m.heap_watermark : b.rt.object_count() - 1);
}

void combat_frame_bracket_share(benchmark::State& state) {
  share(state, BracketKind::CombatFrame, [](Match& b) { render_pvp_combat_frame(b.rt, b.cv); });
}
BENCHMARK(combat_frame_bracket_share)->Unit(benchmark::kMicrosecond);

// The custom backdrop images the heap from its first object on.
void custom_backdrop_whole_heap(benchmark::State& state) {
  share(state, BracketKind::CustomBackdrop, [](Match& b) {
    b.m.phase = tovra::pvp::Phase::CUSTOM_SCREEN;
    render_pvp_custom_backdrop(b.rt, b.cv);
  });
}
BENCHMARK(custom_backdrop_whole_heap)->Unit(benchmark::kMicrosecond);

}  // namespace
