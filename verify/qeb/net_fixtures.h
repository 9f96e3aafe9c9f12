// The fixtures of the live suites: a match between the process-wide session
// (host, slot 1) and a guest session over the in-process relay, the steps
// that carry it from round to round, a mock lobby and hand-made datagrams.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "net/loopback_relay.h"
#include "net/pvp_session.h"
#include "platform/socket.h"
#include "verify/qeb/suite_context.h"

namespace qeb::QEB_NS::verify {

std::string loopback_url(const tovra::LoopbackRelay& relay);

// The single-player state back, a fresh match record, and the player's
// save loaded into the statics.
void live_reset(const SuiteContext& ctx);

// A fresh live match up to Phase::CUSTOM_SCREEN; false when it did not get
// there.
bool setup_live_match(const SuiteContext& ctx, tovra::LoopbackRelay& relay, tovra::PvpSession& guest,
                      int32_t third_level, int32_t first_level, int32_t second_level, const FighterBuild& guest_build);
// One host frame: pvp_frame, then the runtime's end of frame.
bool pump_live_frame(const SuiteContext& ctx);
bool pump_until_commit_acked(tovra::PvpSession& guest, uint16_t round, const tovra::CustomCommit& commit);
void test_send_guest_inputs(tovra::PvpSession& guest, uint16_t round, uint32_t first, uint32_t last, uint32_t input);
bool test_commit_and_enter_combat(const SuiteContext& ctx, tovra::PvpSession& guest, uint16_t round);
bool test_ko_side_and_pump_to_result(const SuiteContext& ctx, tovra::PvpSession& guest, int side);
bool test_run_judge_round(const SuiteContext& ctx, tovra::PvpSession& guest);

// One TVRP datagram without payload (slot 2, flags 2, room 1001) from
// `socket` to `to`; nothing is read back.
void test_send_raw_packet(const tovra::platform::SocketAddress& to, tovra::platform::socket_t socket, uint8_t version,
                          uint8_t kind, uint32_t token, uint32_t seq, uint32_t ack);

// The token the mock lobby hands out, with room 1001.
inline constexpr uint32_t kMockLobbyToken = 48213;

// The guest's build of the live suites: HP 500, levels 5, 5 and 0, a folder
// of 30 Cannons (chip 2, code 26), name "F1_P1".
void fill_live_guest_build(FighterBuild& build);

}  // namespace qeb::QEB_NS::verify
