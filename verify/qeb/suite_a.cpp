// Suite A: every chip of the table in a fresh match, three invariants per
// chip (the state hash does not depend on the board's orientation, the two
// sides are treated alike, rendering changes nothing), and on the way the
// witness table: the first chip seen doing each behaviour the later suites
// need.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "games/common/jio.h"
#include "games/qeb/classes.h"
#include "games/qeb/statics.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"
#include "pvp/qeb/render.h"
#include "runtime/java_exception.h"
#include "verify/qeb/match_fixtures.h"
#include "verify/qeb/suites.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;
using tovra::games::at;

namespace {

// Both sides start each run with this HP, so a value below it means that side was hit.
constexpr int32_t kSweepHp = 400;
// The two mirrored runs last 96 ticks; the clash needs only 36, which covers its last render probe
// at tick 20.
constexpr int32_t kRunTicks = 96;
constexpr int32_t kRenderTicks = 36;
constexpr int32_t kMinTips = 213;
// The chips every hand of a sweep leans on: the Cannon in front of a plus
// chip, the navi chip in front of a navi plus chip.
constexpr int32_t kCannon = 2;
constexpr int32_t kNaviChip = 137;
// The per-tick witnesses come only from chips of this range, the post-run
// ones only from the lower part of it.
constexpr int32_t kFirstWitness = 2, kLastTickWitness = 208, kLastRunWitness = 136;

int32_t field(DojaRuntime& rt, int32_t ref, int32_t i) { return *tovra::field_i32(rt, ref, i); }

void take(Witness w, int32_t i) {
  // The first chip to qualify keeps the place. As the sweep goes up through the ids, that is the
  // lowest id showing the behaviour, and further calls change nothing.
  if (witness(w) == -1) witness(w) = i;
}

int32_t panel(DojaRuntime& rt, int32_t row, int32_t col) { return at(rt, sf_app_HvCanvas_panel, row, col); }
int32_t oki_entry(DojaRuntime& rt, int32_t k) {
  const int32_t oki = sf_app_HvCanvas_okimono;
  // An index past the end and a null array both give 0, which the callers treat as no object.
  return k < length_or_0(rt, oki) ? at(rt, oki, k) : 0;
}

// The chip's fields the sweep reads.
struct TipFields {
  int32_t kind = 0, power = 0, element = 0;
};

// What one chip's first run raised besides the witnesses taken at once.
struct RunFlags {
  // These are gathered over all ticks because the rules that use them also need the state at the
  // end of the run. The work flags record that element 7 of an attack's field 23 held that number
  // at some tick.
  bool work16 = false, work18 = false, work19 = false, work20 = false, breaks = false;
  int32_t freeze_hits = 0;
  int32_t lowest_p1_hp = kSweepHp;
};

// The board part of the mirror comparison.
struct PanelFields {
  // The f names carry the index of the panel field they copy; jin is field 3 and jou field 4.
  int32_t jin, jou, f6, f7, f8, f10;
};
struct OkiFields {
  int32_t on, kind, hp, x, y;
};
// Everything is copied by value, so the first run's snapshot outlives the match that the second
// run builds.
struct Snapshot {
  SideContext side[2];
  int32_t shared_cus_sp = 0;
  std::array<std::array<PanelFields, 6>, 3> panels{};
  std::array<OkiFields, 4> oki{};
};

// The board must be in orientation 0 here, because panels and objects are read from the shared
// arrays that ensure_board_orient turns; both callers see to that first.
Snapshot take_snapshot(DojaRuntime& rt) {
  Snapshot s;
  const CombatState& c = pvp_match().combat;
  s.side[0] = c.sides[0];
  s.side[1] = c.sides[1];
  s.shared_cus_sp = c.shared_cus_sp;
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t col = 0; col < 6; ++col) {
      const int32_t p = panel(rt, r, col);
      s.panels[r][col] = {field(rt, p, 3), field(rt, p, 4), field(rt, p, 6), field(rt, p, 7), field(rt, p, 8), field(rt, p, 10)};
    }
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t o = oki_entry(rt, k);
    if (o > 0) s.oki[k] = {field(rt, o, 1), field(rt, o, 2), field(rt, o, 3), field(rt, o, 9), field(rt, o, 10)};
    else s.oki[k] = {0, 0, 0, 0, 0};
  }
  return s;
}

std::vector<int32_t> sweep_hand(int32_t i, int32_t kind) {
  // The first chip of a hand is used first, so the chip under test follows its carrier.
  if (kind == 4) return {kCannon, i};
  if (kind == 5) return {kNaviChip, i};
  return {i};
}

// The rules read after every tick of the first run.
void per_tick_rules(DojaRuntime& rt, int32_t i, int32_t kind, RunFlags& f) {
  const CombatState& c = pvp_match().combat;
  const SideContext& p0 = c.sides[0];
  // One heavy hit during a freeze is not enough: two ticks must each have cost side 1 at least 10
  // HP while stop_cnt was running.
  if (f.freeze_hits >= 2) {
    take(Witness::TimeFreeze, i);
    if (kind == 1) take(Witness::TimeFreezeKind1, i);
  }
  if (p0.han == 1) take(Witness::Guard, i);
  if (p0.han == 2) take(Witness::CrsShld, i);
  if (p0.wana == 1) take(Witness::AntiFire, i);
  if (p0.wana == 5) take(Witness::AntiDmg, i);
  if (p0.wana == 6) take(Witness::AntiNavi, i);
  if (p0.bari >= 1 && p0.bari <= 100) take(Witness::Barrier, i);
  const int32_t ata = p0.ata;
  const int32_t n = std::min(length_or_0(rt, ata), 30);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t a = at(rt, ata, k);
    if (a <= 0 || field(rt, a, 38) == 0) continue;
    // An attack of kind 13 counts only outside a freeze and with field 5 set.
    if (sf_app_HvCanvas_stop_cnt == 0 && field(rt, a, 1) == 13 && field(rt, a, 5) != 0) take(Witness::Kind13Attack, i);
    const int32_t w = field(rt, a, 23);
    // Element 7 exists only in an array of at least 8 entries, so the length is tested before the
    // read.
    if (length_or_0(rt, w) > 7) {
      const int32_t e7 = at(rt, w, 7);
      f.work16 |= e7 == 16;
      f.work18 |= e7 == 18;
      f.work19 |= e7 == 19;
      f.work20 |= e7 == 20;
    }
    f.breaks |= field(rt, a, 19) != 0;
  }
  // A combat tick may leave the board turned, so it is put into orientation 0 before the objects
  // are read. Slots 0 and 1 are the ones the mirror check pairs with 2 and 3, so only side 0's
  // objects are credited to its chip.
  ensure_board_orient(rt, 0);
  static constexpr std::pair<int32_t, Witness> kObjects[] = {{0, Witness::Mine},     {1, Witness::RockCube},
                                                            {3, Witness::Satelit1}, {6, Witness::Wind},
                                                            {7, Witness::Fan}};
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t o = oki_entry(rt, k);
    if (o <= 0 || field(rt, o, 1) == 0) continue;
    for (const auto& [object_kind, w] : kObjects)
      if (field(rt, o, 2) == object_kind) take(w, i);
  }
}

void post_run_rules(int32_t i, const TipFields& t, const RunFlags& f) {
  const CombatState& c = pvp_match().combat;
  if (f.work16) take(Witness::Invis, i);
  if (f.work18) take(Witness::NrthWind, i);
  if (f.work19 || c.shared_cus_sp >= 2) take(Witness::FstGauge, i);
  if (f.work20) take(Witness::FullCust, i);
  // The lowest HP of the run is used rather than the final one, so a hit that was healed later
  // still counts.
  if (t.element == 1 && f.lowest_p1_hp < kSweepHp) take(Witness::FireChip, i);
  // Side 0 must also end the run in column 1, which passes over chips that leave their user
  // elsewhere.
  if (f.breaks && f.lowest_p1_hp < kSweepHp && c.sides[0].pos_x == 1) take(Witness::BreakingChip, i);
}

void snapshot_rules(DojaRuntime& rt, int32_t i) {
  const CombatState& c = pvp_match().combat;
  auto jin = [&](int32_t r, int32_t col) { return field(rt, panel(rt, r, col), 3); };
  // Side 1's front column has to have changed owner in all three rows while the panel behind it,
  // row 1 column 4, has not, and side 1 must be unhurt. That shuts out chips that take more of the
  // board or do damage.
  if (jin(0, 3) == 0 && jin(1, 3) == 0 && jin(2, 3) == 0 && jin(1, 4) == 1 && c.sides[1].hp == kSweepHp)
    take(Witness::AreaGrab, i);
  // Field 10 on side 1's half is a second way to find this witness; if the object rule has already
  // filled it, take leaves it alone.
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t col = 3; col < 6; ++col)
      if (field(rt, panel(rt, r, col), 10) >= 1) take(Witness::Mine, i);
}

bool within_one(int32_t a, int32_t b) { return std::abs(a - b) <= 1; }

bool sides_mirror(const SideContext& a, const SideContext& b) {
  // Positions are compared directly and not as 5 - x, because each side's context stores them from
  // its own point of view.
  return a.hp == b.hp && a.pos_x == b.pos_x && a.pos_y == b.pos_y && a.bari == b.bari && a.han == b.han &&
         a.wana == b.wana && a.joutai == b.joutai;
}

// R2 is the run with the sides' roles swapped: it must be R1 seen from the
// other side.
bool mirrors(const Snapshot& r1, const Snapshot& r2) {
  if (!sides_mirror(r1.side[0], r2.side[1]) || !sides_mirror(r1.side[1], r2.side[0])) return false;
  if (r1.shared_cus_sp != r2.shared_cus_sp) return false;
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t col = 0; col < 6; ++col) {
      const PanelFields& a = r1.panels[r][col];
      const PanelFields& b = r2.panels[r][5 - col];
      // Seen from the other side, a panel lies in column 5 - col and its owner flips between 0 and
      // 1: row 0 column 0 owned by 0 must match row 0 column 5 owned by 1. Fields 6 to 8 may
      // differ by one, the rest must be equal.
      if (b.jin != 1 - a.jin || b.jou != a.jou || b.f10 != a.f10 || !within_one(a.f6, b.f6) ||
          !within_one(a.f7, b.f7) || !within_one(a.f8, b.f8))
        return false;
    }
  for (int32_t k = 0; k < 4; ++k) {
    const OkiFields& a = r1.oki[k];
    // k ^ 2 swaps slots 0 with 2 and 1 with 3, the two sides' pairs.
    const OkiFields& b = r2.oki[k ^ 2];
    if (a.on != b.on) return false;
    // Unused slots are not compared further, so leftover values in them do no harm. An object in
    // column 4 must show up in column 1 of the other run, on the same row.
    if (a.on != 0 && (a.kind != b.kind || a.hp != b.hp || a.y != b.y || b.x != 5 - a.x)) return false;
  }
  return true;
}

std::string asymmetry_message(int32_t i, const std::string& name, const Snapshot& r1, const Snapshot& r2) {
  auto s = [](int32_t v) { return std::to_string(v); };
  // R2 is printed with its side 1 first, so numbers that should agree stand in the same place.
  // Only HP and positions appear; when these agree, the difference lies in another compared field.
  return "Tip " + s(i) + " (" + name + ") P0/P1 asymmetry: R1(hp=" + s(r1.side[0].hp) + "/" + s(r1.side[1].hp) +
         " pos=" + s(r1.side[0].pos_x) + "," + s(r1.side[0].pos_y) + " vs " + s(r1.side[1].pos_x) + "," +
         s(r1.side[1].pos_y) + ") != R2(hp=" + s(r2.side[1].hp) + "/" + s(r2.side[0].hp) + " pos=" +
         s(r2.side[1].pos_x) + "," + s(r2.side[1].pos_y) + " vs " + s(r2.side[0].pos_x) + "," + s(r2.side[0].pos_y) +
         ")";
}

// Runs `body`; a JavaException out of it is one failure "Tip <i> (<name>)
// <what>" under `tag`, and false.
template <typename Body>
bool guarded_run(const SuiteContext& ctx, const char* tag, int32_t i, const char* what, Body body) {
  // Only a JavaException is turned into a failure; other exceptions pass through. True means that
  // the body ran to its end, even if it reported failures of its own.
  try {
    body();
    return true;
  } catch (const tovra::JavaException&) {
    report_pvp_test_failure(ctx, tag, "Tip " + std::to_string(i) + " (" + tip_display_name(ctx, i) + ") " + what);
    return false;
  }
}

uint16_t hash_now(DojaRuntime& rt) { return compute_combat_state_hash(rt); }

void render_view(const SuiteContext& ctx, int32_t view) {
  // The view stays as set here, so the caller puts local_idx back to 0.
  pvp_match().local_idx = view;
  render_pvp_combat_frame(ctx.rt, ctx.canvas);
}

// The chip is played three times, each in a newly built match: by side 0 alone, by side 1 alone,
// then by both at once. The first run also fills the witness table and leaves the snapshot that
// the second is held against.
void sweep_chip(const SuiteContext& ctx, int32_t i) {
  DojaRuntime& rt = ctx.rt;
  setup_test_match(ctx, kSweepHp, kSweepHp, 0, 0, 1);
  const int32_t tip = at(rt, sf_app_HvCanvas_tip, i);
  if (tip <= 0) {
    report_pvp_test_failure(ctx, "SuiteA", "Null Tip object at id=" + std::to_string(i));
    return;
  }
  const TipFields t{field(rt, tip, 1), field(rt, tip, 3), field(rt, tip, 4)};
  // This witness follows from the chip's record alone, so no run is needed.
  if (t.kind == 4 && t.power == 10) take(Witness::AtkPlus10, i);
  const std::vector<int32_t> hand = sweep_hand(i, t.kind);
  // Kinds 4 and 5 are played behind a carrier, whose effects would otherwise be credited to this
  // chip. A chip of kind 0 with id 150 can supply per-tick witnesses but no post-run ones, as that
  // range ends at 136.
  const bool tick_rules = t.kind < 4 && i >= kFirstWitness && i <= kLastTickWitness;
  const bool run_rules = (t.kind == 0 || t.kind == 3) && i >= kFirstWitness && i <= kLastRunWitness;
  CombatState& c = pvp_match().combat;

  Snapshot r1;
  const bool run1 = guarded_run(ctx, "SuiteA-Run1", i, "threw JavaException", [&] {
    test_give_side_chips(ctx, 0, hand);
    test_give_side_chips(ctx, 1, {});
    RunFlags flags;
    int32_t previous_hp = c.sides[1].hp;
    for (int32_t tick = 0; tick < kRunTicks; ++tick) {
      step_combat_tick(rt, ctx.canvas, tick == 0 ? kKeySelect : 0, 0);
      const int32_t hp = c.sides[1].hp;
      // The loss is measured per tick: 400 to 360 during a freeze counts, 400 to 395 does not.
      if (sf_app_HvCanvas_stop_cnt > 0 && previous_hp - hp >= 10) ++flags.freeze_hits;
      previous_hp = hp;
      flags.lowest_p1_hp = std::min(flags.lowest_p1_hp, hp);
      if (tick_rules) per_tick_rules(rt, i, t.kind, flags);
    }
    if (run_rules) post_run_rules(i, t, flags);

    ensure_board_orient(rt, 0);
    const uint16_t a = hash_now(rt);
    ensure_board_orient(rt, 1);
    const uint16_t b = hash_now(rt);
    // The snapshot and its rules below read the board in orientation 0, so the turn made for the
    // second hash is undone.
    ensure_board_orient(rt, 0);
    if (a != b) report_pvp_test_failure(ctx, "SuiteA-HashOrient", "Tip " + std::to_string(i) + " hash orient mismatch");

    r1 = take_snapshot(rt);
    if (run_rules) snapshot_rules(rt, i);
  });

  // After an exception r1 is incomplete, and comparing against it would report a false asymmetry.
  if (run1) {
    guarded_run(ctx, "SuiteA-Run2", i, "threw JavaException on P1", [&] {
      setup_test_match(ctx, kSweepHp, kSweepHp, 0, 0, 1);
      test_give_side_chips(ctx, 0, {});
      test_give_side_chips(ctx, 1, hand);
      for (int32_t tick = 0; tick < kRunTicks; ++tick) step_combat_tick(rt, ctx.canvas, 0, tick == 0 ? kKeySelect : 0);
      ensure_board_orient(rt, 0);
      const Snapshot r2 = take_snapshot(rt);
      if (!mirrors(r1, r2))
        report_pvp_test_failure(ctx, "SuiteA-MirrorSym", asymmetry_message(i, tip_display_name(ctx, i), r1, r2));
    });
  }

  // This run does not use r1, so it takes place even when an earlier one threw.
  guarded_run(ctx, "SuiteA-Clash", i, "clash threw JavaException", [&] {
    setup_test_match(ctx, kSweepHp, kSweepHp, 0, 0, 1);
    test_give_side_chips(ctx, 0, hand);
    test_give_side_chips(ctx, 1, hand);
    for (int32_t tick = 0; tick < kRenderTicks; ++tick) {
      const uint32_t keys = tick == 0 ? kKeySelect : 0;
      step_combat_tick(rt, ctx.canvas, keys, keys);
      // Rendering is probed early, in the middle and late in the effect; the remaining ticks still
      // show whether the clash throws.
      if (tick != 1 && tick != 8 && tick != 20) continue;
      const uint16_t h0 = hash_now(rt);
      render_view(ctx, 0);
      const uint16_t h1 = hash_now(rt);
      render_view(ctx, 1);
      // The view returns to 0 before the last hash, so h1 and h2 are taken in the same view and
      // only the rendering lies between them.
      pvp_match().local_idx = 0;
      const uint16_t h2 = hash_now(rt);
      if (h1 != h0 || h2 != h0) {
        report_pvp_test_failure(ctx, "SuiteA-RenderReadonly",
                                "Tip " + std::to_string(i) + " (" + tip_display_name(ctx, i) + ") render mutated combat hash");
        // Leaving the loop limits a chip to one failure of this kind.
        break;
      }
    }
  });
}

}  // namespace

void run_suite_a(const SuiteContext& ctx) {
  // A null table counts as length 0: that gives the failure below and an empty sweep.
  const int32_t count = length_or_0(ctx.rt, sf_app_HvCanvas_tip);
  if (count < kMinTips)
    report_pvp_test_failure(ctx, "SuiteA", "Expected >= 213 Tip entries, got " + std::to_string(count));
  for (int32_t i = 0; i < count; ++i) sweep_chip(ctx, i);
  // The failure count is the reporter's running total, which is not reset here, so it includes
  // failures reported before this suite.
  std::printf("[PvP SELF-TEST] Suite A complete: %d Tips swept (failures=%d)\n", count, *ctx.reporter.failures);
  std::fflush(stdout);
}

}  // namespace qeb::QEB_NS::verify
