// Suite A's sweep over the generated cartridge's chips: no check fails, and
// the witness table names, for every behaviour, the chip the cartridge
// holds for it.
#include <gtest/gtest.h>

#include <string>

#include "games/common/jio.h"
#include "tests/verify/verify_booted.h"
#include "tools/fixtures/qeb_cartridge.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/suites.h"

namespace {

using namespace qeb::jp;
using namespace qeb::jp::verify;
namespace cart = tovra::fixtures::qeb_cartridge;

class SuiteASweep : public verify_booted::VerifyBooted {
 protected:
  void SetUp() override {
    for (int k = 0; k < static_cast<int>(Witness::Count); ++k) witness(static_cast<Witness>(k)) = -1;
  }
};

TEST_F(SuiteASweep, EveryLabelFindsItsCartridgeChip) {
  const SuiteContext c = ctx();
  setup_test_match(c, 400, 400, 0, 0, 1);
  testing::internal::CaptureStdout();
  run_suite_a(c);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(failures_, 0);
  EXPECT_NE(out.find("[PvP SELF-TEST] Suite A complete: 213 Tips swept (failures=0)\n"), std::string::npos) << out;
  for (int k = 0; k < static_cast<int>(Witness::Count); ++k) {
    const Witness w = static_cast<Witness>(k);
    EXPECT_EQ(witness(w), cart::witness_chip(witness_label(w))) << witness_label(w);
  }
}

// A short table is one failure and is still swept to its end; a chip at
// id 1 is never a witness, however it behaves: a Guard put there leaves the
// Guard witness at the cartridge's own.
TEST_F(SuiteASweep, AShortTableIsSweptToItsEndAndIdOneIsNoWitness) {
  constexpr int32_t kShort = 200;
  const int32_t full = sf_app_HvCanvas_tip;
  const int32_t guard = cart::witness_chip("Guard");
  const int32_t short_table = tovra::new_ref_array(*rt_, kShort);
  for (int32_t i = 0; i < kShort; ++i) tovra::games::at(*rt_, short_table, i) = tovra::games::at(*rt_, full, i);
  tovra::games::at(*rt_, short_table, 1) = tovra::games::at(*rt_, full, guard);
  sf_app_HvCanvas_tip = short_table;
  tovra::pvp::RuntimeCheckpoint checkpoint;
  tovra::StaticsSnapshot statics;
  tovra::pvp::capture_runtime_checkpoint(*rt_, checkpoint);
  capture_game_statics(statics);
  const SuiteContext c{*rt_, checkpoint, statics, canvas_, FailureReporter{&failures_}};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run_suite_a(c);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  restore_game_statics(*statics_);
  EXPECT_EQ(failures_, 1) << err;
  EXPECT_EQ(err, "[PvP SELF-TEST FAIL] [SuiteA] Expected >= 213 Tip entries, got 200\n");
  EXPECT_NE(out.find("[PvP SELF-TEST] Suite A complete: 200 Tips swept (failures=1)\n"), std::string::npos) << out;
  EXPECT_EQ(witness(Witness::Guard), guard);
  EXPECT_EQ(witness(Witness::AntiFire), cart::witness_chip("AntiFire"));
}

}  // namespace
