/*
 * Drives a live match inside one process, with the process-wide session as host and a guest
 * session whose packets are made by hand. setup_live_match takes both from room creation to the
 * custom screen, test_commit_and_enter_combat goes on to combat, and the knock-out and judge
 * helpers end a round from there. The host's game advances through pump_live_frame, while the
 * guest runs no game: its build, commits and inputs go out when a helper sends them. Both sessions
 * therefore have to be polled along the way, and the loops that wait for a phase or an
 * acknowledgement give up after a fixed number of passes and return false.
 */
#include "verify/qeb/net_fixtures.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"
#include "net/lobby_client.h"
#include "net/tvrp_codec.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/driver.h"
#include "verify/common/mock_relay.h"
#include "verify/qeb/match_fixtures.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;
using tovra::games::at;
namespace p = tovra::platform;

namespace {

// The one chip entry (chip 2, code 26) in every slot of the current folder.
void fill_folder_with_one_chip(DojaRuntime& rt) {
  const int32_t table = sf_app_HvCanvas_tip_tbl;
  const int32_t folders = sf_app_HvCanvas_folder;
  // Each early return here is silent: the folder then keeps what Load put there and the match
  // setup goes on.
  if (table <= 0 || folders <= 0) return;
  int32_t index = -1;
  for (int32_t i = 0; i < length_or_0(rt, table); ++i) {
    const auto e = static_cast<uint32_t>(at(rt, table, i));
    // Bits 8 to 15 hold the chip and the low byte the code, so chip 2 with code 26 has 0x021A in
    // its low 16 bits. Higher bits are ignored, and the first match wins.
    if (((e >> 8) & 0xFF) == 2 && (e & 0xFF) == 26) {
      index = i;
      break;
    }
  }
  if (index < 0) return;
  const int32_t n = std::clamp(sf_app_HvCanvas_now_fol, 0, 2);
  if (n >= length_or_0(rt, folders)) return;
  const int32_t folder = at(rt, folders, n);
  if (folder <= 0) return;
  const int32_t ent = *tovra::field_i32(rt, folder, 0);
  if (length_or_0(rt, ent) < 30) return;
  // The slots take the entry's index in the table, not the packed entry itself.
  for (int32_t i = 0; i < 30; ++i) at(rt, ent, i) = index;
  *tovra::field_i32(rt, folder, 7) = 1;
  *tovra::field_i32(rt, folder, 8) = 14;
}

}  // namespace

std::string loopback_url(const tovra::LoopbackRelay& relay) { return "127.0.0.1:" + std::to_string(relay.port()); }

void live_reset(const SuiteContext& ctx) {
  restore_single_player_checkpoint(ctx);
  replace_match_record();
  HvCanvas::ValInit(ctx.rt, ctx.canvas, 1);
  HvCanvas::Load(ctx.rt, ctx.canvas, 0);
}

bool setup_live_match(const SuiteContext& ctx, tovra::LoopbackRelay& relay, tovra::PvpSession& guest,
                      int32_t third_level, int32_t first_level, int32_t second_level, const FighterBuild& guest_build) {
  DojaRuntime& rt = ctx.rt;
  tovra::PvpSession& host = tovra::get_pvp_session();
  restore_single_player_checkpoint(ctx);
  replace_match_record();
  // Leaving first lets the fixture run again with sessions that still sit in the room of an
  // earlier match.
  tovra::leave_room(guest);
  tovra::leave_room(host);
  const std::string url = loopback_url(relay);
  if (!tovra::create_room(host, url, "F1_HOST", "F1_P0", "qeb")) return false;
  if (!tovra::join_room(guest, url, host.room_id, "F1_GUEST", "F1_P1", "qeb")) return false;
  HvCanvas::ValInit(rt, ctx.canvas, 1);
  HvCanvas::Load(rt, ctx.canvas, 0);
  // These assignments have to follow Load, which fills the statics from the player's save. They
  // shape the host's side; the guest's strength comes from guest_build.
  sf_app_HvCanvas_max_hp = 500;
  sf_app_HvCanvas_ata_lv = first_level;
  sf_app_HvCanvas_charge_lv = second_level;
  sf_app_Delv_charge_kind = third_level;
  fill_folder_with_one_chip(rt);
  bool started = false;
  // Both sessions must report the start, since each learns of it through its own poll.
  for (int i = 0; i < 80 && !started; ++i) {
    tovra::poll_session(host);
    tovra::poll_session(guest);
    started = host.started && guest.started;
    if (!started) sleep_ms(2);
  }
  if (!started) return false;
  PvpMatchState& m = pvp_match();
  for (int frame = 0; frame < 80 && m.phase != Phase::CUSTOM_SCREEN; ++frame) {
    // The guest's build goes out on frames 0, 3, 6 and so on until it is acknowledged, so one lost
    // datagram does not stall the setup.
    if (!guest.build_acked && frame % 3 == 0) tovra::send_build_sync(guest, guest_build);
    tovra::poll_session(guest);
    pump_live_frame(ctx);
    if (m.phase != Phase::CUSTOM_SCREEN) sleep_ms(2);
  }
  return m.phase == Phase::CUSTOM_SCREEN;
}

bool pump_live_frame(const SuiteContext& ctx) {
  const bool owned = pvp_frame(ctx.rt, ctx.canvas);
  ctx.rt.end_frame();
  return owned;
}

bool pump_until_commit_acked(tovra::PvpSession& guest, uint16_t round, const tovra::CustomCommit& commit) {
  tovra::PvpSession& host = tovra::get_pvp_session();
  for (int i = 0; i < 80; ++i) {
    tovra::send_commit(guest, commit);
    tovra::poll_session(guest);
    tovra::poll_session(host);
    // Success needs both directions for the same round: the guest's commit held by the host, and
    // the host's commit acknowledged. The guest's commit is sent again on every pass until then.
    if (tovra::get_remote_commit(host, round) && tovra::commit_acked(host, round)) return true;
    sleep_ms(2);
  }
  return false;
}

void test_send_guest_inputs(tovra::PvpSession& guest, uint16_t round, uint32_t first, uint32_t last, uint32_t input) {
  // One packet goes out per tick, from first to last inclusive, all with the same input. The wait
  // at the end looks at the last tick alone and gives up without a report, so a caller that
  // depends on a certain tick checks get_remote_input itself.
  tovra::PvpSession& host = tovra::get_pvp_session();
  for (uint32_t t = first; t <= last; ++t) {
    tovra::send_inputs(guest, round, t, &input, 1, 0, tovra::kNoLagValue);
    tovra::poll_session(guest);
    tovra::poll_session(host);
  }
  // The relay forwards on a thread of its own: on a busy machine the inputs
  // may not have reached the host yet, and the frame counts the checks pin
  // would then include stalls the match never has on a calm link.
  for (int i = 0; i < 2000 && !tovra::get_remote_input(host, round, last); ++i) {
    sleep_ms(1);
    tovra::poll_session(host);
  }
}

bool test_commit_and_enter_combat(const SuiteContext& ctx, tovra::PvpSession& guest, uint16_t round) {
  DojaRuntime& rt = ctx.rt;
  PvpMatchState& m = pvp_match();
  // The chip window slides in; should a message window be open, SELECT,
  // pressed anew, closes it first.
  for (int i = 0; i < 10 && sf_app_HvCanvas_cas_cnt < 0; ++i) {
    // The key is filed under the frame about to be pumped, and odd passes push nothing, which
    // leaves a gap between two presses.
    if (sf_app_HvCanvas_esc_mode != 0 && i % 2 == 0) push_scripted_key(rt, rt.frame_count, 20);
    pump_live_frame(ctx);
  }
  // With the cursor on OK, SELECT confirms the empty choice.
  sf_app_HvCanvas_sel_mode = 1;
  push_scripted_key(rt, rt.frame_count, 20);
  pump_live_frame(ctx);
  // `round` must be the key the host files its own commit under, or the acknowledgement awaited
  // here does not come.
  if (!pump_until_commit_acked(guest, round, empty_commit(round))) return false;
  for (int i = 0; i < 30; ++i) {
    if (m.phase == Phase::COMBAT) return true;
    tovra::poll_session(guest);
    pump_live_frame(ctx);
  }
  // The loop tests the phase before each frame, so this last test catches combat reached on the
  // thirtieth one.
  return m.phase == Phase::COMBAT;
}

// `side` is the survivor: the HP set to zero belongs to 1 - side.
bool test_ko_side_and_pump_to_result(const SuiteContext& ctx, tovra::PvpSession& guest, int side) {
  DojaRuntime& rt = ctx.rt;
  PvpMatchState& m = pvp_match();
  tovra::PvpSession& host = tovra::get_pvp_session();
  // The statics show one side at a time, so the other side is loaded, changed and saved back;
  // without the save the zero would stay out of its stored context.
  load_side_context(rt, 1 - side);
  sf_app_Delv_hp = 0;
  save_side_context(rt, 1 - side);
  const uint32_t t = m.combat.combat_turn;
  const uint16_t k = round_key(m);
  for (int i = 0; i < 40; ++i) {
    // Nine ticks of input, t to t + 8, are sent ahead so that the frames pumped below need not
    // wait for the guest.
    test_send_guest_inputs(guest, k, t, t + 8, 0);
    if (tovra::get_remote_input(host, k, t)) break;
    sleep_ms(2);
  }
  for (int i = 0; i < 12; ++i) {
    pump_live_frame(ctx);
    tovra::poll_session(guest);
    if (m.phase == Phase::ROUND_RESULT || m.phase == Phase::RESULT) return true;
  }
  return false;
}

bool test_run_judge_round(const SuiteContext& ctx, tovra::PvpSession& guest) {
  PvpMatchState& m = pvp_match();
  tovra::PvpSession& host = tovra::get_pvp_session();
  if (m.phase == Phase::CUSTOM_SCREEN && !test_commit_and_enter_combat(ctx, guest, commit_round_key())) return false;
  const uint32_t t = m.combat.combat_turn;
  // With one tick left in round 15 the next combat tick closes the round, and 200 damage on each
  // side leaves the damage totals level.
  m.combat.custom_round = 15;
  m.combat.final_turn_ticks_left = 1;
  m.combat.damage_dealt[0] = 200;
  m.combat.damage_dealt[1] = 200;
  // The key is worked out from the round just written: with bo3_game_index 2 it is 2 x 100 + 15 =
  // 215. Inputs filed under the earlier round's key would not be found.
  const uint16_t k = static_cast<uint16_t>(m.bo3_game_index * 100u + 15u);
  for (int i = 0; i < 40; ++i) {
    test_send_guest_inputs(guest, k, t, t + 8, 0);
    if (tovra::get_remote_input(host, k, t)) break;
    sleep_ms(2);
  }
  // A single frame has to run the last tick and reach the judge; a stall here counts as failure.
  pump_live_frame(ctx);
  if (m.phase != Phase::JUDGE) return false;
  // All 48 frames run without an early exit, and the phase is tested once afterwards.
  for (int i = 0; i < 48; ++i) {
    pump_live_frame(ctx);
    tovra::poll_session(guest);
  }
  return m.phase == Phase::ROUND_RESULT || m.phase == Phase::RESULT;
}

void test_send_raw_packet(const p::SocketAddress& to, p::socket_t socket, uint8_t version, uint8_t kind, uint32_t token,
                          uint32_t seq, uint32_t ack) {
  tovra::verify::send_mock_relay_packet(to, socket, false, version, kind, 1001, token, seq, ack);
}

void fill_live_guest_build(FighterBuild& build) {
  // Starting from a fresh value keeps fields of an earlier build out of this one.
  build = FighterBuild{};
  build.hp = 500;
  build.level[0] = 5;
  build.level[1] = 5;
  build.level[2] = 0;
  // Here the slots hold packed entries, 2 x 256 + 26 = 0x21A, unlike the host's folder, which
  // holds table indexes.
  build.folder.fill(0x21A);
  build.name = "F1_P1";
}

}  // namespace qeb::QEB_NS::verify
