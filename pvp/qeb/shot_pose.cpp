// The opponent's short actions (a Buster shot's firing pose and muzzle
// object) can happen wholly inside turns that were only re-simulated after a
// late input, so that no rendered frame shows them. Every turn keeps a small
// record of each side's pose and of the attack object just fired; the
// combat frame shows the newest such pose of the opponent that was never on
// screen, once, inside its read-only bracket.
#include "games/common/battle_limits.h"
#include "games/qeb/methods.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"
#include "pvp/qeb/render.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::kAttackSlots;

namespace {

ShotPoseRecord& record_of(PvpMatchState& m, uint32_t turn) { return m.shot_poses[tovra::pvp::slot_index(turn)]; }

bool holds(const ShotPoseRecord& r, uint32_t turn) { return r.turn == static_cast<int32_t>(turn); }

// The suppress flag set for the replay and put back however it ends.
class SuppressScope {
 public:
  explicit SuppressScope(DojaRuntime& rt) : rt_(rt), saved_(rt.suppress_side_effects) { rt.suppress_side_effects = 1; }
  SuppressScope(const SuppressScope&) = delete;
  SuppressScope& operator=(const SuppressScope&) = delete;
  ~SuppressScope() { rt_.suppress_side_effects = saved_; }

 private:
  DojaRuntime& rt_;
  uint8_t saved_;
};

// Marks side bit `mask` shown in every record of first..last that holds its own turn.
void mark_shown(PvpMatchState& m, uint32_t first, uint32_t last, uint8_t mask) {
  for (uint32_t t = first; t <= last && t >= first; ++t) {
    ShotPoseRecord& r = record_of(m, t);
    if (holds(r, t)) r.shown = static_cast<uint8_t>(r.shown | mask);
    if (t == last) break;
  }
}

// The muzzle object again in a free slot of the loaded side, unless the
// navi's own attack object is still live.
void recreate_shot(DojaRuntime& rt, const ShotPoseRecord& r, int s) {
  int32_t free_slot = 0;
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    const int32_t a = attack_at(rt, i);
    if (a <= 0) continue;
    if (Ata_layer(rt, a) != 0) {
      if (Ata_id(rt, a) == 0 && Ata_mode(rt, a) == 0) return;
    } else if (free_slot == 0) {
      free_slot = a;
    }
  }
  if (free_slot == 0) return;
  const int32_t a = free_slot;
  Ata_id(rt, a) = 0;
  Ata_mode(rt, a) = 0;
  Ata_x(rt, a) = r.column[s];
  Ata_y(rt, a) = r.row[s];
  Ata_ofs_x(rt, a) = r.shot_f5[s];
  Ata_ofs_y(rt, a) = r.shot_f6[s];
  Ata_stop_flg(rt, a) = 0;
  Ata_spr(rt, a) = r.shot_f24[s];
  Ata_ani(rt, a) = r.shot_f25[s];
  Ata_frm(rt, a) = r.shot_f43[s];
  Ata_ani_flg(rt, a) = 1;
  Ata_delay(rt, a) = r.shot_f33[s];
  Ata_hold(rt, a) = r.shot_f34[s];
  Ata_loop(rt, a) = r.shot_f35[s];
  Ata_layer(rt, a) = r.shot_active[s];
  Ata_muki(rt, a) = r.shot_f40[s];
  Ata_frm_old(rt, a) = r.shot_f43[s];
  Ata_se_flg(rt, a) = 1;
  Ata_se(rt, a) = r.shot_f49[s];
}

}  // namespace

void claim_shot_pose(PvpMatchState& m, uint32_t turn) {
  ShotPoseRecord& r = record_of(m, turn);
  if (holds(r, turn)) {
    // The turn runs again: what it records is new, what was shown stays shown.
    r.recorded = 0;
    r.shot[0] = r.shot[1] = 0;
    return;
  }
  r = ShotPoseRecord{};
  r.turn = static_cast<int32_t>(turn);
}

void record_shot_pose(DojaRuntime& rt, PvpMatchState& m, int side, int32_t a) {
  const uint32_t turn = m.combat.combat_turn;
  ShotPoseRecord& r = record_of(m, turn);
  if (a <= 0 || sf_app_Delv_pose <= 0 || !holds(r, turn) || (side != 0 && side != 1)) return;
  const int s = side;
  const int32_t delv = sf_app_HvCanvas_delv;
  r.recorded = static_cast<uint8_t>(r.recorded | (1u << s));
  r.record_pose(s, sf_app_Delv_pos_x, sf_app_Delv_pos_y, sf_app_Delv_pose, delv > 0 ? Delv_save_frm(rt, delv) : 0,
                sf_app_Delv_frm);
  r.shot[s] = 1;
  r.shot_active[s] = static_cast<int8_t>(Ata_layer(rt, a));
  r.shot_f24[s] = static_cast<int16_t>(Ata_spr(rt, a));
  r.shot_f25[s] = static_cast<int16_t>(Ata_ani(rt, a));
  r.shot_f5[s] = static_cast<int16_t>(Ata_ofs_x(rt, a));
  r.shot_f6[s] = static_cast<int16_t>(Ata_ofs_y(rt, a));
  r.shot_f40[s] = static_cast<int8_t>(Ata_muki(rt, a));
  r.shot_f43[s] = static_cast<int16_t>(Ata_frm_old(rt, a));
  r.shot_f33[s] = static_cast<int16_t>(Ata_delay(rt, a));
  r.shot_f34[s] = static_cast<int16_t>(Ata_hold(rt, a));
  r.shot_f35[s] = static_cast<int16_t>(Ata_loop(rt, a));
  r.shot_f49[s] = static_cast<int16_t>(Ata_se(rt, a));
}

void replay_opponent_shot_pose(DojaRuntime& rt, int s) {
  if (s != 0 && s != 1) return;
  PvpMatchState& m = pvp_match();
  const uint8_t mask = static_cast<uint8_t>(1u << s);
  const uint32_t end = m.combat.combat_turn;
  const uint32_t first = std::max(m.round_start_turn, end > 8 ? end - 8 : 0u);
  const SideContext& side = m.combat.sides[s];
  // An action running now is on screen anyway: its records need no replay.
  if (end > m.round_start_turn) {
    const ShotPoseRecord& last = record_of(m, end - 1);
    if (holds(last, end - 1) && (last.recorded & mask) != 0 && side.joutai > 0) {
      if (end > first) mark_shown(m, first, end - 1, mask);
      return;
    }
  }
  if (m.phase != Phase::COMBAT || sf_app_HvCanvas_stop_cnt != 0 || end <= first) return;
  uint32_t t = end - 1;
  for (;; --t) {
    const ShotPoseRecord& r = record_of(m, t);
    if (holds(r, t) && (r.recorded & mask) != 0 && (r.shown & mask) == 0) break;
    if (t == first) return;
  }
  // Older missed poses are dropped with it: each pose shows at most once.
  mark_shown(m, first, t, mask);
  if (side.hp <= 0 || side.blink_cnt != 0 || side.waza_flg >= 0 || (side.joutai != 0 && side.move_flg == 0)) return;
  const ShotPoseRecord& r = record_of(m, t);
  {
    SuppressScope mute(rt);
    load_side_context(rt, s);
    sf_app_Delv_pos_x = r.column[s];
    sf_app_Delv_pos_y = r.row[s];
    sf_app_Delv_move_flg = 0;
    sf_app_Delv_pose = 0;
    HvCanvas::DelvPoseSet(rt, sf_app_HvCanvas_delv, r.pose[s]);
    if (sf_app_HvCanvas_delv > 0) Delv_save_frm(rt, sf_app_HvCanvas_delv) = r.frame[s];
    sf_app_Delv_frm = r.anim[s];
    if (r.shot[s] != 0 && sf_app_HvCanvas_ata > 0) recreate_shot(rt, r, s);
  }
  save_side_context(rt, s);
}

}  // namespace qeb::QEB_NS::pvp
