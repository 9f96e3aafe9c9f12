// Row kernels of the image blit: one row of palette indices or of ARGB
// pixels into the base pixels, with the keep mask the text layers are then
// written from, or a block of rows without it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tovra {

// Writes palette[ip[k]] | 0xFF000000 into bp[k] for each of the n pixels
// whose index is not `key` (a key outside 0..255 keys none), and keep[k] =
// ~0 where the target pixel stays, else 0. `palette` holds 256 colours.
// Returns how many pixels stay. The buffers must not overlap.
size_t blit_paletted_row(const uint8_t* ip, const uint32_t* palette, uint32_t* bp, uint32_t* keep, size_t n,
                         int32_t key);

// The same one pixel at a time, and the wide form this machine runs (eight
// pixels a step with AVX2, else the scalar one); for the tests.
size_t blit_paletted_row_scalar(const uint8_t* ip, const uint32_t* palette, uint32_t* bp, uint32_t* keep, size_t n,
                                int32_t key);
size_t blit_paletted_row_wide(const uint8_t* ip, const uint32_t* palette, uint32_t* bp, uint32_t* keep, size_t n,
                              int32_t key);
// Writes pp[k] | 0xFF000000 into bp[k] for each of the n pixels that is
// neither transparent (alpha 0) nor of the key colour (its low 24 bits equal
// to `key`; a key above 24 bits keys none), with keep[k] and the result as
// above.
size_t blit_argb_row(const uint32_t* pp, uint32_t* bp, uint32_t* keep, size_t n, uint32_t key);
size_t blit_argb_row_scalar(const uint32_t* pp, uint32_t* bp, uint32_t* keep, size_t n, uint32_t key);
size_t blit_argb_row_wide(const uint32_t* pp, uint32_t* bp, uint32_t* keep, size_t n, uint32_t key);

// Blocks of `rows` rows of n pixels with the same rules and no keep mask:
// row r reads ip + r*ip_step (pp + r*pp_step) and writes bp + r*bp_step.
// For targets whose text layers need no mask, one call a blit.
void blit_paletted_block_scalar(const uint8_t* ip, ptrdiff_t ip_step, const uint32_t* palette, uint32_t* bp,
                                ptrdiff_t bp_step, size_t n, size_t rows, int32_t key);
void blit_paletted_block_wide(const uint8_t* ip, ptrdiff_t ip_step, const uint32_t* palette, uint32_t* bp,
                              ptrdiff_t bp_step, size_t n, size_t rows, int32_t key);
void blit_argb_block_scalar(const uint32_t* pp, ptrdiff_t pp_step, uint32_t* bp, ptrdiff_t bp_step, size_t n,
                            size_t rows, uint32_t key);
void blit_argb_block_wide(const uint32_t* pp, ptrdiff_t pp_step, uint32_t* bp, ptrdiff_t bp_step, size_t n,
                          size_t rows, uint32_t key);

// Whether the wide forms are not the scalar ones.
bool wide_blit_rows();

}  // namespace tovra
