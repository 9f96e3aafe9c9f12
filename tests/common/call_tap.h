// Records the class-library calls that translated game code makes, for
// tests of either game.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "games/common/jcall.h"

namespace tovra::test {

struct LibraryCall {
  std::string cls, method, desc;
  std::vector<int64_t> args;
  int32_t arg(size_t i) const { return static_cast<int32_t>(args.at(i)); }
};

// Installed while it lives.
class CallRecorder : public games::CallTap {
 public:
  CallRecorder() { games::call_tap() = this; }
  ~CallRecorder() override { games::call_tap() = nullptr; }
  void call(const char* cls, const char* method, const char* desc, const uint64_t* args, int argc) override {
    LibraryCall c{cls, method, desc, {}};
    for (int i = 0; i < argc; ++i) c.args.push_back(static_cast<int64_t>(args[i]));
    calls.push_back(std::move(c));
  }
  // The calls of one method of one class, in order.
  std::vector<LibraryCall> of(const std::string& cls, const std::string& method) const {
    std::vector<LibraryCall> out;
    for (const LibraryCall& c : calls)
      if (c.cls == cls && c.method == method) out.push_back(c);
    return out;
  }
  std::vector<LibraryCall> calls;
};

}  // namespace tovra::test
