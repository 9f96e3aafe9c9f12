// Small operations that several attack kinds share: the child spawn, the
// floor-panel list with its shuffle, the row shuffle, the high lob and the
// crawler's turn towards the navi. Each is written once here so the kinds'
// files only hold what is their own.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "games/common/jlib.h"
#include "games/qeb/battle/attacks/attack_kinds.h"
#include "games/qeb/battle/battle_util.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas::kind_ops {

using tovra::DojaRuntime;
using tovra::games::at;

using battle::ata_at;
using battle::on_grid;
using battle::panel_at;
inline int32_t& work(DojaRuntime& rt, int32_t ata, int32_t i) { return at(rt, Ata_w(rt, ata), i); }
inline int32_t forward(DojaRuntime& rt, int32_t ata) { return 2 * Ata_muki(rt, ata) - 1; }

// spawn(x, y, m, c): the child's slot or -1.
inline int32_t spawn(DojaRuntime& rt, int32_t ata, int32_t x, int32_t y, int32_t m, int32_t c) {
  return AtaChild(rt, ata, x, y, m, c);
}

// The child's work element i, written only when the spawn made a child.
inline void set_child_work(DojaRuntime& rt, int32_t slot, int32_t i, int32_t v) {
  if (slot >= 0) work(rt, ata_at(rt, slot), i) = v;
}

// A strike of technique `tech` on the object's own panel at frame `when`.
struct Strike {
  int32_t when;
  int32_t tech;
};
inline void strikes(DojaRuntime& rt, int32_t ata, std::initializer_list<Strike> list) {
  const int32_t cnt = Ata_cnt(rt, ata);
  for (const Strike& s : list)
    if (cnt == s.when) spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 2, s.tech);
}

// The object's panel is the one it follows with its hits and mark.
inline void own_target(DojaRuntime& rt, int32_t ata) {
  Ata_tx(rt, ata) = Ata_x(rt, ata);
  Ata_ty(rt, ata) = Ata_y(rt, ata);
}

// The time freeze closes once stop_cnt has reached stop_old; with no freeze
// running both are 0 and this changes nothing.
inline void release_freeze() { sf_app_HvCanvas_stop_cnt = sf_app_HvCanvas_stop_len; }

// The floor panels (row x 6 + column, in panel order) of the side whose jin
// is `side`, shuffled with 50 swaps of two draws each; places past `n` hold
// 100, which decodes to the off-grid panel (4, 16).
struct PanelList {
  std::array<int32_t, 18> at{};
  int32_t n = 0;
};
inline PanelList shuffled_side_panels(DojaRuntime& rt, int32_t side) {
  PanelList l;
  for (int32_t i = 0; i < 18; ++i) {
    l.at[i] = 100;
    const int32_t p = panel_at(rt, i % 6, i / 6);
    if (BtPanel_jin(rt, p) == side && BtPanel_jou(rt, p) > 0) l.at[l.n++] = i;
  }
  if (l.n != 0) {
    for (int k = 0; k < 50; ++k) {
      const int32_t a = tovra::games::draw_random(rt, sf_app_HvCanvas_rnd, l.n);
      const int32_t b = tovra::games::draw_random(rt, sf_app_HvCanvas_rnd, l.n);
      std::swap(l.at[a], l.at[b]);
    }
  }
  return l;
}

// k strikes on the shuffled floor panels of the side the object faces:
// technique `first` on the first panel, `rest` on the others.
inline void barrage(DojaRuntime& rt, int32_t ata, int32_t k, int32_t first, int32_t rest) {
  const PanelList l = shuffled_side_panels(rt, Ata_muki(rt, ata));
  for (int32_t j = 0; j < k; ++j) spawn(rt, ata, l.at[j] % 6, l.at[j] / 6, 2, j == 0 ? first : rest);
}

// Ten swaps of two drawn rows: 20 draws, whatever the order held before.
inline void shuffle_rows(DojaRuntime& rt, std::array<int32_t, 3>& rows) {
  for (int k = 0; k < 10; ++k) {
    const int32_t i = tovra::games::draw_random(rt, sf_app_HvCanvas_rnd, 3);
    const int32_t j = tovra::games::draw_random(rt, sf_app_HvCanvas_rnd, 3);
    std::swap(rows[i], rows[j]);
  }
}

// The high lob of the bombs: w[10] columns and w[11] rows to the landing
// panel. Defined for w[10] >= 1 only; the callers end the object otherwise,
// since the height would divide by zero (w[10] 0) or index the arc below 0.
inline void lob_height(DojaRuntime& rt, int32_t ata) {
  static constexpr int32_t kArc[19] = {0, -7, -12, -16, -19, -21, -22, -23, -23, -22, -21, -19, -16, -12, -7, 0, 9, 21, 35};
  namespace java = tovra::java;
  const int32_t cols = work(rt, ata, 10);
  const int32_t rows = work(rt, ata, 11);
  int32_t i = java::div_i32((Ata_cnt(rt, ata) + 1) * 18, cols * 4 - 2);
  if (cols == 1) i += 7;
  if (i > 18) i = 18;
  const int32_t d = java::div_i32((rows * 24) * (cols * 30) * i, (cols * 30) * 15);
  Ata_ofs_y(rt, ata) = kArc[i] - d;
}
// One frame of flight of a lobbed bomb: forward at 10 px, the landing
// panel `cols` columns ahead taken in the first frame. Returns false when
// that panel is not ahead (the object is then ended without a burst).
inline bool lob_fly(DojaRuntime& rt, int32_t ata, AttackFrame& f, int32_t cols) {
  f.spd_x = 10;
  Ata_mv(rt, ata) = 1;
  if (Ata_cnt(rt, ata) == 0) {
    work(rt, ata, 10) = cols;
    work(rt, ata, 11) = Ata_y(rt, ata) - Ata_ty(rt, ata);
  }
  if (work(rt, ata, 10) < 1) {
    AtaEnd(rt, ata);
    return false;
  }
  lob_height(rt, ata);
  return true;
}
inline bool lob_lands(DojaRuntime& rt, int32_t ata) {
  const int32_t cols = work(rt, ata, 10);
  const int32_t cnt = Ata_cnt(rt, ata);
  return cnt + 2 == cols * 4 || (cols == 1 && cnt == 2);
}
// At the landing: technique 116 on the landing panel and its four
// neighbours (the third one to screen right whatever the facing) when the
// landing panel has a floor, then the bomb ends; the frame goes on. A
// landing panel off the grid has nothing to burst on.
inline void burst_on_landing(DojaRuntime& rt, int32_t ata) {
  if (!lob_lands(rt, ata)) return;
  const int32_t tx = Ata_tx(rt, ata);
  const int32_t ty = Ata_ty(rt, ata);
  if (on_grid(tx, ty) && BtPanel_jou(rt, panel_at(rt, tx, ty)) > 0) {
    spawn(rt, ata, tx, ty, 2, 116);
    spawn(rt, ata, tx, ty - 1, 2, 116);
    spawn(rt, ata, tx + 1, ty, 2, 116);
    spawn(rt, ata, tx, ty + 1, 2, 116);
    spawn(rt, ata, tx - 1, ty, 2, 116);
  }
  AtaEnd(rt, ata);
}

// The crawler's decision every 24 frames (c and r: its panel as the frame
// began): forward while the navi is in a lower column, else backward, or up
// or down when the navi stands in its column on another row.
inline void crawl_decide(DojaRuntime& rt, int32_t ata, int32_t c, int32_t r) {
  int32_t& cnt = Ata_cnt(rt, ata);
  cnt += 4;
  if (sf_app_Delv_pos_x < c) {
    Ata_mv(rt, ata) = 1;
    return;
  }
  Ata_mv(rt, ata) = 3;
  for (int pass = 0; pass < 2; ++pass) {
    r = (r + 1) % 3;
    if (BtPanel_occ_no(rt, panel_at(rt, Ata_x(rt, ata), r)) == 1) {
      Ata_mv(rt, ata) = Ata_y(rt, ata) < r ? 4 : 2;
      cnt -= 4;
    }
  }
}

// A slow crawler: 2 px a frame along its row, 1 px across rows, deciding
// every 24 frames of its counter (which jumps by 4 at the start and at each
// decision) and ending once the counter passes `last`. `first`, when given,
// runs in the first frame with the crawler's panel and may end it (false).
using CrawlStart = bool (*)(DojaRuntime& rt, int32_t ata, int32_t c, int32_t r);
inline KindStep crawl(DojaRuntime& rt, int32_t ata, AttackFrame& f, int32_t last, CrawlStart first) {
  f.spd_x = 2;
  f.spd_y = 1;
  const int32_t r = Ata_y(rt, ata);
  const int32_t c = Ata_x(rt, ata);
  if (Ata_cnt(rt, ata) == 0) {
    if (first && !first(rt, ata, c, r)) return KindStep::kEnded;
    Ata_mv(rt, ata) = 1;
    Ata_cnt(rt, ata) += 4;
  }
  if (Ata_cnt(rt, ata) % 24 == 0) crawl_decide(rt, ata, c, r);
  own_target(rt, ata);
  if (Ata_cnt(rt, ata) > last) AtaEnd(rt, ata);
  return KindStep::kContinue;
}

// A companion effect of graphic `gra` centred on the object's panel, facing
// column 0; AtaSet's random jitter (two draws) is discarded.
inline int32_t companion_effect(DojaRuntime& rt, int32_t ata, int32_t gra) {
  const int32_t s = AtaGet(rt, Ata_no(rt, ata));
  const int32_t e = ata_at(rt, s);
  AtaSet(rt, e, gra, Ata_x(rt, ata), Ata_y(rt, ata), 0, 3);
  Ata_ofs_x(rt, e) = 0;
  Ata_ofs_y(rt, e) = 0;
  return e;
}

// A new graphic from its first frame, with its timing row.
inline void regraph(DojaRuntime& rt, int32_t ata, int32_t gra) {
  Ata_gra(rt, ata) = gra;
  Ata_frm(rt, ata) = 0;
  AtaGraSet(rt, ata);
}

// The navi cannot use a chip for `frames` frames.
inline void lock_navi_chips(int32_t frames) { sf_app_Delv_lock = frames; }

inline int32_t random(DojaRuntime& rt, int32_t n) { return tovra::games::draw_random(rt, sf_app_HvCanvas_rnd, n); }

// Ends the object; the frame stops here.
inline KindStep end(DojaRuntime& rt, int32_t ata) {
  AtaEnd(rt, ata);
  return KindStep::kEnded;
}

// The object's linked enemy, or -1 when it carries none.
inline int32_t linked_enemy(DojaRuntime& rt, int32_t ata) {
  const int32_t n = Ata_ene_no(rt, ata);
  return n >= 0 && n <= 2 ? at(rt, sf_app_HvCanvas_ene, n) : -1;
}

}  // namespace qeb::QEB_NS::HvCanvas::kind_ops
