// What the online battle's drawing builds on: the sound players' statics
// taken and put back around a draw, the fighter's Soul palette, and the
// helpers that draw one fighter, one attack, one side's attacks, a logged
// chip use no frame showed, the opponent's chip name and the trap marks.
#include <algorithm>
#include <string>

#include "games/common/jdraw.h"
#include "games/vyr/classes.h"
#include "games/vyr/hooks.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/vyr/render.h"
#include "pvp/vyr/combat_util.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;

namespace {

// The four player arrays, then the two sound-effect queues.
int32_t* const kAudioArrays[6] = {&sf_app_HvCanvas_mld_audio, &sf_app_HvCanvas_now_se, &sf_app_HvCanvas_now_se_cnt,
                                  &sf_app_HvCanvas_now_se_pri, &sf_app_HvCanvas_se_que, &sf_app_HvCanvas_se_pri};

// The sign test comes first, so a negative reference never reaches the cast, where it would turn
// into a huge index. Callers index rt.heap directly and rely on this check.
bool is_array(DojaRuntime& rt, int32_t ref) { return ref > 0 && static_cast<uint64_t>(ref) < rt.heap.size(); }

}  // namespace

// Reads the arrays in place rather than through get(), so a capture shows no record to the heap's
// watches. The vectors in out are refilled, which lets one snapshot serve many captures.
VyrAudioStaticsSnapshot& capture_audio_statics(DojaRuntime& rt, VyrAudioStaticsSnapshot& out) {
  out.mill = sf_app_HvCanvas_mill;
  out.now_time = sf_app_HvCanvas_now_time;
  out.snd_vol = sf_app_HvCanvas_snd_vol;
  out.bgm_reset = sf_app_HvCanvas_bgm_reset;
  out.now_bgm = sf_app_HvCanvas_now_bgm;
  for (int i = 0; i < 6; ++i) {
    const int32_t ref = *kAudioArrays[i];
    if (is_array(rt, ref)) {
      const std::vector<int32_t>& a = rt.heap[static_cast<size_t>(ref)].ints;
      out.arrays[i].assign(a.begin(), a.end());
    } else {
      // A reused snapshot may still hold an earlier capture's values. Emptied, the entry is
      // skipped by restore_audio_statics instead of being written into a later array.
      out.arrays[i].clear();
    }
  }
  return out;
}

// Without with_queues only the first four arrays are written, and effects queued since the capture
// stay queued. The five plain values go back either way.
void restore_audio_statics(DojaRuntime& rt, const VyrAudioStaticsSnapshot& s, bool with_queues) {
  sf_app_HvCanvas_mill = s.mill;
  sf_app_HvCanvas_now_time = s.now_time;
  sf_app_HvCanvas_snd_vol = s.snd_vol;
  sf_app_HvCanvas_bgm_reset = s.bgm_reset;
  sf_app_HvCanvas_now_bgm = s.now_bgm;
  for (int i = 0; i < (with_queues ? 6 : 4); ++i) {
    // The array is looked up through the static as it stands now, not as it stood at the capture,
    // so any restore of the statics or the heap has to come before this one.
    const int32_t ref = *kAudioArrays[i];
    const std::vector<int32_t>& saved = s.arrays[i];
    if (!is_array(rt, ref) || saved.empty()) continue;
    // Shown to the heap's watches first, as get() shows a write.
    rt.show_to_watches(ref);
    std::vector<int32_t>& a = rt.heap[static_cast<size_t>(ref)].ints;
    // Neither length changes: five saved values into an array of three write three, and three into
    // five leave the last two as they are.
    std::copy_n(saved.begin(), std::min(a.size(), saved.size()), a.begin());
  }
}

// Keeps soul_palette_loaded in step with the palette last loaded here, so repeated calls for one
// form cost nothing. The form is held to 0..6, so 9 loads 6. Setting the field to -1, which no
// clamped form equals, forces the next call to load.
void switch_soul_palette(DojaRuntime& rt, int32_t form) {
  PvpMatchState& m = pvp_match();
  const int32_t f = std::clamp(form, 0, 6);
  if (f == m.soul_palette_loaded) return;
  HvCanvas::PalLoad(rt, 0, f);
  // Noted only after PalLoad has returned: if it raises, the old number stays and the next call
  // tries again.
  m.soul_palette_loaded = f;
}

// Draws one fighter without letting the draw advance the battle: the three counters and the
// fighter's own frame are copied first and written back afterwards. With a counter of 7 and a last
// drawn frame of 6, the pose is drawn at 6 and the counter returns to 7.
void draw_pvp_object(DojaRuntime& rt, int32_t fighter) {
  if (fighter <= 0) return;
  const int32_t frame = sf_app_Delv_ani_cnt, stun = sf_app_Delv_stun_cnt, shake = sf_app_Delv_shake_cnt;
  const int32_t drawn = Delv_ani_frame(rt, fighter);
  // Outside a freeze the pose shows the frame the tick last drew.
  if (sf_app_HvCanvas_stop_cnt <= 1 && frame > 0) sf_app_Delv_ani_cnt = drawn;
  HvCanvas::DelvDraw(rt, fighter, 0);
  sf_app_Delv_ani_cnt = frame;
  sf_app_Delv_stun_cnt = stun;
  sf_app_Delv_shake_cnt = shake;
  Delv_ani_frame(rt, fighter) = drawn;
}

void draw_pvp_attack(DojaRuntime& rt, int32_t attack, int32_t layer) {
  if (attack <= 0 || Ata_layer(rt, attack) == 0) return;
  // An attack bound to a freeze shows only once the freeze's own part runs.
  if (Ata_tf_flg(rt, attack) != 0 && sf_app_HvCanvas_stop_cnt < 15) return;
  // AtaDraw gets the attack with its freeze flag cleared and at frame_old. With frame 5 and
  // frame_old 4 it draws 4, and then all four fields return to these copies, whatever the draw did
  // to them.
  const int32_t bound = Ata_tf_flg(rt, attack), frame = Ata_frame(rt, attack);
  const int32_t old = Ata_frame_old(rt, attack), loop = Ata_loop_flg(rt, attack);
  Ata_tf_flg(rt, attack) = 0;
  Ata_frame(rt, attack) = old;
  HvCanvas::AtaDraw(rt, attack, layer, 0);
  Ata_tf_flg(rt, attack) = bound;
  Ata_frame(rt, attack) = frame;
  Ata_frame_old(rt, attack) = old;
  Ata_loop_flg(rt, attack) = loop;
}

// Draws a side's attacks mirrored, whichever side is asked for. Both context loads overwrite the
// player statics from m.combat and nothing is saved, so a caller must save any change it wants to
// keep beforehand. The palette stays that of the side drawn.
void draw_side_attacks(DojaRuntime& rt, int side, int32_t layer, int32_t row) {
  PvpMatchState& m = pvp_match();
  const int local = m.local_idx == 1 ? 1 : 0;
  load_side_context(rt, side);
  switch_soul_palette(rt, m.combat.sides[side].soul_form);
  const int32_t n = std::min(length_of(rt, sf_app_HvCanvas_ata), kAttackSlots);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = elem(rt, sf_app_HvCanvas_ata, i);
    if (a <= 0) continue;
    const int32_t on = Ata_layer(rt, a);
    // Layer 1 takes attacks on exactly that layer, while a higher number takes its own layer and
    // those above, each drawn with its own number: layer 2 draws an attack on 3 as 3.
    if (layer == 1 ? on != 1 : on < layer) continue;
    if (row >= 0 && Ata_y(rt, a) != row) continue;
    const int32_t draw_layer = layer == 1 ? 1 : on;
    const int32_t work = Ata_prm(rt, a);
    // The kind sits in element 8 of the work array. A shorter array counts as kind 0 and is
    // mirrored like the rest.
    const int32_t kind = length_of(rt, work) >= 9 ? elem(rt, work, 8) : 0;
    // These two kinds place themselves in screen terms: drawn as they are.
    if (kind == 108 || kind == 109) {
      draw_pvp_attack(rt, a, draw_layer);
      continue;
    }
    const int32_t x = Ata_x(rt, a), facing = Ata_side(rt, a), offset = Ata_kprm24(rt, a);
    // Columns run 0..5, so column 1 is drawn at 4. The object itself is changed for the draw, and
    // its sideways offset has to turn with it.
    Ata_x(rt, a) = 5 - x;
    Ata_side(rt, a) = facing == 0 ? 1 : 0;
    Ata_kprm24(rt, a) = -offset;
    draw_pvp_attack(rt, a, draw_layer);
    // Written back from the copies, not mirrored a second time: a facing of 2 would become 0 and
    // then 1.
    Ata_x(rt, a) = x;
    Ata_side(rt, a) = facing;
    Ata_kprm24(rt, a) = offset;
  }
  load_side_context(rt, local);
}

// Puts the newest chip use of a side that has not been shown into that side's context, so that a
// later draw shows it. Each side has its own bit in the log's masks.
void replay_turn_log_chip(DojaRuntime& rt, int side) {
  PvpMatchState& m = pvp_match();
  const uint8_t bit = static_cast<uint8_t>(1u << side);
  const int64_t t = m.combat.combat_turn;
  const int64_t start = m.round_start_turn;
  // Looks back eight turns at most and not past the round's start: at turn 120 with a start of 100
  // it begins at 112, at turn 105 at 100.
  const int64_t first = std::max({start, t - 8, int64_t{0}});
  auto entry = [&](int64_t k) -> VyrTurnLogEntry* {
    // The log is a ring, so a slot may hold another turn that shares its remainder. The turn
    // number stored in it tells them apart.
    VyrTurnLogEntry& e = m.turn_log[static_cast<size_t>(k) % kTurnLog];
    return e.turn == k ? &e : nullptr;
  };
  auto mark_upto = [&](int64_t last) {
    for (int64_t k = first; k <= last; ++k)
      if (VyrTurnLogEntry* e = entry(k)) e->replayed_mask |= bit;
  };
  const VyrSideContext& ctx = m.combat.sides[side];
  // The local view is showing this side's chip pose already.
  if (start < t) {
    const VyrTurnLogEntry* last = entry(t - 1);
    if (last != nullptr && (last->used_mask & bit) != 0 && ctx.ani_id != 0) {
      mark_upto(t - 1);
      return;
    }
  }
  // Nothing is marked here, so a use met during a freeze can still be shown by a later call while
  // it is within the eight turns.
  if (m.phase != Phase::COMBAT || sf_app_HvCanvas_stop_cnt != 0) return;
  VyrTurnLogEntry* found = nullptr;
  int64_t at_tick = -1;
  for (int64_t k = t - 1; k >= first; --k) {
    VyrTurnLogEntry* e = entry(k);
    if (e != nullptr && (e->used_mask & bit) != 0 && (e->replayed_mask & bit) == 0) {
      found = e;
      at_tick = k;
      break;
    }
  }
  if (found == nullptr) return;
  // Marked before the checks below: a use dropped because the fighter is down, hit or busy with
  // another pose is not tried again, nor are the older ones.
  mark_upto(at_tick);
  if (ctx.hp < 1 || ctx.hit_flash != 0 || ctx.chip_req >= 0 || (ctx.ani_id != 0 && ctx.move_dir == 0)) return;
  load_side_context(rt, side);
  sf_app_Delv_delv_x = found->column[side];
  sf_app_Delv_delv_y = found->row[side];
  sf_app_Delv_ani_id = found->pose[side];
  sf_app_Delv_ani_cnt = found->anim[side];
  if (sf_app_HvCanvas_delv > 0) Delv_ani_frame(rt, sf_app_HvCanvas_delv) = found->frame[side];
  if (found->has_attack[side] != 0) {
    const int32_t n = std::min(length_of(rt, sf_app_HvCanvas_ata), kAttackSlots);
    // All slots are searched before the free one is used, since a live attack of the same chip may
    // stand in a later slot. 0 means none is free.
    int32_t free = 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t a = elem(rt, sf_app_HvCanvas_ata, i);
      if (a <= 0) continue;
      if (Ata_layer(rt, a) != 0 && Ata_tbl_no(rt, a) == found->chip_data[side]) {
        // The attack is still on the board: the frame shows it anyway.
        save_side_context(rt, side);
        return;
      }
      if (free == 0 && Ata_layer(rt, a) == 0) free = a;
    }
    if (free > 0) {
      // The object keeps its own slot number and work array.
      for (int32_t k = 1; k < kAtaFields; ++k)
        if (k != 23) fld(rt, free, k) = found->attack_fields[side][k];
      // Unbound, so draw_pvp_attack does not hold it back until a freeze.
      Ata_tf_flg(rt, free) = 0;
      Ata_frame(rt, free) = Ata_frame_old(rt, free);
    }
  }
  save_side_context(rt, side);
}

void draw_opponent_chip_name(DojaRuntime& rt, const VyrSideContext& opponent) {
  const int32_t tips = sf_app_HvCanvas_tip;
  const int32_t tid = opponent.note_tid;
  if (tid < 1 || tid >= length_of(rt, tips)) return;
  const int32_t chip = elem(rt, tips, tid);
  const int32_t name = chip > 0 ? Tip_name(rt, chip) : 0;
  if (name <= 0) return;
  std::string power;
  if (opponent.note_value > 0) {
    power = " " + std::to_string(opponent.note_value);
    if (opponent.note_extra > 0) power += "+" + std::to_string(opponent.note_extra);
  }
  const int32_t power_text = power.empty() ? 0 : tovra::new_string_literal(rt, power);
  const int32_t font = sf_app_HvCanvas_font;
  const int32_t w1 = font > 0 ? tovra::games::string_width(rt, font, name) : 0;
  const int32_t w2 = font > 0 && power_text > 0 ? tovra::games::string_width(rt, font, power_text) : 0;
  // The text is centred in the right half, 120..240, but must end by 238. A width of 70 gives 145;
  // a width of 150 gives 105, pulled back to 88. The lower bound drops with hi because std::clamp
  // needs its bounds in order.
  const int32_t hi = std::max(0, 238 - w1 - w2);
  const int32_t x = std::clamp((120 - (w1 + w2)) / 2 + 120, std::min(hi, 120), hi);
  const int32_t g = sf_app_HvCanvas_scr_g;
  if (g > 0) tovra::games::set_color(rt, g, static_cast<int32_t>(0xFFFFFFFFu));
  HvCanvas::StrDraw(rt, name, x, 76);
  if (power_text > 0) {
    if (g > 0) tovra::games::set_color(rt, g, static_cast<int32_t>(0xFFFFFF00u));
    HvCanvas::StrDraw(rt, power_text, x + w1, 76);
  }
}

// The same text stands for every trap kind, so the marks tell that a trap is set but not which.
void draw_trap_marks(DojaRuntime& rt, const VyrSideContext& opponent, const VyrSideContext& local) {
  if (local.trap_kind <= 0 && opponent.trap_kind <= 0) return;
  const int32_t mark = tovra::new_string_literal(rt, "????");
  if (local.trap_kind > 0) HvCanvas::StrDraw(rt, mark, 5, 95);
  if (opponent.trap_kind > 0) HvCanvas::StrDraw(rt, mark, 210, 95);
}

}  // namespace vyr::VYR_NS::pvp
