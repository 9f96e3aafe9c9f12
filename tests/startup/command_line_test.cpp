// The one command-line reader of every program: exact names, a value option
// refused when nothing or another option stands in its value's place, the
// first refusal ending the reading, and arguments naming no option skipped
// with a warning each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/command_line.h"

namespace tovra {
namespace {

struct Read {
  LineResult result;
  std::vector<std::string> seen;  // "name" or "name=value", in order
  std::string err;                // what the reading wrote to standard error
};

// Reads `args` over two value options (--a, --b) and two switches (--s,
// -h); --stop stops the reading, and --b refuses the value "bad".
Read read(const std::vector<const char*>& args) {
  static const std::vector<OptionSpec> kOptions = {
      {"--a", true}, {"--b", true}, {"--s", false}, {"-h", false}, {"--stop", false}};
  std::vector<char*> argv = {const_cast<char*>("program")};
  for (const char* a : args) argv.push_back(const_cast<char*>(a));
  Read r;
  ::testing::internal::CaptureStderr();
  r.result = read_command_line(static_cast<int>(argv.size()), argv.data(), kOptions,
                               [&](const std::string& name, const char* value, std::string& refusal) {
                                 if (name == "--stop") return false;
                                 if (name == "--b" && std::string(value) == "bad") {
                                   refusal = "--b: refused: bad";
                                   return true;
                                 }
                                 r.seen.push_back(value ? name + "=" + value : name);
                                 return true;
                               });
  r.err = ::testing::internal::GetCapturedStderr();
  return r;
}

TEST(CommandLine, OneReaderForEveryProgram) {
  using O = LineOutcome;
  const struct Case {
    std::vector<const char*> args;
    LineOutcome outcome;
    std::string refusal;
    std::vector<std::string> seen;
    std::string err = "";
  } cases[] = {
      {{}, O::Read, "", {}},
      {{"--a", "1", "--s", "--b", "x y", "--a", "2"}, O::Read, "", {"--a=1", "--s", "--b=x y", "--a=2"}},
      // Names are exact; what names no option is skipped, a stray value too.
      {{"stray", "--A", "--a", "3", "-a", "4", "--help\t"},
       O::Read,
       "",
       {"--a=3"},
       "warning: unknown option 'stray' ignored\nwarning: unknown option '--A' ignored\n"
       "warning: unknown option '-a' ignored\nwarning: unknown option '4' ignored\n"
       "warning: unknown option '--help\\x09' ignored\n"},
      // Values that only start with a dash are values.
      {{"--a", "-5", "--b", "-", "--a", "-hx", "--b", "-x"}, O::Read, "", {"--a=-5", "--b=-", "--a=-hx", "--b=-x"}},
      // Nothing, or another option, where the value belongs.
      {{"--a"}, O::Refused, "--a: refused: it needs a value", {}},
      {{"--s", "--b"}, O::Refused, "--b: refused: it needs a value", {"--s"}},
      {{"--a", "--s", "1"}, O::Refused, "--a: refused: it needs a value, not the option '--s'", {}},
      {{"--a", "-h"}, O::Refused, "--a: refused: it needs a value, not the option '-h'", {}},
      {{"--a", "--"}, O::Refused, "--a: refused: it needs a value, not the option '--'", {}},
      {{"--a", "--unknown"}, O::Refused, "--a: refused: it needs a value, not the option '--unknown'", {}},
      // The first refusal or stop ends the reading: nothing after it is read.
      {{"--a", "1", "--b", "bad", "--a", "2", "--b"}, O::Refused, "--b: refused: bad", {"--a=1"}},
      {{"--s", "--stop", "--a", "2", "--b"}, O::Stopped, "", {"--s"}},
      {{"-h", "--a", "1"}, O::Read, "", {"-h", "--a=1"}},
  };
  for (const Case& c : cases) {
    std::string where;
    for (const char* a : c.args) where += std::string(a) + " ";
    const Read r = read(c.args);
    EXPECT_EQ(r.result.outcome, c.outcome) << where;
    EXPECT_EQ(r.result.refusal, c.refusal) << where;
    EXPECT_EQ(r.seen, c.seen) << where;
    EXPECT_EQ(r.err, c.err) << where;
  }
  // A value shown in a refusal keeps its line whole and short.
  const std::string long_option = "--" + std::string(100, 'x');
  EXPECT_EQ(read({"--a", "--\x01x"}).result.refusal, "--a: refused: it needs a value, not the option '--\\x01x'");
  EXPECT_EQ(read({"--a", long_option.c_str()}).result.refusal,
            "--a: refused: it needs a value, not the option '" + long_option.substr(0, 64) + "...'");
}

}  // namespace
}  // namespace tovra
