// Suite H: the network-facing edges of the online battle engine. What a
// received build and a received commit are clamped to; a create, join and
// build exchange through the in-process relay; a session that drops every
// datagram not from its relay with the right magic, version and token; a
// disconnect during the handshake (in a first and a second match of the
// process); the per-side arrays dropped when a session ends; single play
// while a room only waits in the lobby; and the battle sprite that a town
// image set overwrote, loaded again by the arena.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "games/vyr/vyr.h"
#include "net/lobby_client.h"
#include "net/loopback_relay.h"
#include "net/pvp_session.h"
#include "pvp/common/run_mode.h"
#include "pvp/vyr/driver.h"
#include "pvp/vyr/render.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/gfx/compositor.h"
#include "verify/common/mock_relay.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

using namespace vyr::VYR_NS::pvp;
using namespace vyr::pvp_util;
using tovra::pvp::MatchEnd;
using tovra::pvp::Phase;
namespace p = tovra::platform;

namespace {

constexpr uint32_t kMockRoom = 2002;
constexpr uint32_t kMockToken = 48213;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string n(int64_t v) { return std::to_string(v); }

// The run's start state back and a fresh match record.
void full_reset(const Fixtures& f) {
  // Callers fetch pvp_match() after this call, so that they work on the new record.
  tovra::reset_draw_commands();
  f.rt.suppress_side_effects = 1;
  restore_run_checkpoint(f);
  replace_vyr_match_record();
}

// The single-player state a match ends with, taken unless one is held.
void take_single_player_checkpoint(DojaRuntime& rt) {
  PvpMatchState& m = pvp_match();
  // A state already held is kept: taking it again in the middle of a match would put match state
  // in place of the single-player state. The flag is set last, once both the runtime and the
  // statics have been captured.
  if (m.checkpoint_held) return;
  tovra::pvp::capture_runtime_checkpoint(rt, m.sp_checkpoint);
  capture_game_statics(m.sp_statics);
  m.checkpoint_held = 1;
}

FighterBuild sanitize_build_check(const Fixtures& f) {
  FighterBuild b = f.base_build;
  b.hp = 999999;
  // The chip number sits above the low code byte: 999 is 0x3E7, shifted left by 8 it is 0x3E700.
  // The check expects 0x100 under the mask, which is chip 1 in place of the unknown chip, and
  // leaves the code byte out.
  b.folder[0] = 0x3E700;  // chip 999, code 0
  b.ext_byte = 99;
  b.ext_flags = 255;
  const FighterBuild s = sanitize_vyr_build(f.rt, b);
  expect_self_test(f, s.hp == 9999 && (s.folder[0] & 0xFFFF00u) == 0x100 && s.ext_byte == 1 && s.ext_flags == 63,
                   "SuiteH-SanitizeBuild", "sanitize_vyr_build failed clamp");
  // The clamped build goes on to relay_checks, which sends it from both sessions.
  return s;
}

void sanitize_commit_check(const Fixtures& f) {
  // The match gives side 0 a live context to clamp against; the limits on the Soul fields come
  // from what is set on that side here, not from the commit.
  start_self_match(f, 1000, 1000, 0x80001, 0);
  VyrSideContext& s = pvp_match().combat.sides[0];
  s.cus_flag = 1;
  s.soul_have_bits = 1;  // Soul form 1 only
  s.soul_ok[0] = 0;
  tovra::CustomCommit c;
  c.round = 0;
  c.bytes[0] = 12;  // tip_no past the five chip slots
  c.bytes[1] = 5;
  c.bytes[2] = c.bytes[3] = 0;
  c.single = -1;
  for (int16_t& v : c.values) v = 0;
  c.values[0] = 999;
  // Claims no chip beyond those already used, so the mask gives no reason of its own to change the
  // commit.
  c.word = s.fol_used_mask;
  c.has_ext = true;
  c.ext_byte = 4;  // a Soul form side 0 does not have
  c.ext_value = 999;
  for (uint8_t& b : c.ext_bytes) b = 0;
  for (int16_t& v : c.ext_values) v = 0;
  sanitize_vyr_commit(f.rt, s, c);
  // The signed read lets a negative tip_no pass the upper bound. The next two are read unsigned,
  // so a negative value cannot slip under theirs: -1 would read as 65535 and fail against 270.
  const int tip_no = static_cast<int8_t>(c.bytes[0]);
  const int rt0 = static_cast<uint16_t>(c.values[0]);
  const int arm = static_cast<uint16_t>(c.ext_value);
  expect_self_test(f, tip_no <= 4 && rt0 <= 270 && c.ext_byte == 0 && arm == 0, "SuiteH-SanitizeCommit",
                   "tip_no=" + n(tip_no) + " rt0=" + n(rt0) + " ta=" + n(c.ext_byte) + " arm=" + n(arm));
}

void relay_checks(const Fixtures& f, tovra::LoopbackRelay& relay, const FighterBuild& build) {
  auto host = std::make_unique<tovra::PvpSession>();
  auto guest = std::make_unique<tovra::PvpSession>();
  host->bo3_asked = guest->bo3_asked = false;
  const std::string url = relay.address();
  const bool hosted = tovra::create_room(*host, url, "vyr_h", "VyRH", "vyr");
  // Joining needs the room id that create_room stored in the host, so it is tried only if hosting
  // worked.
  const bool joined = hosted && tovra::join_room(*guest, url, host->room_id, "vyr_g", "VyRG", "vyr");
  if (!joined) {
    report_self_test_failure(f, "SuiteH-RelayJoin", "create/join failed");
    return;
  }
  bool synced = false;
  // Nothing else drives the two sessions, so they are polled in turn on this thread. With 5 ms
  // between passes, 400 passes wait about two seconds before the exchange counts as failed.
  for (int pass = 0; pass < 400 && !synced; ++pass) {
    tovra::poll_session(*host);
    tovra::poll_session(*guest);
    if (host->started && guest->started) {
      // The builds are sent again on each pass until both sides have the other's build and an
      // acknowledgement of their own. The flags read here were set by polling, so an answer to
      // this send shows on a later pass.
      tovra::send_build_sync(*host, build);
      tovra::send_build_sync(*guest, build);
      synced = host->peer_build_received && guest->peer_build_received && host->build_acked && guest->build_acked;
    }
    if (!synced) sleep_ms(5);
  }
  expect_self_test(f, synced, "SuiteH-RelayBuildSync", "Build sync handshake timed out");
  tovra::leave_room(*host);
  tovra::leave_room(*guest);
}

// The session must take datagrams only from its relay's address, with the
// right magic, version and token.
void udp_auth_checks(const Fixtures& f) {
  tovra::verify::MockRelay mock;
  if (!mock.open()) {
    report_self_test_failure(f, "SuiteH-MockSock", "Failed to bind loopback mock sockets");
    return;
  }
  // The reply has to be in place before create_room asks for it. It carries the room and token
  // that the packets below must match.
  mock.serve(tovra::verify::mock_lobby_reply(kMockRoom, kMockToken));
  auto s = std::make_unique<tovra::PvpSession>();
  const bool created = tovra::create_room(*s, "127.0.0.1:" + n(mock.port()), "H_VYR", "H_VYR", "vyr");
  p::SocketAddress client;
  bool received = false;
  if (created) {
    // This poll lets the session send its first datagram. Its sender address is the one the mock
    // must answer to, and the content is not looked at.
    tovra::poll_session(*s);
    uint8_t buffer[512];
    for (int i = 0; i < 25 && !received; ++i) {
      received = p::recv_datagram(mock.relay_socket(), buffer, sizeof buffer, &client) > 0;
      if (!received) sleep_ms(1);
    }
  }
  if (!created || !received) {
    report_self_test_failure(f, "SuiteH-MockBind", "create_room/PKT_BIND failed");
  } else {
    const p::socket_t a = mock.relay_socket(), b = mock.stranger_socket();
    const auto send = [&](p::socket_t from, bool corrupt, uint8_t version, uint8_t kind, uint32_t token, uint32_t seq,
                          uint32_t ack) {
      tovra::verify::send_mock_relay_packet(client, from, corrupt, version, kind, kMockRoom, token, seq, ack);
    };
    // A correct bind answer and start are taken in first, so that the packets after them meet a
    // session that is already bound.
    send(a, false, 1, tovra::PKT_BIND_ACK, kMockToken, 1, 0);
    send(a, false, 1, tovra::PKT_START, kMockToken, 1, 0);
    tovra::poll_session(*s);
    // Each of these four is wrong in just one way: bad magic, version 2, a token one too high, and
    // the right content from the stranger socket. Each has its own sequence number, so accepting
    // one shows up by itself.
    send(a, true, 1, tovra::PKT_TURN_ACK, kMockToken, 90, 0x1111);
    send(a, false, 2, tovra::PKT_TURN_ACK, kMockToken, 91, 0x2222);
    send(a, false, 1, tovra::PKT_TURN_ACK, kMockToken + 1, 92, 0x3333);
    send(b, false, 1, tovra::PKT_TURN_ACK, kMockToken, 93, 0x4444);
    sleep_ms(5);
    tovra::poll_session(*s);
    bool drops_ok = true;
    for (uint32_t seq = 90; seq <= 93; ++seq) drops_ok = drops_ok && !tovra::get_turn_ack(*s, seq).has_value();
    // The control case: the same kind of packet with everything right must be taken, value
    // included. Without it, a session that ignored all packets would pass the drop test too.
    send(a, false, 1, tovra::PKT_TURN_ACK, kMockToken, 94, 0x200000);
    sleep_ms(5);
    tovra::poll_session(*s);
    const auto taken = tovra::get_turn_ack(*s, 94);
    const bool acc_ok = taken.has_value() && *taken == 0x200000u;
    expect_self_test(f, drops_ok && acc_ok, "SuiteH-UdpAuth",
                     "drops_ok=" + n(drops_ok ? 1 : 0) + " acc_ok=" + n(acc_ok ? 1 : 0));
    tovra::leave_room(*s);
  }
  mock.close();
}

// A peer that leaves during the handshake: the local side wins, and the
// next frame shows the result screen.
void handshake_disconnect_check(const Fixtures& f, const char* tag, const char* result_name) {
  DojaRuntime& rt = f.rt;
  // The state must be held before the phase is changed, because it is what single play gets back
  // after the match.
  take_single_player_checkpoint(rt);
  PvpMatchState& m = pvp_match();
  m.phase = Phase::HANDSHAKE;
  m.local_idx = 0;
  award_local_win_and_jingle(rt, MatchEnd::DISCONNECT);
  // A true result means the online battle used this frame and single play must not run it. One
  // frame has to be enough to reach the result screen, hence exactly one result tick.
  const bool consumed = pvp_frame(rt, f.canvas);
  expect_self_test(f, consumed && m.phase == Phase::RESULT && m.result_ticks == 1, tag,
                   std::string(result_name) + "=" + n(consumed ? 1 : 0) + " phase=" + n(static_cast<int>(m.phase)) +
                       " ticks=" + n(m.result_ticks));
}

void exit_clears_core_refs_check(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  // Ends the match that the disconnect check before this one left on its result screen, then
  // builds a fresh record with its own checkpoint.
  cleanup_and_restore_singleplayer(rt, false);
  restore_run_checkpoint(f);
  replace_vyr_match_record();
  take_single_player_checkpoint(rt);
  PvpMatchState& m = pvp_match();
  // No handshake took place, so the fields that the arena reads are filled in by hand, the builds
  // of both sides included.
  m.base_match_seed = m.match_seed = 0x8887;
  m.local_idx = 0;
  m.is_triple_battle = 0;
  m.bo3_game_index = 0;
  m.bo3_wins[0] = m.bo3_wins[1] = 0;
  for (uint8_t& r : m.bo3_results) r = 254;
  m.match_winner = -2;
  m.desyncs = 0;
  m.builds[1] = make_test_build(f, "SelfP0", 1000, 1, 63, 0);
  m.builds[2] = make_test_build(f, "SelfP1", 1000, 1, 63, 0);
  m.builds[0] = m.builds[1];
  init_pvp_battle_arena(rt, f.canvas, nullptr);
  cleanup_and_restore_singleplayer(rt, false);
  // The references name objects of the match's runtime state. Once the single-player state is back
  // they would point at something else, so both have to be 0.
  expect_self_test(f, m.combat.sides[0].dell_time_ref == 0 && m.combat.sides[1].dell_time_ref == 0,
                   "SuiteH-ExitClearsCoreRefs", "Expected cleanup_and_restore_singleplayer to clear dell_time_ref");
}

int32_t enemy0(DojaRuntime& rt) { return entry_or_0(rt, sf_app_HvCanvas_ene, 0); }
int32_t get_arm0(DojaRuntime& rt) { return entry_or_0(rt, sf_app_HvCanvas_soul_get, 0); }

// Enemy 0 drawn with the side effects on, as single play draws it.
void draw_enemy0(DojaRuntime& rt) {
  // The draw has to run in full here, because the checks after it look for drawing that changes
  // the enemy's HP or the Soul entry.
  rt.suppress_side_effects = 0;
  HvCanvas::EneDraw(rt, enemy0(rt), 0);
  rt.suppress_side_effects = 1;
}

// Single play goes on while the global session's room waits for a peer.
void lobby_checks(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  cleanup_and_restore_singleplayer(rt, false);
  full_reset(f);
  tovra::PvpSession& session = tovra::get_pvp_session();
  // The global session is the one pvp_frame looks at, so an earlier room is left before a new one
  // is made. Nobody joins that room, which keeps it waiting.
  tovra::leave_room(session);
  tovra::LoopbackRelay relay;
  if (!relay.start()) {
    report_self_test_failure(f, "SuiteH-LobbySpRelay", "LoopbackRelay::start failed");
    relay.stop();
    return;
  }
  session.bo3_asked = false;
  if (!tovra::create_room(session, relay.address(), "H_LOBBY_SP", "HostSP", "vyr")) {
    report_self_test_failure(f, "SuiteH-LobbySpCreate", "create_room failed");
    relay.stop();
    return;
  }
  PvpMatchState& m = pvp_match();
  const bool took = pvp_frame(rt, f.canvas);
  const bool waiting = !took && m.phase == Phase::LOBBY_WAIT && !tovra::pvp::match_running();
  expect_self_test(f, waiting, "SuiteH-LobbySpEnterWait",
                   "tick=" + n(took ? 1 : 0) + " phase=" + n(static_cast<int>(m.phase)) + " active=" + n(tovra::pvp::match_running() ? 1 : 0));
  if (waiting) {
    // A restored game that already has HP is kept as it is; the values are set up afresh only when
    // there is none.
    if (sf_app_Delv_hp <= 0) HvCanvas::ValInit(rt, f.canvas, 0);
    const int32_t arms = sf_app_HvCanvas_soul_get;
    // A marker value, set before the battle begins: it must still be 1 after BattleInit and the
    // first draw.
    if (length_of(rt, arms) > 0) elem(rt, arms, 0) = 1;
    HvCanvas::BattleInit(rt, f.canvas, 0);
    const int32_t e0 = enemy0(rt);
    const int32_t hp = e0 > 0 ? Ene_hp(rt, e0) : 0, max_hp = e0 > 0 ? Ene_max_hp(rt, e0) : 0;
    // Zero means no enemy or a dead one. The upper bound also catches an enemy that was given the
    // 1000 HP this suite uses for its online fighters.
    const bool enemy_ok = e0 > 0 && hp > 0 && hp < 1000;
    expect_self_test(f, enemy_ok, "SuiteH-LobbySpInitEne",
                     "e0=" + n(e0) + " hp=" + n(hp) + " max_hp=" + n(max_hp));
    if (enemy_ok) {
      draw_enemy0(rt);
      const int32_t hp_now = Ene_hp(rt, e0), max_now = Ene_max_hp(rt, e0);
      expect_self_test(f, hp_now == hp && max_now == max_hp && get_arm0(rt) == 1, "SuiteH-LobbySpDrawClobber",
                       "hp=" + n(hp_now) + "/" + n(hp) + " max=" + n(max_now) + "/" + n(max_hp) +
                           " get_arm0=" + n(get_arm0(rt)));
      HvCanvas::DelvHitChk(rt, e0, 0, 10, 0);
      draw_enemy0(rt);
      expect_self_test(f, Ene_hp(rt, e0) == hp - 10, "SuiteH-LobbySpPartialHit",
                       "hp=" + n(Ene_hp(rt, e0)) + " expected=" + n(hp - 10));
      // More than the enemy has left: with 100 HP at the start, 90 remain and 150 are dealt. The
      // enemy may then be still on with syoumetu at 0 or more, or already switched off; both count
      // as gone.
      HvCanvas::DelvHitChk(rt, e0, 0, hp + 50, 0);
      draw_enemy0(rt);
      const bool gone = Ene_hp(rt, e0) <= 0 && (Ene_syoumetu(rt, e0) >= 0 || Ene_on(rt, e0) == 0);
      expect_self_test(f, gone, "SuiteH-LobbySpLethalHit",
                       "hp=" + n(Ene_hp(rt, e0)) + " syoumetu=" + n(Ene_syoumetu(rt, e0)) + " on=" + n(Ene_on(rt, e0)));
    }
  }
  tovra::leave_room(session);
  // The room is left first, so this frame finds none and must fall back to IDLE without taking the
  // frame from single play.
  const bool took_exit = pvp_frame(rt, f.canvas);
  expect_self_test(f, !took_exit && m.phase == Phase::IDLE, "SuiteH-LobbySpExit",
                   "tick_exit=" + n(took_exit ? 1 : 0) + " phase=" + n(static_cast<int>(m.phase)));
  relay.stop();
}

void town_sprite_check(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  restore_run_checkpoint(f);
  // The town set has to be loaded before the match starts, since the start is what must bring the
  // battle sprite back.
  HvCanvas::ImgLoad(rt, 2);
  start_self_match(f, 1000, 1000, 0x8888, 0);
  rt.suppress_side_effects = 0;
  render_pvp_combat_frame(rt, f.canvas);
  rt.suppress_side_effects = 1;
  const int32_t images = sf_app_HvCanvas_spr_img;
  expect_self_test(f, length_of(rt, images) > 70 && elem(rt, images, 70) > 0, "SuiteH-TownSpriteReload",
                   "image[70] was not reloaded by init_pvp_battle_arena");
}

}  // namespace

void vyr_pvp_suite_h(const Fixtures& f) {
  const FighterBuild build = sanitize_build_check(f);
  sanitize_commit_check(f);
  tovra::LoopbackRelay relay;
  // Stopped on every way out, an exception included.
  struct Stop {
    tovra::LoopbackRelay& r;
    ~Stop() { r.stop(); }
  } stop{relay};
  // A relay that does not start costs just the relay checks; the ones below do not use it and
  // still run.
  if (relay.start()) relay_checks(f, relay, build);
  else report_self_test_failure(f, "SuiteH-RelayStart", "LoopbackRelay::start failed");
  udp_auth_checks(f);
  full_reset(f);
  handshake_disconnect_check(f, "SuiteH-HandshakeDisconnectResult", "tick_ok");
  // Takes a whole match through start and exit between the two disconnect checks, so that the
  // second one runs in a process that has already had a match.
  exit_clears_core_refs_check(f);
  handshake_disconnect_check(f, "SuiteH-Match2HandshakeDisconnectResult", "tick2_ok");
  lobby_checks(f);
  town_sprite_check(f);
}

}  // namespace vyr::VYR_NS::verify
