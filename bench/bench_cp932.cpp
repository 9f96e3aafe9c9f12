// Code page 932 conversion both ways against glibc iconv on the same text.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <chrono>
#include <string>
#include <vector>

#include "runtime/text_encoding.h"

using namespace tovra;

namespace {

// Game-like text: kana, kanji, full-width forms, ASCII and half-width
// katakana in short lines, about 64 KiB of Shift_JIS.
const std::string& sample_sjis() {
  // The text is built once, on the first call, and returned by reference, so later benchmarks
  // convert the same bytes without paying for its construction.
  static const std::string text = [] {
    std::vector<uint16_t> codes;
    for (int lead = 0x81; lead <= 0xEA; ++lead) {
      // In Shift_JIS the bytes 0xA0 to 0xDF do not start a pair; half-width katakana there are
      // single bytes. Only 0x81 to 0x9F and 0xE0 to 0xEA remain as lead bytes.
      if (lead > 0x9F && lead < 0xE0) continue;
      // Pairs for which decode_pair gives 0 are left out, so the sample holds only codes that the
      // decoder maps. Lead 0x83 with trail 0x41, for example, is kept as 0x8341.
      for (int trail = 0x40; trail <= 0xFC; ++trail)
        if (cp932::decode_pair(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)) != 0)
          codes.push_back(static_cast<uint16_t>(lead << 8 | trail));
    }
    std::string s;
    size_t k = 0;
    // Each pass adds 12 pairs (24 bytes) and an 11-byte tail, 35 bytes in all. The size is tested
    // only between passes, so no pair is cut: 1,873 passes give 65,555 bytes.
    while (s.size() < 65536) {
      // k runs on across passes and wraps by the modulo below; steps of 37 spread the picks over
      // the table instead of taking neighbouring codes.
      for (int i = 0; i < 12; ++i, k += 37) {
        uint16_t c = codes[k % codes.size()];
        s.push_back(static_cast<char>(c >> 8));
        s.push_back(static_cast<char>(c & 0xFF));
      }
      s += "HP 120 \xB1\xB2\xB3 ";
    }
    return s;
  }();
  return text;
}

const std::string& sample_utf8() {
  static const std::string text =
      sjis_to_utf8(reinterpret_cast<const uint8_t*>(sample_sjis().data()), sample_sjis().size());
  return text;
}

const std::string kShortSjis = "\x83\x8C\x83\x78\x83\x8B\x83\x41\x83\x62\x83\x76\x81\x49 HP+10";  // one message line

std::string iconv_run(iconv_t cd, const std::string& in, std::vector<char>& buf) {
  // A call with null buffers puts the descriptor back in its initial state, so one descriptor can
  // serve every iteration.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in.data());
  size_t il = in.size();
  char* op = buf.data();
  size_t ol = buf.size();
  // iconv moves op past the bytes it wrote, which is how the result's length is found below.
  // Copying into a string gives this side a string result too, like the runtime's converters.
  iconv(cd, &ip, &il, &op, &ol);
  return std::string(buf.data(), static_cast<size_t>(op - buf.data()));
}

void BM_OursSjisToUtf8(benchmark::State& state) {
  const std::string& in = state.range(0) ? sample_sjis() : kShortSjis;
  for (auto _ : state)
    benchmark::DoNotOptimize(sjis_to_utf8(reinterpret_cast<const uint8_t*>(in.data()), in.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_OursSjisToUtf8)->Arg(0)->Arg(1);

void BM_IconvSjisToUtf8(benchmark::State& state) {
  const std::string& in = state.range(0) ? sample_sjis() : kShortSjis;
  iconv_t cd = iconv_open("UTF-8", "CP932");
  // A pair becomes at most 3 bytes but a half-width katakana byte also becomes 3, so twice the
  // input is enough only for mixed text: each 35-byte pass of the sample needs at most 53 bytes.
  std::vector<char> buf(in.size() * 2 + 16);
  for (auto _ : state) benchmark::DoNotOptimize(iconv_run(cd, in, buf));
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_IconvSjisToUtf8)->Arg(0)->Arg(1);

void BM_OursUtf8ToSjis(benchmark::State& state) {
  static const std::string short_utf8 =
      sjis_to_utf8(reinterpret_cast<const uint8_t*>(kShortSjis.data()), kShortSjis.size());
  const std::string& in = state.range(0) ? sample_utf8() : short_utf8;
  for (auto _ : state) benchmark::DoNotOptimize(utf8_to_sjis(in));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_OursUtf8ToSjis)->Arg(0)->Arg(1);

void BM_IconvUtf8ToSjis(benchmark::State& state) {
  static const std::string short_utf8 =
      sjis_to_utf8(reinterpret_cast<const uint8_t*>(kShortSjis.data()), kShortSjis.size());
  const std::string& in = state.range(0) ? sample_utf8() : short_utf8;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // No growth allowance is needed in this direction: ASCII stays one byte, and a two- or
  // three-byte UTF-8 sequence becomes at most two.
  std::vector<char> buf(in.size() + 16);
  for (auto _ : state) benchmark::DoNotOptimize(iconv_run(cd, in, buf));
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_IconvUtf8ToSjis)->Arg(0)->Arg(1);

// Both in turn on the 64 KiB text, timed apart so that both see the same
// load: the counter `ratio` is ours over iconv's, encoding (0) and decoding
// (1).
void BM_Ratio(benchmark::State& state) {
  const bool encode = state.range(0) == 0;
  const std::string& in = encode ? sample_utf8() : sample_sjis();
  iconv_t cd = encode ? iconv_open("CP932", "UTF-8") : iconv_open("UTF-8", "CP932");
  std::vector<char> buf(in.size() * 2 + 16);
  using clock = std::chrono::steady_clock;
  clock::duration ours{}, theirs{};
  for (auto _ : state) {
    const auto a = clock::now();
    if (encode) benchmark::DoNotOptimize(utf8_to_sjis(in));
    else benchmark::DoNotOptimize(sjis_to_utf8(reinterpret_cast<const uint8_t*>(in.data()), in.size()));
    // This one reading ends our share and starts iconv's, so the two intervals meet without a gap.
    const auto b = clock::now();
    benchmark::DoNotOptimize(iconv_run(cd, in, buf));
    const auto c = clock::now();
    ours += b - a;
    theirs += c - b;
  }
  iconv_close(cd);
  state.SetLabel(encode ? "encoding" : "decoding");
  // The totals over all iterations are divided, so a value below 1 means that our converter took
  // less time.
  state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
}
BENCHMARK(BM_Ratio)->Arg(0)->Arg(1);

}  // namespace
