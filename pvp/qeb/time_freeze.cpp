// The turn in which a freeze's cut-in is over: the opponent's armed trap may
// take the freeze over (a steal or a counter trap); otherwise the chip's
// attack is placed and its first frames run at once.
#include "games/qeb/methods.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/combat_util.h"
#include "runtime/gfx/compositor.h"

namespace qeb::QEB_NS::pvp {

using tovra::games::at;

namespace {

bool stealable(int32_t tip) { return (tip >= 137 && tip <= 180) || tip == 207 || tip == 208; }

// The waza entry of the record, 0 when the table or the entry is missing.
int32_t waza_entry(DojaRuntime& rt, int32_t w) {
  const int32_t table = sf_app_HvCanvas_tbl_d;
  return table > 0 && w >= 0 && w < length_of(rt, table) ? at(rt, table, w) : 0;
}

void swap_to(DojaRuntime& rt, PvpMatchState& m, int side) {
  enter_side(rt, m, side);
}

void start_cut_in(DojaRuntime& rt, CombatState& c) {
  sf_app_HvCanvas_stop_cnt = 2;
  if (c.tf_ticks == 0) c.tf_ticks = 1;
  HvCanvas::sePlay(rt, 12, 0);
  tovra::reset_draw_commands();
}

// The opponent's wana 6 takes the chip: the stolen chip becomes o's own
// cut-in, which nobody can answer.
void steal(DojaRuntime& rt, PvpMatchState& m, int s, int o) {
  CombatState& c = m.combat;
  const TfRecord kept = c.tf[s];
  c.sides[o].wana = 0;
  int32_t d = 12;
  const int32_t rec = waza_entry(rt, kept.tf_waza);
  if (rec > 0 && TblRec_dim(rt, rec) > 12) d = TblRec_dim(rt, rec);
  c.tf[s] = TfRecord{};
  c.tf[o] = TfRecord{};
  save_side_context(rt, s);
  swap_to(rt, m, o);
  sf_app_Delv_wana = 0;
  save_side_context(rt, o);
  TfRecord& r = c.tf[o];
  r.tf_state = 2;
  r.tf_owner = static_cast<uint8_t>(o);
  r.tf_tip_id = kept.tf_tip_id;
  r.tf_waza = kept.tf_waza;
  r.tf_bonus = kept.tf_bonus;
  r.tf_elem = kept.tf_elem;
  r.tf_cnt = 1;
  r.tf_flags = 4;
  r.trap_lock = 1;
  sf_app_HvCanvas_stop_len = d + 20;
  c.tf_prev_side = static_cast<int8_t>(o);
  c.tf_run_side = static_cast<int8_t>(o);
  c.tf_side = o;
  sf_app_HvCanvas_stop_tip = 6;
  start_cut_in(rt, c);
}

// The opponent's armed trap matches the chip's element: the trap's own
// cut-in replaces the freeze.
void counter_trap(DojaRuntime& rt, PvpMatchState& m, int s, int o) {
  CombatState& c = m.combat;
  const int32_t w = c.sides[o].wana;
  c.sides[o].wana = 0;
  save_side_context(rt, s);
  swap_to(rt, m, o);
  sf_app_Delv_wana = 0;
  save_side_context(rt, o);
  const int d = c.tf[o].tf_state == 0 ? o : s;
  if (d != s) c.tf[s] = TfRecord{};
  c.tf[d] = counter_trap_record(o, w, 2, 1, 0x0A);
  c.tf_run_side = static_cast<int8_t>(d);
  sf_app_HvCanvas_stop_tip = 100 + w;
  sf_app_HvCanvas_stop_len = 32;
  c.tf_side = o;
  start_cut_in(rt, c);
}

// After the counter trap's own cut-in: its element attack aimed at the victim.
void counter_trap_run(DojaRuntime& rt, PvpMatchState& m, const TfRecord r) {
  CombatState& c = m.combat;
  const int a = r.tf_owner;
  const int32_t e = r.tf_elem;
  const int32_t own = c.sides[a].tf_power_tbl[0];
  const int32_t power = own > 0 ? own : 150;
  const int32_t x = 5 - clamp_i(c.sides[1 - a].pos_x, 0, 5);
  const int32_t y = clamp_i(c.sides[1 - a].pos_y, 0, 2);
  swap_to(rt, m, a);
  sync_opponent_as_enemy(rt, a);
  int32_t f = 12;
  const int32_t i = HvCanvas::AtaGet(rt, 0);
  const int32_t ai = attack_at(rt, i);
  if (i >= 0 && ai > 0) {
    HvCanvas::AtaSet(rt, ai, 94 + e, x, y, 1, -2);
    Ata_mode(rt, ai) = 0;
    Ata_power(rt, ai) = power;
    Ata_elem(rt, ai) = e;
    if (Ata_stop_flg(rt, ai) > 0) f = Ata_stop_flg(rt, ai);
  }
  const int32_t j = HvCanvas::AtaGet(rt, 0);
  const int32_t aj = attack_at(rt, j);
  if (j >= 0 && aj > 0) {
    HvCanvas::AtaSet(rt, aj, 52, x, y, 0, 2);
    Ata_stop_flg(rt, aj) = 1;
  }
  c.tf_side = a;
  sf_app_HvCanvas_stop_tip = 100 + e;
  sf_app_HvCanvas_stop_cnt = 15;
  sf_app_HvCanvas_stop_len = std::max(f + 20, 16);
  save_side_context(rt, a);
}

// The chip's own attack, and its first 13 frames at once.
void chip_run(DojaRuntime& rt, PvpMatchState& m, int s, int o) {
  CombatState& c = m.combat;
  const TfRecord r = c.tf[s];
  if (length_of(rt, sf_app_Delv_atk_bonus) > 3) at(rt, sf_app_Delv_atk_bonus, 3) = r.tf_bonus;
  int32_t f = 20;
  const int32_t rec = waza_entry(rt, r.tf_waza);
  if (rec > 0) {
    if (TblRec_dim(rt, rec) > 0) f = TblRec_dim(rt, rec);
    if (sf_app_HvCanvas_delv > 0) HvCanvas::DelvPoseSet(rt, sf_app_HvCanvas_delv, TblRec_pose(rt, rec));
  }
  const int32_t i = HvCanvas::AtaGet(rt, 0);
  const int32_t a = attack_at(rt, i);
  if (i >= 0 && a > 0) {
    HvCanvas::AtaSet(rt, a, r.tf_tip_id, sf_app_Delv_pos_x, sf_app_Delv_pos_y, 1, 0);
    if (Ata_stop_flg(rt, a) > 0) f = Ata_stop_flg(rt, a);
  }
  if (sf_app_HvCanvas_cus_step > c.shared_cus_sp) c.shared_cus_sp = clamp_i(sf_app_HvCanvas_cus_step, 1, 4);
  sf_app_HvCanvas_stop_len = std::max(f + 20, 16);
  for (int32_t n = 0; n <= 12; ++n) {
    sf_app_HvCanvas_stop_cnt = n + 2;
    attack_action_pass(rt, m, 0);
    attack_hit_pass(rt, m, c.sides[o]);
    if (sf_app_HvCanvas_cus_step > c.shared_cus_sp) c.shared_cus_sp = clamp_i(sf_app_HvCanvas_cus_step, 1, 4);
  }
  sf_app_HvCanvas_stop_cnt = 15;
  tovra::reset_draw_commands();
  save_side_context(rt, s);
}

}  // namespace

void run_time_freeze_step(DojaRuntime& rt, int32_t, int s) {
  PvpMatchState& m = pvp_match();
  CombatState& c = m.combat;
  const int o = 1 - s;
  swap_to(rt, m, s);
  sync_opponent_as_enemy(rt, s);
  update_lost_hp_chip_power(rt);
  TfRecord& r = c.tf[s];
  sf_app_HvCanvas_stop_cnt = 15;
  r.tf_state = 4;
  c.tf_run_side = static_cast<int8_t>(s);
  c.tf_side = s;
  const SideContext& opp = c.sides[o];
  if (r.trap_lock == 0 && opp.hp > 0 && opp.flinch_cnt <= 0) {
    if (opp.wana == 6 && stealable(r.tf_tip_id)) {
      steal(rt, m, s, o);
      return;
    }
    if ((r.tf_flags & 3) == 0 && opp.wana >= 1 && opp.wana <= 4 && opp.wana == r.tf_elem) {
      counter_trap(rt, m, s, o);
      return;
    }
  }
  if ((r.tf_flags & 2) != 0) {
    counter_trap_run(rt, m, r);
    return;
  }
  chip_run(rt, m, s, o);
}

}  // namespace qeb::QEB_NS::pvp
