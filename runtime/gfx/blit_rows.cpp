#include "runtime/gfx/blit_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVRA_X86 1
#else
#define TOVRA_X86 0
#endif

namespace tovra {

size_t blit_paletted_row_scalar(const uint8_t* __restrict ip, const uint32_t* __restrict palette,
                                uint32_t* __restrict bp, uint32_t* __restrict keep, size_t n, int32_t key) {
  size_t kept = 0;
  for (size_t k = 0; k < n; ++k) {
    const uint32_t m = 0u - static_cast<uint32_t>(static_cast<int32_t>(ip[k]) == key);
    keep[k] = m;
    kept += m & 1u;
    bp[k] = (bp[k] & m) | ((palette[ip[k]] | 0xFF000000u) & ~m);
  }
  return kept;
}

size_t blit_argb_row_scalar(const uint32_t* __restrict pp, uint32_t* __restrict bp, uint32_t* __restrict keep,
                            size_t n, uint32_t key) {
  size_t kept = 0;
  for (size_t k = 0; k < n; ++k) {
    const uint32_t c = pp[k];
    const uint32_t m = 0u - (static_cast<uint32_t>((c >> 24) == 0) | static_cast<uint32_t>((c & 0xFFFFFFu) == key));
    keep[k] = m;
    kept += m & 1u;
    bp[k] = (bp[k] & m) | ((c | 0xFF000000u) & ~m);
  }
  return kept;
}

#if TOVRA_X86
namespace {

// Eight pixels a step: transparent where the alpha byte is zero or the
// colour is the key, the others written opaque.
__attribute__((target("avx2"))) size_t argb_row_avx2(const uint32_t* __restrict pp, uint32_t* __restrict bp,
                                                     uint32_t* __restrict keep, size_t n, uint32_t key) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i vkey = _mm256_set1_epi32(static_cast<int32_t>(key));
  const __m256i zero = _mm256_setzero_si256();
  size_t kept = 0, k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pp + k));
    const __m256i m = _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(c, opaque), zero),
                                      _mm256_cmpeq_epi32(_mm256_and_si256(c, rgb), vkey));
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bp + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bp + k), _mm256_blendv_epi8(_mm256_or_si256(c, opaque), old, m));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(keep + k), m);
    kept += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(m)))));
  }
  return kept + blit_argb_row_scalar(pp + k, bp + k, keep + k, n - k, key);
}

// Eight pixels a step: the colours looked up one by one and put together
// (the processor's gather is slower than that), the keyed ones blended back
// from the target. The tail goes through the scalar form.
__attribute__((target("avx2"))) size_t paletted_row_avx2(const uint8_t* __restrict ip,
                                                         const uint32_t* __restrict palette, uint32_t* __restrict bp,
                                                         uint32_t* __restrict keep, size_t n, int32_t key) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const __m256i vkey = _mm256_set1_epi32(key);
  const uint32_t* p = palette;
  size_t kept = 0, k = 0;
  for (; k + 8 <= n; k += 8) {
    const uint8_t* q = ip + k;
    const __m256i looked_up = _mm256_setr_epi32(
        static_cast<int32_t>(p[q[0]]), static_cast<int32_t>(p[q[1]]), static_cast<int32_t>(p[q[2]]),
        static_cast<int32_t>(p[q[3]]), static_cast<int32_t>(p[q[4]]), static_cast<int32_t>(p[q[5]]),
        static_cast<int32_t>(p[q[6]]), static_cast<int32_t>(p[q[7]]));
    const __m256i colour = _mm256_or_si256(looked_up, opaque);
    const __m256i idx = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)));
    const __m256i m = _mm256_cmpeq_epi32(idx, vkey);
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bp + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bp + k), _mm256_blendv_epi8(colour, old, m));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(keep + k), m);
    kept += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(m)))));
  }
  return kept + blit_paletted_row_scalar(ip + k, palette, bp + k, keep + k, n - k, key);
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

}  // namespace
#endif

bool wide_blit_rows() {
#if TOVRA_X86
  return has_avx2();
#else
  return false;
#endif
}

size_t blit_paletted_row_wide(const uint8_t* ip, const uint32_t* palette, uint32_t* bp, uint32_t* keep, size_t n,
                              int32_t key) {
#if TOVRA_X86
  if (has_avx2()) return paletted_row_avx2(ip, palette, bp, keep, n, key);
#endif
  return blit_paletted_row_scalar(ip, palette, bp, keep, n, key);
}

size_t blit_paletted_row(const uint8_t* ip, const uint32_t* palette, uint32_t* bp, uint32_t* keep, size_t n,
                         int32_t key) {
  return blit_paletted_row_wide(ip, palette, bp, keep, n, key);
}

}  // namespace tovra

namespace tovra {

size_t blit_argb_row_wide(const uint32_t* pp, uint32_t* bp, uint32_t* keep, size_t n, uint32_t key) {
#if TOVRA_X86
  if (has_avx2()) return argb_row_avx2(pp, bp, keep, n, key);
#endif
  return blit_argb_row_scalar(pp, bp, keep, n, key);
}

size_t blit_argb_row(const uint32_t* pp, uint32_t* bp, uint32_t* keep, size_t n, uint32_t key) {
  return blit_argb_row_wide(pp, bp, keep, n, key);
}

}  // namespace tovra
