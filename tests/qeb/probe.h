// A probe that stands in for the methods and hooks not built yet, so that a
// test can run a frame or a new game past them and see what was reached.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "games/common/pass_through.h"

namespace qeb_test {

class RecordingProbe : public tovra::games::HookProbe {
 public:
  RecordingProbe() { tovra::games::set_hook_probe(this); }
  ~RecordingProbe() override { tovra::games::set_hook_probe(nullptr); }

  bool hook(const char* build, const char* name, int64_t& value) override {
    builds.push_back(build);
    calls.push_back(name);
    if (auto act = on_hook.find(name); act != on_hook.end()) act->second();
    auto it = hook_answer.find(name);
    if (it == hook_answer.end()) return false;
    value = it->second;
    return true;
  }

  std::vector<std::string> calls;
  std::vector<std::string> builds;
  std::map<std::string, int64_t> hook_answer;
  // Run when the hook is reached, before its answer is looked up.
  std::map<std::string, std::function<void()>> on_hook;
};

}  // namespace qeb_test
