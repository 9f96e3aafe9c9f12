// A round's end taken through the first game's match driver (JP build): a
// knock-out books the game at once, Turn 15's time-out shows the judge's
// screen for 48 frames first, a custom request goes on to the next custom
// screen; a series' game ends in the pause before the next game.
#undef QEB_BUILD_EN
#define QEB_BUILD_EN 0
#include <gtest/gtest.h>

#include <memory>

#include "pvp/qeb/driver.h"
#include "tests/pvp/round_end_over_relay.h"
#include "tests/pvp/two_sided_arena.h"

namespace {

using namespace qeb_pvp_test::jp;
using tovra::pvp::Phase;

const std::string kCartridge = std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets/QeB_jp";

struct QebRound {
  Arena a{kCartridge};
  ~QebRound() {
    auto fresh = std::make_unique<PvpMatchState>();  // too large for the stack
    pvp_match() = std::move(*fresh);
  }
  const char* game_name() const { return "qeb"; }
  uint16_t round_key() const { return qeb::pvp_records::round_key(pvp_match()); }
  uint32_t prepare(const round_end::Case& k, const tovra::PvpSession& s) {
    PvpMatchState& m = pvp_match();
    const uint32_t t = m.combat.combat_turn;
    round_end::enter_combat(m, k, s, t);
    // A full gauge, so that the soft key asks for the custom screen.
    sf_app_HvCanvas_cus_gage = 128;
    sf_app_HvCanvas_stop_cnt = 0;
    a.rt.key_bits = k.soft_key ? static_cast<int32_t>(kSoft1) : 0;
    return t;
  }
  bool frame() { return pvp_frame(a.rt, a.canvas); }
  Phase phase() const { return pvp_match().phase; }
  int32_t judge_ticks() const { return pvp_match().judge_ticks; }
  int32_t combat_winner() const { return pvp_match().combat.winner; }
  int32_t game_winner() const { return round_end::game_winner(pvp_match()); }
};

}  // namespace

TEST(QebRoundEnd, OnlyTurnFifteensTimeOutShowsTheJudge) {
  const round_end::Case cases[] = {
      {"a knock-out before Turn 15", false, 3, 0, 300, 0, 0, 0, false, false, 0, Phase::RESULT},
      {"a knock-out while Turn 15 counts down", false, 15, 100, 0, 300, 90, 0, false, false, 1, Phase::RESULT},
      {"both fall on one turn", false, 4, 0, 0, 0, 10, 20, false, false, -1, Phase::RESULT},
      {"Turn 15's time-out: more damage wins", false, 15, 1, 300, 300, 90, 30, false, true, 0, Phase::RESULT},
      {"Turn 15's time-out: less damage loses", false, 15, 1, 300, 300, 30, 90, false, true, 1, Phase::RESULT},
      {"Turn 15's time-out: equal damage is a draw", false, 15, 1, 300, 300, 40, 40, false, true, -1, Phase::RESULT},
      {"a knock-out in a series' first game", true, 3, 0, 300, 0, 0, 0, false, false, 0, Phase::ROUND_RESULT},
      {"Turn 15's time-out in a series", true, 15, 1, 300, 300, 20, 70, false, true, 1, Phase::ROUND_RESULT},
      {"a custom request: the round goes on", false, 3, 0, 300, 300, 0, 0, true, false, -2, Phase::CUSTOM_SCREEN},
      {"Turn 15 still counting: the round goes on", false, 15, 50, 300, 300, 90, 30, false, false, -2, Phase::COMBAT},
  };
  for (const round_end::Case& k : cases) {
    SCOPED_TRACE(k.what);
    QebRound g;
    round_end::run_case(k, g);
  }
}
