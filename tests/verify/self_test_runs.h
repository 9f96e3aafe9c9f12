// One --pvp-self-test run of a game's program in a folder of its own, and
// the text checks the run tests of both games make on what it printed.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/child_process.h"

namespace tovra::test {

struct SelfTestOutcome {
  int code = -1;
  std::string out;
  std::string err;
};

inline size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

inline bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Runs `program --pvp-self-test args...` in `work` (its tmp/ as TMPDIR, no
// window, no sound) and collects the exit code and both streams.
inline SelfTestOutcome run_pvp_self_test(const char* program, const std::string& work, std::vector<std::string> args,
                                         std::map<std::string, std::string> env) {
  env.emplace("TMPDIR", work + "/tmp");
  env.emplace("SDL_VIDEODRIVER", "dummy");
  env.emplace("SDL_AUDIODRIVER", "dummy");
  args.insert(args.begin(), "--pvp-self-test");
  const pid_t pid = spawn_program(program, args, env, work, work + "/out", work + "/err");
  SelfTestOutcome r;
  r.code = wait_exit(pid, 240000);
  platform::read_file(work + "/out", r.out);
  platform::read_file(work + "/err", r.err);
  return r;
}

}  // namespace tovra::test
