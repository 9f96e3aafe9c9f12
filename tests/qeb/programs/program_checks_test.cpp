// Program-level checks of what translated game code links into: a zero
// divisor ends the program through the Java exception, and the shipped
// programs hold none of the test-only hook probe.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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
    // An empty but well-formed archive: the stand-in game reads no resource.
    std::ofstream(dir_ + "/assets/Test/bin/Test.jar", std::ios::binary)
        << std::string("PK\x05\x06", 4) << std::string(18, '\0');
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
  EXPECT_EQ(zero.err.rfind("[Uncaught JavaException] java.lang.ArithmeticException in ", 0), 0u) << zero.err;
  EXPECT_NE(zero.err.find("(/ by zero, ref=1)"), std::string::npos) << zero.err;
  EXPECT_EQ(zero.out.find("DRAWN"), std::string::npos) << zero.out;
}

// The symbols a program holds, demangled, one a line.
std::string symbols(const std::string& program) {
  std::string text;
  FILE* p = ::popen(("nm -C --defined-only '" + program + "' 2>&1").c_str(), "r");
  if (!p) return text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  ::pclose(p);
  return text;
}

TEST(ShippedPrograms, HoldNoHookProbe) {
  const std::vector<std::string> programs = {TOVRA_SHIPPED_PROGRAMS};
  ASSERT_FALSE(programs.empty());
  for (const std::string& program : programs) {
    const std::string names = symbols(program);
    // The programs do hold the pass-through hooks themselves...
    EXPECT_NE(names.find("tovra::games::pass_through_hook("), std::string::npos) << program;
    // ...but nothing of the probe that tests install in their place: no slot,
    // no setter, no probe class (the interface's type information, which the
    // sanitizer build emits for its checks of the virtual calls, is no probe).
    std::istringstream lines(names);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("typeinfo") != std::string::npos) continue;
      EXPECT_EQ(line.find("hook_probe"), std::string::npos) << program << ": " << line;
      EXPECT_EQ(line.find("Probe"), std::string::npos) << program << ": " << line;
      EXPECT_EQ(line.find("g_probe"), std::string::npos) << program << ": " << line;
    }
  }
  // The check itself sees the probe where it is linked in.
  EXPECT_NE(symbols(TOVRA_PROBED_PROGRAM).find("tovra::games::set_hook_probe("), std::string::npos);
}

}  // namespace
