// The first game's JP build booted on the generated cartridge, with the
// single-player checkpoint the battle suites start from: the fixture of the
// tests that run suite code on the real game.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/shell/main_loop.h"
#include "games/qeb/statics.h"
#include "platform/platform.h"
#include "pvp/qeb/combat.h"
#include "runtime/doja_runtime.h"
#include "runtime/peers.h"
#include "verify/qeb/suite_context.h"

namespace verify_booted {

using namespace qeb::jp;
using namespace qeb::jp::verify;
using tovra::DojaRuntime;

// Boots the game once per test suite and keeps the runtime, canvas and two snapshots in static
// members that its tests share. SetUpTestSuite takes both snapshots after the boot, and ctx()
// passes them on with the current test's failure counter. Game state a test changes therefore
// carries over to the next test unless it is restored.
class VerifyBooted : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The game's statics live outside the runtime object, so they are zeroed here; otherwise
    // values from an earlier suite in the same process would reach this boot.
    restore_game_statics(tovra::StaticsSnapshot(kStaticSlotCount, 0));
    rt_ = new DojaRuntime;
    rt_->fast_forward = 1;
    const std::string base = std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/installed/assets/QeB_jp";
    rt_->jar_path = base + "/bin/QeB.jar";
    rt_->sp_path = base + "/sp/QeB.sp";
    dir_ = tovra::platform::make_private_temp_dir("verifybooted");
    rt_->sav_path = dir_ + "/QeB.sp.sav";
    tovra::platform::read_file(rt_->sp_path, rt_->scratchpad);
    rt_->data_offset = 0;
    tovra::create_standard_objects(*rt_);
    HvCanvas::clinit(*rt_);
    canvas_ = tovra::new_object(*rt_, qeb::kClass_HvCanvas, qeb::kFields_HvCanvas, 0);
    HvCanvas::init(*rt_, canvas_);
    main_loop::setup(*rt_, canvas_);
    checkpoint_ = new tovra::pvp::RuntimeCheckpoint;
    statics_ = new tovra::StaticsSnapshot;
    // Taken back to back with the statics, which hold references into this runtime's heap, so the
    // two describe the same moment.
    tovra::pvp::capture_runtime_checkpoint(*rt_, *checkpoint_);
    capture_game_statics(*statics_);
  }
  static void TearDownTestSuite() {
    tovra::platform::remove_tree(dir_);
    delete checkpoint_;
    delete statics_;
    delete rt_;
  }
  SuiteContext ctx() { return SuiteContext{*rt_, *checkpoint_, *statics_, canvas_, FailureReporter{&failures_}}; }
  pvp::PvpMatchState& m() { return pvp::pvp_match(); }

  static inline std::string dir_;
  static inline DojaRuntime* rt_ = nullptr;
  static inline int32_t canvas_ = 0;
  static inline tovra::pvp::RuntimeCheckpoint* checkpoint_ = nullptr;
  static inline tovra::StaticsSnapshot* statics_ = nullptr;
  // Not static: GoogleTest builds a new fixture object for each test, so the count starts at 0
  // every time.
  int failures_ = 0;
};

}  // namespace verify_booted
