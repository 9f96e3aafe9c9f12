// The arena's objects, the chip table's powers as the arena found them, the
// folder order both peers derive from the match seed, and the lowest heap
// reference of the battle that rollback images copy from.
#include <algorithm>

#include "games/common/jlib.h"
#include "games/common/object_init.h"
#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/common/run_mode.h"
#include "pvp/vyr/engine.h"
#include "pvp/vyr/combat_util.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;

// Fills the per-chip power tables and the recalculation list from the live chip table. It has to
// run before compute_heap_watermark, which walks chip_recalc_ids. With no chip table loaded, both
// power tables still get 271 zero entries, and absent chips keep a zero in theirs.
void cache_chip_info(DojaRuntime& rt) {
  PvpMatchState& m = pvp_match();
  const int32_t tips = sf_app_HvCanvas_tip;
  const int32_t n = tips > 0 ? length_of(rt, tips) : 271;
  m.chip_recalc_ids.clear();
  m.chip_power.assign(static_cast<size_t>(n), 0);
  m.chip_base_power.assign(static_cast<size_t>(n), 0);
  for (int32_t j = 0; j < n; ++j) {
    const int32_t t = entry_or_0(rt, tips, j);
    if (t <= 0) continue;
    const int32_t base = Tip_power2(rt, t);
    m.chip_base_power[static_cast<size_t>(j)] = base;
    // A nonzero power2 wins, otherwise the chip's current power is taken. A chip with power2 0 and
    // power 40 ends up with chip_base_power 0 and chip_power 40, so a zero base does not mean a
    // chip without power.
    m.chip_power[static_cast<size_t>(j)] = base != 0 ? base : Tip_power(rt, t);
    // The list holds the chip's own tid rather than the loop index j, and compute_heap_watermark
    // uses these values as indexes into the chip table.
    if (Tip_w1_b16(rt, t) != 0) m.chip_recalc_ids.push_back(Tip_tid(rt, t));
  }
}

// Creates an object only where a slot is empty and then resets every slot it covers, so a second
// battle reuses the objects of the first. Rows with fewer than six panels are skipped whole.
void create_pvp_panels(DojaRuntime& rt) {
  const int32_t rows = sf_app_HvCanvas_panel;
  for (int32_t y = 0; y < length_of(rt, rows); ++y) {
    const int32_t row = elem(rt, rows, y);
    if (length_of(rt, row) < 6) continue;
    for (int32_t x = 0; x < 6; ++x) {
      if (elem(rt, row, x) <= 0) {
        const int32_t p = tovra::new_object(rt, kClass_BtPanel, kFields_BtPanel, 0);
        tovra::games::init_object(rt, p);
        elem(rt, row, x) = p;
      }
      HvCanvas::PanelInit(rt, elem(rt, row, x), x, y, 1);
    }
  }
  const int32_t okis = sf_app_HvCanvas_okimono;
  const int32_t no = std::min(length_of(rt, okis), 6);
  for (int32_t k = 0; k < no; ++k) {
    if (elem(rt, okis, k) <= 0) {
      const int32_t o = tovra::new_object(rt, kClass_Okimono, kFields_Okimono, 0);
      tovra::games::init_object(rt, o);
      Okimono_no(rt, o) = k;
      elem(rt, okis, k) = o;
    }
    const int32_t o = elem(rt, okis, k);
    Okimono_hp(rt, o) = 50;
    Okimono_active(rt, o) = 0;
  }
  // 255 means that nobody owns the slot, the same value mark_okimono_owners writes for an inactive
  // object.
  std::fill(std::begin(pvp_match().combat.okimono_owner), std::end(pvp_match().combat.okimono_owner),
            uint8_t{255});
  const int32_t enes = sf_app_HvCanvas_ene;
  for (int32_t i = 0; i < length_of(rt, enes); ++i) {
    if (elem(rt, enes, i) <= 0) {
      const int32_t e = tovra::new_object(rt, kClass_Ene, kFields_Ene, 0);
      Ene::init(rt, e);
      elem(rt, enes, i) = e;
    }
    // Reused and new entries alike start switched off and without an attack.
    // apply_side_panel_marks later turns entry 0 into the opponent's proxy and keeps the others
    // off.
    const int32_t e = elem(rt, enes, i);
    Ene_on(rt, e) = 0;
    Ene_my_ata(rt, e) = -1;
  }
  for (int32_t* s : {&sf_app_HvCanvas_stop_cnt, &sf_app_HvCanvas_stop_time, &sf_app_HvCanvas_ata_wk,
                     &sf_app_HvCanvas_stop_flg, &sf_app_HvCanvas_soul_cnt_cus, &sf_app_HvCanvas_cas_cnt,
                     &sf_app_HvCanvas_pa_disp, &sf_app_HvCanvas_pa_start, &sf_app_HvCanvas_ata_cnt,
                     &sf_app_HvCanvas_cus_gage, &sf_app_HvCanvas_key_press, &sf_app_HvCanvas_key_flags,
                     &sf_app_HvCanvas_ata_wk2}) {
    *s = 0;
  }
  if (sf_app_HvCanvas_delv <= 0) {
    sf_app_HvCanvas_delv = tovra::new_object(rt, kClass_Delv, kFields_Delv, 0);
    tovra::games::Delv_init(rt, sf_app_HvCanvas_delv, Delv_parts);
  }
  HvCanvas::DelvInit(rt, sf_app_HvCanvas_delv);
  const int32_t atas = sf_app_HvCanvas_ata;
  for (int32_t i = 0; i < length_of(rt, atas); ++i) {
    if (elem(rt, atas, i) <= 0) {
      const int32_t a = tovra::new_object(rt, kClass_Ata, kFields_Ata, 0);
      elem(rt, atas, i) = a;
      Ata::init(rt, a, i);
    }
    // Runs for reused attack objects too, so that none left over from an earlier battle carries on
    // into this one.
    HvCanvas::AtaEnd(rt, elem(rt, atas, i));
  }
}

// Shuffles the folder in place, swapping from the last slot down with a xorshift generator, so
// equal seed and side give equal order. When tracking is set, tracked follows its card to the new
// slot.
void shuffle_folder(std::array<uint32_t, 30>& folder, int32_t& tracked, bool tracking, int side, uint32_t seed) {
  // The side is mixed in so that the two folders are shuffled differently under one match seed,
  // while either peer can work out both.
  uint32_t x = (static_cast<uint32_t>(side) + 1u) * 0x9E3779B9u ^ seed;
  // Xorshift maps zero to zero, which would make k 0 at every step, so a zero start is replaced.
  if (x == 0) x = 1;
  for (uint32_t j = 29; j >= 1; --j) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const uint32_t k = x % (j + 1);
    if (tracking) {
      // The two cases must exclude each other. With j = 29, k = 4 and tracked = 29, tracked
      // becomes 4; a separate second test would then match k and send it back to 29.
      if (tracked == static_cast<int32_t>(j)) {
        tracked = static_cast<int32_t>(k);
      } else if (tracked == static_cast<int32_t>(k)) {
        tracked = static_cast<int32_t>(j);
      }
    }
    std::swap(folder[j], folder[k]);
  }
}

// Starts at the object count, at least 1, and takes the minimum over the positive references
// below. With 5000 objects and battle references 3200 and 4100 the result is 3200. An object the
// battle changes must be covered here, or it may lie below the mark and be missed by the rollback
// images.
uint64_t compute_heap_watermark(DojaRuntime& rt, int32_t canvas) {
  uint64_t w = std::max<uint64_t>(rt.object_count(), 1);
  const auto lower = [&](int32_t ref) {
    if (ref > 0) w = std::min<uint64_t>(w, static_cast<uint64_t>(ref));
  };
  // The array and each of its present elements.
  const auto lower_all = [&](int32_t array) {
    lower(array);
    for (int32_t i = 0; i < length_of(rt, array); ++i) lower(elem(rt, array, i));
  };
  lower(canvas);
  lower(sf_app_HvCanvas_panel);
  for (int32_t y = 0; y < length_of(rt, sf_app_HvCanvas_panel); ++y) lower_all(elem(rt, sf_app_HvCanvas_panel, y));
  lower_all(sf_app_HvCanvas_okimono);
  lower_all(sf_app_HvCanvas_ene);
  for (int32_t r : {sf_app_HvCanvas_rnd, sf_app_HvCanvas_se_que, sf_app_HvCanvas_se_pri, sf_app_HvCanvas_btl_side}) lower(r);
  lower_all(sf_app_HvCanvas_folder);
  for (int32_t r : {sf_app_HvCanvas_cus_pa, sf_app_HvCanvas_cus_sel, sf_app_HvCanvas_cus_tmp, sf_app_HvCanvas_cus_hand,
                    sf_app_HvCanvas_soul_tbl, sf_app_HvCanvas_pl_prm}) {
    lower(r);
  }
  lower(sf_app_HvCanvas_delv);
  if (sf_app_HvCanvas_delv > 0) lower(Delv_parts(rt, sf_app_HvCanvas_delv));
  lower(sf_app_HvCanvas_status);
  lower(sf_app_HvCanvas_tip_st);
  lower(sf_app_HvCanvas_ata);
  for (int32_t i = 0; i < length_of(rt, sf_app_HvCanvas_ata); ++i) {
    const int32_t a = elem(rt, sf_app_HvCanvas_ata, i);
    lower(a);
    // Each attack object refers to a separate prm record, which may lie lower than the attack
    // itself.
    if (a > 0) lower(Ata_prm(rt, a));
  }
  const PvpMatchState& m = pvp_match();
  // Only the chips listed by cache_chip_info count here; the rest of the chip table does not pull
  // the mark down.
  for (int32_t k : m.chip_recalc_ids) lower(entry_or_0(rt, sf_app_HvCanvas_tip, k));
  for (const VyrSideContext& s : m.combat.sides) lower(s.dell_time_ref);
  return w;
}

}  // namespace vyr::VYR_NS::pvp

namespace vyr::VYR_NS::pvp {

// Sets up objects, builds and combat state for one battle. The order matters: the chip cache and
// all allocations come before the watermark, and the switch to the local view comes last, once
// both sides have been filled in.
void init_pvp_battle_arena(DojaRuntime& rt, int32_t canvas, const tovra::PvpSession* session) {
  PvpMatchState& m = pvp_match();
  cache_chip_info(rt);
  HvCanvas::ImgLoad(rt, 0);
  for (int32_t i = 0; i <= 6; ++i) HvCanvas::PalLoad(rt, 0, i);
  // Repeats index 0 so that it is the last palette loaded, in line with the soul_palette_loaded
  // value set next.
  HvCanvas::PalLoad(rt, 0, 0);
  m.soul_palette_loaded = 0;
  HvCanvas::MapLoad(rt, canvas, 0, 0);
#if VYR_BUILD_EN
  sf_app_HvCanvas_bas_max_flg = 0;
  HvCanvas::resolve_battle_bg_colour(rt, sf_app_HvCanvas_fld_r, sf_app_HvCanvas_fld_g, sf_app_HvCanvas_fld_b);
  HvCanvas::EnBgColSet(rt);
#endif
  create_pvp_panels(rt);
  // Slot 1 plays side 0 and any other slot side 1. Without a running match or a received peer
  // build, local_idx keeps the value it had.
  if (session != nullptr && (tovra::pvp::match_running() || session->peer_build_received)) {
    m.local_idx = session->slot == 1 ? 0 : 1;
  }
  const int local = m.local_idx & 1;
  const tovra::FighterBuild mine = sanitize_vyr_build(rt, m.builds[0]);
  // builds[0] is the player's own input, and builds[1] and builds[2] belong to sides 0 and 1. The
  // opponent is therefore at 2 - local: index 2 for local side 0, index 1 for local side 1.
  tovra::FighterBuild theirs = m.builds[2 - local];
  // An hp of 0 marks a build that was not filled in, so the one received through the session takes
  // its place.
  if (theirs.hp == 0 && session != nullptr && session->peer_build_received) theirs = session->peer_build;
  theirs = sanitize_vyr_build(rt, theirs);
  m.builds[1 + local] = mine;
  m.builds[2 - local] = theirs;

  m.combat = VyrCombatState{};
  const uint32_t seed = m.match_seed != 0 ? m.match_seed : 0x2468ACE1u;
  // Forces the seed odd, so match seeds 8 and 9 both give 9 here. The folder shuffle uses the seed
  // without this change.
  m.combat.lcg_seed = seed | 1u;
  m.combat.gauge_step = 1;
  m.custom_checkpoint_valid = 0;
  m.hud_cache = VyrPaintCache{};
  for (int side = 0; side < 2; ++side) {
    m.combat.sides[side].dell_time_ref = tovra::new_int_array(rt, 10);
    // The shuffle works on a copy, which leaves the folder order in m.builds as it was.
    tovra::FighterBuild copy = m.builds[1 + side];
    shuffle_folder(copy.folder, copy.navi_chip, copy.navi_chip_flag != 0, side, seed);
    apply_fighter_build_to_side(rt, side, copy);
  }
  // Taken after the loop because the two dell_time_ref arrays allocated there have to be included.
  m.heap_watermark = compute_heap_watermark(rt, canvas);
  switch_to_side(rt, local);
  HvCanvas::bgmPlay(rt, 1, 2);
}

}  // namespace vyr::VYR_NS::pvp
