// What the second game's online battle suites share, set up once by the
// runner: the failure count and its line, the single-player state of the
// run's start, the base build and the test builds made from it, the local
// test match and the self match, a hand given as if chosen on the custom
// screen, the panels read in one orientation, and the three chips found in
// the chip table. One copy per build.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "games/vyr/build.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/engine.h"

namespace vyr::VYR_NS::verify {

using tovra::DojaRuntime;
using tovra::FighterBuild;
using tovra::StaticsSnapshot;
using tovra::pvp::RuntimeCheckpoint;

// The chips the suites need, found by what the chip table says of them;
// -1 when no chip qualifies.
struct ProbeChips {
  int32_t tip_count = 271;
  int32_t tid_cannon = -1;   // kind 0, power >= 20, no time freeze, attribute <= 1
  int32_t tid_probe_b = -1;  // kind 1, power >= 40, time freeze
  int32_t dim_tid = -1;      // time freeze, power >= 30, kind <= 2
};

// The fixture record every suite receives.
struct Fixtures {
  DojaRuntime& rt;
  int32_t canvas = 0;
  // The run's one failure count; suites add to it and never reset it.
  int32_t* failures = nullptr;
  // The heap and the statics as the run began; every test match starts
  // from them.
  const RuntimeCheckpoint& checkpoint;
  const StaticsSnapshot& statics;
  // The local player's sanitised build; test builds are copies of it.
  const FighterBuild& base_build;
  ProbeChips probes;
};

// One failed check: the count goes up by one and
// "[PvP SELF-TEST FAIL] <tag>: <message>" goes to standard error.
void report_self_test_failure(const Fixtures& f, const std::string& tag, const std::string& message);
// Nothing when `ok`; else report_self_test_failure.
void expect_self_test(const Fixtures& f, bool ok, const std::string& tag, const std::string& message);

// A copy of the base build with its name, HP (limited to 1..9999), Soul
// flag, Soul-form bits (bit k - 1 for form k) and all ten record values
// replaced, then sanitised as a received build is.
FighterBuild make_test_build(const Fixtures& f, const std::string& name, int32_t hp, uint8_t soul_flag,
                             uint8_t soul_bits, int32_t ext_value);

// A fresh match record moved into the process-wide one (it is too large
// for the stack).
void replace_vyr_match_record();
// The run's heap and statics back.
void restore_run_checkpoint(const Fixtures& f);

// A fresh two-sided match in Phase::COMBAT from the run's start state:
// build0 for side 0, build1 for side 1, seen from `local_side`. Seed 0
// stands for 0x2468ACE1. Leaves the side-effect mute flag set.
void start_local_test_match(const Fixtures& f, const FighterBuild& build0, const FighterBuild& build1, uint32_t seed,
                            int local_side);
// The same with the builds "SelfP0" and "SelfP1" of the given HPs (Soul
// flag 1, all six forms, record values 0).
void start_self_match(const Fixtures& f, int32_t hp0, int32_t hp1, uint32_t seed, int local_side);

// Gives `side` a hand as if chosen on the custom screen: the first nine
// chips of the list, the first of them used first. The side stays loaded.
void inject_custom_selection(DojaRuntime& rt, int side, const std::vector<uint16_t>& chips);

// The seven values of every battle panel (jin, jou, hole_cnt, jou_cnt,
// aria_cnt, yokoku, wk10), [row][column][value], in board orientation 0;
// the board is left in orientation 0. Missing rows and panels read 0.
using PanelSnapshot = std::array<std::array<std::array<int32_t, 7>, 6>, 3>;
PanelSnapshot snapshot_panels(DojaRuntime& rt);

// The chip table's length (271 when missing or empty) and the first chip
// of each probe sort from id 2 on. Throws JavaException on a chip or
// attack record with too few fields.
ProbeChips find_probe_chips(DojaRuntime& rt);

// A rolled-back run: side 0 plays `input0`(t) for ticks 0..ticks-1; side
// 1's inputs are first predicted as none, and after tick `at` of each
// correction its true inputs `input1`(t) from tick `from` on replace the
// prediction, the match is taken back to tick `from` through its rollback
// slot and run again to the present. Before each tick of the present the
// game's frame clock moves on by `frame_ms`, as the frame loop moves it; a
// replay runs inside one frame and leaves the clock where it was. The tick
// whose slot could not be restored (the run stops there), or -1.
struct LateInputs {
  int at;
  int from;
};
template <typename In0, typename In1>
int run_with_late_inputs(DojaRuntime& rt, int ticks, In0 input0, In1 input1, const std::vector<LateInputs>& corrections,
                         int64_t frame_ms = 0);

// DoJa key bits of the suites' inputs.
inline constexpr uint32_t kKeyShotA = 0x400, kKeyShotB = 0x800;
inline constexpr uint32_t kKeyLeft = 0x10000, kKeyUp = 0x20000, kKeyRight = 0x40000, kKeyDown = 0x80000;
inline constexpr uint32_t kKeySelect = 0x100000;
inline constexpr uint32_t kKeySoft1 = 0x200000, kKeySoft2 = 0x400000;

uint16_t live_state_hash();

template <typename In0, typename In1>
int run_with_late_inputs(DojaRuntime& rt, int ticks, In0 input0, In1 input1, const std::vector<LateInputs>& corrections,
                         int64_t frame_ms) {
  using namespace vyr::VYR_NS::pvp;
  PvpMatchState& m = pvp_match();
  std::vector<uint32_t> predicted(static_cast<size_t>(ticks), 0);
  for (int t = 0; t < ticks; ++t) {
    sf_app_HvCanvas_mill += frame_ms;
    save_rollback_slot(rt, m, static_cast<uint32_t>(t), static_cast<int32_t>(input0(t)),
                       static_cast<int32_t>(predicted[static_cast<size_t>(t)]), 1, live_state_hash());
    step_combat_tick(rt, input0(t), predicted[static_cast<size_t>(t)]);
    for (const LateInputs& c : corrections) {
      if (c.at != t) continue;
      for (int j = c.from; j <= t; ++j) predicted[static_cast<size_t>(j)] = input1(j);
      if (!restore_rollback_slot(rt, m, static_cast<uint32_t>(c.from))) return c.from;
      m.resimulating = 1;
      for (int j = c.from; j <= t; ++j) {
        save_rollback_slot(rt, m, static_cast<uint32_t>(j), static_cast<int32_t>(input0(j)),
                           static_cast<int32_t>(predicted[static_cast<size_t>(j)]), 0, live_state_hash());
        step_combat_tick(rt, input0(j), predicted[static_cast<size_t>(j)]);
      }
      m.resimulating = 0;
    }
  }
  return -1;
}

}  // namespace vyr::VYR_NS::verify
