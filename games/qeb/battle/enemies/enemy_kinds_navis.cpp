// Navi-class kinds 21 to 33: four actions each, one of them chosen as mode
// for every attack. Most hop from panel to panel until they decide; they
// differ in their pace, in how they choose and in how an attack ends.
#include "games/common/jlib.h"
#include "games/qeb/battle/enemies/enemy_kinds.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/statics.h"

namespace qeb::QEB_NS::HvCanvas {

using namespace tovra::games;
using namespace enemy_kind;
using tovra::DojaRuntime;

namespace {
int32_t& mode(DojaRuntime& rt, int32_t e) { return Ene_mode(rt, e); }

// The mode is chosen: the next ready frame attacks.
void decided(DojaRuntime& rt, int32_t e, int32_t m) {
  mode(rt, e) = m;
  Ene_act_cnt(rt, e) = 100;
}

// Ready: the idle count above t, standing, and no animation playing.
bool ready_above(DojaRuntime& rt, int32_t e, int32_t t) {
  return Ene_cnt(rt, e) > t && Ene_move_flg(rt, e) == 0 && Ene_pose_lock(rt, e) == 0;
}

// An attack whose technique carries the enemy away (the linked mode)
// remembers the panel it comes back to.
void wait_or_leave(DojaRuntime& rt, int32_t e, int32_t w, int32_t linked_mode) {
  Ene_wait(rt, e) = w;
  if (mode(rt, e) == linked_mode) {
    mark_panel(rt, e);
    Ene_x0(rt, e) = Ene_x(rt, e);
    Ene_y0(rt, e) = Ene_y(rt, e);
  }
  Ene_act_cnt(rt, e) = 0;
  Ene_cnt(rt, e) = 0;
}

// One hop-and-choose kind: its pace, what follows its attack and how it
// decides after a hop (including the decision bound's draws).
struct HopKind {
  int32_t (*pace)(int32_t lv);
  int32_t attack_above;  // act_cnt above this attacks
  bool hop_clears_nohit;
  void (*before_attack)(DojaRuntime& rt, int32_t e);
  void (*after_attack)(DojaRuntime& rt, int32_t e);
  void (*decide)(DojaRuntime& rt, int32_t e);
};

void hop_and_choose(DojaRuntime& rt, int32_t e, const HopKind& k) {
  if (!ready_above(rt, e, k.pace(lv(rt, e)))) return;
  if (Ene_act_cnt(rt, e) > k.attack_above) {
    if (k.before_attack) k.before_attack(rt, e);
    act(rt, e, mode(rt, e));
    k.after_attack(rt, e);
    return;
  }
  hop(rt, e, 0);
  if (k.hop_clears_nohit) Ene_nohit(rt, e) = 0;
  Ene_act_cnt(rt, e) += 1;
  Ene_cnt(rt, e) = 0;
  k.decide(rt, e);
}

int32_t pace15(int32_t l) { return 15 - 2 * l; }
int32_t pace12(int32_t l) { return 12 - 2 * l; }
int32_t pace10(int32_t l) { return 10 - 2 * l; }
int32_t pace8(int32_t l) { return 8 - l; }

bool past(DojaRuntime& rt, int32_t e, int32_t bound) { return Ene_act_cnt(rt, e) > bound; }

const HopKind kKind21{
    pace15, 99, false, nullptr, [](DojaRuntime& rt, int32_t e) { rest(rt, e, 36 - 6 * lv(rt, e)); },
    [](DojaRuntime& rt, int32_t e) {
      if (!past(rt, e, 1 + r(rt, 3))) return;
      decided(rt, e, on_navi_row(rt, e) ? 0 : 1 + r(rt, 2));
    }};

// Unhittable outside a time freeze from its attack until its next hop.
const HopKind kKind23{
    pace12, 15, true, [](DojaRuntime& rt, int32_t e) { Ene_nohit(rt, e) = 1; },
    [](DojaRuntime& rt, int32_t e) { rest(rt, e, 30 + 35 * mode(rt, e) - 2 * lv(rt, e)); },
    [](DojaRuntime& rt, int32_t e) {
      if (!past(rt, e, 1 + r(rt, 3))) return;
      decided(rt, e, 1 - r(rt, 3) / 2);
    }};

const HopKind kKind24{
    pace12, 15, true, nullptr,
    [](DojaRuntime& rt, int32_t e) {
      rest(rt, e, 45 - 2 * lv(rt, e));
      if (mode(rt, e) == 0) Ene_nohit(rt, e) = 1;
    },
    [](DojaRuntime& rt, int32_t e) {
      if (!past(rt, e, 2 + r(rt, 3))) return;
      decided(rt, e, r(rt, 3));
    }};

// Answers a navi right in front of it with action 3, three times in four.
const HopKind kKind25{
    pace12, 15, false, nullptr, [](DojaRuntime& rt, int32_t e) { rest(rt, e, 30 - 2 * lv(rt, e)); },
    [](DojaRuntime& rt, int32_t e) {
      const int32_t q = r(rt, 4);
      if (q != 0 && Ene_x(rt, e) - 1 == navi_x() && on_navi_row(rt, e)) {
        decided(rt, e, 3);
        return;
      }
      if (Ene_act_cnt(rt, e) <= r(rt, 2)) return;
      decided(rt, e, tovra::java::div_i32(r(rt, 3), 2 - lv(rt, e) / 2));
    }};

const HopKind kKind26{
    pace12, 15, false, nullptr, [](DojaRuntime& rt, int32_t e) { wait_or_leave(rt, e, 30 - 2 * lv(rt, e), 1); },
    [](DojaRuntime& rt, int32_t e) {
      if (!past(rt, e, 1 + r(rt, 3))) return;
      decided(rt, e, r(rt, 2));
    }};

// Close in on its row it strikes with action 0; actions 0 and 2 come five
// frames later (cnt -5).
const HopKind kKind27{
    pace12, 15, false, nullptr, [](DojaRuntime& rt, int32_t e) { wait_or_leave(rt, e, 30 - 2 * lv(rt, e), 1); },
    [](DojaRuntime& rt, int32_t e) {
      if (!past(rt, e, 2 + r(rt, 3))) return;
      const int32_t q = r(rt, 4);
      const int32_t x = Ene_x(rt, e);
      const bool row = on_navi_row(rt, e);
      if ((q != 0 && row && x - 3 <= navi_x()) || (row && x - 1 == navi_x())) {
        decided(rt, e, 0);
        Ene_cnt(rt, e) = -5;
        return;
      }
      const int32_t q2 = r(rt, 3);
      if (q2 != 0 && Ene_y(rt, e) != 1) {
        decided(rt, e, 2);
        Ene_cnt(rt, e) = -5;
      } else {
        decided(rt, e, 1);
      }
    }};

const HopKind kKind28{
    pace12, 15, true, nullptr,
    [](DojaRuntime& rt, int32_t e) {
      rest(rt, e, 45 - 2 * lv(rt, e));
      if (mode(rt, e) == 2) Ene_nohit(rt, e) = 1;
    },
    [](DojaRuntime& rt, int32_t e) {
      if (!past(rt, e, 1 + r(rt, 3))) return;
      decided(rt, e, r(rt, 5) / 2);
    }};

// Action 3 needs both of the enemies' field objects on the board.
const HopKind kKind29{
    pace12, 15, false, nullptr, [](DojaRuntime& rt, int32_t e) { rest(rt, e, 30 - 2 * lv(rt, e)); },
    [](DojaRuntime& rt, int32_t e) {
      if (!past(rt, e, 1 + r(rt, 2))) return;
      int32_t m = r(rt, 3);
      if (m == 2 && Okimono_on(rt, at(rt, sf_app_HvCanvas_okimono, 2)) != 0 && Okimono_on(rt, at(rt, sf_app_HvCanvas_okimono, 3)) != 0) m = 3;
      decided(rt, e, m);
    }};

// After an attack with action 1 the next two use action 0 or 2.
const HopKind kKind30{
    pace12, 15, false, nullptr, [](DojaRuntime& rt, int32_t e) { rest(rt, e, 25 - 2 * lv(rt, e)); },
    [](DojaRuntime& rt, int32_t e) {
      if (!past(rt, e, 1 + r(rt, 2))) return;
      int32_t& reps = Ene_rep_cnt(rt, e);
      int32_t m;
      if (reps != 0) {
        m = 2 * r(rt, 2);
        reps += 1;
      } else {
        m = r(rt, 3);
      }
      if (m == 1) reps = 1;
      if (reps == 3) reps = 0;
      decided(rt, e, m);
    }};

// No action 1 while enemy 1 is in play.
const HopKind kKind31{
    pace8, 15, false, nullptr, [](DojaRuntime& rt, int32_t e) { rest(rt, e, 10 - lv(rt, e)); },
    [](DojaRuntime& rt, int32_t e) {
      if (!past(rt, e, r(rt, 2))) return;
      int32_t m = 1 - r(rt, 4) / 3;
      if (m == 1 && Ene_live(rt, at(rt, sf_app_HvCanvas_ene, 1)) != 0) m = 0;
      decided(rt, e, m);
    }};

// Off the navi's row the draw is made even where it can only give action 1.
const HopKind kKind33{
    pace10, 15, false, nullptr, [](DojaRuntime& rt, int32_t e) { wait_or_leave(rt, e, 25 - 2 * lv(rt, e), 2); },
    [](DojaRuntime& rt, int32_t e) {
      if (!past(rt, e, 1 + r(rt, 3))) return;
      decided(rt, e, on_navi_row(rt, e) ? 0 : 1 + r(rt, 1 + 2 * (lv(rt, e) / 2)));
    }};

template <const HopKind& k>
void hopper(DojaRuntime& rt, int32_t e) {
  hop_and_choose(rt, e, k);
}

// Walker with a double strike: a randomly chosen action 3 is followed by one
// more step and a second action 3.
void kind22(DojaRuntime& rt, int32_t e) {
  if (!ready_above(rt, e, 10 - lv(rt, e))) return;
  Ene_cnt(rt, e) = 0;
  int32_t& n = Ene_act_cnt(rt, e);
  if (n > 15) {
    act(rt, e, mode(rt, e));
    Ene_wait(rt, e) = 30 - 4 * lv(rt, e);
    if (n > 99) {
      Ene_wait(rt, e) = 6;
      n = 10;
      Ene_cnt(rt, e) = 5 - lv(rt, e);
    } else {
      n = 0;
      Ene_cnt(rt, e) = 0;
    }
    return;
  }
  random_walk(rt, e, Walk{.mark_left_panel = true});
  n += 1;
  if (n < 3 + r(rt, 3)) return;
  if (n > 10) {
    mode(rt, e) = 3;
    n = 16;
    return;
  }
  const int32_t a = r(rt, 4);
  mode(rt, e) = a * r(rt, 2);
  n = mode(rt, e) == 3 ? 100 : 16;
}

// Stationary and floating; its choice follows the first enemy field object
// and enemy 1.
void kind32(DojaRuntime& rt, int32_t e) {
  Ene_air_flg(rt, e) = 1;
  if (!ready_above(rt, e, 12 - 2 * lv(rt, e))) return;
  int32_t& n = Ene_act_cnt(rt, e);
  if (n > 15) {
    act(rt, e, mode(rt, e));
    rest(rt, e, 50 - 2 * lv(rt, e));
    return;
  }
  Ene_cnt(rt, e) = 0;
  n += 1;
  if (n <= r(rt, 2)) return;
  int32_t m;
  if (Okimono_hp(rt, at(rt, sf_app_HvCanvas_okimono, 2)) > 0) {
    m = Ene_live(rt, at(rt, sf_app_HvCanvas_ene, 1)) != 0 ? 1 + r(rt, 2) : 2 - 2 * (r(rt, 4) / 3);
  } else {
    m = 2 + r(rt, 5) / 4;
  }
  decided(rt, e, m);
}

constexpr EnemyKindRow kRows[] = {
    {21, hopper<kKind21>}, {22, kind22}, {23, hopper<kKind23>}, {24, hopper<kKind24>}, {25, hopper<kKind25>},
    {26, hopper<kKind26>}, {27, hopper<kKind27>}, {28, hopper<kKind28>}, {29, hopper<kKind29>},
    {30, hopper<kKind30>}, {31, hopper<kKind31>}, {32, kind32}, {33, hopper<kKind33>},
};

}  // namespace

std::span<const EnemyKindRow> navi_kinds() { return kRows; }

}  // namespace qeb::QEB_NS::HvCanvas
