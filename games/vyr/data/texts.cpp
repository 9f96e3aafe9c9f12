// Message pages, the enemy text records and the start-up String tables.
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS {

using namespace data;

namespace HvCanvas {

namespace {

bool is_pair(DojaRuntime& rt, int32_t b, int32_t p, int32_t second) {
  return (tovra::baload(rt, b, p) & 255) == 0x81 && (tovra::baload(rt, b, p + 1) & 255) == second;
}

// The stream of message n of a kind, already at its record; null for a kind
// without a source.
int32_t open_message(DojaRuntime& rt, int32_t n, int32_t kind) {
  int32_t in = 0;
  int64_t at_byte = 0;
  switch (kind) {
    case 0:
      in = n >= 600 ? SpBlockOpen(rt, 13) : SpBlockOpen(rt, 8 + n / 120);
      at_byte = n >= 600 ? 90 * (n - 600) : 90 * (n % 120);
      break;
    case 1:
      in = SpBlockOpen(rt, 6);
      at_byte = 90 * static_cast<int64_t>(n);
      break;
    case 3:
      in = n >= 200 ? DataOpen(rt, 35) : DataOpen(rt, 11);
      at_byte = n >= 200 ? 90 * (n - 200) : 90 * n;
      break;
    case 4:
    case 5:
      // 60 bytes apart, read as three 30-byte lines all the same.
      in = DataOpen(rt, kind == 4 ? 12 : 13);
      at_byte = 60 * static_cast<int64_t>(n);
      break;
    case 6:
      return SpTextOpen(rt, n);
    case 10:
    case 11:
      in = open_input(rt, kind == 10 ? "resource:///data/new/sys_mes2.dat" : "resource:///data/new/sina_mes2.dat");
      at_byte = 90 * static_cast<int64_t>(n);
      break;
    default:
      return 0;
  }
  skip(rt, in, at_byte);
  return in;
}

// One 30-byte line of the record into mes_buf[line], the insert put where
// the line holds the marker 0x81 0x8F.
void load_line(DojaRuntime& rt, int32_t in, int32_t line, int32_t insert) {
  int32_t b = tovra::new_byte_array(rt, 30);
  read_array(rt, in, b);
  if (is_pair(rt, b, 0, 0x90)) sf_app_HvCanvas_quest_step = 100;
  bool marker = false;
  int32_t len = 30;
  for (int32_t p = 0; p < 30; ++p) {
    if (p < 29 && is_pair(rt, b, p, 0x8F)) marker = true;
    if (tovra::baload(rt, b, p) == 0) {
      len = p;
      break;
    }
  }
  const int32_t extra = marker ? tovra::games::length(rt, insert) : 0;
  const int32_t total = len + extra;
  int32_t out = tovra::new_byte_array(rt, total);
  at(rt, sf_app_HvCanvas_mes_buf, line) = out;
  // The game tests the source at the step counter and copies from the
  // source counter; past the 30 bytes a read fails into the caller's handler.
  int32_t i = 0, j = 0, k = 0;
  while (i < total - k) {
    if (j < total - 1 && is_pair(rt, b, j, 0x8F)) {
      const int32_t l = tovra::games::length(rt, insert);
      for (int32_t q = 0; q < l; ++q) tovra::bastore(rt, out, j + q, tovra::baload(rt, insert, q));
      k = l;
      i += 2;
    }
    tovra::bastore(rt, out, j + k, tovra::baload(rt, b, i));
    ++i;
    ++j;
  }
}

}  // namespace

void mes(DojaRuntime& rt, int32_t n, int32_t insert, int32_t kind) {
  sf_app_HvCanvas_mes_cnt = 0;
  if (n == sf_app_HvCanvas_mes_cur && kind == sf_app_HvCanvas_mes_old_kind && insert == 0) return;
  sf_app_HvCanvas_mes_last = n;
  try {
    int32_t in = open_message(rt, n, kind);
    for (int32_t line = 0; line < 3; ++line) load_line(rt, in, line, insert);
    close_input(rt, in);
    java_gc(rt);
  } catch (const JavaException&) {
    // Lines already replaced keep their new bytes; the stream stays open.
  }
  sf_app_HvCanvas_mes_cur = n;
  sf_app_HvCanvas_mes_old_kind = kind;
}

void TextLoad(DojaRuntime& rt, int32_t, int32_t i, int32_t r) {
  try {
    if (i < 0) {
      int32_t in = DataOpen(rt, 30);
      int32_t b = tovra::new_byte_array(rt, 4);
      for (int32_t c = 0; c < 768; ++c) at(rt, sf_app_HvCanvas_text_tbl, c / 6, c % 6) = read_be32(rt, in, b);
      close_input(rt, in);
      java_gc(rt);
    } else {
      int32_t in = DataOpen(rt, 29);
      int32_t b = tovra::new_byte_array(rt, 16);
      skip(rt, in, 16 * static_cast<int64_t>(r));
      read_array(rt, in, b);
      at(rt, sf_app_HvCanvas_text_ref, i) = string_before_zero(rt, b);
      close_input(rt, in);
      java_gc(rt);
    }
  } catch (const JavaException&) {
    // What was stored before the failure stays.
  }
}

int32_t StrTblLoad(DojaRuntime& rt, int32_t n, int32_t table) {
  try {
    int32_t in = DataOpen(rt, n);
    int32_t b = tovra::new_byte_array(rt, 40);
    int32_t last = 0;
    for (int32_t e = 0; e < tovra::games::length(rt, table) && last >= 0; ++e) {
      int32_t j = 0;
      bool whole = true;
      for (;; ++j) {
        if (j >= 40) {
          whole = false;  // no CR LF within 40 bytes: the entry stays unset
          break;
        }
        last = read_range(rt, in, b, j, 1);
        if (last < 0) break;
        if (j > 0 && tovra::baload(rt, b, j - 1) == 13 && tovra::baload(rt, b, j) == 10) break;
      }
      if (whole) at(rt, table, e) = tovra::games::string_of(rt, b, 0, j - 1);
    }
  } catch (const JavaException&) {
    // The entries set so far stay; the stream is left open.
  }
  return table;
}

}  // namespace HvCanvas

}  // namespace vyr::VYR_NS
