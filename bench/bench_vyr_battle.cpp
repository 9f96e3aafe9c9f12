// A busy battle of the second game: three enemies acting, every attack slot
// in use, key input and the buster, all passes of the fighting frame and its
// drawing, on the canvas and against the null target (picture and sound
// dropped), run as the main loop runs a frame (the screen locked, the scene,
// the unlock and the frame end). The game's frame is 62 ms; the goal is
// 1/100 of it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/temp_cartridge.h"
#include "bench/vyr_booted.h"
#include "games/common/jlib.h"
#include "games/common/pass_through.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/shell/main_loop.h"
#include "games/vyr/statics.h"
#include "platform/platform.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_random.h"
#include "tools/fixtures/vyr_cartridge.h"

namespace {

using namespace vyr::jp;
using namespace vyr;
namespace cart = tovra::fixtures::vyr_cartridge;
using tovra::games::jcall_int;

// Methods outside the battle that it still reaches answer nothing.
struct Quiet : tovra::games::HookProbe {
  Quiet() { tovra::games::set_hook_probe(this); }
  // Clears the global pointer, which would otherwise still point at this object after its end.
  ~Quiet() override { tovra::games::set_hook_probe(nullptr); }
  bool hook(const char*, const char*, int64_t&) override { return false; }
};

// The constructor fills the tables and sets the statics by hand, then starts the battle; keep_busy
// must then run before each frame to hold the load steady.
struct BusyBattle {
  bench::TempCartridge files{"vyrbench", &cart::write, cart::Form::Installed};
  // Declared before rt, so the probe is in place before the runtime is built and is removed only
  // after the runtime is gone.
  Quiet quiet;
  tovra::DojaRuntime rt;
  int32_t cv = 0;
  // Gives a reference into a heap array, so the result can be assigned to, and calls can be nested
  // for an array of arrays.
  int32_t& at(int32_t a, int32_t i) { return *tovra::iaload(rt, a, i); }

  explicit BusyBattle(bool null_target) {
    bench::start_vyr_runtime(rt, files.dir + "/assets/VyR_jp", files.dir + "/VyR.sp.sav");
    cv = bench::new_vyr_canvas(rt, true);
    sf_app_HvCanvas_scr_g = jcall_int(rt, "app/HvCanvas", "getGraphics", "()Lcom/nttdocomo/ui/Graphics;", cv);
    auto image = [&](int32_t& img, int32_t& g) {
      img = jcall_int(rt, "com/nttdocomo/ui/Image", "createImage", "(II)Lcom/nttdocomo/ui/Image;", int32_t{240},
                      int32_t{240});
      g = jcall_int(rt, "com/nttdocomo/ui/Image", "getGraphics", "()Lcom/nttdocomo/ui/Graphics;", img);
    };
    image(sf_app_HvCanvas_back_img, sf_app_HvCanvas_back_g);
    image(sf_app_HvCanvas_back2_img, sf_app_HvCanvas_back2_g);
    sf_app_HvCanvas_font = jcall_int(rt, "com/nttdocomo/ui/Font", "getFont", "(I)Lcom/nttdocomo/ui/Font;", int32_t{0});
    HvCanvas::ImgSetup(rt);
    HvCanvas::ImgGet(rt);
    // The row count comes from the fixture, so the copy below stays inside the array.
    sf_app_HvCanvas_ani_part = tovra::new_int_array_2d(rt, cart::ani_part_rows(), 3);
    for (int32_t j = 0; j < cart::ani_part_rows(); ++j)
      for (int32_t k = 0; k < 3; ++k) at(at(sf_app_HvCanvas_ani_part, j), k) = cart::ani_part_row(j)[static_cast<size_t>(k)];
    int32_t a = HvCanvas::DataOpen(rt, 24);
    for (int32_t i = 0; i < 367; ++i) {
      const int32_t r = tovra::new_object(rt, kClass_TblRec, kFields_TblRec, 0);
      HvCanvas::TblReadD(rt, r, i, a);
      at(sf_app_HvCanvas_waza, i) = r;
    }
    // Entry e takes the words 3e to 3e + 2: entry 10 fills 30, 31 and 32, and the last entry, 324,
    // ends at 974.
    for (int32_t e = 0; e < 325; ++e) {
      cart::attack_work_words(e, at(sf_app_HvCanvas_tip_dat_a, 3 * e), at(sf_app_HvCanvas_tip_dat_a, 3 * e + 1),
                              at(sf_app_HvCanvas_tip_dat_a, 3 * e + 2));
    }
    // Two words an entry here: entry 10 fills 20 and 21, and entry 184 ends at 369.
    for (int32_t k = 0; k < 185; ++k)
      cart::attack_param_words(k, at(sf_app_HvCanvas_tip_dat_b, 2 * k), at(sf_app_HvCanvas_tip_dat_b, 2 * k + 1));
    a = HvCanvas::DataOpen(rt, 23);
    const int32_t b = HvCanvas::DataOpen(rt, 22);
    // The bound is inclusive, so 271 records are made, 0 to 270.
    for (int32_t i = 0; i <= 270; ++i) {
      const int32_t t = tovra::new_object(rt, kClass_Tip, kFields_Tip, 0);
      at(sf_app_HvCanvas_tip, i) = t;
      HvCanvas::TipRead(rt, t, i, a, b);
    }
    HvCanvas::TipTblLoad(rt, cv);
    HvCanvas::TextLoad(rt, cv, -1, 0);
    HvCanvas::PaTblLoad(rt);
    for (int32_t f = 0; f < 4; ++f) {
      const int32_t fo = tovra::new_object(rt, kClass_Folder, kFields_Folder, 0);
      Folder::init(rt, fo);
      at(sf_app_HvCanvas_folder, f) = fo;
      for (int32_t j = 0; j < 30; ++j) HvCanvas::TipAdd(rt, fo, j, at(sf_app_HvCanvas_def_folder, j));
      HvCanvas::FolderReset(rt, fo);
    }
    // A fixed seed gives both benchmarks the same starting random state. It is set before
    // BattleInit, so any draw made there repeats too.
    rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(tovra::java::Random(5).raw_seed());
    sf_app_HvCanvas_max_hp = sf_app_HvCanvas_now_hp = 9999;
    sf_app_HvCanvas_scene = 3;
    sf_app_HvCanvas_ivent_flg = -1;
    HvCanvas::BattleInit(rt, cv, 2);  // three viruses
    sf_app_HvCanvas_scene = 1;
    // Set last: up to here both benchmarks build the battle in the same way, and only this flag
    // tells their frames apart.
    rt.suppress_side_effects = null_target ? 1 : 0;
  }
  // Every free slot takes an attack of either side; the fight never ends.
  void keep_busy() {
    for (int32_t i = 0; i < 30; ++i) {
      const int32_t o = at(sf_app_HvCanvas_ata, i);
      // A layer other than 0 marks a slot in use; its attack runs on undisturbed.
      if (Ata_layer(rt, o) != 0) continue;
      // The arguments vary with the slot: slot 7 passes 73, 3, 1 and 1. The first stays within 52
      // to 79 in steps of 3.
      HvCanvas::AtaSet(rt, o, 52 + 3 * (i % 10), 1 + i % 5, i % 3, i % 2, 1);
    }
    // Hit points, gauge and stop counters are put back before each frame, so changes to them
    // cannot build up from frame to frame.
    for (int32_t i = 0; i < 3; ++i) Ene_hp(rt, at(sf_app_HvCanvas_ene, i)) = 9999;
    sf_app_Delv_hp = 9999;
    sf_app_HvCanvas_cus_gage = 0;
    sf_app_HvCanvas_stop_cnt = sf_app_HvCanvas_stop_time = 0;
  }
};

void run(benchmark::State& state, bool null_target) {
  BusyBattle b(null_target);
  // One entry a frame, repeating after ten: five different key bits, with at least one frame
  // without a press between most of them.
  constexpr int32_t kKeys[] = {1 << 20, 0, 1 << 17, 0, 0, 1 << 19, 0, 1 << 16, 0, 1 << 18};
  size_t t = 0;
  main_loop::FrameClock clock;
  for (auto _ : state) {
    // Runs inside the timed loop, so its small cost counts towards the frame's time.
    b.keep_busy();
    sf_app_HvCanvas_key_press = kKeys[t % 10];
    // Bit 11 is held for frames 0 to 39 of each 50 and released for frames 40 to 49.
    b.rt.key_bits = t % 50 < 40 ? 1 << 11 : 0;
    main_loop::run_frame(b.rt, b.cv, clock);
    ++t;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  // The rate counter divides by the elapsed time: at 620 us a frame it shows 0.062 / 0.00062 =
  // 100, so the goal is met at 100 or more.
  state.counters["frames_in_one_62ms_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.062, benchmark::Counter::kIsRate);
}

void BM_BusyBattleFrame(benchmark::State& state) { run(state, false); }
void BM_BusyBattleFrameNullTarget(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_BusyBattleFrame);
BENCHMARK(BM_BusyBattleFrameNullTarget);

}  // namespace
