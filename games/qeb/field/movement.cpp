// Walking on the net map: how far the navi may step this frame, what it runs
// into, and whether it stands in a conveyor lane.
#include "games/common/jlib.h"
#include "games/qeb/hooks.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using tovra::DojaRuntime;

namespace {

int32_t tile_index(int32_t x, int32_t y) { return (y / 30) * 24 + x / 30; }

int32_t tile(DojaRuntime& rt, int32_t x, int32_t y) { return at(rt, sf_app_HvCanvas_map_tile, tile_index(x, y)); }

// Hit boxes of object kinds 2..12 (any other kind uses the last row).
constexpr int32_t kBox[11][4] = {
    {3, 26, 8, 22}, {6, 29, 4, 22}, {6, 29, 4, 19}, {1, 23, 4, 19}, {1, 23, 4, 19}, {3, 26, 8, 22},
    {3, 26, 8, 22}, {1, 23, 4, 25}, {1, 29, 4, 25}, {1, 29, 4, 22}, {3, 26, 8, 22},
};

// The limits are exclusive, and the 8 added to y matches the arrival position: a navi placed by
// MapLoad gives (15, 16), well inside the last row's box.
bool in_box(int32_t kind, int32_t x, int32_t y) {
  const int32_t* b = kBox[(kind >= 2 && kind <= 12) ? kind - 2 : 10];
  const int32_t mx = x % 30;
  const int32_t my = (y + 8) % 30;
  return b[0] < mx && mx < b[1] && b[2] < my && my < b[3];
}

// Tests the corners of the navi's foot box, 8 to either side and from y to y + 10. Cell value 0 is
// wall.
bool on_wall(DojaRuntime& rt, int32_t x, int32_t y) {
  return tile(rt, x - 8, y) == 0 || tile(rt, x + 8, y) == 0 || tile(rt, x - 8, y + 10) == 0 ||
         tile(rt, x + 8, y + 10) == 0;
}

bool outside(int32_t x, int32_t y) { return x - 8 < 0 || x + 8 > 719 || y < 0 || y + 10 > 719; }

// Counts the single-pixel steps that still fit. From x = 709 going right, 710 and 711 fit and 712
// does not, so the result is 2. The loop ends because it is called only when the full step leaves
// the map.
int32_t edge_steps(int32_t dx, int32_t dy) {
  int32_t x = sf_app_HvCanvas_map_x;
  int32_t y = sf_app_HvCanvas_map_y;
  for (int32_t k = 0;; ++k) {
    x += dx;
    if (x - 8 < 0 || x + 8 > 719) return k;
    y += dy;
    if (y < 0 || y + 10 > 719) return k;
  }
}

int32_t kind_of(DojaRuntime& rt, int32_t n) { return at(rt, sf_app_HvCanvas_map_ev6, n, 3); }

}  // namespace

// Returns how many pixels the navi may go, from 0 to map_sp, and leaves in mes_no what stopped it,
// or -1. The tests run in order of priority: map edge, walls, mystery data, then the things found
// by AtrChk, then the remaining objects by hit box. An intercepted move returns before mes_no is
// reset.
int32_t MoveChack(DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy) {
  const int32_t intercepted = assist_move_intercept(rt, canvas, dx, dy);
  if (intercepted >= 0) return intercepted;
  const int32_t sp = sf_app_HvCanvas_map_sp;
  const int32_t nx = sf_app_HvCanvas_map_x + sp * dx;
  const int32_t ny = sf_app_HvCanvas_map_y + sp * dy;
  sf_app_HvCanvas_mes_no = -1;
  if (outside(nx, ny)) return edge_steps(dx, dy);
  if (sf_app_HvCanvas_dbg_wall != 0 && sf_app_HvCanvas_debug_flg != 0) return sp;
  if (on_wall(rt, nx, ny)) {
    // Finds the last pixel before the wall: with a speed of 4 and the wall met at the third pixel,
    // k is 2.
    int32_t k = 0;
    while (k < sp && !on_wall(rt, sf_app_HvCanvas_map_x + (k + 1) * dx, sf_app_HvCanvas_map_y + (k + 1) * dy)) ++k;
    return k;
  }
  const int32_t c = tile(rt, nx, ny + 5);
  if ((c & 0x20) != 0 && in_box(12, nx, ny)) {
    sf_app_HvCanvas_hit_pos = tile_index(nx, ny + 5);
    for (int32_t k = 0; k < sp; ++k) {
      if (in_box(12, sf_app_HvCanvas_map_x + (k + 1) * dx, sf_app_HvCanvas_map_y + (k + 1) * dy)) {
        sf_app_HvCanvas_mes_no = 0x20 | (c & 15);
        // k counts the pixels before the first one inside the box, so the navi stops just outside
        // it.
        return k;
      }
    }
    return 0;
  }
  int32_t r = AtrChk(rt, canvas, nx, ny, dx, dy, 6);
  if (r >= 0) return r;
  r = AtrChk(rt, canvas, nx, ny, dx, dy, 7);
  if (r >= 0) return r;
  if ((c & 0x80) != 0) {
    const int32_t n = c & 15;
    const int32_t kind = kind_of(rt, n);
    if (in_box(kind, nx, ny)) {
      sf_app_HvCanvas_hit_pos = tile_index(nx, ny + 5);
      for (int32_t k = 0; k < sp; ++k) {
        if (in_box(kind, sf_app_HvCanvas_map_x + (k + 1) * dx, sf_app_HvCanvas_map_y + (k + 1) * dy)) {
          sf_app_HvCanvas_mes_no = 0x80 + n;
          return k;
        }
      }
      return 0;
    }
  }
  return sp;
}

// Returns -1 when no corner of the foot box touches a cell with this bit at the full step, which
// lets MoveChack go on. Otherwise it retraces the step pixel by pixel and returns the distance
// before contact.
int32_t AtrChk(DojaRuntime& rt, int32_t, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t bit) {
  const int32_t cx[4] = {8, -8, 8, -8};
  const int32_t cy[4] = {0, 0, 10, 10};
  const int32_t mask = 1 << bit;
  int32_t first = -1;
  for (int32_t j = 0; j < 4 && first < 0; ++j) {
    if ((tile(rt, x + cx[j], y + cy[j]) & mask) != 0) first = j;
  }
  if (first < 0) return -1;
  // Of the objects only kind 1 blocks by its whole cell; the others are left to the hit box test
  // in MoveChack.
  if (bit == 7 && kind_of(rt, tile(rt, x + cx[first], y + cy[first]) & 15) != 1) return -1;
  for (int32_t k = 0; k < sf_app_HvCanvas_map_sp; ++k) {
    const int32_t px = sf_app_HvCanvas_map_x + (k + 1) * dx;
    const int32_t py = sf_app_HvCanvas_map_y + (k + 1) * dy;
    for (int32_t j = 0; j < 4; ++j) {
      const int32_t v = tile(rt, px + cx[j], py + cy[j]);
      if ((v & mask) != 0) {
        // Joins the kind bit and the record number: bit 6 with record 1 gives 65.
        sf_app_HvCanvas_mes_no = mask + (v & 15);
        sf_app_HvCanvas_hit_pos = tile_index(x + cx[j], y + cy[j]);
        return k;
      }
    }
  }
  return 0;
}

// Both probes, 4 pixels apart along the chosen axis, must lie on lane cells 3 to 6, so touching a
// lane with one of them is not enough. An axis other than 0 or 1 gives 0.
int32_t ZoneChk(DojaRuntime& rt, int32_t, int32_t axis) {
  auto lane = [](int32_t v) { return v >= 3 && v <= 6; };
  const int32_t x = sf_app_HvCanvas_map_x;
  const int32_t y = sf_app_HvCanvas_map_y;
  if (axis == 1) return lane(tile(rt, x, y + 3)) && lane(tile(rt, x, y + 7)) ? 1 : 0;
  if (axis == 0) return lane(tile(rt, x + 2, y + 5)) && lane(tile(rt, x - 2, y + 5)) ? 1 : 0;
  return 0;
}

}  // namespace qeb::QEB_NS::HvCanvas
