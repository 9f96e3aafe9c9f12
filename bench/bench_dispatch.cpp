// Cost of a hot invoke_native row against calling the same work directly.
#include <benchmark/benchmark.h>

#include <charconv>

#include "runtime/dispatch.h"
#include "runtime/text_encoding.h"
#include "runtime/doja_runtime.h"

using namespace tovra;

namespace {

// The row's work without the dispatcher: fetch, format, append.
[[gnu::noinline]] int32_t direct_append_int(DojaRuntime& rt, int32_t self, int32_t v) {
  HeapObject& sb = rt.get(self);
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  sb.text.append(buf, res.ptr);
  return self;
}

// The String row's work, called directly.
[[gnu::noinline]] int32_t direct_length(DojaRuntime& rt, int32_t self) {
  return static_cast<int32_t>(code_point_count(rt.get(self).text));
}

int32_t make_buffer(DojaRuntime& rt) {
  int32_t sb = new_object(rt, 0, 4, 0);
  uint64_t out, args[1] = {slot_from_int(sb)};
  invoke_native(rt, &out, "java/lang/StringBuffer", "<init>", "()V", args, 1);
  return sb;
}

void BM_InvokeAppendInt(benchmark::State& state) {
  DojaRuntime rt;
  int32_t sb = make_buffer(rt);
  uint64_t out = 0;
  uint64_t args[2] = {slot_from_int(sb), slot_from_int(-12345)};
  for (auto _ : state) {
    invoke_native(rt, &out, "java/lang/StringBuffer", "append", "(I)Ljava/lang/StringBuffer;", args, 2);
    benchmark::DoNotOptimize(out);
    std::string& t = rt.heap[static_cast<size_t>(sb)].text;
    if (t.size() > 4096) t.clear();
  }
}
BENCHMARK(BM_InvokeAppendInt);

void BM_DirectAppendInt(benchmark::State& state) {
  DojaRuntime rt;
  int32_t sb = make_buffer(rt);
  for (auto _ : state) {
    benchmark::DoNotOptimize(direct_append_int(rt, sb, -12345));
    std::string& t = rt.heap[static_cast<size_t>(sb)].text;
    if (t.size() > 4096) t.clear();
  }
}
BENCHMARK(BM_DirectAppendInt);

void BM_InvokeStringLength(benchmark::State& state) {
  DojaRuntime rt;
  int32_t s = new_string(rt, "HP 120/250");
  uint64_t out = 0;
  uint64_t args[1] = {slot_from_int(s)};
  for (auto _ : state) {
    invoke_native(rt, &out, "java/lang/String", "length", "()I", args, 1);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_InvokeStringLength);

void BM_DirectStringLength(benchmark::State& state) {
  DojaRuntime rt;
  int32_t s = new_string(rt, "HP 120/250");
  for (auto _ : state) benchmark::DoNotOptimize(direct_length(rt, s));
}
BENCHMARK(BM_DirectStringLength);

// An unmatched call: the floor cost of routing a triple.
void BM_InvokeUnmatched(benchmark::State& state) {
  DojaRuntime rt;
  uint64_t out = 0;
  uint64_t args[1] = {0};
  for (auto _ : state) {
    invoke_native(rt, &out, "java/lang/Math", "abs", "(I)I", args, 1);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_InvokeUnmatched);

}  // namespace
