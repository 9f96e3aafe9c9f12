// HvCanvas.TileEvent: what the player acts on in front of them on the net
// map. An item zone gives its item once and becomes floor, an event zone or
// an object starts an event record.
#include "games/vyr/data/data_common.h"
#include "games/vyr/menus/vod.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;

void TileEvent(DojaRuntime& rt, int32_t canvas) {
  const int32_t kind = sf_app_HvCanvas_mes_no >> 5;
  const int32_t i = sf_app_HvCanvas_mes_no & 15;
  if (kind == 1) {
    int32_t& word = at(rt, sf_app_HvCanvas_map_dat, sf_app_HvCanvas_hit_no);
    int32_t& state = at(rt, sf_app_HvCanvas_map_tbl, sf_app_HvCanvas_map_no, word & 15);
    if (state == 1) {
      const int32_t z = at(rt, sf_app_HvCanvas_map_warp, i);
      const int32_t k = at(rt, z, 0), v = at(rt, z, 1);
      const int32_t label = TipName(rt, k, v);
      GetItem(rt, k, 0, v);
      bgmPlay(rt, 1, 22);
      state = 0;
      word = 1;
      mes(rt, k, tovra::games::get_bytes(rt, label), 3);
    } else if (state == 2) {
      TblLoad(rt, canvas, 1, 3);
    }
  } else if (kind == 4) {
    const int32_t n = at(rt, sf_app_HvCanvas_map_evt, i, at(rt, sf_app_HvCanvas_map_flg, sf_app_HvCanvas_map_no, i));
    TblLoad(rt, canvas, n, i == 8 ? 3 : i / 9);
  }
}

}  // namespace vyr::VYR_NS::HvCanvas
