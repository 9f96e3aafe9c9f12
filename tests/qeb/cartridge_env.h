// A runtime over the generated cartridge, and a tap that records the library
// calls the game code makes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "games/common/jcall.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "tools/fixtures/qeb_cartridge.h"

namespace qeb_test {

namespace cart = tovra::fixtures::qeb_cartridge;

// Both forms resolve to the JP build's folder, so Fresh gives <binary
// dir>/cartridges/qeb/fresh/assets/QeB_jp.
inline std::string cartridge_dir(cart::Form form) {
  return std::string(TOVRA_BINARY_DIR) + "/cartridges/qeb/" + (form == cart::Form::Installed ? "installed" : "fresh") +
         "/assets/QeB_jp";
}

// Points the runtime at the generated files of a form; the .sav goes to a
// private folder removed at the end.
struct CartridgeFiles {
  std::string tmp;
  // A failed read of the scratchpad image is recorded as a test failure but does not stop the
  // constructor.
  explicit CartridgeFiles(tovra::DojaRuntime& rt, cart::Form form = cart::Form::Installed) {
    tmp = tovra::platform::make_private_temp_dir("qebdata");
    rt.jar_path = cartridge_dir(form) + "/bin/QeB.jar";
    rt.sp_path = cartridge_dir(form) + "/sp/QeB.sp";
    rt.sav_path = tmp + "/QeB.sp.sav";
    EXPECT_TRUE(tovra::platform::read_file(rt.sp_path, rt.scratchpad)) << rt.sp_path;
    // The image has no header in front, so scratchpad positions are plain file offsets.
    rt.data_offset = 0;
  }
  ~CartridgeFiles() { tovra::platform::remove_tree(tmp); }
};

struct Call {
  std::string cls, method, desc;
  std::vector<int64_t> args;
  // Keeps the low 32 bits, so a negative int reads back right whether it was widened with sign or
  // with zeros; a long must be read from args. A missing index throws.
  int32_t arg(size_t i) const { return static_cast<int32_t>(args.at(i)); }
};

// There is a single tap slot, and the destructor sets it to null instead of restoring an earlier
// tap, so two taps must not overlap.
class Tap : public tovra::games::CallTap {
 public:
  explicit Tap(tovra::DojaRuntime& rt) : rt_(rt) { tovra::games::call_tap() = this; }
  ~Tap() override { tovra::games::call_tap() = nullptr; }
  void call(const char* cls, const char* method, const char* desc, const uint64_t* args, int argc) override {
    Call c{cls, method, desc, {}};
    for (int i = 0; i < argc; ++i) c.args.push_back(static_cast<int64_t>(args[i]));
    calls.push_back(std::move(c));
  }
  // The calls of one method name, in order.
  std::vector<Call> of(const std::string& method) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.method == method) out.push_back(c);
    return out;
  }
  std::vector<Call> of(const std::string& cls, const std::string& method) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.cls == cls && c.method == method) out.push_back(c);
    return out;
  }
  // Reads the object as it is now, not as it was at the recorded call; null and negative refs give
  // an empty string.
  std::string text(int32_t ref) const { return ref > 0 ? rt_.get(ref).text : std::string(); }
  std::vector<uint8_t> bytes(int32_t ref) const {
    const auto& b = rt_.get(ref).bytes;
    return std::vector<uint8_t>(b.begin(), b.end());
  }
  std::vector<Call> calls;

 private:
  tovra::DojaRuntime& rt_;
};

// Big-endian: 00 00 01 2C gives 300. The casts to unsigned keep a first byte of 0x80 or more from
// overflowing a signed shift.
inline int32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(b.at(at)) << 24 | static_cast<uint32_t>(b.at(at + 1)) << 16 |
                              static_cast<uint32_t>(b.at(at + 2)) << 8 | b.at(at + 3));
}

}  // namespace qeb_test
