#include "host/shell/frame_picture.h"

#include <algorithm>

#include "host/config/host_settings.h"
#include "host/menus/settings_menu.h"
#include "host/present/overlay.h"
#include "runtime/doja_runtime.h"

namespace tovra {

const uint32_t* runtime_text_layer(DojaRuntime& rt) {
  return rt.text_layer.size() == 240u * 240u ? rt.text_layer.data() : nullptr;
}
const uint32_t* runtime_hd_text_layer(DojaRuntime& rt) {
  const size_t side = static_cast<size_t>(240 * std::clamp(rt.hd_scale, 2, 4));
  return rt.hd_text_layer.size() == side * side ? rt.hd_text_layer.data() : nullptr;
}

void compose_overlay(const uint32_t* frame, const uint32_t* text_layer, const uint32_t* hd_text_layer,
                     int32_t hd_scale, int32_t key_bits, bool count_notice, bool hide_hud) {
  HostSettings& st = host_settings();
  begin_overlay_frame(frame, text_layer, hd_text_layer, hd_scale);
  if (st.show_softkey_bar) draw_softkey_bar(key_bits);
  if (st.settings_menu_open) {
    draw_settings_menu();
  } else if (!hide_hud) {
    draw_play_hud(st);
  }
  draw_notice(st, count_notice);
}

}  // namespace tovra
