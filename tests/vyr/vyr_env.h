// A runtime over the second game's generated cartridge, the recorder of the
// library calls the game code makes, and a probe that answers for the
// methods not built yet.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "games/common/jcall.h"
#include "games/common/pass_through.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "tests/common/call_tap.h"
#include "tools/fixtures/vyr_cartridge.h"

namespace vyr_test {

namespace cart = tovra::fixtures::vyr_cartridge;

inline std::string cartridge_dir(cart::Form form, bool en) {
  const char* dir = form == cart::Form::Installed ? "installed"
                    : form == cart::Form::Fresh   ? "fresh"
                    : form == cart::Form::Saved   ? "saved"
                                                  : "suites";
  return std::string(TOVRA_BINARY_DIR) + "/cartridges/vyr/" + dir +
         (en ? "/assets/VyR" : "/assets/VyR_jp");
}

// Points the runtime at the generated files of a form; the .sav goes to a
// private folder removed at the end.
struct CartridgeFiles {
  std::string tmp;
  CartridgeFiles(tovra::DojaRuntime& rt, cart::Form form, bool en) {
    tmp = tovra::platform::make_private_temp_dir("vyrdata");
    rt.jar_path = cartridge_dir(form, en) + "/bin/VyR.jar";
    rt.sp_path = cartridge_dir(form, en) + "/sp/VyR.sp";
    rt.sav_path = tmp + "/VyR.sp.sav";
    EXPECT_TRUE(tovra::platform::read_file(rt.sp_path, rt.scratchpad)) << rt.sp_path;
    rt.data_offset = 0;
  }
  ~CartridgeFiles() { tovra::platform::remove_tree(tmp); }
};

using Call = tovra::test::LibraryCall;
using Tap = tovra::test::CallRecorder;

// Answers 0 for every method not built yet and records the names; hooks pass
// their value through.
class Probe : public tovra::games::HookProbe {
 public:
  Probe() { tovra::games::set_hook_probe(this); }
  ~Probe() override { tovra::games::set_hook_probe(nullptr); }
  bool hook(const char*, const char* name, int64_t&) override {
    hooked.push_back(name);
    return false;
  }
  std::vector<std::string> called;
  std::vector<std::string> hooked;  // the hooks reached, in order
};

}  // namespace vyr_test
