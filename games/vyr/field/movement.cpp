// HvCanvas.MoveChack: how many unit steps of (dx, dy) the player may walk on
// the net map this call, stopping just short of a wall, a zone's inner box or
// an object's hit box (mes_no then names what is in front). It moves nothing.
#include "games/vyr/data/data_common.h"
#include "games/vyr/hooks.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

namespace {

int32_t tile(DojaRuntime& rt, int32_t x, int32_t y) { return at(rt, sf_app_HvCanvas_map_dat, x / 30 + 24 * (y / 30)); }

bool out_of_bounds(int32_t x, int32_t y) { return x - 8 < 0 || x + 8 > 719 || y < 0 || y + 10 > 719; }

bool on_wall(DojaRuntime& rt, int32_t x, int32_t y) {
  return tile(rt, x - 8, y) == 0 || tile(rt, x + 8, y) == 0 || tile(rt, x - 8, y + 10) == 0 ||
         tile(rt, x + 8, y + 10) == 0;
}

bool in_zone(int32_t x, int32_t y) {
  const int32_t mx = x % 30, my = (y + 8) % 30;
  return 3 < mx && mx < 26 && 8 < my && my < 22;
}

// Object hit boxes: xmax, xmin, ymax, ymin.
constexpr int32_t kHitBox[13][4] = {
    {32, 4, 19, -10}, {32, 3, 19, -10}, {27, -2, 19, -10}, {32, -2, 20, -10}, {28, -2, 19, -10},
    {27, 3, 19, 3},   {27, 3, 19, 3},   {27, 3, 19, 3},    {35, -5, 30, -10}, {36, -6, 15, -10},
    {34, -4, 21, -10}, {27, -6, 18, -10}, {29, 1, 18, -2}};

int32_t hit_row(int32_t kind) {
  if (kind >= 1 && kind <= 11) return kind - 1;
  if (kind == 20) return 11;
  if (kind == 27) return 12;
  return 0;
}

bool in_box(int32_t row, int32_t x, int32_t y) {
  const int32_t* b = kHitBox[row];
  const int32_t mx = x % 30, my = (y + 4) % 30;
  return b[1] < mx && mx < b[0] && b[3] < my && my < b[2];
}

// Steps from the player's position until pred holds for the next one.
template <typename Pred>
int32_t steps_until(int32_t dx, int32_t dy, Pred pred) {
  int32_t x = sf_app_HvCanvas_map_x, y = sf_app_HvCanvas_map_y;
  for (int32_t k = 0; k < sf_app_HvCanvas_map_sp; ++k) {
    x += dx;
    y += dy;
    if (pred(x, y)) return k;
  }
  return 0;
}

}  // namespace

int32_t MoveChack(DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy) {
  const int32_t r = assist_move_intercept(rt, canvas, dx, dy);
  if (r >= 0) return r;
  const int32_t nx = sf_app_HvCanvas_map_x + dx * sf_app_HvCanvas_map_sp;
  const int32_t ny = sf_app_HvCanvas_map_y + dy * sf_app_HvCanvas_map_sp;
  sf_app_HvCanvas_mes_no = -1;
  if (out_of_bounds(nx, ny)) return steps_until(dx, dy, out_of_bounds);
  if (sf_app_HvCanvas_debug_flg != 0 && sf_app_HvCanvas_debug_pass != 0) return sf_app_HvCanvas_map_sp;
  if (on_wall(rt, nx, ny)) return steps_until(dx, dy, [&](int32_t x, int32_t y) { return on_wall(rt, x, y); });
  const int32_t centre = nx / 30 + 24 * ((ny + 5) / 30);
  const int32_t a = at(rt, sf_app_HvCanvas_map_dat, centre);
  const int32_t i = a & 15;
  if ((a & 0x20) != 0 && in_zone(nx, ny)) {
    sf_app_HvCanvas_hit_no = centre;
    return steps_until(dx, dy, [&](int32_t x, int32_t y) {
      if (!in_zone(x, y)) return false;
      sf_app_HvCanvas_mes_no = 32 + i;
      return true;
    });
  }
  if ((a & 0x80) != 0) {
    const int32_t row = hit_row(at(rt, sf_app_HvCanvas_map_evt, i, 5));
    if (!in_box(row, nx, ny)) return sf_app_HvCanvas_map_sp;
    sf_app_HvCanvas_hit_no = centre;
    return steps_until(dx, dy, [&](int32_t x, int32_t y) {
      if (!in_box(row, x, y)) return false;
      sf_app_HvCanvas_mes_no = 128 + i;
      return true;
    });
  }
  return sf_app_HvCanvas_map_sp;
}

}  // namespace vyr::VYR_NS::HvCanvas
