// Suite J: the way into a battle from a cold start. A fighter build taken
// from values never initialised is still whole; a real match over the
// in-process relay, driven frame by frame as the main loop drives it,
// reaches the custom screen with a clean picture, and scripted keys pick a
// chip and commit it.
#include "games/vyr/build.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "net/lobby_client.h"
#include "net/loopback_relay.h"
#include "net/pvp_session.h"
#include "pvp/common/run_mode.h"
#include "pvp/vyr/driver.h"
#include "pvp/vyr/render.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/doja_runtime.h"
#include "verify/vyr/canvas_checks.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

namespace {

using namespace vyr::VYR_NS::pvp;
using namespace vyr::pvp_util;
using tovra::pvp::Phase;

// The handshake overlay's box colour and the shade of its edge.
constexpr uint32_t kHandshakeBox = 0x0A1428, kHandshakeEdge = 0x081426;
// DoJa key codes.
constexpr int32_t kCodeCancel = 10, kCodeLeft = 16, kCodeRight = 18, kCodeDown = 19, kCodeSelect = 20;

// Element i of an int array static; -1 for a missing array or element.
int32_t element(DojaRuntime& rt, int32_t array, int32_t i) {
  // The -1 cannot pass for a good reading: the flow asks for 0 or for a positive number from each
  // element read through here.
  return i >= 0 && i < length_of(rt, array) ? elem(rt, array, i) : -1;
}

// Run before each of the two cold builds and before the relay match, so that each starts from the
// checkpoint and a new match record, not from what the step before it left.
void reset_to_run_start(const Fixtures& f) {
  restore_run_checkpoint(f);
  replace_vyr_match_record();
}

// An entry counts when one of its bits 8 to 23 is set; the low byte and the top byte do not
// matter. So 0x000105 is counted and 0x000005 is not.
int count_chips(const tovra::FighterBuild& b) {
  int n = 0;
  for (uint32_t e : b.folder)
    if ((e & 0xFFFF00u) != 0) ++n;
  return n;
}

// Zeroes the maximum HP and makes a build in two ways: after ValInit, and by the extraction alone.
// The first is judged by the HP static and the folder, the second by the build's own HP and
// folder.
void cold_init_check(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  reset_to_run_start(f);
  sf_app_HvCanvas_max_hp = 0;
  HvCanvas::ValInit(rt, f.canvas, 0);
  // Read before the extraction, so that the number is what ValInit left and not something the
  // extraction filled in.
  const int32_t cold_hp = sf_app_HvCanvas_max_hp;
  const tovra::FighterBuild a = extract_local_vyr_build(rt, f.canvas);
  // Without this second reset the build below would start from the values ValInit has just set up.
  reset_to_run_start(f);
  sf_app_HvCanvas_max_hp = 0;
  const tovra::FighterBuild b = extract_local_vyr_build(rt, f.canvas);
  const int chips_a = count_chips(a), chips_b = count_chips(b);
  expect_self_test(f, cold_hp >= 100 && chips_a == 30 && b.hp >= 100 && chips_b == 30, "SuiteJ-ColdInit0",
                   "cold_hp=" + std::to_string(cold_hp) + " init_chips=" + std::to_string(chips_a) +
                       " ext_hp=" + std::to_string(b.hp) + " ext_chips=" + std::to_string(chips_b));
}

// What the custom screen's first frames show and how the keys move on it.
struct Flow {
  // hold1 is ANDed over several frames and so starts true; the other flags start false and fail
  // the case if the script ends before setting them.
  bool carry = false, hold1 = true, left = false, cas_ok = false;
  int32_t soft1_first = -1, soft1_second = -1;
  int bleed = 0, stage = 0, blue = 0, opp_diff = 0, slot0 = 0, name_ink = 0, bot_bright = 0, bot_dark = 0;
  int top_left = 0, top_right = 0;
  // -1 marks a reading not taken yet. It fails the tests in holds(), which want 0 or a positive
  // number.
  int32_t set0_first = -1, set0_second = -1, sel_first = -1, sel_second = -1, cas0 = -1;

  // Counts pixels of the frame just drawn, box by box (x range, then y range, both ends included).
  // Call it once for each Flow, since opp_diff is added to and not set.
  void measure(DojaRuntime& rt, int32_t canvas) {
    // A copy is needed because the backdrop render further down paints over the live canvas.
    const std::vector<uint32_t> s = rt.canvas;
    auto box = [](uint32_t c) { return c == kHandshakeBox || c == kHandshakeEdge; };
    bleed = count_pixels(s, 130, 236, 62, 180, box);
    // The top rows of the same box must show something that is neither black nor left over from
    // the overlay, so an empty picture fails although its bleed count is 0.
    stage = count_pixels(s, 130, 236, 62, 92, [&](uint32_t c) { return c != 0 && !box(c); });
    // The overlay cannot pass as this blue: in 0x0A1428 blue is 40 and red 10, which meets the
    // difference of 15 but not the floor of 100.
    blue = count_pixels(s, 204, 236, 122, 178, [](uint32_t c) { return ch_b(c) - ch_r(c) > 15 && ch_b(c) >= 100; });
    PvpMatchState& m = pvp_match();
    VyrSideContext& opponent = m.combat.sides[1 - (m.local_idx & 1)];
    const int32_t hp = opponent.hp;
    // The backdrop is drawn again with the opponent at 0 HP and compared with the kept frame;
    // holds() wants at least 40 pixels to differ.
    opponent.hp = 0;
    render_pvp_custom_backdrop(rt, canvas);
    for (int y = 70; y <= 180; ++y)
      for (int x = 120; x <= 239; ++x)
        if (canvas_rgb(rt, x, y) != (s[static_cast<size_t>(y * 240 + x)] & 0xFFFFFFu)) ++opp_diff;
    // The match goes on after the measurement, so both the HP and the canvas have to be put back.
    opponent.hp = hp;
    rt.canvas = s;
    // Looks for colour, not brightness: the strongest and weakest channel must lie 24 or more
    // apart. (200,180,170) has a spread of 30 and counts; a pure grey has 0 and does not.
    slot0 = count_pixels(s, 8, 32, 142, 168, [](uint32_t c) {
      return std::max({ch_r(c), ch_g(c), ch_b(c)}) - std::min({ch_r(c), ch_g(c), ch_b(c)}) >= 24;
    });
    name_ink = count_pixels(s, 8, 105, 50, 65, [](uint32_t c) { return ch_r(c) < 100 && ch_g(c) < 100 && ch_b(c) < 100; });
    auto bright = [](uint32_t c) { return ch_r(c) > 200 && ch_g(c) > 200 && ch_b(c) > 200; };
    bot_bright = count_pixels(s, 4, 234, 204, 236, bright);
    bot_dark = count_pixels(s, 4, 234, 204, 236, [&](uint32_t c) {
      return !bright(c) && ch_r(c) < 100 && ch_g(c) < 100 && ch_b(c) < 100;
    });
    auto lit = [](uint32_t c) { return c != 0; };
    top_left = count_pixels(s, 4, 65, 10, 29, lit);
    top_right = count_pixels(s, 122, 235, 4, 35, lit);
  }

  // The chip at index 0 must be chosen after the first Select and still be chosen one frame later.
  // The commit must then carry index 0 with a non-zero value beside it.
  bool holds(const PvpMatchState& m) const {
    return carry && hold1 && left && cas_ok && soft1_first == 0 && bleed == 0 && stage >= 200 && blue >= 80 &&
           opp_diff >= 40 && slot0 >= 12 && name_ink >= 10 && bot_bright >= 2000 && bot_dark >= 10 &&
           top_left >= 40 && top_right >= 80 && set0_first == 0 && sel_first >= 1 && set0_second == 0 &&
           sel_second >= 1 && cas0 > 0 && soft1_second == 0 && m.committed != 0 &&
           m.local_commit.bytes[0] == 0 && m.local_commit.values[0] != 0;
  }

  // Pairs show the first and the second reading, so soft1=0/-1 means that the second one was
  // missing or not taken.
  std::string text(const PvpMatchState& m) const {
    auto n = [](int64_t v) { return std::to_string(v); };
    auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    return "carry=" + b(carry) + " hold1=" + b(hold1) + " left=" + b(left) + " cas_ok=" + b(cas_ok) +
           " soft1=" + n(soft1_first) + "/" + n(soft1_second) + " bleed=" + n(bleed) + " stage=" + n(stage) +
           " blue=" + n(blue) + " opp_diff=" + n(opp_diff) + " slot0=" + n(slot0) + " name_ink=" + n(name_ink) +
           " bot=" + n(bot_bright) + "/" + n(bot_dark) + " top=" + n(top_left) + "/" + n(top_right) +
           " set0=" + n(set0_first) + "->" + n(set0_second) + " sel=" + n(sel_first) + "->" + n(sel_second) +
           " cas0=" + n(cas0) + " done=" + n(m.committed) + " tip_no=" + n(m.local_commit.bytes[0]) +
           " rtid0=" + n(m.local_commit.values[0]);
  }
};

// The match between the process-wide session and a peer over the relay,
// from the handshake to the commit of the first turn.
void relay_match(const Fixtures& f, tovra::LoopbackRelay& relay, tovra::PvpSession& peer,
                 const tovra::FighterBuild& peer_build) {
  DojaRuntime& rt = f.rt;
  const int32_t canvas = f.canvas;
  tovra::PvpSession& s = tovra::get_pvp_session();
  PvpMatchState& m = pvp_match();
  const std::string url = "127.0.0.1:" + std::to_string(relay.port());
  // The order matters: the peer joins with the room id that creating the room gives, and a failed
  // create skips the join.
  if (!tovra::create_room(s, url, "J_Host", "VyR0", "vyr") ||
      !tovra::join_room(peer, url, s.room_id, "J_Peer", "PeerJ", "vyr")) {
    report_self_test_failure(f, "SuiteJ-RelayJoin", "create/join failed in Suite J");
    return;
  }
  rt.suppress_side_effects = 0;
  for (int i = 0; i < 20; ++i) rt.end_frame();

  // A key for the frame the next step plays (the runtime's frame count is
  // that of the frames already ended), held for `frames` frames.
  auto key_range = [&rt](int32_t frames, int32_t code) {
    // Both ends of the range are included, hence the -1: at frame count 100, eight frames are 100
    // to 107.
    rt.scripted_keys.push_back({rt.frame_count, rt.frame_count + frames - 1, code});
  };
  auto key = [&](int32_t code) { key_range(1, code); };
  // Ending the frame moves the count on, so a key has to be scripted before the step that is to
  // see it.
  auto step = [&] {
    pvp_frame(rt, canvas);
    rt.end_frame();
  };

  bool custom = false;
  // The peer has no frame loop of its own, so each pass polls it by hand and, once it has started,
  // sends its build. The 400 passes bound the wait if the handshake stalls. Down is pressed on
  // each pass, so it is also down on the frame that enters the custom screen.
  for (int pass = 0; pass < 400 && !custom; ++pass) {
    tovra::poll_session(peer);
    if (peer.started) tovra::send_build_sync(peer, peer_build);
    key(kCodeDown);
    step();
    custom = m.phase == Phase::CUSTOM_SCREEN;
    if (!custom) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!custom) {
    report_self_test_failure(f, "SuiteJ-EnterCustom", "Did not reach Phase::CUSTOM_SCREEN");
    return;
  }
  // Read before the next step, while the canvas still holds the picture of the frame that changed
  // the phase: the overlay must still be there.
  const uint32_t pre = canvas_rgb(rt, 200, 50);
  expect_self_test(f, pre == kHandshakeBox, "SuiteJ-HandshakePrePaint",
                   "Unexpected pre-custom pixel=" + std::to_string(pre));

  Flow flow;
  // Down goes on from the handshake into this frame. The carry test wants the cursor still at its
  // start, so a key already held must not count as a new press.
  key(kCodeDown);
  step();
  flow.carry = sf_app_HvCanvas_cus_area == 0 && sf_app_HvCanvas_cus_cur == 0;
  flow.soft1_first = element(rt, sf_app_HvCanvas_soft_no, 1);
  flow.cas_ok = true;
  for (int32_t i = 0; i < 5; ++i) flow.cas_ok = flow.cas_ok && element(rt, sf_app_HvCanvas_cus_sel, i) > 0;
  step();
  flow.measure(rt, canvas);
  // With F as the current frame, Cancel covers F to F+7 and Right F to F+4, while the loop plays F
  // to F+5. The cursor must stand at 1 on all six frames, so holding Right moves it one place and
  // does not repeat.
  key_range(8, kCodeCancel);
  key_range(5, kCodeRight);
  for (int i = 0; i < 6; ++i) {
    step();
    flow.hold1 = flow.hold1 && sf_app_HvCanvas_cus_area == 0 && sf_app_HvCanvas_cus_cur == 1;
  }
  // This is frame F+6, with Cancel still held. The two steps after it play F+7, the last Cancel
  // frame, and F+8 without a key, so Select comes down alone on F+9.
  key(kCodeLeft);
  step();
  flow.left = sf_app_HvCanvas_cus_area == 0 && sf_app_HvCanvas_cus_cur == 0;
  step();
  step();
  key(kCodeSelect);
  step();
  flow.set0_first = element(rt, sf_app_HvCanvas_cus_pa, 0);
  flow.sel_first = sf_app_HvCanvas_cus_cnt;
  step();
  flow.set0_second = element(rt, sf_app_HvCanvas_cus_pa, 0);
  flow.sel_second = sf_app_HvCanvas_cus_cnt;
  flow.cas0 = element(rt, sf_app_HvCanvas_cus_sel, 0);
  flow.soft1_second = element(rt, sf_app_HvCanvas_soft_no, 1);
  // The cursor area is set directly instead of being reached with keys; the Select that follows
  // must then commit the turn.
  sf_app_HvCanvas_cus_area = 1;
  key(kCodeSelect);
  step();
  expect_self_test(f, flow.holds(m), "SuiteJ-CustomScreenFlow", flow.text(m));
}

}  // namespace

void vyr_pvp_suite_j(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  cold_init_check(f);

  reset_to_run_start(f);
  tovra::PvpSession& s = tovra::get_pvp_session();
  tovra::leave_room(s);
  tovra::LoopbackRelay relay;
  if (!relay.start()) {
    report_self_test_failure(f, "SuiteJ-RelayStart", "LoopbackRelay::start failed");
    return;
  }
  // Changed after the relay has started, so the early return above leaves neither the suite flag
  // nor the best-of-three setting to put back.
  tovra::pvp::set_suites_driving(false);
  const bool bo3 = s.bo3_asked;
  tovra::set_session_bo3(0);
  auto peer = std::make_unique<tovra::PvpSession>();
  peer->bo3_asked = false;
  auto peer_build = std::make_unique<tovra::FighterBuild>(f.base_build);
  peer_build->name = "PeerJ";
  *peer_build = sanitize_vyr_build(rt, *peer_build);
  // However the match ends, the session, the single-player state, the
  // suite flag and the relay are put back.
  auto end = [&] {
    // Both sides leave the room while the relay still runs, and the relay is stopped last.
    tovra::leave_room(*peer);
    tovra::leave_room(s);
    cleanup_and_restore_singleplayer(rt, false);
    peer.reset();
    peer_build.reset();
    tovra::set_session_bo3(bo3 ? 1 : 0);
    tovra::pvp::set_suites_driving(true);
    relay.stop();
  };
  // An exception must not skip the clean-up, since later suites share the session and the suite
  // flag. It is passed on afterwards, and end() runs once on either path.
  try {
    relay_match(f, relay, *peer, *peer_build);
  } catch (...) {
    end();
    throw;
  }
  end();
}

}  // namespace vyr::VYR_NS::verify
