// Cost of the hot invoke_native rows against calling the same work
// directly. Each row's benchmark times the call through invoke_native and
// reports x_direct: its time over the direct call's, both measured in
// alternating batches of the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include "runtime/dispatch.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/canvas.h"
#include "runtime/java_random.h"
#include "runtime/text_encoding.h"

using namespace tovra;

namespace {

template <class Invoke, class Direct>
void row_vs_direct(benchmark::State& state, Invoke invoke, Direct direct) {
  // This loop gives the time the library reports for the row. The comparison below runs after it
  // and does not count towards that time.
  for (auto _ : state) invoke();
  using Clock = std::chrono::steady_clock;
  // With 20,000 calls between two clock readings, the cost of reading the clock hardly shows in a
  // batch.
  constexpr int kBatch = 20000;
  // The starting values are larger than any real batch, so the first round replaces them. Taking
  // the minimum of nine rounds drops those slowed by other load, and alternating the two sides
  // exposes both to similar conditions.
  double best_invoke = 1e300, best_direct = 1e300;
  for (int round = 0; round < 9; ++round) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) invoke();
    const auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) direct();
    const auto t2 = Clock::now();
    best_invoke = std::min(best_invoke, std::chrono::duration<double, std::nano>(t1 - t0).count());
    best_direct = std::min(best_direct, std::chrono::duration<double, std::nano>(t2 - t1).count());
  }
  // Only this counter is per call: a best batch of 60,000 ns gives 3 ns. The ratio below needs no
  // division by kBatch, as both batches have the same length; 90,000 ns against 60,000 ns gives
  // 1.5.
  state.counters["direct_ns"] = best_direct / kBatch;
  state.counters["x_direct"] = best_invoke / best_direct;
}

// The runtime and the objects that the rows work on. Each benchmark makes its own before timing
// starts, and the integer members are handles into rt's heap rather than pointers.
struct World {
  DojaRuntime rt;
  int32_t screen = 0, sprite = 0, text = 0, buffer = 0, random = 0;
  uint64_t out = 0;
  World() {
    HeapObject g;
    g.kind = ObjectKind::Graphics;
    screen = rt.append(std::move(g));
    // The Graphics object is also registered as the runtime's screen, so that the drawing rows
    // have the screen as their target.
    rt.screen_graphics = screen;
    uint64_t a[2] = {slot_from_int(16), slot_from_int(16)};
    invoke_native(rt, &out, "com/nttdocomo/ui/Image", "createImage", "(II)Lcom/nttdocomo/ui/Image;", a, 2);
    sprite = slot_int(out);
    text = new_string(rt, "HP 120/250");
    // Allocation and construction are separate steps, as in Java bytecode: the object is made
    // first, then its handle goes to <init> as the receiver in slot 0. The Random below is set up
    // the same way.
    buffer = new_object(rt, 0, 4, 0);
    uint64_t b[1] = {slot_from_int(buffer)};
    invoke_native(rt, &out, "java/lang/StringBuffer", "<init>", "()V", b, 1);
    random = new_object(rt, 0, 4, 0);
    uint64_t r[1] = {slot_from_int(random)};
    invoke_native(rt, &out, "java/util/Random", "<init>", "()V", r, 1);
  }
  // Keeps the append rows from growing the buffer without end. Starting empty, appending the 6
  // characters of "-12345" passes 4,096 bytes at the 683rd call and clears the text. Both sides of
  // a comparison must call it, so that its cost falls on each.
  void trim_buffer() {
    std::string& t = rt.heap[static_cast<size_t>(buffer)].text;
    if (t.size() > 4096) t.clear();
  }
};

// Out of line and opaque to the optimiser, as a call into another unit would be.
#define DIRECT [[gnu::noipa]]

// Packs an opaque ARGB value, keeping the low 8 bits of each channel: 12, 200, 99 gives
// 0xFF0CC863, which is negative as an int32_t.
DIRECT int32_t direct_rgb(int32_t r, int32_t g, int32_t b) {
  return static_cast<int32_t>(0xFF000000u | (static_cast<uint32_t>(r) & 0xFF) << 16 |
                              (static_cast<uint32_t>(g) & 0xFF) << 8 | (static_cast<uint32_t>(b) & 0xFF));
}
DIRECT void direct_set_color(DojaRuntime& rt, int32_t g, int32_t c) { rt.get(g).value = c; }
// The rectangle is fixed here at 20, 30, 8, 6; the slots in BM_FillRect and BM_DrawRect must hold
// the same numbers, or the two sides draw different things.
DIRECT void direct_rect(DojaRuntime& rt, int32_t g, bool fill) { graphics_fill_or_outline(rt, g, fill, 20, 30, 8, 6); }
// Width and height are passed twice with equal values, so the image is drawn unscaled. The
// position 40, 50 must match the slots of both image rows.
DIRECT void direct_image(DojaRuntime& rt, int32_t g, int32_t img, int32_t sx, int32_t w) {
  graphics_draw_image(rt, g, img, 40, 50, sx, 0, w, 16, w, 16);
}
DIRECT void direct_string(DojaRuntime& rt, int32_t g, int32_t s) {
  // The text is copied before drawing, and that copy counts as part of the direct cost.
  std::string t = rt.get(s).text;
  graphics_draw_string(rt, g, t, 10, 20);
}
DIRECT int32_t direct_append_int(DojaRuntime& rt, int32_t self, int32_t v) {
  HeapObject& sb = rt.get(self);
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminator, so the end comes from res.ptr. The longest value, -2147483648,
  // takes 11 characters and fits the buffer.
  sb.text.append(buf, res.ptr);
  return self;
}
DIRECT int32_t direct_append_text(DojaRuntime& rt, int32_t self, int32_t s) {
  HeapObject& sb = rt.get(self);
  sb.text += rt.get(s).text;
  return self;
}
DIRECT int32_t direct_length(DojaRuntime& rt, int32_t self) {
  // Counts code points rather than bytes, so the time depends on the length of the text; "HP
  // 120/250" gives 10 either way.
  return static_cast<int32_t>(code_point_count(rt.get(self).text));
}
// The generator's state lives in the heap object. The seed 0 is only a placeholder that
// set_raw_seed replaces, and the advanced state must be stored back, or each call would return the
// same number.
DIRECT int32_t direct_next_int(DojaRuntime& rt, int32_t self) {
  HeapObject& r = rt.get(self);
  java::Random gen(0);
  gen.set_raw_seed(static_cast<uint64_t>(r.seed));
  const int32_t v = gen.next_int();
  r.seed = static_cast<int64_t>(gen.raw_seed());
  return v;
}

constexpr const char* kGraphics = "com/nttdocomo/ui/Graphics";

void BM_GetColorOfRGB(benchmark::State& state) {
  World w;
  // Only the three channels are passed: the method is static, so there is no receiver in slot 0 as
  // there is in the setColor and rectangle rows.
  uint64_t a[3] = {slot_from_int(12), slot_from_int(200), slot_from_int(99)};
  row_vs_direct(
      state, [&] { benchmark::DoNotOptimize(*invoke_native(w.rt, &w.out, kGraphics, "getColorOfRGB", "(III)I", a, 3)); },
      [&] { benchmark::DoNotOptimize(direct_rgb(12, 200, 99)); });
}
BENCHMARK(BM_GetColorOfRGB);

void BM_SetColor(benchmark::State& state) {
  World w;
  uint64_t a[2] = {slot_from_int(w.screen), slot_from_int(0x123456)};
  row_vs_direct(
      state, [&] { invoke_native(w.rt, &w.out, kGraphics, "setColor", "(I)V", a, 2); },
      [&] { direct_set_color(w.rt, w.screen, 0x123456); });
}
BENCHMARK(BM_SetColor);

void BM_FillRect(benchmark::State& state) {
  World w;
  uint64_t a[5] = {slot_from_int(w.screen), slot_from_int(20), slot_from_int(30), slot_from_int(8), slot_from_int(6)};
  row_vs_direct(
      state, [&] { invoke_native(w.rt, &w.out, kGraphics, "fillRect", "(IIII)V", a, 5); },
      [&] { direct_rect(w.rt, w.screen, true); });
}
BENCHMARK(BM_FillRect);

void BM_DrawRect(benchmark::State& state) {
  World w;
  uint64_t a[5] = {slot_from_int(w.screen), slot_from_int(20), slot_from_int(30), slot_from_int(8), slot_from_int(6)};
  row_vs_direct(
      state, [&] { invoke_native(w.rt, &w.out, kGraphics, "drawRect", "(IIII)V", a, 5); },
      [&] { direct_rect(w.rt, w.screen, false); });
}
BENCHMARK(BM_DrawRect);

void BM_DrawImage(benchmark::State& state) {
  World w;
  // This form names no source region, so the direct side passes source x 0 and width 16, the full
  // size of the sprite made in World.
  uint64_t a[4] = {slot_from_int(w.screen), slot_from_int(w.sprite), slot_from_int(40), slot_from_int(50)};
  row_vs_direct(
      state,
      [&] { invoke_native(w.rt, &w.out, kGraphics, "drawImage", "(Lcom/nttdocomo/ui/Image;II)V", a, 4); },
      [&] { direct_image(w.rt, w.screen, w.sprite, 0, 16); });
}
BENCHMARK(BM_DrawImage);

void BM_DrawImageRegion(benchmark::State& state) {
  World w;
  // After the receiver and image come the position 40, 50, the source corner 4, 0 and the size 8
  // by 16. The direct call passes the 4 and 8; the rest is fixed in direct_image.
  uint64_t a[8] = {slot_from_int(w.screen), slot_from_int(w.sprite), slot_from_int(40), slot_from_int(50),
                   slot_from_int(4),        slot_from_int(0),        slot_from_int(8),  slot_from_int(16)};
  row_vs_direct(
      state,
      [&] { invoke_native(w.rt, &w.out, kGraphics, "drawImage", "(Lcom/nttdocomo/ui/Image;IIIIII)V", a, 8); },
      [&] { direct_image(w.rt, w.screen, w.sprite, 4, 8); });
}
BENCHMARK(BM_DrawImageRegion);

void BM_DrawString(benchmark::State& state) {
  World w;
  // The position 10, 20 is repeated in direct_string, so the two must change together.
  uint64_t a[4] = {slot_from_int(w.screen), slot_from_int(w.text), slot_from_int(10), slot_from_int(20)};
  row_vs_direct(
      state, [&] { invoke_native(w.rt, &w.out, kGraphics, "drawString", "(Ljava/lang/String;II)V", a, 4); },
      [&] { direct_string(w.rt, w.screen, w.text); });
}
BENCHMARK(BM_DrawString);

void BM_AppendInt(benchmark::State& state) {
  World w;
  uint64_t a[2] = {slot_from_int(w.buffer), slot_from_int(-12345)};
  row_vs_direct(
      state,
      [&] {
        invoke_native(w.rt, &w.out, "java/lang/StringBuffer", "append", "(I)Ljava/lang/StringBuffer;", a, 2);
        w.trim_buffer();
      },
      [&] {
        benchmark::DoNotOptimize(direct_append_int(w.rt, w.buffer, -12345));
        w.trim_buffer();
      });
}
BENCHMARK(BM_AppendInt);

void BM_AppendString(benchmark::State& state) {
  World w;
  // The appended text is 10 bytes long, so from empty the buffer is cleared at every 410th append.
  uint64_t a[2] = {slot_from_int(w.buffer), slot_from_int(w.text)};
  row_vs_direct(
      state,
      [&] {
        invoke_native(w.rt, &w.out, "java/lang/StringBuffer", "append",
                      "(Ljava/lang/String;)Ljava/lang/StringBuffer;", a, 2);
        w.trim_buffer();
      },
      [&] {
        benchmark::DoNotOptimize(direct_append_text(w.rt, w.buffer, w.text));
        w.trim_buffer();
      });
}
BENCHMARK(BM_AppendString);

void BM_StringLength(benchmark::State& state) {
  World w;
  uint64_t a[1] = {slot_from_int(w.text)};
  row_vs_direct(
      state, [&] { benchmark::DoNotOptimize(*invoke_native(w.rt, &w.out, "java/lang/String", "length", "()I", a, 1)); },
      [&] { benchmark::DoNotOptimize(direct_length(w.rt, w.text)); });
}
BENCHMARK(BM_StringLength);

void BM_RandomNextInt(benchmark::State& state) {
  World w;
  // Both sides advance the same Random object, so neither restarts the sequence and each call does
  // one full step.
  uint64_t a[1] = {slot_from_int(w.random)};
  row_vs_direct(
      state,
      [&] { benchmark::DoNotOptimize(*invoke_native(w.rt, &w.out, "java/util/Random", "nextInt", "()I", a, 1)); },
      [&] { benchmark::DoNotOptimize(direct_next_int(w.rt, w.random)); });
}
BENCHMARK(BM_RandomNextInt);

// An unmatched call: the floor cost of routing a triple by its names.
void BM_InvokeUnmatched(benchmark::State& state) {
  DojaRuntime rt;
  uint64_t out = 0;
  uint64_t args[1] = {0};
  for (auto _ : state) {
    // The row stays a measure of the miss path only while no handler matches this triple; out is
    // kept alive below so that the call's result counts as used.
    invoke_native(rt, &out, "java/lang/Math", "abs", "(I)I", args, 1);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_InvokeUnmatched);

}  // namespace
