// The scenario and chapter files copied from the JAR into their areas behind
// the data file: HvCanvas.ScenarioInstall and QuestInstall, and
// HvCanvas.ScenarioFlagClear, which clears what a chapter put into the field.
//
// An install either completes or leaves the ScratchPad and the system block
// as they were: a file that cannot be read (ResRead's 0 after an exception as
// well as its -1), or that would not fit its area, fails it.
#include <vector>

#include "games/common/install_guard.h"
#include "games/common/java_text.h"
#include "games/common/service_methods.h"
#include "games/vyr/data/data_common.h"
#include "games/vyr/data/layout.h"

namespace vyr::VYR_NS::HvCanvas {

using namespace data;
using tovra::games::JavaStringBuffer;

namespace {

struct Failed {};

int32_t read_resource(DojaRuntime& rt, const char* dir, int32_t n, const char* file, int32_t buffer) {
  JavaStringBuffer path(rt);
  path.lit(dir).num(n).lit("/").lit(file);
  return tovra::games::HvCanvas_ResRead(rt, path.to_string(), buffer);
}

void store(DojaRuntime& rt, int32_t pos, int32_t buffer, int32_t off, int32_t len) {
  write_scratchpad(rt, pos, buffer, off, len);
  // A write that did not reach the overlay fails the install.
  if (rt.dirty && !rt.sav_path.empty()) throw Failed{};
}

// The file's length when it was read and fits `room`; otherwise the install fails.
int32_t checked(int32_t len, int32_t room) {
  if (len <= 0 || len > room) throw Failed{};
  return len;
}

std::vector<int32_t> system_block(DojaRuntime& rt) {
  std::vector<int32_t> v(100);
  for (int32_t i = 0; i < 100; ++i) v[i] = sys(rt, i);
  return v;
}
void put_back(DojaRuntime& rt, const std::vector<int32_t>& v) {
  for (int32_t i = 0; i < 100; ++i) sys(rt, i) = v[i];
}

}  // namespace

int32_t ScenarioInstall(DojaRuntime& rt, int32_t, int32_t n) {
  const int32_t buffer = tovra::new_byte_array(rt, 25000);
  sf_app_HvCanvas_net_st = 0;
  const int32_t base = sys(rt, 48);
  tovra::games::InstallGuard guard(rt);
  const std::vector<int32_t> before = system_block(rt);
  try {
    int32_t len = checked(read_resource(rt, "resource:///data/scenario/", n, "m.dat", buffer), layout::kChapterRoom[0]);
    store(rt, base, buffer, 0, len);
    for (int32_t i = 0; i < 5; ++i) {
      sys(rt, 75 + i) = be32(rt, buffer, 4 * i);
      if (n == 1) java_println(rt, std::to_string(75 + i) + "dat:" + std::to_string(sys(rt, 75 + i)));
    }
    len = checked(read_resource(rt, "resource:///data/scenario/", n, "e.jar", buffer), layout::kChapterRoom[3]);
    sys(rt, 68) = len;
    store(rt, base + 10240, buffer, 0, len);
    len = checked(read_resource(rt, "resource:///data/scenario/", n, "s.dat", buffer), 24 + layout::kChapterRoom[4]);
    if (len < 24) throw Failed{};
    for (int32_t i = 0; i < 6; ++i) sys(rt, 69 + i) = be32(rt, buffer, 4 * i);
    store(rt, base + 15360, buffer, 24, len - 24);
    // Sizes that do not match the files would have the blocks read out of
    // their areas: the install is refused instead.
    if (!layout::system_block_fault(rt).empty()) throw Failed{};
    at(rt, sf_app_HvCanvas_tbl_st, 0) = 0;
    for (int32_t k = 0; k < 4; ++k) at(rt, sf_app_HvCanvas_scen_st, k) = 0;
    SysSave(rt);
    if (rt.dirty && !rt.sav_path.empty()) throw Failed{};
  } catch (const Failed&) {
    put_back(rt, before);
    sf_app_HvCanvas_net_st = 1;
    return 1;
  } catch (const JavaException&) {
    put_back(rt, before);
    sf_app_HvCanvas_net_st = 1;
    return 1;
  }
  guard.commit();
  return sf_app_HvCanvas_net_st;
}

void QuestInstall(DojaRuntime& rt, int32_t, int32_t n) {
  const int32_t buffer = tovra::new_byte_array(rt, 4096);
  if (n <= 0) return;
  sf_app_HvCanvas_net_st = 0;
  const int32_t base = sys(rt, 48);
  tovra::games::InstallGuard guard(rt);
  const std::vector<int32_t> before = system_block(rt);
  try {
    int32_t len = checked(read_resource(rt, "resource:///data/quest/", n, "m.dat", buffer), 4096);
    store(rt, base + layout::kChapterData, buffer, 0, len);
    len = checked(read_resource(rt, "resource:///data/quest/", n, "e.jar", buffer), layout::kChapterRoom[1]);
    sys(rt, 66) = len;
    store(rt, base + 5120, buffer, 0, len);
    len = checked(read_resource(rt, "resource:///data/quest/", n, "s.jar", buffer), layout::kChapterRoom[2]);
    sys(rt, 67) = len;
    store(rt, base + 6144, buffer, 0, len);
    at(rt, sf_app_HvCanvas_tbl_st, 1) = 0;
    sf_app_HvCanvas_scenario_no = 0;
    SysSave(rt);
    if (rt.dirty && !rt.sav_path.empty()) throw Failed{};
  } catch (...) {
    // The chapter's values go as on a missing file; the areas and the
    // system block stay as they were.
    put_back(rt, before);
    ScenarioFlagClear(rt);
    sf_app_HvCanvas_net_st = 1;
    return;
  }
  guard.commit();
}

void ScenarioFlagClear(DojaRuntime& rt) {
  for (int32_t r = 0; r < 84; ++r) at(rt, sf_app_HvCanvas_map_flg, r, 9) = 0;
  for (int32_t r = 0; r < 22; ++r) at(rt, sf_app_HvCanvas_chap_map, r, 2) = 0;
  at(rt, sf_app_HvCanvas_tbl_st, 1) = 0;
  sf_app_HvCanvas_scenario_no = 0;
}

}  // namespace vyr::VYR_NS::HvCanvas
