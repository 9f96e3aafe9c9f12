/*
 * Puts the host's layers over a game image and hands the result to the window. show_frame_picture
 * ends a game frame: with a display it lets the compositor finish the frame and then presents an
 * in-between picture or the runtime's own; without one it drops the compositor's commands and
 * paces the thread. Both present functions call compose_overlay before present_frame, which is
 * passed no pixels and so relies on the overlay built just before it.
 */
#include "host/shell/frame_picture.h"

#include <SDL.h>

#include <algorithm>

#include "host/config/host_settings.h"
#include "host/input/key_input.h"
#include "host/links/wiring.h"
#include "host/present/display.h"
#include "host/present/present.h"
#include "host/menus/menu_draw.h"
#include "host/present/overlay.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/gfx/compositor.h"
#include "runtime/online_battle.h"

namespace tovra {

const uint32_t* runtime_text_layer(DojaRuntime& rt) {
  return rt.text_layer.size() == 240u * 240u ? rt.text_layer.data() : nullptr;
}
const uint32_t* runtime_hd_text_layer(DojaRuntime& rt) {
  // The size test follows the clamped scale: at a scale of 3 the layer must hold 720 x 720 =
  // 518400 pixels, so an empty layer or one built for another scale gives null.
  const size_t side = static_cast<size_t>(240 * std::clamp(rt.hd_scale, 2, 4));
  return rt.hd_text_layer.size() == side * side ? rt.hd_text_layer.data() : nullptr;
}

void compose_overlay(const uint32_t* frame, const uint32_t* text_layer, const uint32_t* hd_text_layer,
                     int32_t hd_scale, int32_t key_bits, bool count_notice, bool hide_hud) {
  HostSettings& st = host_settings();
  begin_overlay_frame(frame, text_layer, hd_text_layer, hd_scale);
  if (st.config.show_softkey_bar) draw_softkey_bar(key_bits);
  // An open menu takes the place of the play HUD; the notice comes last and so lies over either.
  if (st.menu.open) {
    draw_settings_menu();
  } else if (!hide_hud) {
    draw_play_hud(st.assists, st.overlay);
  }
  draw_notice(st.overlay, count_notice);
}

int64_t steady_ns() { return static_cast<int64_t>(platform::steady_ms_precise() * 1e6); }

namespace {

// End of this thread's previous frame without a display; -1 until there is one, so the first such
// frame does not sleep.
thread_local int64_t t_pacing_point_ns = -1;

}  // namespace

void present_runtime_frame(DojaRuntime& rt, bool count_notice) {
  compose_overlay(rt.canvas.data(), runtime_text_layer(rt), runtime_hd_text_layer(rt), rt.hd_scale, rt.key_bits,
                  count_notice, online_battle_owns_game());
  const HostDisplay& d = host_display();
  present_frame(host_settings(), d.renderer, d.base_texture, d.hd_texture);
}

// An in-between frame replayed by the compositor at factor f.
void present_inbetween_frame(DojaRuntime& rt, float f, bool count_notice) {
  FrameCompositor& fc = frame_compositor();
  fc.render_inbetween(rt, f);
  compose_overlay(fc.output_canvas(), fc.output_text(), runtime_hd_text_layer(rt) ? fc.output_hd() : nullptr,
                  rt.hd_scale, rt.key_bits, count_notice, online_battle_owns_game());
  const HostDisplay& d = host_display();
  present_frame(host_settings(), d.renderer, d.base_texture, d.hd_texture);
}

void show_frame_picture(DojaRuntime& rt) {
  HostSettings& s = host_settings();
  if (!host_display().can_present()) {
    frame_compositor().clear_commands();
    if (s.overlay.notice_frames > 0) s.overlay.notice_frames -= 1;
    if (!rt.fast_forward) {
      const int64_t now = steady_ns();
      if (t_pacing_point_ns >= 0) {
        // A frame that took 4 ms sleeps 11. The point is read again after the sleep, so the sleep
        // itself is not counted towards the next frame.
        const int64_t elapsed_ms = (now - t_pacing_point_ns) / 1000000;
        if (elapsed_ms < 15) platform::sleep_ms(15 - elapsed_ms);
      }
      t_pacing_point_ns = steady_ns();
    }
  } else {
    const bool minimised = host_display().window && (SDL_GetWindowFlags(host_display().window) & SDL_WINDOW_MINIMIZED);
    const bool interpolate = !minimised && s.config.high_fps_mode && !rt.fast_forward && !turbo_held(s.config);
    const bool inbetween = compositor_finish_frame(rt, interpolate);
    // Nothing is composed for a minimised window during a battle, so the notice has to count down
    // here instead of in compose_overlay.
    if (minimised && battle_session_active()) {
      if (s.overlay.notice_frames > 0) s.overlay.notice_frames -= 1;
    } else if (inbetween) {
      present_inbetween_frame(rt, 0.25f, true);
    } else {
      present_runtime_frame(rt, true);
    }
    frame_compositor().mark_presented();
  }
}

}  // namespace tovra
