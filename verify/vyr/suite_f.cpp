// Suite F: field objects and a chip used directly. Some chip places a field
// object on the board; when both sides use it, each side owns at least one
// of the objects; and a chip used through Delv.Action2 has an effect in the
// match.
#include <algorithm>
#include <string>

#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/combat_util.h"
#include "verify/vyr/canvas_checks.h"
#include "verify/vyr/suites.h"

namespace vyr::VYR_NS::verify {

namespace {

using namespace vyr::VYR_NS::pvp;
using namespace vyr::pvp_util;

constexpr int32_t kLastChip = 270;
constexpr int kOkimonoSlots = 6;
constexpr int kPlaceTicks = 48;
constexpr int kOwnershipMinTicks = 50, kOwnershipMaxTicks = 96;
constexpr int kAction2Ticks = 24;
// Chip kinds never tried as field-object chips.
constexpr int32_t kSkippedKindA = 4, kSkippedKindB = 5;
// The strength a directly used chip needs to show in the other side's HP.
constexpr int32_t kAction2MinPower = 40;
// Damage of HvCanvas.ObjProc large enough to break any field object.
constexpr int32_t kBreakingDamage = 9999;
constexpr uint8_t kOwnerSide0 = 0, kOwnerSide1 = 1;

std::string num(int64_t v) { return std::to_string(v); }
VyrCombatState& combat() { return pvp_match().combat; }

void give(DojaRuntime& rt, int side, int32_t tid) { inject_custom_selection(rt, side, {static_cast<uint16_t>(tid)}); }

int32_t okimono_at(DojaRuntime& rt, int k) { return entry_or_0(rt, sf_app_HvCanvas_okimono, k); }

// A slot marked as side 0's, or any field object placed.
bool any_field_object(DojaRuntime& rt) {
  for (int k = 0; k < kOkimonoSlots; ++k) {
    if (combat().okimono_owner[k] == kOwnerSide0) return true;
    const int32_t o = okimono_at(rt, k);
    if (o > 0 && Okimono_active(rt, o) != 0) return true;
  }
  return false;
}

int32_t last_chip(const Fixtures& f) { return std::min(kLastChip, f.probes.tip_count - 1); }

// The first chip (id 2 on) that places a field object when side 0 uses it.
int32_t discover_okimono_chip(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  for (int32_t i = 2; i <= last_chip(f); ++i) {
    const int32_t tip = entry_or_0(rt, sf_app_HvCanvas_tip, i);
    if (tip <= 0) continue;
    const int32_t kind = Tip_w2_b3(rt, tip);
    if (kind == kSkippedKindA || kind == kSkippedKindB) continue;
    start_self_match(f, 2000, 2000, 0xF0001u, 0);
    give(rt, 0, i);
    step_combat_tick(rt, kKeySelect, 0);
    for (int k = 0; k < kPlaceTicks; ++k) {
      step_combat_tick(rt, 0, 0);
      if (any_field_object(rt)) return i;
    }
  }
  return -1;
}

void okimono_ownership(const Fixtures& f, int32_t chip) {
  DojaRuntime& rt = f.rt;
  start_self_match(f, 2000, 2000, 0xF0002u, 0);
  give(rt, 0, chip);
  give(rt, 1, chip);
  const VyrCombatState& c = combat();
  for (int t = 0; t < kOwnershipMaxTicks && (t < kOwnershipMinTicks || c.freeze_state != 0); ++t) {
    const uint32_t in = t == 0 ? kKeySelect : 0;
    step_combat_tick(rt, in, in);
  }
  int p0_slots = 0, p1_slots = 0;
  for (uint8_t owner : c.okimono_owner) {
    if (owner == kOwnerSide0) ++p0_slots;
    if (owner == kOwnerSide1) ++p1_slots;
  }
  // Side 1's objects broken through the game's own method from the board's
  // first orientation, and a tick over what is left: nothing of it may throw.
  render_pvp_view(rt, f.canvas);
  if (c.board_orient == 1) mirror_board(rt);
  for (int k = 0; k < kOkimonoSlots; ++k) {
    const int32_t o = okimono_at(rt, k);
    if (c.okimono_owner[k] == kOwnerSide1 && o > 0 && Okimono_active(rt, o) != 0)
      HvCanvas::ObjProc(rt, o, kBreakingDamage, 0, 0);
  }
  step_combat_tick(rt, 0, 0);
  expect_self_test(f, p0_slots > 0 && p1_slots > 0, "SuiteF-OkiOwnership",
                   "tid=" + num(chip) + " p0_slots=" + num(p0_slots) + " p1_slots=" + num(p1_slots));
}

// The first strong chip of kind 0 whose attack neither stops time nor
// lacks power; -1 when none (or no attack table) is there.
int32_t find_action2_chip(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  const int32_t recs = sf_app_HvCanvas_waza;
  for (int32_t i = 2; i <= last_chip(f); ++i) {
    const int32_t tip = entry_or_0(rt, sf_app_HvCanvas_tip, i);
    if (tip <= 0 || Tip_power(rt, tip) < kAction2MinPower || Tip_w2_b3(rt, tip) != 0) continue;
    const int32_t act = Tip_act(rt, tip);
    if (act < 0 || act >= length_of(rt, recs)) continue;
    const int32_t rec = elem(rt, recs, act);
    if (rec > 0 && TblRec_w2_b21(rt, rec) == 0 && TblRec_w2_b12(rt, rec) >= 1) return i;
  }
  return -1;
}

void action2_effect(const Fixtures& f) {
  DojaRuntime& rt = f.rt;
  const int32_t chip = find_action2_chip(f);
  if (chip < 0) return;
  start_self_match(f, 1500, 1500, 0xF0003u, 0);
  VyrCombatState& c = combat();
  for (VyrSideContext& s : c.sides) s.delv_x = s.delv_prev_x = 2;
  load_side_context(rt, 0);
  apply_side_panel_marks(rt, 0);
  HvCanvas::Delv_Action2(rt, sf_app_HvCanvas_delv, chip, 0);
  save_side_context(rt, 0);
  for (int k = 0; k < kAction2Ticks; ++k) step_combat_tick(rt, 0, 0);
  expect_self_test(f, c.sides[1].hp < 1500 || c.sides[0].delv_x != 2, "SuiteF-Action2",
                   "Delv.Action2 tid=" + num(chip) + " had no effect");
}

}  // namespace

void vyr_pvp_suite_f(const Fixtures& f) {
  const int32_t oki = discover_okimono_chip(f);
  if (oki < 0) {
    report_self_test_failure(f, "SuiteF-DiscoverOki", "No Okimono-spawning chip found in tip table (scanned tid 2..270)");
  } else {
    okimono_ownership(f, oki);
  }
  action2_effect(f);
}

}  // namespace vyr::VYR_NS::verify
