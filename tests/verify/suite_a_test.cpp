// Suite A's sweep over the generated cartridge's chips: no check fails, and
// the witness table names, for every behaviour, the chip the cartridge
// holds for it.
#include <gtest/gtest.h>

#include <string>

#include "tests/verify/verify_booted.h"
#include "tools/fixtures/qeb_cartridge.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/suites.h"

namespace {

using namespace qeb::jp::verify;
namespace cart = tovra::fixtures::qeb_cartridge;

class SuiteASweep : public verify_booted::VerifyBooted {};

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

}  // namespace
