// Program-level checks of what translated game code links into: a zero
// divisor ends the program through the Java exception.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/child_process.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int code = -1;
  std::string out, err;
};

class ProgramChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tovra::platform::make_private_temp_dir("tovra_qeb_prog");
    ASSERT_FALSE(dir_.empty());
    fs::create_directories(dir_ + "/assets/Test/bin");
    fs::create_directories(dir_ + "/assets/Test/sp");
    std::ofstream(dir_ + "/assets/Test/bin/Test.jar") << "PK";
    std::ofstream(dir_ + "/assets/Test/sp/Test.sp") << std::string(64, '\0');
  }
  void TearDown() override { tovra::platform::remove_tree(dir_); }

  Outcome divide_by(const std::string& divisor) {
    const std::string base = dir_ + "/run" + std::to_string(runs_++);
    const pid_t pid = tovra::test::spawn_program(TOVRA_DIVISOR_GAME, {"--headless", "--fast-forward"},
                                                 {{"TOVRA_TEST_DIVISOR", divisor}, {"TMPDIR", dir_}}, dir_,
                                                 base + ".out", base + ".err");
    Outcome r;
    r.code = tovra::test::wait_exit(pid, 40000);
    tovra::platform::read_file(base + ".out", r.out);
    tovra::platform::read_file(base + ".err", r.err);
    return r;
  }

  std::string dir_;
  int runs_ = 0;
};

TEST_F(ProgramChecks, ZeroDivisorRaisesTheJavaExceptionNotASignal) {
  const Outcome ok = divide_by("7");
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_NE(ok.out.find("QUOTIENT 142 REMAINDER 6\n"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("DRAWN "), std::string::npos) << ok.out;

  // The random draw divides first: 0 ends the program there, with exit code 2
  // and the uncaught exception's line (SIGFPE would give 128 + 8).
  const Outcome zero = divide_by("0");
  EXPECT_EQ(zero.code, 2) << zero.out << zero.err;
  EXPECT_EQ(zero.err, "[Uncaught JavaException] ref=1\n");
  EXPECT_EQ(zero.out.find("DRAWN"), std::string::npos) << zero.out;
}

}  // namespace
