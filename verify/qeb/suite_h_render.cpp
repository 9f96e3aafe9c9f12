// Suite H, drawing: a backdrop refresh of an unchanged board draws nothing
// new; an in-between frame keeps the newer HUD while the arena moves; a cold
// start gives the player an HP; and after a relay handshake the custom
// screen shows the arena, not the handshake screen, and its tray takes a
// SELECT.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "games/common/jio.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "pvp/common/battle_overlays.h"
#include "net/lobby_client.h"
#include "net/loopback_relay.h"
#include "pvp/common/run_mode.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"
#include "pvp/qeb/driver.h"
#include "pvp/qeb/render.h"
#include "runtime/gfx/compositor.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/net_fixtures.h"
#include "verify/qeb/suite_h.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;
using tovra::games::at;

namespace {

// Drawing is judged by a draw counter and by counting pixels in fixed rectangles of a 240 by 240
// canvas, with thresholds instead of exact pictures. The H11 checks draw test matches directly.
// H12 starts a single-player game cold, then connects the process's own session as host and a
// second session as guest through a loopback relay, pumps live frames up to the custom phase and
// measures the open screen. Once the H12 session has begun, both rooms must be left and single
// player restored on each way out.
constexpr int32_t kSide = 240;
constexpr size_t kPixels = static_cast<size_t>(kSide) * kSide;
// Two colours taken as the mark of the handshake screen; they are compared after rgb() has dropped
// the top byte of the pixel.
constexpr uint32_t kHandshakeBox = 0x0A1428, kHandshakeShade = 0x081426;
std::string num(int64_t v) { return std::to_string(v); }
uint32_t rgb(uint32_t p) { return p & 0xFFFFFFu; }

int32_t field(DojaRuntime& rt, int32_t ref, int32_t f) { return ref > 0 ? *tovra::field_i32(rt, ref, f) : 0; }

// Pixels of rows y0..y1, columns x0..x1 (all inclusive) that pass `pick`.
template <class F>
int32_t count_pixels(const std::vector<uint32_t>& frame, int32_t x0, int32_t x1, int32_t y0, int32_t y1, F&& pick) {
  // Pixels past the end of `frame` are skipped, so a short canvas lowers the count instead of
  // causing a bad read. `pick` also gets the index, which lets it look up the same pixel in
  // another frame.
  int32_t n = 0;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      const size_t i = static_cast<size_t>(y) * kSide + static_cast<size_t>(x);
      if (i < frame.size() && pick(frame[i], i)) ++n;
    }
  return n;
}

// ---- H11 ----

void run_h11_backdrop_cache(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  // With side effects suppressed, the counter could stand still without the cache having done
  // anything.
  rt.suppress_side_effects = 0;
  tovra::reset_draw_commands();
  const auto refresh = [&] { draw_pvp_backdrop(rt, sf_app_HvCanvas_stop_cnt, sf_app_HvCanvas_stop_len, true); };
  refresh();
  // The first refresh may draw, so the count is taken after it. The next two must leave it alone:
  // 7 has to stay 7.
  const int32_t c = tovra::image_draw_count(rt, sf_app_HvCanvas_buf_img);
  refresh();
  refresh();
  const int32_t d = tovra::image_draw_count(rt, sf_app_HvCanvas_buf_img);
  if (d != c)
    report_pvp_test_failure(ctx, "SuiteH11-BackdropCacheGen",
                            "Unchanged arena refresh incremented imgMap gen: " + num(c) + " -> " + num(d));
}

// Attack chips without a time freeze, the kind-13 witness first; at most 48.
std::vector<int32_t> interpolation_candidates(DojaRuntime& rt) {
  std::vector<int32_t> out;
  const int32_t witness13 = witness(Witness::Kind13Attack);
  // The witness goes in without the filters below and counts towards the 48; the loop then skips
  // its number so that it is not tried twice.
  if (witness13 > 0) out.push_back(witness13);
  const int32_t defs = sf_app_HvCanvas_tbl_d;
  for (int32_t id = 2; id < tip_count(rt) && out.size() < 48; ++id) {
    if (id == witness13) continue;
    const int32_t rec = at(rt, sf_app_HvCanvas_tip, id);
    if (rec <= 0 || Tip_t_kind(rt, rec) != 0 || Tip_power(rt, rec) <= 0) continue;
    const int32_t w = Tip_waza_no(rt, rec);
    if (w < 0 || w >= length_of(rt, defs)) continue;
    const int32_t def = at(rt, defs, w);
    // Field 11 of the attack's definition is above 0 when the attack freezes time, so only
    // definitions with 0 are kept.
    if (def > 0 && field(rt, def, 11) == 0) out.push_back(id);
  }
  return out;
}

// The latest measurement, kept for the failure message. The HUD counts cover rows 4 to 35 and the
// arena rows 40 to 219; a tid of -1 means that no in-between frame was ever measured.
struct InterpMeasure {
  int32_t tid = -1;
  bool measured = false;
  int32_t hud_px = 0, hud_match = 0;
  bool arena_diff = false;
};

// One tick of one chip that meets all three conditions is enough to pass. The failure is reported
// only after each candidate has had its 14 ticks.
void run_h11_interpolator(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  std::vector<uint32_t> out(kPixels), current(kPixels), previous(kPixels);
  InterpMeasure last;
  for (const int32_t c : interpolation_candidates(rt)) {
    setup_test_match(ctx, 500, 500, 0, 0, 1);
    rt.suppress_side_effects = 0;
    tovra::reset_draw_commands();
    test_give_side_chips(ctx, 0, {c});
    for (int t = 0; t < 14; ++t) {
      step_combat_tick(rt, ctx.canvas, t == 0 ? kKeySelect : 0, 0);
      // Set again after the tick, so that the frame below is drawn whatever the tick left in the
      // flag.
      rt.suppress_side_effects = 0;
      // The capture has to start before the frame is rendered, as the in-between frame is built
      // from what was captured. That frame goes to `out`, while the full newer frame is copied
      // from the canvas to `current`.
      tovra::begin_frame_capture(rt);
      render_pvp_combat_frame(rt, ctx.canvas);
      const bool can = tovra::render_inbetween_for_test(rt, 0.25f, out.data());
      std::copy_n(rt.canvas.begin(), std::min(kPixels, rt.canvas.size()), current.begin());
      // On tick 0 `previous` still holds zeros or the last frame of the chip before, so measuring
      // starts at tick 1.
      if (t >= 1 && can) {
        InterpMeasure m;
        m.tid = c;
        m.measured = true;
        m.hud_px = count_pixels(out, 0, kSide - 1, 4, 35, [](uint32_t p, size_t) { return rgb(p) != 0; });
        m.hud_match = count_pixels(out, 0, kSide - 1, 4, 35, [&](uint32_t p, size_t i) { return p == current[i]; });
        // A pixel counts only if it differs from the newer and from the older frame; a plain copy
        // of either one would give 0.
        m.arena_diff = count_pixels(out, 0, kSide - 1, 40, 219, [&](uint32_t p, size_t i) {
                         return p != current[i] && p != previous[i];
                       }) > 0;
        last = m;
        // The HUD strip has 240 * 32 = 7680 pixels and half of them, 3840, must equal the newer
        // frame. At least 500 must not be black, so an empty strip cannot pass.
        if (m.hud_px >= 500 && m.hud_match >= 3840 && m.arena_diff) return;
      }
      previous.swap(current);
    }
  }
  report_pvp_test_failure(ctx, "SuiteH11-InterpolatorSubframeAndHud",
                          "Interpolator check failed: best_tid=" + num(last.tid) + " can_interp=" + num(last.measured) +
                              " hud_px=" + num(last.hud_px) + " hud_match=" + num(last.hud_match) +
                              " arena_diff=" + num(last.arena_diff));
}

void run_h11(const SuiteContext& ctx) {
  // The guard spans both checks, and its destructor also runs when one of them throws.
  scope_mute_and_reset_draw guard(ctx.rt);
  run_h11_backdrop_cache(ctx);
  run_h11_interpolator(ctx);
}

// ---- H12 ----

void fresh_single_player(const SuiteContext& ctx) {
  restore_single_player_checkpoint(ctx);
  replace_match_record();
}

void run_h12_cold_init(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  fresh_single_player(ctx);
  // Zeroed first, so that a cold_hp of 100 or more can only have come from ValInit and not from
  // the restored checkpoint.
  sf_app_HvCanvas_max_hp = 0;
  HvCanvas::ValInit(rt, ctx.canvas, 0);
  const int32_t cold_hp = sf_app_HvCanvas_max_hp;
  const int32_t ext_hp = extract_local_qeb_build(rt, ctx.canvas).hp;
  if (!(cold_hp >= 100 && ext_hp >= 100))
    report_pvp_test_failure(ctx, "SuiteH12-ColdInit0", "cold_hp=" + num(cold_hp) + " ext_hp=" + num(ext_hp));
}

int32_t int_entry_or(DojaRuntime& rt, int32_t array, int32_t i, int32_t fallback) {
  // `i` must not be negative. The callers pass -1 as the fallback, a value that their checks for 0
  // reject.
  return i < length_of(rt, array) ? at(rt, array, i) : fallback;
}

// What the custom screen shows once it is open after the handshake.
void measure_custom_screen(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  PvpMatchState& m = pvp_match();
  for (int i = 0; i < 10 && sf_app_HvCanvas_cas_cnt < 0; ++i) pump_live_frame(ctx);
  tovra::OverlayCanvas overlay = tovra::pvp::runtime_overlay(rt);
  // The handshake screen is painted over the canvas on purpose; the two live frames that follow
  // have to cover it completely.
  tovra::draw_pvp_overlay(overlay, 1001, "PeerP", false);
  pump_live_frame(ctx);
  pump_live_frame(ctx);
  const std::vector<uint32_t> src(rt.canvas.begin(), rt.canvas.begin() + std::min(kPixels, rt.canvas.size()));
  const auto handshake = [](uint32_t p) { return rgb(p) == kHandshakeBox || rgb(p) == kHandshakeShade; };
  // `bleed` alone would also be 0 on a black screen, so `stage` asks for at least 200 pixels in
  // the upper rows that are neither black nor a handshake colour.
  const int32_t bleed = count_pixels(src, 130, 236, 62, 180, [&](uint32_t p, size_t) { return handshake(p); });
  const int32_t stage =
      count_pixels(src, 130, 236, 62, 92, [&](uint32_t p, size_t) { return rgb(p) != 0 && !handshake(p); });
  const int32_t blue = count_pixels(src, 204, 236, 122, 178, [](uint32_t p, size_t) {
    const int32_t r = (p >> 16) & 0xFF, b = p & 0xFF;
    // Blue has to reach 100 and exceed red by more than 15: blue 160 with red 32 passes, white
    // with 255 in both does not.
    return b >= 100 && b > r + 15;
  });
  const int opp = 1 - (m.local_idx & 1);
  const int32_t opp_hp = m.combat.sides[opp].hp;
  // With the opponent's HP at 0 the redrawn backdrop must differ from `src` in at least 40 pixels,
  // which shows that it follows the live combat state.
  m.combat.sides[opp].hp = 0;
  render_pvp_custom_backdrop(rt, ctx.canvas);
  const int32_t opp_diff = count_pixels(src, 120, 239, 70, 180, [&](uint32_t p, size_t i) {
    return i < rt.canvas.size() && rgb(p) != rgb(rt.canvas[i]);
  });
  // Both the HP and the picture are put back before more live frames run, or the tray would be
  // tested against a beaten opponent.
  m.combat.sides[opp].hp = opp_hp;
  std::copy(src.begin(), src.end(), rt.canvas.begin());

  // The tray: the chips set for the turn (none yet), the window's size and
  // the second soft key's label, before and after a SELECT on slot 0.
  sf_app_HvCanvas_sel_mode = 0;
  sf_app_HvCanvas_sel_pos = 0;
  // The key is scripted for the coming frame number, so the next pump meets it; the second pump
  // shows whether the tray stays as it was.
  push_scripted_key(rt, rt.frame_count + 1, 20);
  pump_live_frame(ctx);
  const int32_t set0 = int_entry_or(rt, sf_app_HvCanvas_cus_pa, 0, -1), sel = sf_app_HvCanvas_max_sel;
  pump_live_frame(ctx);
  const int32_t set0b = int_entry_or(rt, sf_app_HvCanvas_cus_pa, 0, -1), selb = sf_app_HvCanvas_max_sel;
  const int32_t soft1 = int_entry_or(rt, sf_app_HvCanvas_soft_no, 1, -1);
  if (!(bleed == 0 && stage >= 200 && blue >= 80 && opp_diff >= 40 && set0 == 0 && set0b == 0 && sel > 0 &&
        selb > 0 && soft1 == 0))
    report_pvp_test_failure(ctx, "SuiteH12-RenderAndTray",
                            "bleed=" + num(bleed) + " stage=" + num(stage) + " blue=" + num(blue) +
                                " opp_diff=" + num(opp_diff) + " set0=" + num(set0) + "->" + num(set0b) +
                                " sel=" + num(sel) + "->" + num(selb) + " soft1=" + num(soft1));
}

// Host and guest through the relay up to the custom screen, then its
// measurements.
void run_h12_live(const SuiteContext& ctx, tovra::LoopbackRelay& relay, tovra::PvpSession& guest) {
  DojaRuntime& rt = ctx.rt;
  tovra::PvpSession& host = tovra::get_pvp_session();
  FighterBuild build = extract_local_qeb_build(rt, ctx.canvas);
  // The guest has no fighter of its own: it sends the host's build under another name.
  build.name = "PeerP";
  const std::string url = loopback_url(relay);
  if (!tovra::create_room(host, url, "H12_H", "QeB0", "qeb") ||
      !tovra::join_room(guest, url, host.room_id, "H12_G", "PeerP", "qeb")) {
    report_pvp_test_failure(ctx, "SuiteH12-RelayJoin", "create/join failed in H12");
    return;
  }
  rt.suppress_side_effects = 0;
  for (int i = 0; i < 20; ++i) rt.end_frame();
  PvpMatchState& m = pvp_match();
  bool custom = false;
  // The guest is moved along by hand: it is polled on each pass and, once started, sends its build
  // again each time, while the live frame drives the host. The short sleep gives the relay time to
  // deliver, and the loop gives up after 400 passes.
  for (int i = 0; i < 400 && !custom; ++i) {
    tovra::poll_session(guest);
    if (guest.started) tovra::send_build_sync(guest, build);
    pump_live_frame(ctx);
    custom = m.phase == Phase::CUSTOM_SCREEN;
    if (!custom) sleep_ms(2);
  }
  if (!custom) {
    report_pvp_test_failure(ctx, "SuiteH12-EnterCustom", "Did not reach Phase::CUSTOM_SCREEN");
    return;
  }
  // Row 50, column 200, which is index 50 * 240 + 200 = 12200. A different colour here is
  // reported, but the measurements still go ahead.
  const size_t probe = static_cast<size_t>(50) * kSide + 200;
  if (probe >= rt.canvas.size() || rgb(rt.canvas[probe]) != kHandshakeBox)
    report_pvp_test_failure(ctx, "SuiteH12-HandshakePrePaint", "Missing expected HANDSHAKE buffer before Custom");
  measure_custom_screen(ctx);
}

void run_h12(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  run_h12_cold_init(ctx);
  fresh_single_player(ctx);
  tovra::PvpSession& host = tovra::get_pvp_session();
  // The host session is shared by the process, so a room it may still be in is left before the new
  // relay is used.
  tovra::leave_room(host);
  tovra::LoopbackRelay relay;
  if (!relay.start()) {
    report_pvp_test_failure(ctx, "SuiteH12-RelayStart", "LoopbackRelay::start failed");
    relay.stop();
    return;
  }
  auto guest = std::make_unique<tovra::PvpSession>();
  {
    // Both guards last only for this block, so they are undone before set_suites_driving is called
    // below.
    scope_clear_selftest_flag no_suites;
    scope_hold_session_flag single_game;
    try {
      run_h12_live(ctx, relay, *guest);
    } catch (...) {
      // The same steps as on the normal path: both rooms are left while the relay is still
      // running, then single player is restored. The exception goes on to the caller.
      tovra::leave_room(*guest);
      tovra::leave_room(host);
      cleanup_and_restore_singleplayer(rt, false);
      throw;
    }
    tovra::leave_room(*guest);
    tovra::leave_room(host);
    cleanup_and_restore_singleplayer(rt, false);
    guest.reset();
  }
  tovra::pvp::set_suites_driving(true);
  relay.stop();
}

}  // namespace

void run_suite_h11(const SuiteContext& ctx) { run_named_pvp_test(ctx, "SuiteH11", [&] { run_h11(ctx); }); }

void run_suite_h12(const SuiteContext& ctx) {
  run_named_pvp_test(ctx, "SuiteH12-CustomBackdropNoHandshakeBleed", [&] { run_h12(ctx); });
}

}  // namespace qeb::QEB_NS::verify
