// The worst game frame for the compositor: 2,048 recorded commands, every one
// of them matched against the previous frame's, and one in-between frame.
// Each benchmark also reports x_memcpy: its time over a memcpy of the
// frame's pixels (canvas, text layer and HD layer at scale 3), timed in the
// same run.
#include <benchmark/benchmark.h>

#include "bench/memcpy_reference.h"

#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/compositor.h"
#include "runtime/gfx/images.h"
#include "tools/fixtures/gif_encoder.h"

namespace {

using namespace tovra;

struct World {
  DojaRuntime rt;
  int32_t screen = 0, backdrop = 0, sprite = 0;
  World() {
    HeapObject g;
    g.kind = ObjectKind::Graphics;
    screen = rt.append(std::move(g));
    rt.screen_graphics = screen;
    backdrop = call("com/nttdocomo/ui/Image", "createImage", {240, 240});
    fixtures::GifFile s;
    s.width = 64;
    s.height = 16;
    s.global_bits = 4;
    for (int i = 0; i < 16; ++i) s.global_table.push_back(static_cast<uint32_t>(i) * 0x0F0E0Du);
    s.frames.push_back(fixtures::pattern_frame(64, 16, 16, 3));
    s.frames[0].transparent = 0;
    std::vector<uint8_t> gif = fixtures::encode_gif(s);
    const int32_t arr = new_byte_array_from(rt, gif.data(), gif.size());
    sprite = call("com/nttdocomo/ui/PalettedImage", "createPalettedImage", {arr});
  }
  int32_t call(const char* cls, const char* m, std::initializer_list<int32_t> a, const char* d = "()V") {
    std::vector<uint64_t> slots;
    for (int32_t v : a) slots.push_back(slot_from_int(v));
    uint64_t out = 0;
    invoke_native(rt, &out, cls, m, d, slots.data(), static_cast<int>(slots.size()));
    return slot_int(out);
  }
  // One game frame: the backdrop and 2,047 16x16 sprite cells, all shifted
  // by `shift` pixels, so that none matches in place and every one moves.
  void draw(int shift) {
    call("com/nttdocomo/ui/Graphics", "lock", {screen});
    call("com/nttdocomo/ui/Graphics", "drawImage", {screen, backdrop, 0, 0}, "(Lcom/nttdocomo/ui/Image;II)V");
    for (int i = 0; i < 2047; ++i) {
      const int x = (i * 37) % 224 + shift, y = (i * 53) % 224;
      call("com/nttdocomo/ui/Graphics", "drawImage", {screen, sprite, x, y, (i % 4) * 16, 0, 16, 16},
           "(Lcom/nttdocomo/ui/Image;IIIIII)V");
    }
  }
};

// Canvas, text layer and HD layer at scale 3.
constexpr size_t kFrameWords = 240 * 240 * 2 + 720 * 720;

void BM_WorstFrame(benchmark::State& state) {
  World w;
  FrameCompositor& fc = frame_compositor();
  fc.clear_commands();
  fc.set_capture(true);
  w.draw(0);
  fc.finish_frame(w.rt.canvas.data(), w.rt.text_layer.data(), w.rt.hd_text_layer.data(), 3, true);
  int shift = 0;
  bench::PartTimer timer;
  for (auto _ : state) {
    timer.start();
    shift ^= 3;
    w.draw(shift);
    fc.finish_frame(w.rt.canvas.data(), w.rt.text_layer.data(), w.rt.hd_text_layer.data(), 3, true);
    if (!fc.ready() || !fc.moving() || fc.current_list().size() != 2048) state.SkipWithError("frame did not match");
    fc.render_inbetween(w.rt, 0.5f);
    benchmark::DoNotOptimize(fc.output_canvas());
    timer.stop();
  }
  fc.clear_commands();
  bench::report_vs_memcpy(state, timer, kFrameWords);
}

// The parts of that frame on their own.
void BM_MatchOnly(benchmark::State& state) {
  World w;
  FrameCompositor& fc = frame_compositor();
  fc.clear_commands();
  fc.set_capture(true);
  w.draw(0);
  fc.finish_frame(w.rt.canvas.data(), w.rt.text_layer.data(), w.rt.hd_text_layer.data(), 3, true);
  int shift = 0;
  bench::PartTimer timer;
  for (auto _ : state) {
    state.PauseTiming();
    shift ^= 3;
    w.draw(shift);
    state.ResumeTiming();
    timer.start();
    fc.finish_frame(w.rt.canvas.data(), w.rt.text_layer.data(), w.rt.hd_text_layer.data(), 3, true);
    timer.stop();
  }
  fc.clear_commands();
  bench::report_vs_memcpy(state, timer, kFrameWords);
}

void BM_InbetweenOnly(benchmark::State& state) {
  World w;
  FrameCompositor& fc = frame_compositor();
  fc.clear_commands();
  fc.set_capture(true);
  w.draw(0);
  fc.finish_frame(w.rt.canvas.data(), w.rt.text_layer.data(), w.rt.hd_text_layer.data(), 3, true);
  w.draw(3);
  fc.finish_frame(w.rt.canvas.data(), w.rt.text_layer.data(), w.rt.hd_text_layer.data(), 3, true);
  bench::PartTimer timer;
  for (auto _ : state) {
    timer.start();
    fc.render_inbetween(w.rt, 0.5f);
    benchmark::DoNotOptimize(fc.output_canvas());
    timer.stop();
  }
  fc.clear_commands();
  bench::report_vs_memcpy(state, timer, kFrameWords);
}

BENCHMARK(BM_WorstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InbetweenOnly)->Unit(benchmark::kMillisecond);

}  // namespace
