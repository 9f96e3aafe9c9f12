// The program grid of 12 slot cells: HvCanvas.SkillSet installs an owned
// program into the next free cells, SkillRemove takes one out and closes
// the gaps, SkillListDraw draws the occupied cells.
#include "games/vyr/classes.h"
#include "games/vyr/data/data_common.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

int32_t SkillSet(DojaRuntime& rt, int32_t kind) {
  const int32_t cells = NameRec_cells(rt, at(rt, sf_app_HvCanvas_skill_rec, kind));
  if (sf_app_HvCanvas_slot_used + cells > sf_app_HvCanvas_gi7_cnt) return -1;
  int32_t inst = 0;
  while (inst < 12 && at(rt, sf_app_HvCanvas_skill_used, inst) != 0) ++inst;
  at(rt, sf_app_HvCanvas_skill_used, inst) = 1;
  for (int32_t j = 0; j < cells; ++j) at(rt, sf_app_HvCanvas_skill_cell, sf_app_HvCanvas_slot_used + j) = ((inst + 1) << 8) + kind;
  at(rt, sf_app_HvCanvas_skill_list, sf_app_HvCanvas_skill_num) = kind;
  sf_app_HvCanvas_skill_num += 1;
  sf_app_HvCanvas_slot_used += cells;
  if (--at(rt, sf_app_HvCanvas_skill_cnt, kind) == 0) ItemListMake(rt, 1);
  return 0;
}

void SkillRemove(DojaRuntime& rt, int32_t cell) {
  const int32_t grid = sf_app_HvCanvas_skill_cell, order = sf_app_HvCanvas_skill_list;
  const int32_t v = at(rt, grid, cell);
  if (v < 1) return;
  at(rt, sf_app_HvCanvas_skill_used, (v >> 8) - 1) = 0;
  // The install's place in the order: one step for each run before it.
  int32_t last = -1, pos = 0;
  for (int32_t c = 0; c < 12; ++c) {
    const int32_t w = at(rt, grid, c);
    if (w == v) break;
    if (w != last) {
      pos += 1;
      last = w;
    }
  }
  at(rt, order, pos) = -1;
  int32_t k = 0;
  for (int32_t c = 0; c < 12; ++c)
    if (at(rt, grid, c) == v) {
      at(rt, grid, c) = 0;
      ++k;
    }
  sf_app_HvCanvas_skill_num -= 1;
  sf_app_HvCanvas_slot_used -= k;
  // Close the gaps: kept cells and kinds move forward in their order.
  int32_t n = 0;
  for (int32_t c = 0; c < 12; ++c)
    if (at(rt, grid, c) != 0) at(rt, grid, n++) = at(rt, grid, c);
  while (n < 12) at(rt, grid, n++) = -1;
  n = 0;
  for (int32_t i = 0; i < 12; ++i)
    if (at(rt, order, i) >= 0) at(rt, order, n++) = at(rt, order, i);
  while (n < 12) at(rt, order, n++) = -1;
  if (++at(rt, sf_app_HvCanvas_skill_cnt, v & 255) == 1) ItemListMake(rt, 1);
}

void SkillListDraw(DojaRuntime& rt) {
  for (int32_t c = 0; c < sf_app_HvCanvas_slot_used; ++c)
    SprDraw(rt, 66, at(rt, sf_app_HvCanvas_skill_cell, c) & 255, 15 + 19 * (c % 3), 41 + 20 * (c / 3), 0);
}

}  // namespace vyr::VYR_NS::HvCanvas
