// Placeholders until the online battle's drawing lands: they draw nothing,
// so the engine links and its simulation runs without a picture.
#include "pvp/vyr/render.h"

namespace vyr::VYR_NS::pvp {

void render_pvp_combat_frame(DojaRuntime&, int32_t) {}
void render_pvp_custom_backdrop(DojaRuntime&, int32_t) {}
void draw_custom_wait_frame(DojaRuntime&, int32_t) {}
bool draw_pvp_opponent_side(DojaRuntime&, int32_t) { return false; }
void draw_custom_timer_banner(DojaRuntime&) {}
void draw_turn_banner(DojaRuntime&, int32_t, uint16_t, int32_t) {}
int32_t run_trance_cutscene(DojaRuntime&, int32_t) { return 0; }
void apply_trance_form(DojaRuntime&, int, uint8_t) {}
void draw_pvp_backdrop(DojaRuntime&, int32_t, bool) {}
void compute_pvp_dim_colour(int32_t r, int32_t g, int32_t b, int32_t& out_r, int32_t& out_g, int32_t& out_b) {
  out_r = r;
  out_g = g;
  out_b = b;
}

}  // namespace vyr::VYR_NS::pvp
