/*
 * Copies rows and blocks of pixels onto a target, from palette indices or from ARGB words, leaving
 * the target alone where a pixel is transparent and writing the others with alpha 0xFF. The row
 * forms also fill a keep mask and return how many target pixels were kept; the block forms do
 * neither. The wide entry points ask has_avx2() on each call and take the vector path or the
 * scalar one. The vector loops do eight pixels a step and pass the remainder to the scalar code,
 * so both must agree on pixels, masks and counts.
 */
#include "runtime/gfx/blit_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVRA_X86 1
#else
#define TOVRA_X86 0
#endif

namespace tovra {

// The key is compared as a signed int with an index of 0 to 255, so a key outside that range, such
// as -1, matches nothing and the whole row is drawn. `keep` is written without a null check and
// needs n words.
size_t blit_paletted_row_scalar(const uint8_t* __restrict ip, const uint32_t* __restrict palette,
                                uint32_t* __restrict bp, uint32_t* __restrict keep, size_t n, int32_t key) {
  size_t kept = 0;
  for (size_t k = 0; k < n; ++k) {
    // The comparison gives 1 or 0, and subtracting it from zero gives all ones or all zeros, which
    // selects between old and new pixel without a branch. With key 5, index 5 gives 0xFFFFFFFF and
    // keeps the target; index 6 gives 0 and writes the colour.
    const uint32_t m = 0u - static_cast<uint32_t>(static_cast<int32_t>(ip[k]) == key);
    keep[k] = m;
    kept += m & 1u;
    // The palette is read even for a keyed pixel, so the key's own entry must be readable although
    // its colour is masked away.
    bp[k] = (bp[k] & m) | ((palette[ip[k]] | 0xFF000000u) & ~m);
  }
  return kept;
}

namespace {

// The rows without the keep mask, one pixel at a time.
void blit_paletted_tail(const uint8_t* __restrict ip, const uint32_t* __restrict palette, uint32_t* __restrict bp,
                        size_t n, int32_t key) {
  for (size_t k = 0; k < n; ++k)
    if (static_cast<int32_t>(ip[k]) != key) bp[k] = palette[ip[k]] | 0xFF000000u;
}

void blit_argb_tail(const uint32_t* __restrict pp, uint32_t* __restrict bp, size_t n, uint32_t key) {
  for (size_t k = 0; k < n; ++k) {
    const uint32_t c = pp[k];
    // Alpha is a yes-or-no test here, with no blending: 0x80112233 is written as 0xFF112233, while
    // 0x00112233 leaves the target as it is.
    if ((c >> 24) != 0 && (c & 0xFFFFFFu) != key) bp[k] = c | 0xFF000000u;
  }
}

}  // namespace

void blit_paletted_block_scalar(const uint8_t* ip, ptrdiff_t ip_step, const uint32_t* palette, uint32_t* bp,
                                ptrdiff_t bp_step, size_t n, size_t rows, int32_t key) {
  // The steps count elements, not bytes, and are signed, so the source and the target may advance
  // by different amounts. Target pixels between the end of one row's n and the next row's start
  // are not touched.
  for (size_t r = 0; r < rows; ++r, ip += ip_step, bp += bp_step) blit_paletted_tail(ip, palette, bp, n, key);
}

void blit_argb_block_scalar(const uint32_t* pp, ptrdiff_t pp_step, uint32_t* bp, ptrdiff_t bp_step, size_t n,
                            size_t rows, uint32_t key) {
  for (size_t r = 0; r < rows; ++r, pp += pp_step, bp += bp_step) blit_argb_tail(pp, bp, n, key);
}

size_t blit_argb_row_scalar(const uint32_t* __restrict pp, uint32_t* __restrict bp, uint32_t* __restrict keep,
                            size_t n, uint32_t key) {
  size_t kept = 0;
  for (size_t k = 0; k < n; ++k) {
    const uint32_t c = pp[k];
    // The key is compared with the low 24 bits only, so it must have a zero top byte to match at
    // all. Either condition alone sets the mask, and OR-ing the two keeps it a single 1 when both
    // hold.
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
  // One constant serves twice: as the mask that isolates alpha for the zero test, and as the bits
  // OR-ed in to make a colour opaque.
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
    // The byte blend looks at the top bit of each byte. Each lane of m is all ones or all zeros,
    // so a pixel is always taken whole from one side.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bp + k), _mm256_blendv_epi8(_mm256_or_si256(c, opaque), old, m));
    if (keep) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(keep + k), m);
      // movemask_ps gathers one sign bit per lane, so the popcount is the number of kept pixels in
      // this step, 0 to 8.
      kept += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(m)))));
    }
  }
  // Fewer than eight pixels remain: for n = 19 the loop covers 16 and the scalar form does 3.
  // Without a keep mask the result is 0 and is not a count.
  if (keep) return kept + blit_argb_row_scalar(pp + k, bp + k, keep + k, n - k, key);
  blit_argb_tail(pp + k, bp + k, n - k, key);
  return 0;
}

__attribute__((target("avx2"))) void argb_block_avx2(const uint32_t* pp, ptrdiff_t pp_step, uint32_t* bp,
                                                     ptrdiff_t bp_step, size_t n, size_t rows, uint32_t key) {
  for (size_t r = 0; r < rows; ++r, pp += pp_step, bp += bp_step) argb_row_avx2(pp, bp, nullptr, n, key);
}

// The largest index of `rows` rows of n indices, row r at ip + r*ip_step.
__attribute__((target("avx2"))) uint8_t max_index_avx2(const uint8_t* ip, ptrdiff_t ip_step, size_t n, size_t rows) {
  __m128i m = _mm_setzero_si128();
  uint8_t top = 0;
  for (size_t r = 0; r < rows; ++r, ip += ip_step) {
    size_t k = 0;
    for (; k + 16 <= n; k += 16) m = _mm_max_epu8(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(ip + k)));
    // At most 15 indices are left here, so one load of eight is enough and no more than seven go
    // singly. The load zeroes its upper half, which cannot raise a maximum.
    if (k + 8 <= n) {
      m = _mm_max_epu8(m, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ip + k)));
      k += 8;
    }
    for (; k < n; ++k) top = ip[k] > top ? ip[k] : top;
  }
  // Folds the sixteen byte maxima in halves, 16 to 8 to 4 to 2 to 1, until the lowest byte holds
  // the largest. An empty row or block gives 0.
  m = _mm_max_epu8(m, _mm_srli_si128(m, 8));
  m = _mm_max_epu8(m, _mm_srli_si128(m, 4));
  m = _mm_max_epu8(m, _mm_srli_si128(m, 2));
  m = _mm_max_epu8(m, _mm_srli_si128(m, 1));
  const uint8_t wide = static_cast<uint8_t>(_mm_cvtsi128_si32(m));
  return wide > top ? wide : top;
}

// The palette's first 8*T colours in registers: a lookup of eight indices
// below 8*T is T permutes, put together by the index bits above the low
// three. Palettes of more colours are looked up one colour at a time and
// put together (the processor's gather is slower than that).
template <int T>
struct Lookup {
  // C++ has no zero-length arrays, so T = 0 still holds one register, which is neither loaded nor
  // read.
  __m256i tab[T > 0 ? T : 1];
  __attribute__((target("avx2"))) explicit Lookup(const uint32_t* palette) {
    // Reads 8*T colours whichever indices occur, so the palette must be readable that far: a
    // largest index of 9 picks T = 2 and loads 16 entries.
    for (int t = 0; t < T; ++t) tab[t] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette + 8 * t));
  }
  __attribute__((always_inline, target("avx2"))) inline __m256i operator()(const uint32_t* palette, const uint8_t* q,
                                                                           __m256i idx) const {
    if constexpr (T == 0) {
      const uint32_t* p = palette;
      return _mm256_setr_epi32(static_cast<int32_t>(p[q[0]]), static_cast<int32_t>(p[q[1]]),
                               static_cast<int32_t>(p[q[2]]), static_cast<int32_t>(p[q[3]]),
                               static_cast<int32_t>(p[q[4]]), static_cast<int32_t>(p[q[5]]),
                               static_cast<int32_t>(p[q[6]]), static_cast<int32_t>(p[q[7]]));
    } else {
      __m256i r[T];
      // The permute uses only the low three bits of each index, so every table offers a candidate
      // and the higher bits must choose among them.
      for (int t = 0; t < T; ++t) r[t] = _mm256_permutevar8x32_epi32(tab[t], idx);
      // Index bit 3 picks within pairs, bit 4 within quads, bit 5 within eights.
      int shift = 28;
      // Shifting left by 28 puts index bit 3 in the sign bit, which blendv_ps tests; each round
      // then moves the next bit up there. For T = 4 and index 21 (binary 10101), the low bits pick
      // entry 5 of each table, bit 3 = 0 keeps tables 0 and 2, and bit 4 = 1 takes table 2: colour
      // 16 + 5 = 21.
      for (int width = T; width > 1; width /= 2, --shift) {
        const __m256 sel = _mm256_castsi256_ps(_mm256_slli_epi32(idx, shift));
        // Halving in place works because r[t] is written only after r[2t] and r[2t + 1] have been
        // read, and later rounds of this loop read higher slots.
        for (int t = 0; t < width / 2; ++t)
          r[t] = _mm256_castps_si256(
              _mm256_blendv_ps(_mm256_castsi256_ps(r[2 * t]), _mm256_castsi256_ps(r[2 * t + 1]), sel));
      }
      return r[0];
    }
  }
};

// Eight pixels a step, the keyed ones blended back from the target; with a
// keep mask and the count of kept pixels, or (keep null) without. The tail
// goes through the scalar form.
template <int T>
__attribute__((target("avx2"))) size_t paletted_row_with(const Lookup<T>& look, const uint8_t* __restrict ip,
                                                         const uint32_t* __restrict palette, uint32_t* __restrict bp,
                                                         uint32_t* __restrict keep, size_t n, int32_t key) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const __m256i vkey = _mm256_set1_epi32(key);
  size_t kept = 0, k = 0;
  for (; k + 8 <= n; k += 8) {
    const uint8_t* q = ip + k;
    const __m256i idx = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)));
    const __m256i colour = _mm256_or_si256(look(palette, q, idx), opaque);
    const __m256i m = _mm256_cmpeq_epi32(idx, vkey);
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bp + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bp + k), _mm256_blendv_epi8(colour, old, m));
    if (keep) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(keep + k), m);
      kept += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(m)))));
    }
  }
  if (keep) return kept + blit_paletted_row_scalar(ip + k, palette, bp + k, keep + k, n - k, key);
  blit_paletted_tail(ip + k, palette, bp + k, n - k, key);
  return 0;
}

template <int T>
__attribute__((target("avx2"))) void paletted_block_with(const uint8_t* ip, ptrdiff_t ip_step,
                                                         const uint32_t* palette, uint32_t* bp, ptrdiff_t bp_step,
                                                         size_t n, size_t rows, int32_t key) {
  // The tables are loaded once and shared by all the rows, which is what the block form saves over
  // calling the row form repeatedly.
  const Lookup<T> look(palette);
  for (size_t r = 0; r < rows; ++r, ip += ip_step, bp += bp_step)
    paletted_row_with<T>(look, ip, palette, bp, nullptr, n, key);
}

// How many registers of eight colours cover indices up to `top`: 0 when a
// lookup per colour is cheaper.
inline int tables_for(uint8_t top) { return top < 8 ? 1 : top < 16 ? 2 : top < 32 ? 4 : top < 64 ? 8 : 0; }

__attribute__((target("avx2"))) size_t paletted_row_avx2(const uint8_t* __restrict ip,
                                                         const uint32_t* __restrict palette, uint32_t* __restrict bp,
                                                         uint32_t* __restrict keep, size_t n, int32_t key) {
  // The scan covers keyed indices too: a transparent index of 255 sends the row to the one-by-one
  // lookup even if the drawn ones are all below 8. The step of 0 has no effect with a single row.
  switch (tables_for(max_index_avx2(ip, 0, n, 1))) {
    case 1: return paletted_row_with<1>(Lookup<1>(palette), ip, palette, bp, keep, n, key);
    case 2: return paletted_row_with<2>(Lookup<2>(palette), ip, palette, bp, keep, n, key);
    case 4: return paletted_row_with<4>(Lookup<4>(palette), ip, palette, bp, keep, n, key);
    case 8: return paletted_row_with<8>(Lookup<8>(palette), ip, palette, bp, keep, n, key);
    default: return paletted_row_with<0>(Lookup<0>(palette), ip, palette, bp, keep, n, key);
  }
}

__attribute__((target("avx2"))) void paletted_block_avx2(const uint8_t* ip, ptrdiff_t ip_step,
                                                         const uint32_t* palette, uint32_t* bp, ptrdiff_t bp_step,
                                                         size_t n, size_t rows, int32_t key) {
  // The maximum must cover the whole block, since one choice of T serves every row. An index past
  // the tables would wrap to a wrong colour: with T = 1, index 9 would fetch colour 1.
  switch (tables_for(max_index_avx2(ip, ip_step, n, rows))) {
    case 1: return paletted_block_with<1>(ip, ip_step, palette, bp, bp_step, n, rows, key);
    case 2: return paletted_block_with<2>(ip, ip_step, palette, bp, bp_step, n, rows, key);
    case 4: return paletted_block_with<4>(ip, ip_step, palette, bp, bp_step, n, rows, key);
    case 8: return paletted_block_with<8>(ip, ip_step, palette, bp, bp_step, n, rows, key);
    default: return paletted_block_with<0>(ip, ip_step, palette, bp, bp_step, n, rows, key);
  }
}

bool has_avx2() {
  // The processor is asked once, on the first call; later calls read the stored answer. The
  // functions marked for AVX2 may run only when this is true, as they are compiled with those
  // instructions whatever the rest of the build targets.
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

}  // namespace
#endif

// Tells whether the wide forms will really use vector code; when false they give the scalar
// results.
bool wide_blit_rows() {
#if TOVRA_X86
  return has_avx2();
#else
  return false;
#endif
}

// `keep` must point to n words, because the scalar fallback writes it unconditionally even though
// the vector form accepts null.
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

// As with the paletted row, pass a real `keep` buffer: only the vector path can do without one.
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

namespace tovra {

// No mask or count comes back from a block; a caller that needs to know which pixels were kept has
// to use the row form.
void blit_paletted_block_wide(const uint8_t* ip, ptrdiff_t ip_step, const uint32_t* palette, uint32_t* bp,
                              ptrdiff_t bp_step, size_t n, size_t rows, int32_t key) {
#if TOVRA_X86
  if (has_avx2()) return paletted_block_avx2(ip, ip_step, palette, bp, bp_step, n, rows, key);
#endif
  blit_paletted_block_scalar(ip, ip_step, palette, bp, bp_step, n, rows, key);
}

void blit_argb_block_wide(const uint32_t* pp, ptrdiff_t pp_step, uint32_t* bp, ptrdiff_t bp_step, size_t n,
                          size_t rows, uint32_t key) {
#if TOVRA_X86
  if (has_avx2()) return argb_block_avx2(pp, pp_step, bp, bp_step, n, rows, key);
#endif
  blit_argb_block_scalar(pp, pp_step, bp, bp_step, n, rows, key);
}

}  // namespace tovra
