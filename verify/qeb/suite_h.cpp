// Suite H, the sub-tests of this build: H9, the peer leaving in the lobby and
// during the handshake and the exit clearing the engine's references; H10,
// the clamping of what the peer sends and the session's datagram checks.
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/statics.h"
#include "net/lobby_client.h"
#include "pvp/common/run_mode.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/driver.h"
#include "verify/common/mock_relay.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/net_fixtures.h"
#include "verify/qeb/suite_h.h"
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;
using tovra::games::at;
namespace p = tovra::platform;

namespace {

// Looks at only two references per side, delv and ata, where 0 means no object; the rest of the
// side contexts is left unchecked.
bool core_refs_clear() {
  const CombatState& c = pvp_match().combat;
  return c.sides[0].delv == 0 && c.sides[0].ata == 0 && c.sides[1].delv == 0 && c.sides[1].ata == 0;
}

// Both peers live in one process: the host is the global session that pvp_frame works on, the
// guest a second session object used by hand. The early returns leave rooms open, so the caller
// has to leave both afterwards.
void h9_lobby_leave(const SuiteContext& ctx, tovra::LoopbackRelay& relay, tovra::PvpSession& guest) {
  tovra::PvpSession& host = tovra::get_pvp_session();
  PvpMatchState& m = pvp_match();
  const std::string url = loopback_url(relay);
  if (!tovra::create_room(host, url, "H9A_H", "H9A_P0", "qeb")) {
    report_pvp_test_failure(ctx, "SuiteH9-LobbyCreate", "Failed to create room in H9a");
    return;
  }
  pump_live_frame(ctx);
  // Sampled before the guest joins, so that the final check can tell a return to IDLE from a match
  // that never reached the lobby.
  const bool lobby = m.phase == Phase::LOBBY_WAIT;
  // A host waits in the lobby once the relay has its address. Under load the
  // bind can reach the relay after the guest's join and leave, and then no
  // one is left to tell the host.
  for (int i = 0; i < 250 && !host.bound; ++i) {
    // Up to 250 rounds with 2 ms of sleep give the bind about half a second; after that the test
    // goes on regardless and the checks below decide.
    tovra::poll_session(host);
    if (!host.bound) sleep_ms(2);
  }
  if (!tovra::join_room(guest, url, host.room_id, "H9A_G", "H9A_P1", "qeb")) {
    report_pvp_test_failure(ctx, "SuiteH9-LobbyJoin", "Failed to join room in H9a");
    return;
  }
  // No host frame runs between the join and this leave, so the host's match code meets both only
  // in the loop below.
  tovra::leave_room(guest);
  bool ret = true;
  for (int i = 0; i < 40; ++i) {
    // The break keeps the return value of the very frame that reached IDLE; the check wants false
    // from it, meaning PvP no longer holds the frame.
    ret = pvp_frame(ctx.rt, ctx.canvas);
    if (m.phase == Phase::IDLE) break;
    sleep_ms(2);
  }
  const bool reset = !host.socket_open() || host.room_id == 0;
  if (!(lobby && !ret && m.phase == Phase::IDLE && reset))
    report_pvp_test_failure(ctx, "SuiteH9-LobbyDisconnectIdle",
                            "Expected LOBBY_WAIT peer disconnect to reset IDLE: lobby=" + std::to_string(lobby) +
                                " ret=" + std::to_string(ret) + " phase=" + std::to_string(static_cast<int>(m.phase)));
}

// Case k = 0 is a single match, k = 1 a best of three. k is also the number of series wins
// expected at the end, since the guest's leaving must count as one win in a series and as none
// outside it.
void h9_handshake_leave(const SuiteContext& ctx, tovra::LoopbackRelay& relay, tovra::PvpSession& guest, int k) {
  tovra::PvpSession& host = tovra::get_pvp_session();
  live_reset(ctx);
  PvpMatchState& m = pvp_match();
  tovra::set_session_bo3(k == 1 ? 1 : 0);
  const std::string b = k == 0 ? "H9B1" : "H9B2";
  const std::string url = loopback_url(relay);
  if (!tovra::create_room(host, url, b + "_H", b + "_P0", "qeb") ||
      !tovra::join_room(guest, url, host.room_id, b + "_G", b + "_P1", "qeb")) {
    report_pvp_test_failure(ctx, "SuiteH9-HandshakeSetup", "Failed to create/join room in H9b case " + std::to_string(k));
    return;
  }
  // The two sessions share this thread, so each has to be polled in turn for either to advance. If
  // they have not both started after 80 rounds, the phase check in in_hs fails the case.
  for (int i = 0; i < 80; ++i) {
    tovra::poll_session(host);
    tovra::poll_session(guest);
    if (host.started && guest.started) break;
    sleep_ms(2);
  }
  try {
    pump_live_frame(ctx);
    if (k == 1 && m.phase == Phase::HANDSHAKE) {
      // Gives the series a known start: no wins, and 254 in each result, which is neither side's
      // index. A 0 or 1 in bo3_results[0] later can then only have been written by the disconnect.
      m.is_triple_battle = 1;
      m.bo3_wins[0] = m.bo3_wins[1] = 0;
      for (uint8_t& r : m.bo3_results) r = 254;
    }
    // Taken before the guest leaves: with both ata references still 0, the peer goes away before
    // any combat objects exist, which is the case that RESULT must cope with.
    const bool in_hs = m.phase == Phase::HANDSHAKE && m.combat.sides[0].ata == 0 && m.combat.sides[1].ata == 0 &&
                       (k == 0 || m.is_triple_battle != 0);
    tovra::leave_room(guest);
    for (int i = 0; i < 40 && m.phase != Phase::RESULT; ++i) {
      pump_live_frame(ctx);
      sleep_ms(2);
    }
    // Five more frames after RESULT is reached run its drawing without combat objects, and would
    // also show a win being counted again on a later frame.
    for (int i = 0; i < 5; ++i) pump_live_frame(ctx);
    const int l = m.local_idx & 1;
    // For example, with local_idx 0 and k = 1 this wants winner 0, match_winner 0, bo3_wins[0] at
    // 1 and bo3_results[0] at 0: a single disconnect decides the whole series, not just its first
    // match.
    const bool ok = in_hs && m.phase == Phase::RESULT && m.combat.winner == m.local_idx &&
                    m.match_winner == m.local_idx && m.bo3_wins[l] == k && (k == 0 || m.bo3_results[0] == l);
    if (!ok)
      report_pvp_test_failure(
          ctx, "SuiteH9-HandshakeDisconnect",
          "HANDSHAKE disconnect win mismatch case=" + std::to_string(k) + " in_hs=" + std::to_string(in_hs) +
              " phase=" + std::to_string(static_cast<int>(m.phase)) + " win=" + std::to_string(m.combat.winner) +
              " mwin=" + std::to_string(m.match_winner) + " bo3_w0=" + std::to_string(m.bo3_wins[l]));
  } catch (const std::exception& e) {
    report_pvp_test_failure(ctx, "SuiteH9-HandshakeDisconnect",
                            std::string("Exception during HANDSHAKE disconnect / Phase::RESULT render: ") + e.what());
  } catch (...) {
    // Catches whatever does not derive from std::exception. Either handler turns the throw into a
    // failed check, so the caller's loop still leaves the rooms and runs the next case.
    report_pvp_test_failure(ctx, "SuiteH9-HandshakeDisconnect",
                            "JavaException or unknown exception during HANDSHAKE disconnect / Phase::RESULT render");
  }
}

// Runs the lobby case and both handshake cases against one loopback relay, then checks the exit to
// single player. The host session is shared by all of them, so both rooms are left between cases,
// whatever state a failed case stopped in.
void run_h9(const SuiteContext& ctx) {
  tovra::LoopbackRelay relay;
  if (!relay.start()) {
    report_pvp_test_failure(ctx, "SuiteH9-RelayStart", "Failed to start local loopback PvP relay");
    relay.stop();
    return;
  }
  tovra::PvpSession& host = tovra::get_pvp_session();
  auto guest = std::make_unique<tovra::PvpSession>();
  {
    // Both guards last until the closing brace, so they cover every case and the cleanup check as
    // well.
    scope_clear_selftest_flag no_suites;
    scope_hold_session_flag single_game;
    live_reset(ctx);
    tovra::leave_room(*guest);
    tovra::leave_room(host);

    h9_lobby_leave(ctx, relay, *guest);
    tovra::leave_room(*guest);
    tovra::leave_room(host);
    for (int k = 0; k < 2; ++k) {
      h9_handshake_leave(ctx, relay, *guest, k);
      tovra::leave_room(*guest);
      tovra::leave_room(host);
    }

    cleanup_and_restore_singleplayer(ctx.rt, true);
    if (!core_refs_clear())
      report_pvp_test_failure(ctx, "SuiteH9-ExitClearsCoreRefs",
                              "Expected cleanup_and_restore_singleplayer to clear QeB SideContext refs");
  }
  tovra::pvp::set_suites_driving(true);
  // The guest session is destroyed while the relay is still running, and only then is the relay
  // stopped.
  guest.reset();
  relay.stop();
}

// ---- H10 ----

std::string printable(const std::string& s) { return std::string(s.c_str()); }

// Feeds one build above the ranges, one below them and one with an empty name. Together the
// results pin the bounds: HP 100 to 1000, the first two levels 1 to 5, the third 0 to 4.
void h10_build_sanitize(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  FighterBuild hi;
  hi.hp = 999999;
  hi.level[0] = 99;
  hi.level[1] = 99;
  hi.level[2] = 42;
  hi.navi_chip_flag = 7;
  hi.navi_chip = 99;
  // The same 99 goes into all 29 parts because the caps differ by slot: the check expects 3 in
  // part 15 and 5 in part 28.
  for (int i = 0; i < 29; ++i) hi.parts[static_cast<size_t>(i)] = 99;
  hi.folder.fill(0);
  // An entry packs a number above its low byte. The second one is 2 * 256 + 99 = 611 and must
  // become 512, keeping the 2 and dropping the 99. The unknown 9999 and the zero entries must
  // become 512 too.
  hi.folder[0] = 9999u << 8 | 50u;
  hi.folder[1] = 2u << 8 | 99u;
  // The literal is split because C, D, E and F are hex digits and would be read as part of the
  // \x7F escape. The 32 bytes must come out as 24, with the two control bytes turned into spaces.
  hi.name = std::string("AB\x01\x7F", 4) + "CDEF_LONG_NAME_OVER_24_BYTES";
  FighterBuild lo;
  lo.hp = -100;
  lo.level[0] = -5;
  lo.level[1] = 0;
  lo.level[2] = -3;
  // With the flag at 0 the chip number must be dropped, so 15 is expected to come back as 0
  // although it is within range.
  lo.navi_chip_flag = 0;
  lo.navi_chip = 15;
  lo.parts.fill(0);
  lo.folder.fill(0);
  // The explicit length keeps the bytes behind the NUL in the string; the result must stop at the
  // NUL.
  lo.name = std::string("OK\0IGNORED", 10);
  FighterBuild empty;
  empty.hp = 100;
  empty.level[0] = 1;
  empty.level[1] = 1;
  empty.level[2] = 0;
  // Two bytes long but empty up to the first NUL, so the default name has to step in.
  empty.name = std::string("\0\0", 2);

  const FighterBuild h = sanitize_qeb_build(rt, hi);
  const FighterBuild l = sanitize_qeb_build(rt, lo);
  const FighterBuild e = sanitize_qeb_build(rt, empty);
  const bool hi_ok = h.hp == 1000 && h.level[0] == 5 && h.level[1] == 5 && h.level[2] == 4 && h.navi_chip_flag == 1 &&
                     h.navi_chip == 29 && h.parts[15] == 3 && h.parts[28] == 5 && h.folder[0] == 512 &&
                     h.folder[1] == 512 && h.folder[2] == 512 && h.name == "AB  CDEF_LONG_NAME_OVER_";
  const bool lo_ok = l.hp == 100 && l.level[0] == 1 && l.level[1] == 1 && l.level[2] == 0 && l.navi_chip == 0 &&
                     l.name == "OK";
  const bool empty_ok = e.name == "NAVI";
  if (!(hi_ok && lo_ok && empty_ok))
    report_pvp_test_failure(ctx, "SuiteH10-FighterBuildSanitize",
                            "Fighter build clamp failed: hi.hp=" + std::to_string(h.hp) + " lo.hp=" +
                                std::to_string(l.hp) + " hi.name=" + printable(h.name) + " lo.name=" +
                                printable(l.name) + " empty.name=" + printable(e.name));
}

// Reads the hand of whichever side was last loaded into the engine's statics, so load_side_context
// must come first. 0 stands for no object, no hand or an empty hand.
int32_t first_hand_chip(DojaRuntime& rt) {
  const int32_t d = sf_app_HvCanvas_delv;
  if (d <= 0) return 0;
  const int32_t hand = *tovra::field_i32(rt, d, 0);
  return hand > 0 && tovra::array_length(rt, hand) > 0 ? at(rt, hand, 0) : 0;
}

// Applies out-of-range commits straight to the match and checks what is left in the side contexts.
// Side 1 takes b and c twice, so the second round also shows that neither leaves anything behind
// that spoils the other.
void h10_commit_sanitize(const SuiteContext& ctx) {
  DojaRuntime& rt = ctx.rt;
  const tovra::CustomCommit a = h_commit(50, 99, 7, 9, 9999, {}, 1);
  const tovra::CustomCommit b = h_commit(-50, 0, 0, 0, -5, {}, 0);
  const tovra::CustomCommit c = h_commit(2, 5, 0, 0, -1, {9999, 1}, 0);
  apply_custom_commit(rt, 0, a);
  apply_custom_commit(rt, 1, b);
  apply_custom_commit(rt, 1, c);
  load_side_context(rt, 0);
  const int32_t tip1 = at(rt, sf_app_HvCanvas_tip, 1);
  // Copied now because loading side 1 further down replaces these statics, and the failure message
  // still needs side 0's values.
  const int32_t p0_tip_no = sf_app_Delv_tip_no, p0_pa = sf_app_HvCanvas_pa_no, p0_max_sel = sf_app_HvCanvas_max_sel;
  const int32_t p0_sec_cha = sf_app_HvCanvas_sec_cha;
  const bool p0_ok = p0_tip_no == 8 && p0_pa == -1 && p0_max_sel == 10 && p0_sec_cha == 3 &&
                     sf_app_HvCanvas_regu_flg == 1 && first_hand_chip(rt) == tip1;
  apply_custom_commit(rt, 1, b);
  // Read from the stored side context, not from the statics, which still hold side 0 here.
  const int32_t neg_tip = pvp_match().combat.sides[1].tip_no;
  const bool neg_ok = neg_tip == -1 && pvp_match().combat.sides[1].pa_no == -1;
  apply_custom_commit(rt, 1, c);
  load_side_context(rt, 1);
  const int32_t bad_ids_tip_no = sf_app_Delv_tip_no;
  // The unknown id 9999 must not reach the hand: its first chip has to be entry 1 of the tip
  // table.
  const bool bad_ok = bad_ids_tip_no == 0 && first_hand_chip(rt) == tip1;
  if (!(p0_ok && neg_ok && bad_ok))
    report_pvp_test_failure(ctx, "SuiteH10-CustomCommitSanitize",
                            "CustomCommit clamp failed: p0.tip_no=" + std::to_string(p0_tip_no) +
                                " p0.pa=" + std::to_string(p0_pa) + " p0.max_sel=" + std::to_string(p0_max_sel) +
                                " p0.sec_cha=" + std::to_string(p0_sec_cha) + " neg_tip=" + std::to_string(neg_tip) +
                                " bad_ids_tip_no=" + std::to_string(bad_ids_tip_no));
}

// Plays the relay towards a real session. Each bad pair of packets differs from a good one in a
// single respect: the token, the third argument or the sending socket. Its ack must not be stored
// and its leave must not set peer_gone.
void h10_udp_auth(const SuiteContext& ctx) {
  tovra::verify::MockRelay mock;
  if (!mock.open()) {
    report_pvp_test_failure(ctx, "SuiteH10-MockSocketSetup", "Failed to bind mock loopback UDP/TCP sockets");
    return;
  }
  const p::socket_t a = mock.relay_socket(), b = mock.stranger_socket();
  mock.serve(tovra::verify::mock_lobby_reply(1001, kMockLobbyToken));
  auto s = std::make_unique<tovra::PvpSession>();
  bool created = tovra::create_room(*s, "127.0.0.1:" + std::to_string(mock.port()), "H10_U", "H10_P", "qeb");
  p::SocketAddress client;
  bool received = false;
  if (created) {
    tovra::poll_session(*s);
    uint8_t buffer[512];
    for (int i = 0; i < 20 && !received; ++i) {
      // The session's own datagram supplies the address that all the forged packets below are sent
      // to.
      received = p::recv_datagram(a, buffer, sizeof buffer, &client) > 0;
      if (!received) sleep_ms(1);
    }
  }
  if (!created || !received) {
    report_pvp_test_failure(ctx, "SuiteH10-MockCreate", "Mock session create_room/PKT_BIND failed");
  } else {
    const uint32_t t = kMockLobbyToken;
    const uint32_t wrong = t + 1;
    test_send_raw_packet(client, a, 1, tovra::PKT_BIND_ACK, t, 777, 0);
    test_send_raw_packet(client, a, 1, tovra::PKT_START, t, 777, 0);
    tovra::poll_session(*s);
    test_send_raw_packet(client, a, 1, tovra::PKT_TURN_ACK, wrong, 77, 0x1111);
    test_send_raw_packet(client, a, 1, tovra::PKT_LEAVE, wrong, 0, 0);
    test_send_raw_packet(client, a, 2, tovra::PKT_TURN_ACK, t, 78, 0x2222);
    test_send_raw_packet(client, a, 2, tovra::PKT_LEAVE, t, 0, 0);
    test_send_raw_packet(client, b, 1, tovra::PKT_TURN_ACK, t, 79, 0x3333);
    test_send_raw_packet(client, b, 1, tovra::PKT_LEAVE, t, 0, 0);
    // Time for the datagrams to arrive: an ack still on its way would look just like one that was
    // dropped.
    sleep_ms(5);
    tovra::poll_session(*s);
    const bool drop_ok = !s->turn_acks.count(77) && !s->turn_acks.count(78) && !s->turn_acks.count(79) &&
                         !s->peer_gone;
    // The counter-check, right in every respect: it must be stored, which shows that the session
    // was still listening when it ignored the others.
    test_send_raw_packet(client, a, 1, tovra::PKT_TURN_ACK, t, 80, 0x5678);
    sleep_ms(5);
    tovra::poll_session(*s);
    const auto it = s->turn_acks.find(80);
    // A missing ack reads as mask 0, which cannot equal the 0x5678 that was sent.
    const uint32_t mask = it == s->turn_acks.end() ? 0 : it->second;
    const bool acc_ok = s->started && mask == 0x5678;
    if (!(drop_ok && acc_ok))
      report_pvp_test_failure(ctx, "SuiteH10-UdpAuthDrop",
                              "UDP auth verification failed: drop_ok=" + std::to_string(drop_ok) +
                                  " acc_ok=" + std::to_string(acc_ok) + " mask=" + std::to_string(mask));
  }
  tovra::leave_room(*s);
  mock.close();
}

// The match is set up first because the commit checks write into its two sides.
void run_h10(const SuiteContext& ctx) {
  setup_test_match(ctx, 500, 500, 0, 0, 1);
  h10_build_sanitize(ctx);
  h10_commit_sanitize(ctx);
  h10_udp_auth(ctx);
}

}  // namespace

void run_suite_h(const SuiteContext& ctx) {
  run_suite_h1(ctx);
  run_suite_h2(ctx);
  run_suite_h3_windup(ctx);
  run_suite_h3_invis(ctx);
  run_suite_h4(ctx);
  run_suite_h5(ctx);
  run_suite_h6(ctx);
  run_suite_h7(ctx);
  run_suite_h8(ctx);
  run_named_pvp_test(ctx, "SuiteH9", [&] { run_h9(ctx); });
  run_named_pvp_test(ctx, "SuiteH10", [&] { run_h10(ctx); });
  run_suite_h11(ctx);
  run_suite_h12(ctx);
  // Printed whatever the outcome; only the failure count tells whether checks failed.
  std::printf("[PvP SELF-TEST] Suite H complete: PA, Pool Isolation, Traps, Shield/AntiDmg, Mine Judge, Disconnects, "
              "Sanitize & Interp verified (failures=%d)\n",
              *ctx.reporter.failures);
  // Comes last, since the sub-tests overwrite the match and the engine's statics.
  restore_single_player_checkpoint(ctx);
}

}  // namespace qeb::QEB_NS::verify
