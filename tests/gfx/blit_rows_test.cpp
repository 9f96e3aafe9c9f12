#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/gfx/blit_rows.h"

using namespace tovra;

namespace {

// A small deterministic generator for the rows and palettes.
struct Lcg {
  uint32_t s;
  uint32_t next() {
    s = s * 1664525u + 1013904223u;
    return s ^ (s >> 13);
  }
};

struct Palette {
  const char* name;
  uint32_t (*entry)(uint32_t i, Lcg& r);
};

}  // namespace

// The wide paletted row writes the same pixels and the same mask, and counts
// the same kept pixels, as the one-pixel-at-a-time form: for every width up
// to a few steps of eight and whole screen rows, rows starting at every
// offset within a step, keys inside and outside 0..255, and palettes with and
// without alpha (the written colours are always opaque).
TEST(BlitRows, WidePalettedRowMatchesScalar) {
  if (!wide_blit_rows()) GTEST_SKIP() << "no wide form on this processor";
  const Palette palettes[] = {
      {"random", [](uint32_t, Lcg& r) { return r.next(); }},
      {"alpha zero", [](uint32_t i, Lcg&) { return i * 0x010203u; }},
      {"one colour", [](uint32_t, Lcg&) { return 0xFF00FF00u; }},
  };
  const int32_t keys[] = {-1, 0, 5, 200, 255, 256, 0x7FFFFFFF};
  // The highest index a row holds picks the wide lookup: each count of
  // colours it handles and the one just past it.
  const uint32_t colours[] = {8, 9, 16, 17, 32, 33, 64, 65, 256};
  std::vector<size_t> widths;
  for (size_t n = 0; n <= 41; ++n) widths.push_back(n);
  for (size_t n : {63, 64, 65, 239, 240}) widths.push_back(n);
  Lcg rng{12345};
  for (const Palette& p : palettes) {
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) table[i] = p.entry(i, rng);
    for (int32_t key : keys) {
      for (uint32_t range : colours) {
      for (size_t n : widths) {
        for (size_t off = 0; off < 8; off += (n < 17 ? 1 : 3)) {
          SCOPED_TRACE(testing::Message() << p.name << " key " << key << " colours " << range << " width " << n
                                          << " offset " << off);
          std::vector<uint8_t> idx(n + off + 8);
          // Few distinct indices, so that keyed runs and lone keyed pixels
          // both occur, and the key falls on the last pixels too; the
          // highest index of the range is in most rows.
          for (auto& v : idx) v = static_cast<uint8_t>(rng.next() % 3 == 0 ? (key & 0xFF) : rng.next() % range);
          if (n > 0 && rng.next() % 4 != 0) idx[off + rng.next() % n] = static_cast<uint8_t>(range - 1);
          std::vector<uint32_t> base(n + off + 8), keep_a(n + off + 8, 0x5A5A5A5Au), keep_b = keep_a;
          for (auto& v : base) v = rng.next();
          std::vector<uint32_t> a = base, b = base;
          const size_t kept_a = blit_paletted_row_scalar(idx.data() + off, table, a.data() + off, keep_a.data() + off, n, key);
          const size_t kept_b = blit_paletted_row_wide(idx.data() + off, table, b.data() + off, keep_b.data() + off, n, key);
          EXPECT_EQ(kept_a, kept_b);
          EXPECT_EQ(a, b);
          EXPECT_EQ(keep_a, keep_b);
        }
      }
      }
    }
  }
}

// The wide ARGB row against the scalar one over the same table of widths and
// offsets: pixels of alpha zero, of the key colour under other alphas, and
// opaque ones, with keys that key a colour and ones above 24 bits.
TEST(BlitRows, WideArgbRowMatchesScalar) {
  if (!wide_blit_rows()) GTEST_SKIP() << "no wide form on this processor";
  const uint32_t keys[] = {0x123456u, 0u, 0xFFFFFFu, ~0u, 0x1000000u};
  Lcg rng{777};
  for (uint32_t key : keys) {
    for (size_t n = 0; n <= 250; n += (n < 41 ? 1 : 37)) {
      for (size_t off = 0; off < 8; ++off) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << key << std::dec << " width " << n << " offset " << off);
        std::vector<uint32_t> src(n + off + 8);
        for (auto& v : src) {
          const uint32_t r = rng.next();
          v = r % 5 == 0 ? (r & 0x00FFFFFFu) : r % 5 == 1 ? ((r & 0xFF000000u) | (key & 0xFFFFFFu)) : r | 0x01000000u;
        }
        std::vector<uint32_t> base(n + off + 8), keep_a(n + off + 8, 0x5A5A5A5Au), keep_b = keep_a;
        for (auto& v : base) v = rng.next();
        std::vector<uint32_t> a = base, b = base;
        const size_t kept_a = blit_argb_row_scalar(src.data() + off, a.data() + off, keep_a.data() + off, n, key);
        const size_t kept_b = blit_argb_row_wide(src.data() + off, b.data() + off, keep_b.data() + off, n, key);
        EXPECT_EQ(kept_a, kept_b);
        EXPECT_EQ(a, b);
        EXPECT_EQ(keep_a, keep_b);
      }
    }
  }
}

// The scalar forms themselves: keyed pixels keep the target, the others take
// their colour made opaque, and the mask and count say which.
TEST(BlitRows, ScalarRowRules) {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) table[i] = 0x00100000u * (i & 0xF) + i;
  const uint8_t idx[] = {3, 7, 3, 0, 255};
  uint32_t base[] = {1, 2, 3, 4, 5}, keep[5] = {};
  EXPECT_EQ(blit_paletted_row_scalar(idx, table, base, keep, 5, 3), 2u);
  const uint32_t want[] = {1, 0xFF700007u, 3, 0xFF000000u, 0xFFF000FFu};
  const uint32_t want_keep[] = {~0u, 0, ~0u, 0, 0};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(base[k], want[k]) << k;
    EXPECT_EQ(keep[k], want_keep[k]) << k;
  }
  uint32_t none[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(blit_paletted_row_scalar(idx, table, none, keep, 5, -1), 0u);
  EXPECT_EQ(none[0], 0xFF300003u);

  // ARGB: alpha 0 and the key colour (whatever its alpha) keep the target.
  const uint32_t argb[] = {0x00FFFFFFu, 0x80123456u, 0x01000000u, 0x7F654321u};
  uint32_t over[] = {1, 2, 3, 4};
  EXPECT_EQ(blit_argb_row_scalar(argb, over, keep, 4, 0x123456u), 2u);
  const uint32_t want_argb[] = {1, 2, 0xFF000000u, 0xFF654321u};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(over[k], want_argb[k]) << k;
  uint32_t unkeyed[] = {1, 2, 3, 4};
  EXPECT_EQ(blit_argb_row_scalar(argb, unkeyed, keep, 4, ~0u), 1u);
  EXPECT_EQ(unkeyed[1], 0xFF123456u);
}

// The block forms write each of their rows as the scalar row form writes its
// base pixels: rows read downwards, upwards and all from one source row,
// palettes whose highest index picks each wide lookup (the highest index in
// one row only), keys inside and outside the indices, ARGB rows with and
// without a key colour; the pixels around each target row stay as they were.
TEST(BlitRows, BlocksMatchRows) {
  Lcg rng{4242};
  uint32_t table[256];
  for (auto& v : table) v = rng.next();
  const uint32_t colours[] = {8, 9, 16, 17, 32, 33, 64, 65, 256};
  const ptrdiff_t steps[] = {1, -1, 0};
  constexpr size_t kStride = 64;  // target and source row pitch
  for (size_t n : {0, 1, 7, 8, 9, 16, 23, 40}) {
    for (size_t rows : {0, 1, 2, 5}) {
      for (ptrdiff_t dir : steps) {
        for (uint32_t range : colours) {
          for (int32_t key : {-1, 0, 3, 300}) {
            SCOPED_TRACE(testing::Message() << "width " << n << " rows " << rows << " step " << dir << " colours "
                                            << range << " key " << key);
            std::vector<uint8_t> idx(kStride * 6);
            for (auto& v : idx) v = static_cast<uint8_t>(rng.next() % 4 == 0 && key >= 0 ? key : rng.next() % range);
            // Source rows 0..5; a block read upwards starts at the last.
            const size_t first = dir < 0 ? 5 : 0;
            if (n > 0 && rows > 0) idx[(first + (rows - 1) * static_cast<size_t>(dir)) * kStride + n - 1] =
                static_cast<uint8_t>(range - 1);
            std::vector<uint32_t> base(kStride * 7);
            for (auto& v : base) v = rng.next();
            std::vector<uint32_t> want = base, keep(kStride);
            for (size_t r = 0; r < rows; ++r)
              blit_paletted_row_scalar(idx.data() + (first + r * static_cast<size_t>(dir)) * kStride + 1, table,
                                       want.data() + (r + 1) * kStride + 2, keep.data(), n, key);
            for (auto block : {blit_paletted_block_scalar, blit_paletted_block_wide}) {
              std::vector<uint32_t> got = base;
              block(idx.data() + first * kStride + 1, dir * static_cast<ptrdiff_t>(kStride), table,
                    got.data() + kStride + 2, kStride, n, rows, key);
              EXPECT_EQ(got, want);
            }
          }
        }
        for (uint32_t key : {0x123456u, ~0u}) {
          SCOPED_TRACE(testing::Message() << "ARGB width " << n << " rows " << rows << " step " << dir);
          std::vector<uint32_t> src(kStride * 6);
          for (auto& v : src) {
            const uint32_t r = rng.next();
            v = r % 5 == 0 ? (r & 0x00FFFFFFu) : r % 5 == 1 ? ((r & 0xFF000000u) | 0x123456u) : r | 0x01000000u;
          }
          const size_t first = dir < 0 ? 5 : 0;
          std::vector<uint32_t> base(kStride * 7);
          for (auto& v : base) v = rng.next();
          std::vector<uint32_t> want = base, keep(kStride);
          for (size_t r = 0; r < rows; ++r)
            blit_argb_row_scalar(src.data() + (first + r * static_cast<size_t>(dir)) * kStride + 1,
                                 want.data() + (r + 1) * kStride + 2, keep.data(), n, key);
          for (auto block : {blit_argb_block_scalar, blit_argb_block_wide}) {
            std::vector<uint32_t> got = base;
            block(src.data() + first * kStride + 1, dir * static_cast<ptrdiff_t>(kStride), got.data() + kStride + 2,
                  kStride, n, rows, key);
            EXPECT_EQ(got, want);
          }
        }
      }
    }
  }
}
