// Makes the ScratchPad's writes fail from the moment the game opens its save
// record's stream (the overlay then lies under a plain file), so that a test
// sees a save fail after the steps before it have worked.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "games/common/jcall.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"

namespace qeb_test {

class SaveBreaker : public tovra::games::CallTap {
 public:
  explicit SaveBreaker(tovra::DojaRuntime& rt) : rt_(rt) {
    tovra::platform::write_file_atomic(dir_ + "/blocker", std::vector<uint8_t>(4, 1));
    tovra::games::call_tap() = this;
  }
  ~SaveBreaker() override {
    tovra::games::call_tap() = nullptr;
    tovra::platform::remove_tree(dir_);
  }
  void call(const char*, const char* method, const char*, const uint64_t* args, int argc) override {
    if (argc < 1 || std::strcmp(method, "openDataOutputStream") != 0) return;
    if (rt_.get(tovra::slot_int(args[0])).text.find("pos=300,") != std::string::npos)
      rt_.sav_path = dir_ + "/blocker/QeB.sav";
  }

 private:
  tovra::DojaRuntime& rt_;
  std::string dir_ = tovra::platform::make_private_temp_dir("qeb-save-break-");
};

}  // namespace qeb_test
