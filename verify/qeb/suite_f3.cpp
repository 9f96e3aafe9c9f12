// Suite F3: best-of-three matches between the process-wide session (P0,
// host) and the guest session (P1) over the loopback relay: what game 2
// starts from, the wire keys of later games, the score, when the match end
// is sent, draws, and the format agreed with an older relay or opponent.
#include <bit>
#include <chrono>
#include <cstdio>
#include <thread>
#include <tuple>

#include "games/common/jio.h"
#include "games/qeb/statics.h"
#include "net/lobby_client.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/driver.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/net_fixtures.h"
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;
using tovra::games::at;

namespace {

// A panel of the grid, 0 when the grid or the row is missing.
int32_t panel_at(DojaRuntime& rt, int32_t row, int32_t column) {
  // Callers test the result for 0 before they use it as a panel, because the grid static, a row or
  // a column may be absent. The row is tested against the grid's length before it is read.
  const int32_t grid = sf_app_HvCanvas_panel;
  if (length_or_0(rt, grid) <= row) return 0;
  const int32_t r = at(rt, grid, row);
  return length_or_0(rt, r) > column ? at(rt, r, column) : 0;
}

// Holds references and owns nothing, so the context and the live block must outlive it. The
// sub-tests share one relay and one guest but play separate matches.
class SuiteF3 {
 public:
  SuiteF3(const SuiteContext& ctx, LiveBlock& live) : ctx_(ctx), rt_(ctx.rt), live_(live) {}

  void run() {
    // Declared before the preference is changed, so the guard's lifetime covers the sub-tests that
    // run with best-of-three switched on.
    scope_hold_session_flag restore_preference;
    tovra::set_session_bo3(1);
    sub_test("SuiteF3-1-Setup", [&] { reset_between_games(); });
    sub_test("SuiteF3-2a-Setup", [&] { sweep(); });
    sub_test("SuiteF3-2b-Setup", [&] { comeback(); });
    sub_test("SuiteF3-2c-Setup", [&] { draw_series(); });
    sub_test("SuiteF3-2d-Setup", [&] { draws_count_for_nobody(); });
    // Relay mode and guest flags are changed between sub-tests, never inside one, because sub_test
    // negotiates the match format during its setup. Legacy mode stays on through 2f and is
    // switched off at the end, since the live block belongs to the caller.
    live_.relay.lobby().set_legacy_mode(true);
    live_.guest.bo3_asked = false;
    sub_test("SuiteF3-2e-Setup", [&] { older_relay(); });
    // Set before the setup of 2f, so the guest already counts as an older build when the format is
    // agreed.
    live_.guest.legacy_build = true;
    sub_test("SuiteF3-2f-Setup", [&] { older_opponent(); });
    live_.guest.legacy_build = false;
    live_.relay.lobby().set_legacy_mode(false);
  }

 private:
  PvpMatchState& m() { return pvp_match(); }
  void check(bool condition, const char* tag, const char* message) { check_pvp_test(ctx_, condition, tag, message); }

  // Plays body in a match of its own. When the setup fails, body is skipped and the failure is
  // reported under setup_tag; the next sub-test still tries a setup. A failed check does not leave
  // body early, so the room is still left and single-player restored afterwards.
  template <typename Body>
  void sub_test(const char* setup_tag, Body body) {
    if (!setup_live_match(ctx_, live_.relay, live_.guest, 1, 5, 5, live_.guest_build)) {
      report_pvp_test_failure(ctx_, setup_tag, "setup_live_match failed");
      return;
    }
    body();
    tovra::leave_room(live_.guest);
    cleanup_and_restore_singleplayer(rt_, true);
  }

  // The side passed is the winner, not the one knocked out: wins(0) in game 1 gives a score of
  // 1-0. The key is read at the moment of the call, so the same helper serves round 1 of any game,
  // with 1, 101 or 201. If combat is not entered, the knock-out is not tried.
  bool wins(int side) {
    return test_commit_and_enter_combat(ctx_, live_.guest, commit_round_key()) &&
           test_ko_side_and_pump_to_result(ctx_, live_.guest, side);
  }
  bool draws() { return test_run_judge_round(ctx_, live_.guest); }
  // Carries a match from ROUND_RESULT into the next game's custom screen, which takes 48 frames.
  // Call it after a game that did not end the series; it checks nothing itself, so a match that
  // stays put shows up in the checks that follow.
  void pumps(bool poll_guest = false) {
    for (int i = 0; i < 48; ++i) {
      pump_live_frame(ctx_);
      if (poll_guest) tovra::poll_session(live_.guest);
    }
  }
  // Lets packets reach the guest without pumping a host frame, so the host's phase does not
  // advance meanwhile. The pause gives the relay time between polls.
  void poll_guest(int times) {
    for (int i = 0; i < times; ++i) {
      tovra::poll_session(live_.guest);
      sleep_ms(1);
    }
  }
  bool score(int w0, int w1) { return m().bo3_wins[0] == w0 && m().bo3_wins[1] == w1; }
  // Asks for the phase as well as the winner, so a result shown between games does not count as
  // the end of the series. A drawn series has winner -1.
  bool ended(int winner) { return m().phase == Phase::RESULT && m().match_winner == winner; }

  // Enters combat in game 1, spoils the state that game 2 must not inherit, lets P0 win, and then
  // checks that state field by field. The spoiling has to come after combat is entered and before
  // the knock-out, or it would not be there for the change of game to clear.
  void reset_between_games() {
    // This is P0's build, as builds[1 + s] belongs to side s. The checks at the end expect folder
    // slot 0 to be drawn as the Regular chip.
    m().builds[1].navi_chip_flag = 1;
    m().builds[1].navi_chip = 0;
    check(m().is_triple_battle == 1, "F3.1a", "BO3 format negotiated (is_triple_battle == true)");
    check(m().bo3_game_index == 0, "F3.1b", "Game 1 starts at bo3_game_index == 0");
    check(commit_round_key() == 1, "F3.1c", "Game 1 Round 1 wire key == 1");
    check(test_commit_and_enter_combat(ctx_, live_.guest, 1), "F3.1d", "Game 1 Round 1 enters COMBAT");
    // Read before panel (0, 0) is overwritten below. This one value then stands for the original
    // state of all 18 panels.
    const int32_t first = panel_at(rt_, 0, 0);
    const int32_t jou0 = first > 0 ? *tovra::field_i32(rt_, first, 4) : 1;

    // The status values are nonzero, so a reset that misses one of them is caught. The mask 31 has
    // bits 0 to 4 set, which marks the first five folder chips as used.
    SideContext& p0 = m().combat.sides[0];
    p0.hp = 123;
    p0.joutai = 2;
    p0.wana = 5;
    p0.bari = 100;
    p0.han = 1;
    p0.key_cnt = 25;
    p0.fol_used_mask = 31;
    m().local_permanently_consumed_mask = 31;
    // Field 7 is set to 0 here because folders_fresh expects 1 after the reset.
    if (p0.folder > 0) {
      write_folder_used_mask(rt_, p0.folder, 31);
      *tovra::field_i32(rt_, p0.folder, 7) = 0;
    }
    const int32_t oki = sf_app_HvCanvas_okimono;
    if (length_or_0(rt_, oki) > 0 && at(rt_, oki, 0) > 0) *tovra::field_i32(rt_, at(rt_, oki, 0), 1) = 1;
    // Both panels get the owner opposite to their half: column 0 normally belongs to side 0 and
    // gets 1, column 5 belongs to side 1 and gets 0. State and owner must therefore both be
    // restored.
    for (const auto& [row, column, owner] : {std::tuple{0, 0, 1}, std::tuple{2, 5, 0}}) {
      const int32_t panel = panel_at(rt_, row, column);
      if (panel <= 0) continue;
      *tovra::field_i32(rt_, panel, 4) = 6;
      *tovra::field_i32(rt_, panel, 3) = owner;
    }
    const int32_t tip = sf_app_HvCanvas_tip;
    // Index 131 exists only when the table holds at least 132 entries. The value sits in the Tip
    // record and not in a side's context, so clearing the sides would not remove it.
    if (length_or_0(rt_, tip) >= 132 && at(rt_, tip, 131) > 0) *tovra::field_i32(rt_, at(rt_, tip, 131), 3) = 999;
    m().combat.damage_dealt[0] = 350;
    m().combat.damage_dealt[1] = 120;

    check(test_ko_side_and_pump_to_result(ctx_, live_.guest, 0), "F3.1e", "Game 1 KO enters ROUND_RESULT");
    check(m().phase == Phase::ROUND_RESULT, "F3.1f", "Mid-BO3 transitions to ROUND_RESULT (not RESULT)");
    check(score(1, 0), "F3.1g", "BO3 score is 1-0 after Game 1");
    // Gives a match end sent too early the chance to arrive. Without these polls the flag would be
    // unset whether or not the packet had been sent.
    poll_guest(5);
    check(!live_.guest.match_end_received, "F3.1h", "PKT_MATCH_END NOT sent during mid-series ROUND_RESULT");
    pumps(true);
    check(m().phase == Phase::CUSTOM_SCREEN, "F3.1i", "After 48 ROUND_RESULT ticks enters Game 2 CUSTOM_SCREEN");

    const CombatState& c = m().combat;
    check(m().bo3_game_index == 1, "F3.1j", "bo3_game_index incremented to 1");
    check(c.custom_round == 1, "F3.1k", "Game 2 resets custom_round == 1");
    // The keys follow game index times 100 plus round: 0 * 100 + 1 = 1 in game 1, 1 * 100 + 1 =
    // 101 here. Round 1 of a later game thus cannot be taken for round 1 of the first.
    check(commit_round_key() == 101, "F3.1l", "Game 2 Round 1 wire key == 101");
    check(m().match_seed != m().base_match_seed, "F3.1m", "Game 2 match_seed derived != base_match_seed");
    check(c.damage_dealt[0] == 0 && c.damage_dealt[1] == 0, "F3.1n", "damage_dealt reset to 0 for both sides");
    check(m().local_permanently_consumed_mask == 0, "F3.1n2", "local_permanently_consumed_mask reset to 0");
    for (int s = 0; s < 2; ++s) {
      const SideContext& side = c.sides[s];
      check(side.hp == m().builds[1 + s].hp, "F3.1o", "Side HP reset to max_hp");
      check(side.joutai == 0 && side.bari == 0 && side.han == 0 && side.wana == 0 && side.key_cnt == 0, "F3.1p",
            "Side status/bari/han/wana/key_cnt reset to 0");
      check(side.fol_used_mask == 0, "F3.1q", "Side fol_used_mask reset to 0");
    }
    bool panels = true;
    if (sf_app_HvCanvas_panel > 0)
      for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 6; ++column) {
          const int32_t panel = panel_at(rt_, row, column);
          // A missing panel counts as not restored. Columns 0 to 2 must belong to side 0 and
          // columns 3 to 5 to side 1, so panel (2, 5), handed to side 0 above, has to be back at
          // 1.
          if (panel <= 0 || *tovra::field_i32(rt_, panel, 4) != jou0 ||
              *tovra::field_i32(rt_, panel, 3) != (column >= 3 ? 1 : 0))
            panels = false;
        }
    check(panels, "F3.1r", "All 18 panels restored (jou == orig_jou, jin == (x>=3))");
    bool oki_off = true;
    for (int32_t k = 0; k < length_or_0(rt_, sf_app_HvCanvas_okimono); ++k) {
      const int32_t o = at(rt_, sf_app_HvCanvas_okimono, k);
      if (o > 0 && *tovra::field_i32(rt_, o, 1) != 0) oki_off = false;
    }
    check(oki_off, "F3.1s", "All oki[0..5] reset inactive");
    const int32_t tip2 = sf_app_HvCanvas_tip;
    // Passes when the table is too short or the entry is absent, matching the guard on the write
    // above: in that case no bonus was planted.
    const bool muramasa = length_or_0(rt_, tip2) < 132 || at(rt_, tip2, 131) <= 0 ||
                          *tovra::field_i32(rt_, at(rt_, tip2, 131), 3) == 0;
    check(muramasa, "F3.1t", "Muramasa Tip[131] bonus field reset to 0");
    check(folders_fresh(), "F3.1u", "Local & Remote Folders reset (30 chips fresh, Regular slot 0 drawn)");
    const int32_t window = sf_app_HvCanvas_cus_tip;
    // A missing or empty window gives -1, which fails the check below.
    const int32_t slot0 = length_or_0(rt_, window) > 0 ? at(rt_, window, 0) : -1;
    check(slot0 == 1, "F3.1v", "Game 2 Round 1 custom slot 0 holds Regular chip 1");
  }

  bool folders_fresh() {
    const SideContext& p0 = m().combat.sides[0];
    const SideContext& p1 = m().combat.sides[1];
    if (p0.folder <= 0 || p1.folder <= 0) return false;
    // Keeps the low 30 bits, one for each chip of a folder.
    const uint32_t used0 = read_folder_used_mask(rt_, p0.folder) & 0x3FFFFFFFu;
    // P0 has already drawn its first hand in game 2. With max_sel 5, for example, field 2 must be
    // 25 and exactly five bits must be set, bit 0 for the Regular chip among them.
    const bool p0_ok = *tovra::field_i32(rt_, p0.folder, 2) + p0.max_sel == 30 &&
                       std::popcount(used0) == p0.max_sel && (used0 & 1u) != 0 &&
                       *tovra::field_i32(rt_, p0.folder, 7) == 1 && *tovra::field_i32(rt_, p0.folder, 8) == 0;
    // P1's folder, as the host holds it, has had nothing drawn yet: the full 30 chips and an empty
    // mask.
    const bool p1_ok = *tovra::field_i32(rt_, p1.folder, 2) == 30 && read_folder_used_mask(rt_, p1.folder) == 0;
    return p0_ok && p1_ok;
  }

  void sweep() {
    check(wins(0), "F3.2a-1", "Game 1 P0 wins -> ROUND_RESULT");
    pumps();
    check(wins(0), "F3.2a-2", "Game 2 P0 wins -> sweep");
    check(ended(0) && score(2, 0), "F3.2a-3", "2-0 sweep ends immediately in Phase::RESULT with match_winner == 0");
    // The counterpart of F3.1h: the same flag must now become set, once the series is decided.
    poll_guest(10);
    check(live_.guest.match_end_received, "F3.2a-4", "PKT_MATCH_END transmitted only on final Phase::RESULT");
  }

  void comeback() {
    check(wins(0), "F3.2b-1", "Game 1 P0 wins");
    pumps();
    check(wins(1), "F3.2b-2", "Game 2 P1 wins (1-1)");
    check(m().phase == Phase::ROUND_RESULT && score(1, 1), "F3.2b-3", "Tied 1-1 continues to Game 3 via ROUND_RESULT");
    pumps();
    check(m().bo3_game_index == 2 && commit_round_key() == 201, "F3.2b-4", "Game 3 Round 1 wire key == 201");
    check(wins(1), "F3.2b-5", "Game 3 P1 wins -> 1-2");
    // Scores are written P0 first, so 1-2 is a series won by P1.
    check(ended(1) && score(1, 2), "F3.2b-6", "2-1 series ends in Phase::RESULT with match_winner == 1");
  }

  void draw_series() {
    check(wins(0), "F3.2c-1", "Game 1 P0 wins");
    pumps();
    check(wins(1), "F3.2c-2", "Game 2 P1 wins");
    pumps();
    check(draws(), "F3.2c-3", "Game 3 Turn 15 Judge tied -> Draw");
    // A drawn game is stored as 255 in bo3_results and adds to neither side's wins, so the score
    // stays 1-1 after three games.
    check(ended(-1) && score(1, 1) && m().bo3_results[2] == 255, "F3.2c-4",
          "1-1-1 ends in Phase::RESULT with match_winner == -1 (Draw)");
  }

  void draws_count_for_nobody() {
    check(wins(0), "F3.2d-1", "Game 1 P0 wins");
    pumps();
    check(draws(), "F3.2d-2", "Game 2 Draw");
    // One win and one draw decide nothing yet, because P1 could still level at 1-1 in game 3.
    check(m().phase == Phase::ROUND_RESULT && score(1, 0), "F3.2d-3", "1-0-1 proceeds to Game 3 (not concluded early)");
    pumps();
    check(draws(), "F3.2d-4", "Game 3 Draw");
    // After the third game the side with more wins takes the series, even with a single win.
    // bo3_results keeps the winning side or 255, here 0, 255, 255.
    check(ended(0) && score(1, 0) && m().bo3_results[0] == 0 && m().bo3_results[1] == 255 &&
              m().bo3_results[2] == 255,
          "F3.2d-5", "1-0-2 ends in Phase::RESULT with match_winner == 0");
  }

  void older_relay() {
    // The guest learns the format from a packet, so it is polled up to 30 times, stopping as soon
    // as its flag is set. A timeout shows as a failure of F3.2e-2.
    for (int i = 0; i < 30 && !live_.guest.bo3; ++i) {
      tovra::poll_session(live_.guest);
      sleep_ms(1);
    }
    check(tovra::session_is_bo3(), "F3.2e-1", "Host negotiates BO3 over legacy relay");
    check(live_.guest.bo3, "F3.2e-2", "Guest negotiates BO3 via PKT_BUILD_SYNC over legacy relay");
    check(m().is_triple_battle == 1, "F3.2e-3", "Engine enables BO3 over legacy relay");
    check(wins(0), "F3.2e-4", "Game 1 P0 wins -> ROUND_RESULT");
    check(m().phase == Phase::ROUND_RESULT, "F3.2e-5", "Game 1 enters Phase::ROUND_RESULT");
    pumps();
    check(wins(0), "F3.2e-6", "Game 2 (wire_rnd=101) P0 wins -> 2-0 sweep");
    check(ended(0) && score(2, 0), "F3.2e-7", "2e sweep ends in Phase::RESULT with match_winner == 0 (2-0)");
  }

  void older_opponent() {
    // The relay is still in legacy mode here, but 2e agrees on best-of-three over that same relay,
    // so the fallback comes from the opponent's build.
    check(m().is_triple_battle == 0, "F3.2f-1", "Host falls back to BO1 against legacy opponent build");
    check(wins(0), "F3.2f-2", "Game 1 KO in BO1 fallback");
    // No frames are pumped towards a second game: a single win must already have reached RESULT.
    check(ended(0), "F3.2f-3", "Fallback BO1 transitions directly from Game 1 KO to Phase::RESULT");
  }

  const SuiteContext& ctx_;
  DojaRuntime& rt_;
  LiveBlock& live_;
};

}  // namespace

void run_suite_f3(const SuiteContext& ctx, LiveBlock& live) {
  SuiteF3(ctx, live).run();
  // Printed whatever the outcome; the failure count is what tells whether the checks held.
  std::printf("[PvP SELF-TEST] Suite F3 complete: Triple Battle (BO3) Reset & Series Outcomes verified (failures=%d)\n",
              *ctx.reporter.failures);
}

}  // namespace qeb::QEB_NS::verify
