// The battle fixture of the second game's battle tests: a battle set up the
// way the battle start leaves it, over the generated cartridge. Included by
// the per-build test files after VYR_BUILD_EN is set.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "games/common/jlib.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "runtime/java_random.h"
#include "tests/vyr/vyr_env.h"

namespace {

namespace arena_ns {
using namespace vyr::VYR_NS;
using namespace vyr;
using tovra::DojaRuntime;
namespace cart = tovra::fixtures::vyr_cartridge;

constexpr bool kEn = VYR_BUILD_EN != 0;

#include "tools/fixtures/vyr_battle_board.inc"

// A battle set up the way the battle start leaves it: the standard grid, 30
// attack slots, three absent enemies, six free field objects, the chip table
// and the attack tables from the cartridge, a seeded generator.
struct Arena {
  DojaRuntime rt;
  vyr_test::CartridgeFiles files;
  vyr_test::Probe probe;
  int32_t twin = 0;  // a generator with the same seed, for expected draws

  explicit Arena(int64_t seed = 1234) : files(rt, cart::Form::Installed, kEn) {
    tovra::create_standard_objects(rt);
    restore_game_statics(tovra::StaticsSnapshot(kStaticSlotCount, 0));
    HvCanvas::clinit(rt);
    graphics();
    HvCanvas::SysLoad(rt);
    int32_t in = HvCanvas::DataOpen(rt, 24);
    for (int32_t i = 0; i < 367; ++i) {
      const int32_t r = tovra::new_object(rt, kClass_TblRec, kFields_TblRec, 0);
      HvCanvas::TblReadD(rt, r, i, in);
      at(sf_app_HvCanvas_waza, i) = r;
    }
    fill_attack_tables(rt);
    sf_app_HvCanvas_tip = tovra::new_ref_array(rt, 271);
    for (int32_t i = 0; i < 271; ++i) {
      const int32_t t = tovra::new_object(rt, kClass_Tip, kFields_Tip, 0);
      Tip_tid(rt, t) = i;
      Tip_power(rt, t) = 10 + i;
      Tip_act(rt, t) = i % 8;
      Tip_name(rt, t) = tovra::new_string_literal(rt, "Chip");
      at(sf_app_HvCanvas_tip, i) = t;
    }
    make_board_and_attack_slots(rt);
    sf_app_HvCanvas_ene = tovra::new_ref_array(rt, 3);
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t e = tovra::new_object(rt, kClass_Ene, kFields_Ene, 0);
      Ene_my_ata(rt, e) = Ene_link_ata(rt, e) = Ene_mahi_ata(rt, e) = Ene_bari_ata(rt, e) = -1;
      at(sf_app_HvCanvas_ene, i) = e;
    }
    sf_app_HvCanvas_okimono = tovra::new_ref_array(rt, 6);
    for (int32_t i = 0; i < 6; ++i) {
      const int32_t o = tovra::new_object(rt, kClass_Okimono, kFields_Okimono, 0);
      Okimono_no(rt, o) = i;
      at(sf_app_HvCanvas_okimono, i) = o;
    }
    sf_app_HvCanvas_delv = tovra::new_object(rt, kClass_Delv, kFields_Delv, 0);
    Delv_parts(rt, sf_app_HvCanvas_delv) = tovra::new_ref_array(rt, 9);
    sf_app_HvCanvas_rnd = seeded(seed);
    twin = seeded(seed);
    sf_app_HvCanvas_ata_lv = 1;
    sf_app_HvCanvas_use_ata = sf_app_HvCanvas_hit_ata = sf_app_HvCanvas_mark_ata = -1;
    sf_app_Delv_buster_ata = sf_app_Delv_barrier_ata = sf_app_Delv_guard_ata = -1;
    sf_app_Delv_tip_no = -1;
    sf_app_Delv_use_tid = sf_app_Delv_tip_use = -1;
    sf_app_Delv_delv_x = sf_app_Delv_delv_y = 1;
    panel(1, 1, [&](int32_t p) { BtPanel_occupant(rt, p) = 1; });
    sf_app_HvCanvas_max_hp = sf_app_Delv_hp = 500;
  }
  void graphics() {
    using tovra::games::jcall_int;
    const int32_t img = jcall_int(rt, "com/nttdocomo/ui/Image", "createImage", "(II)Lcom/nttdocomo/ui/Image;",
                                  int32_t{240}, int32_t{240});
    sf_app_HvCanvas_back_g = jcall_int(rt, "com/nttdocomo/ui/Image", "getGraphics", "()Lcom/nttdocomo/ui/Graphics;", img);
    sf_app_HvCanvas_scr_g = sf_app_HvCanvas_back_g;
    sf_app_HvCanvas_font = jcall_int(rt, "com/nttdocomo/ui/Font", "getFont", "(I)Lcom/nttdocomo/ui/Font;", int32_t{0});
  }
  // A generator in the given state: the runtime's constructor seeds from the
  // clock, so the game's generator and its twin would differ whenever the
  // millisecond turned between the two.
  int32_t seeded(int64_t seed) {
    const int32_t r = tovra::games::new_random(rt);
    rt.get(r).seed = static_cast<int64_t>(tovra::java::Random(seed).raw_seed());
    return r;
  }
  // The next draw (nextInt() >>> 1) % n the game's generator will give.
  int32_t expect_draw(int32_t n) { return tovra::games::draw_random(rt, twin, n); }
  // Draws the game made so far, measured against the twin: true when the
  // game's next value equals the twin's next value.
  bool in_step() {
    const int32_t s = tovra::new_object(rt, 0, 4, 0);
    (void)s;
    return tovra::games::draw_random(rt, sf_app_HvCanvas_rnd, 1 << 30) == tovra::games::draw_random(rt, twin, 1 << 30);
  }
  int32_t& at(int32_t a, int32_t i) { return *tovra::iaload(rt, a, i); }
  int32_t p(int32_t x, int32_t y) { return at(at(sf_app_HvCanvas_panel, y), x); }
  template <class F>
  void panel(int32_t x, int32_t y, F f) { f(p(x, y)); }
  int32_t ata(int32_t i) { return at(sf_app_HvCanvas_ata, i); }
  int32_t ene(int32_t i) { return at(sf_app_HvCanvas_ene, i); }
  int32_t oki(int32_t i) { return at(sf_app_HvCanvas_okimono, i); }
  int32_t tip(int32_t i) { return at(sf_app_HvCanvas_tip, i); }
  int32_t work(int32_t a, int32_t i) { return at(Ata_prm(rt, a), i); }
  void set_work(int32_t a, int32_t i, int32_t v) { at(Ata_prm(rt, a), i) = v; }
  // An enemy standing at (x, y).
  void place_enemy(int32_t i, int32_t x, int32_t y, int32_t hp = 100) {
    const int32_t e = ene(i);
    Ene_on(rt, e) = 1;
    Ene_hp(rt, e) = hp;
    Ene_x(rt, e) = Ene_old_x(rt, e) = Ene_init_x(rt, e) = x;
    Ene_y(rt, e) = Ene_old_y(rt, e) = Ene_init_y(rt, e) = y;
    BtPanel_occupant(rt, p(x, y)) = i + 2;
    sf_app_HvCanvas_ene_cnt += 1;
  }
  // Hits that reached an enemy (each passes the online battle's hit hook first).
  int hits() const {
    int n = 0;
    for (const std::string& c : probe.hooked) n += c == "pvp_enemy_hit_hook";
    return n;
  }
  int calls(const std::string& name) const {
    int n = 0;
    for (const std::string& c : probe.called) n += c == name;
    return n;
  }
  // A live object of the given attack row at (x, y) of a side.
  int32_t attack(int32_t row, int32_t x, int32_t y, int32_t side, int32_t mode = 1) {
    const int32_t a = ata(HvCanvas::AtaGet(rt, 0));
    HvCanvas::AtaSet(rt, a, row, x, y, side, mode);
    return a;
  }
};

}  // namespace arena_ns

using arena_ns::Arena;
using arena_ns::kEn;

}  // namespace
