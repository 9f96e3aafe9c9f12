// The second game's autosave suite: the dual-slot save inside a running
// build. The manual slot is the game's own save record (Save(0)), the auto
// slot the .autosave file that the autosave tick writes at safe moments.
// When one is and is not taken, what it records, that the two slots never
// overwrite each other, that either loads back into the game, and that a
// damaged .autosave is rejected. The program runs it on scratch copies of
// the save files only.
#include "games/vyr/build.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "assist/vyr/autosave.h"
#include "games/vyr/hooks.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "host/host_settings.h"
#include "host/self_test_run.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/save_slots.h"
#include "runtime/self_test_fault.h"
#include "verify/vyr/assist_suite_run.h"

namespace vyr::VYR_NS::verify {

void run_autosave_suite(tovra::DojaRuntime& rt, int32_t canvas);

namespace {

using tovra::DojaRuntime;
using tovra::SaveSlotSummary;

constexpr const char* kFailTag = "[AutosaveSelfTest FAIL] ";

void autosave_test_check(DojaRuntime& rt, bool ok, const char* text) {
  if (!ok) fail_suite_run(rt, kFailTag, text);
}

void invoke_native_save(DojaRuntime& rt, int32_t canvas) { HvCanvas::Save(rt, canvas, 0); }

// The statics that the safe-point gate tests, each in its passing state,
// with the story progress of a game under way.
void clear_autosave_gates() {
  sf_app_HvCanvas_ivent_flg = -1;
  sf_app_HvCanvas_mes_no = 0;
  sf_app_HvCanvas_over_flg = 0;
  sf_app_HvCanvas_warp_cnt = 0;
  sf_app_HvCanvas_mes_mode = 0;
  sf_app_HvCanvas_fill_cnt = 0;
  sf_app_HvCanvas_wipe_cnt = 0;
  sf_app_HvCanvas_load_cnt = 0;
  sf_app_HvCanvas_wipe_mode = 0;
  sf_app_HvCanvas_warp_flg = 0;
  sf_app_HvCanvas_upd_st = 1;
  sf_app_HvCanvas_episode_no = 2;
  sf_app_HvCanvas_mes_cnt = 0;
}

void checks(DojaRuntime& rt, int32_t canvas) {
  auto check = [&rt](bool ok, const char* text) { autosave_test_check(rt, ok, text); };
  auto update = [&rt, canvas] { assist_frame_update(rt, canvas); };
  auto autos = [&rt] { return tovra::read_auto_slot_summary(rt); };
  auto manual = [&rt] { return tovra::read_manual_slot_summary(rt); };

  // The world as a new game loads it.
  HvCanvas::ImgLoad(rt, 0);
  HvCanvas::MoveCntSet(rt, canvas);
  HvCanvas::MapLoad(rt, canvas, 0, 0);
  capture_location_names(rt);
  save_slot_binding().baseline.rearm_now();
  tovra::set_autosave_enabled(rt, true);
  rt.set_pvp_active(false);
  clear_autosave_gates();

  // A Real World start with its manual save.
  sf_app_HvCanvas_scene = 5;
  sf_app_HvCanvas_back_menu = 5;
  sf_app_HvCanvas_machi_no = 0;
  sf_app_HvCanvas_zenny = 1234;
  sf_app_HvCanvas_max_hp = 2000;
  sf_app_HvCanvas_now_hp = 2000;
  invoke_native_save(rt, canvas);

  if (tovra::self_test_fault(rt, tovra::kFaultSuiteThrow)) throw tovra::JavaException(1, "iaload", 30, 30);
  check(tovra::manual_slot_valid(rt), "manual save exists after native Save(0)");
  check(!tovra::auto_slot_valid(rt), "auto save absent initially");
  SaveSlotSummary m = manual();
  check(m.zenny == 1234 && m.machi_no == 0, "manual save captures machi_no=0 and zenny=1234");
  update();
  check(!tovra::auto_slot_valid(rt), "initial world settle does not create auto save");

  sf_app_HvCanvas_machi_no = 1;
  sf_app_HvCanvas_zenny = 2500;
  update();
  check(tovra::auto_slot_valid(rt), "Machi 0 -> Machi 1 creates auto save");
  SaveSlotSummary s = autos();
  check(s.scene == 5 && s.machi_no == 1 && s.zenny == 2500, "auto save records back_menu=5, machi_no=1, zenny=2500");
  m = manual();
  check(m.machi_no == 0 && m.zenny == 1234, "manual save stays isolated after real-world auto save");

  // Jack-In. A Real World gate left set does not hold up the Viruruduri.
  sf_app_HvCanvas_scene = 3;
  sf_app_HvCanvas_map_no = 0;
  sf_app_HvCanvas_load_cnt = 1;
  sf_app_HvCanvas_back_menu = 5;
  sf_app_HvCanvas_now_bgm = 3;
  sf_app_HvCanvas_net_bgm = 7;
  sf_app_HvCanvas_zenny = 3333;
  sf_app_HvCanvas_now_hp = 1800;
  update();
  s = autos();
  check(s.scene == 3 && s.map_no == 0 && s.zenny == 3333 && s.now_hp == 1800,
        "Jack-In auto save syncs back_menu=3, map_no=0, zenny=3333, now_hp=1800");
  check(sf_app_HvCanvas_back_menu == 5 && sf_app_HvCanvas_now_bgm == 3,
        "Jack-In auto save restores live back_menu and now_bgm after Save(0)");
  m = manual();
  check(m.machi_no == 0 && m.zenny == 1234, "manual save stays untouched after Jack-In auto save");

  sf_app_HvCanvas_scene = 1;
  sf_app_HvCanvas_zenny = 4444;
  update();
  sf_app_HvCanvas_scene = 3;
  sf_app_HvCanvas_map_no = 0;
  update();
  check(autos().zenny == 3333, "normal battle victory returning to same map does NOT trigger auto save");
  sf_app_HvCanvas_map_no = 1;
  sf_app_HvCanvas_warp_cnt = 5;
  update();
  s = autos();
  check(s.map_no == 0 && s.zenny == 3333, "warp transition mid-fade (warp_cnt>0) waits before auto saving");
  sf_app_HvCanvas_warp_cnt = 0;
  update();
  s = autos();
  check(s.map_no == 1 && s.zenny == 4444, "settled Viruruduri warp triggers auto save");

  sf_app_HvCanvas_map_no = 2;
  sf_app_HvCanvas_zenny = 5555;
  sf_app_HvCanvas_ivent_flg = 1;
  update();
  check(autos().map_no == 1, "ivent_flg>=0 blocks auto save");
  sf_app_HvCanvas_ivent_flg = -1;
  sf_app_HvCanvas_mes_no = 1;
  update();
  check(autos().map_no == 1, "mes_no>0 blocks auto save");
  sf_app_HvCanvas_mes_no = 0;
  sf_app_HvCanvas_over_flg = 1;
  update();
  check(autos().map_no == 1, "over_flg!=0 blocks auto save");
  sf_app_HvCanvas_over_flg = 0;
  update();
  s = autos();
  check(s.map_no == 2 && s.zenny == 5555, "clearing unsafe gates lets map_no=2 settle and auto save");

  tovra::set_autosave_enabled(rt, false);
  sf_app_HvCanvas_map_no = 3;
  sf_app_HvCanvas_zenny = 6666;
  update();
  s = autos();
  check(s.map_no == 2 && s.zenny == 5555, "auto_save_enabled=false suppresses auto save");
  tovra::set_autosave_enabled(rt, true);
  update();
  check(autos().map_no == 2, "re-enabling auto_save_enabled does not retroactively auto save on same map");
  sf_app_HvCanvas_map_no = 4;
  sf_app_HvCanvas_zenny = 7777;
  update();
  s = autos();
  check(s.map_no == 4 && s.zenny == 7777, "next map transition after re-enable saves normally");

  rt.set_pvp_active(true);
  sf_app_HvCanvas_map_no = 5;
  sf_app_HvCanvas_zenny = 8888;
  update();
  s = autos();
  check(s.map_no == 4 && s.zenny == 7777, "PvP blocks auto save");
  check(!load_save_slot(rt, canvas, 2), "PvP blocks autosave load");
  rt.set_pvp_active(false);

  sf_app_HvCanvas_scene = 1;
  sf_app_HvCanvas_zenny = 99999;
  sf_app_HvCanvas_over_flg = 1;
  sf_app_HvCanvas_map_no = 0;
  check(load_save_slot(rt, canvas, 2), "load auto save succeeds");
  check(sf_app_HvCanvas_scene == 3 && sf_app_HvCanvas_map_no == 4 && sf_app_HvCanvas_zenny == 7777 &&
            sf_app_HvCanvas_over_flg == 0,
        "load auto save restores Viruruduri map_no=4, zenny=7777, over_flg=0");
  m = manual();
  check(m.machi_no == 0 && m.zenny == 1234, "loading auto save leaves manual save untouched");
  check(load_save_slot(rt, canvas, 1), "load manual save succeeds");
  check(sf_app_HvCanvas_scene == 5 && sf_app_HvCanvas_machi_no == 0 && sf_app_HvCanvas_zenny == 1234,
        "load manual save restores Real World machi_no=0, zenny=1234");
  s = autos();
  check(s.scene == 3 && s.map_no == 4 && s.zenny == 7777, "loading manual save leaves auto save untouched");

  // Jack-Out.
  clear_autosave_gates();
  sf_app_HvCanvas_scene = 3;
  sf_app_HvCanvas_map_no = 4;
  update();
  sf_app_HvCanvas_scene = 5;
  sf_app_HvCanvas_machi_no = 2;
  sf_app_HvCanvas_back_menu = 3;
  sf_app_HvCanvas_zenny = 9100;
  update();
  s = autos();
  check(s.scene == 5 && s.machi_no == 2 && s.zenny == 9100,
        "Jack-Out auto save syncs back_menu=5, machi_no=2, zenny=9100");
  sf_app_HvCanvas_scene = 1;
  sf_app_HvCanvas_zenny = 1;
  const bool loaded = load_save_slot(rt, canvas, 2);
  check(loaded && sf_app_HvCanvas_scene == 5 && sf_app_HvCanvas_machi_no == 2 && sf_app_HvCanvas_zenny == 9100,
        "Jack-Out auto save loads cleanly back into Real World");
  check(!autos().location_name.empty(), "auto save resolves non-empty location_name");
  check(!manual().location_name.empty(), "manual save resolves non-empty location_name");

  const bool reread = tovra::read_autosave_file(rt);
  check(reread && tovra::auto_slot_valid(rt), "valid .autosave reloads from disk");
  std::string bytes;
  tovra::platform::read_file(get_autosave_path(rt), bytes);
  check(!bytes.empty(), ".autosave file exists on disk");
  // One bit of the save-record copy flipped: only the payload checksum can tell.
  bytes.back() = static_cast<char>(~static_cast<unsigned char>(bytes.back()));
  tovra::platform::write_file_atomic(get_autosave_path(rt), bytes);
  const bool damaged = tovra::read_autosave_file(rt);
  check(!damaged && !tovra::auto_slot_valid(rt), "corrupted .autosave payload fails CRC and is rejected cleanly");
  check(tovra::manual_slot_valid(rt), "manual save remains intact after corrupted autosave reload");
}

}  // namespace

void run_autosave_suite(DojaRuntime& rt, int32_t canvas) {
  if (!tovra::enter_self_test(rt)) return;
  std::printf("[AutosaveSelfTest] Running dual-slot Auto-Save / Manual-Save verification suite...\n");
  guard_suite_checks(rt, kFailTag, [&] { checks(rt, canvas); }, [] {});
  std::error_code ec;
  std::filesystem::remove(get_autosave_path(rt), ec);
  std::printf("[AutosaveSelfTest] ALL CHECKS PASSED!\n");
  tovra::finish_self_test(rt, 0);
}

}  // namespace vyr::VYR_NS::verify
