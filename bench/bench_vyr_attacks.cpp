// Attack-object ticks of the second game: a battle frame's three sweeps
// (hit pass, action, hit pass) over 30 live objects, run for both sides of
// an online battle, so 60 object ticks a frame. The game's frame is 62 ms.
// The second case gives the objects the attack kinds in turn, with the
// children they make.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/vyr_booted.h"
#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "runtime/doja_runtime.h"
#include "tools/fixtures/vyr_cartridge.h"

namespace {

using namespace vyr::jp;
using namespace vyr;
namespace cart = tovra::fixtures::vyr_cartridge;

#include "tools/fixtures/vyr_battle_board.inc"

struct Battle {
  tovra::DojaRuntime rt;
  int32_t& at(int32_t a, int32_t i) { return *tovra::iaload(rt, a, i); }
  Battle() {
    bench::reset_vyr_game(rt);
    HvCanvas::KindAttrInit(rt);
    sf_app_HvCanvas_waza = tovra::new_ref_array(rt, 367);
    for (int32_t i = 0; i < 367; ++i) {
      int32_t w1, w2;
      cart::action_words(i, w1, w2);
      const int32_t r = tovra::new_object(rt, kClass_TblRec, kFields_TblRec, 0);
      TblRec_w1_b9(rt, r) = (w1 >> 9) & 511;
      TblRec_w1_b18(rt, r) = (w1 >> 18) & 511;
      TblRec_w2_b12(rt, r) = (w2 >> 12) & 511;
      at(sf_app_HvCanvas_waza, i) = r;
    }
    sf_app_HvCanvas_tip_dat_a = tovra::new_int_array(rt, 975);
    sf_app_HvCanvas_tip_dat_b = tovra::new_int_array(rt, 370);
    fill_attack_tables(rt);
    make_board_and_attack_slots(rt);
    sf_app_HvCanvas_ene = tovra::new_ref_array(rt, 3);
    sf_app_HvCanvas_okimono = tovra::new_ref_array(rt, 6);
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t e = tovra::new_object(rt, kClass_Ene, kFields_Ene, 0);
      *tovra::field_i32(rt, e, 9) = tovra::new_int_array(rt, 4);  // its pose table
      at(sf_app_HvCanvas_ene, i) = e;
    }
    sf_app_HvCanvas_btl_side = tovra::new_int_array(rt, 3);
    sf_app_HvCanvas_soul_get = tovra::new_int_array(rt, 6);
    sf_app_HvCanvas_soul_tbl = tovra::new_int_array(rt, 6);
    sf_app_HvCanvas_tip_st = tovra::new_int_array(rt, 4);
    for (int32_t i = 0; i < 6; ++i) at(sf_app_HvCanvas_okimono, i) = tovra::new_object(rt, kClass_Okimono, kFields_Okimono, 0);
    sf_app_HvCanvas_rnd = tovra::games::new_random(rt);
    sf_app_Delv_buster_ata = sf_app_HvCanvas_use_ata = sf_app_HvCanvas_hit_ata = sf_app_HvCanvas_mark_ata = -1;
    refill();
  }
  int32_t ata(int32_t i) { return at(sf_app_HvCanvas_ata, i); }
  // Every free slot gets a long-lived piercing row shot of either side, of
  // no kind or of the next attack kind in turn.
  void refill(bool kinds = false) {
    for (int32_t i = 0; i < 30; ++i) {
      const int32_t a = ata(i);
      if (Ata_layer(rt, a) != 0) continue;
      HvCanvas::AtaSet(rt, a, 8 + (i % 2) * 16, i % 6, i % 3, i % 2, 1);
      const int32_t work = Ata_prm(rt, a);
      at(work, 2) = 0;
      at(work, 3) = 1;
      at(work, 6) = 0;
      at(work, 7) = 0;
      at(work, 8) = kinds ? next_kind_++ % 180 + 1 : 0;
      Ata_wk9(rt, a) = 0;
    }
  }
  int32_t next_kind_ = 0;
  void sweeps() {
    for (int32_t i = 0; i < 30; ++i)
      if (Ata_layer(rt, ata(i)) != 0) HvCanvas::AtaHit(rt, ata(i), -1);
    for (int32_t i = 0; i < 30; ++i)
      if (Ata_layer(rt, ata(i)) != 0) HvCanvas::AtaAction(rt, ata(i), 1);
    for (int32_t i = 0; i < 30; ++i)
      if (Ata_layer(rt, ata(i)) != 0) HvCanvas::AtaHit(rt, ata(i), 0);
  }
};

void BM_AttackFrame60Objects(benchmark::State& state) {
  Battle b;
  for (auto _ : state) {
    b.refill();
    b.sweeps();  // one side
    b.refill();
    b.sweeps();  // the other side
  }
  state.counters["object_ticks_per_s"] = benchmark::Counter(60.0 * static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
  state.counters["sweeps_in_one_62ms_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 16.129, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AttackFrame60Objects);

void BM_AttackFrame60ObjectsOfEveryKind(benchmark::State& state) {
  Battle b;
  for (auto _ : state) {
    b.refill(true);
    b.sweeps();
    b.refill(true);
    b.sweeps();
  }
  state.counters["object_ticks_per_s"] = benchmark::Counter(60.0 * static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
  state.counters["sweeps_in_one_62ms_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 16.129, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AttackFrame60ObjectsOfEveryKind);

}  // namespace
