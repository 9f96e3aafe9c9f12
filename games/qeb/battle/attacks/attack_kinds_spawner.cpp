// Attack kinds that are scripts on their frame counter: at fixed frames they
// strike, change their graphic, hold their enemy on their panel, summon an
// enemy, arm or place field objects or set the navi's pose. None moves.
#include "games/qeb/battle/attacks/attack_kind_ops.h"

namespace qeb::QEB_NS::HvCanvas {

namespace {

using namespace kind_ops;
using tovra::DojaRuntime;
using tovra::games::draw_random;

KindStep k63(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  strikes(rt, ata, {{3, 119}});
  return KindStep::kContinue;
}
KindStep k78(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  strikes(rt, ata, {{1, 183}, {8, 126}});
  return KindStep::kContinue;
}
KindStep k83(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  strikes(rt, ata, {{1, 129}});
  return KindStep::kContinue;
}
KindStep k86(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  strikes(rt, ata, {{8, 129}});
  return KindStep::kContinue;
}

KindStep k91(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  strikes(rt, ata, {{7, 147}, {11, 147}, {15, 147}});
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 20) regraph(rt, ata, 117);
  if (cnt == 29) {
    Ata_power(rt, ata) *= 3;
    spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 2, 146);
  }
  return KindStep::kContinue;
}

KindStep k93(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 5)
    for (int32_t r = 0; r < 3; ++r) spawn(rt, ata, Ata_x(rt, ata), r, 2, 30);
  if (cnt == 9) {
    regraph(rt, ata, 118);
    Ata_delay(rt, ata) = 20;
  }
  return KindStep::kContinue;
}

// The companion effect at frame 0; kinds 75 and 76 let it run in a freeze
// exactly when the object does, and strike at frame 14.
KindStep k64(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (Ata_cnt(rt, ata) == 0) companion_effect(rt, ata, 91);
  return KindStep::kContinue;
}
KindStep companion_then_strike(DojaRuntime& rt, int32_t ata, int32_t tech) {
  if (Ata_cnt(rt, ata) == 0) Ata_stop_flg(rt, companion_effect(rt, ata, 102)) = Ata_stop_flg(rt, ata);
  strikes(rt, ata, {{14, tech}});
  return KindStep::kContinue;
}
KindStep k75(DojaRuntime& rt, int32_t ata, AttackFrame&) { return companion_then_strike(rt, ata, 18); }
KindStep k76(DojaRuntime& rt, int32_t ata, AttackFrame&) { return companion_then_strike(rt, ata, 124); }

// The linked enemy is held on the object's panel; an object started without
// one holds nobody.
void hold_enemy(DojaRuntime& rt, int32_t ata) {
  const int32_t e = linked_enemy(rt, ata);
  if (e < 0) return;
  Ene_x(rt, e) = Ata_x(rt, ata);
  Ene_y(rt, e) = Ata_y(rt, ata);
}
KindStep k66(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  hold_enemy(rt, ata);
  strikes(rt, ata, {{7, 120}, {11, 120}, {15, 120}});
  return KindStep::kContinue;
}
KindStep k67(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (BtPanel_occ_no(rt, panel_at(rt, Ata_x(rt, ata), Ata_y(rt, ata))) > 1) {
    AtaEnd(rt, ata);
    return KindStep::kEnded;
  }
  hold_enemy(rt, ata);
  strikes(rt, ata, {{8, 18}});
  return KindStep::kContinue;
}
KindStep k82(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  hold_enemy(rt, ata);
  strikes(rt, ata, {{7, 128}});
  return KindStep::kContinue;
}

KindStep k62(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t e0 = at(rt, sf_app_HvCanvas_ene, 0);
  if (Ene_pose_lock(rt, e0) == 2) AtaEnd(rt, ata);
  if (Ata_cnt(rt, ata) == 10) {
    // The first strike may take this very slot (just freed above); the
    // second is then made by that strike, as the game does.
    spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 2, 119);
    spawn(rt, ata, Ene_x(rt, e0), Ene_y(rt, e0), 2, 119);
  }
  return KindStep::kContinue;
}

// Strikes of technique 127 on a drawn row of the object's column every 4
// frames, until the object's own end at `last`.
void column_strikes(DojaRuntime& rt, int32_t ata, int32_t last) {
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt % 4 == 0) {
    const int32_t row = draw_random(rt, sf_app_HvCanvas_rnd, 3);
    spawn(rt, ata, Ata_x(rt, ata), row, 2, 127);
  }
  if (cnt == last) AtaEnd(rt, ata);
}
KindStep k81(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  column_strikes(rt, ata, 8);
  return KindStep::kContinue;
}
KindStep k84(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t lock = Ene_pose_lock(rt, at(rt, sf_app_HvCanvas_ene, 0));
  if (lock == 0 || lock == 1) {
    AtaEnd(rt, ata);
    return KindStep::kEnded;
  }
  column_strikes(rt, ata, 40);
  return KindStep::kContinue;
}

KindStep k71(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 0) {
    const PanelList l = shuffled_side_panels(rt, Ata_muki(rt, ata));
    int32_t made = 0;
    for (int32_t k = 0; k < l.n && made < 2; ++k) {
      const int32_t c = l.at[k] % 6;
      const int32_t r = l.at[k] / 6;
      if (c == Ata_x(rt, ata) || r == Ata_y(rt, ata)) continue;
      spawn(rt, ata, c, r, 2, 122);
      ++made;
    }
  }
  if (cnt == 15) Ata_mark_flg(rt, ata) = 0;
  if (cnt == 35) {
    Ene_nohit(rt, at(rt, sf_app_HvCanvas_ene, 0)) = 0;
    AtaEnd(rt, ata);
  }
  return KindStep::kContinue;
}

// A summoned enemy with 100 HP goes into slot 1, or slot 2 when slot 1 is
// taken; slot 0 stays the first enemy's, which these scripts refer to. An
// enemy already standing there is never overwritten: ene_cnt would go on
// counting it and the battle could never be won. With both taken nobody is
// summoned; the kind is drawn all the same.
void summon(DojaRuntime& rt, int32_t ata, const int32_t* kinds, int32_t n) {
  const int32_t k = kinds[draw_random(rt, sf_app_HvCanvas_rnd, n)];
  for (int32_t slot : {1, 2}) {
    const int32_t e = at(rt, sf_app_HvCanvas_ene, slot);
    if (Ene_live(rt, e) != 0) continue;
    EneSet(rt, e, k, Ata_x(rt, ata), Ata_y(rt, ata), 1, slot);
    Ene_hp(rt, e) = 100;
    return;
  }
}
KindStep k80(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  static constexpr int32_t kKinds[] = {21, 22};
  if (Ata_cnt(rt, ata) == 14) summon(rt, ata, kKinds, 2);
  return KindStep::kContinue;
}
KindStep k85(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  static constexpr int32_t kKinds[] = {25, 27, 30};
  if (Ata_cnt(rt, ata) == 14) {
    summon(rt, ata, kKinds, 3);
    const int32_t e0 = at(rt, sf_app_HvCanvas_ene, 0);
    const int32_t s = AtaGet(rt, Ata_no(rt, ata));
    AtaSet(rt, ata_at(rt, s), 161, Ene_x(rt, e0), Ene_y(rt, e0), 0, 1);
  }
  return KindStep::kContinue;
}

KindStep k77(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (Ata_cnt(rt, ata) == 0) {
    const int32_t o2 = at(rt, sf_app_HvCanvas_okimono, 2);
    const int32_t o3 = at(rt, sf_app_HvCanvas_okimono, 3);
    Okimono_cnt(rt, o2) = 50;
    Okimono_cnt(rt, o3) = 40;
    Okimono_fast(rt, o2) = 1;
    Okimono_fast(rt, o3) = 1;
    AtaEnd(rt, ata);
  }
  return KindStep::kContinue;
}

KindStep k89(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  if (Ata_cnt(rt, ata) == 20) ObjSet(rt, at(rt, sf_app_HvCanvas_okimono, 2), 12, Ata_x(rt, ata), Ata_y(rt, ata), 0, 0);
  return KindStep::kContinue;
}

KindStep k90(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 11) DelvPoseSet(rt, sf_app_HvCanvas_delv, 21);
  if (cnt == 23) {
    spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 2, work(rt, ata, 11));
    AtaEnd(rt, ata);
  }
  return KindStep::kContinue;
}

KindStep k92(DojaRuntime& rt, int32_t ata, AttackFrame&) {
  const int32_t cnt = Ata_cnt(rt, ata);
  if (cnt == 10) DelvPoseSet(rt, sf_app_HvCanvas_delv, 0);
  if (cnt == 19) {
    spawn(rt, ata, Ata_x(rt, ata), Ata_y(rt, ata), 2, 53);
    sf_app_HvCanvas_recov_cnt -= 1;
  }
  return KindStep::kContinue;
}

constexpr AttackKindRow kRows[] = {
    {62, k62}, {63, k63}, {64, k64}, {66, k66}, {67, k67}, {71, k71}, {75, k75}, {76, k76},
    {77, k77}, {78, k78}, {80, k80}, {81, k81}, {82, k82}, {83, k83}, {84, k84}, {85, k85},
    {86, k86}, {89, k89}, {90, k90}, {91, k91}, {92, k92}, {93, k93},
};

}  // namespace

const std::span<const AttackKindRow> kSpawnerKinds{kRows};

}  // namespace qeb::QEB_NS::HvCanvas
