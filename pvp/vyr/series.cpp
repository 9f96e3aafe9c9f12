// The seams between the match's phases: a custom-screen turn begun and its
// hand dealt, both commits turned into the next combat segment, a segment
// ended, a game and a series booked, a match ended early, the next game of
// a series, and the teardown that gives the single-player game back.
#include <algorithm>
#include <vector>

#include "games/vyr/classes.h"
#include "games/vyr/methods.h"
#include "games/vyr/statics.h"
#include "pvp/common/series_steps.h"
#include "pvp/vyr/driver.h"
#include "pvp/vyr/render.h"
#include "pvp/vyr/combat_util.h"
#include "runtime/gfx/compositor.h"
#include "runtime/seeded_faults.h"

namespace vyr::VYR_NS::pvp {

using namespace vyr::pvp_util;
using tovra::pvp::MatchEnd;

namespace {

void to_local_view(DojaRuntime& rt, const PvpMatchState& m) { switch_to_side(rt, m.local_idx & 1); }

void play_result_music(DojaRuntime& rt, const PvpMatchState& m) {
  tovra::pvp::play_result_music(rt, m, m.combat.winner, &HvCanvas::bgmPlay);
}

// The single-player heap and statics of the match start come back.
void restore_single_player(DojaRuntime& rt, PvpMatchState& m) {
  tovra::pvp::restore_single_player(rt, m, &HvCanvas::bgmPlay, &restore_game_statics);
}

const tovra::pvp::SeriesSteps<PvpMatchState> kSeries{&play_result_music, &restore_single_player};

// Fills the local hand from three sources in turn until it holds n cards: the valid cards already
// listed, the folder's registered chip in the first round, then the unused folder slots from the
// lowest up. The slots dealt are marked used in the folder.
void deal_hand(DojaRuntime& rt, PvpMatchState& m) {
  const VyrSideContext& side = m.combat.sides[m.local_idx & 1];
  // Eight is the number of hand places written below, so a larger draw size could not be shown.
  const int32_t n = std::clamp(sf_app_HvCanvas_cus_draw, 5, 8);
  const int32_t folder = current_folder(rt);
  const int32_t slots = folder > 0 ? Folder_tip_ent(rt, folder) : 0;
  uint32_t used = side.fol_used_mask;
  std::vector<std::pair<int32_t, int32_t>> listed;
  for (int32_t k = 0; k < 8 && static_cast<int32_t>(listed.size()) < n; ++k) {
    const int32_t chip = entry_or_0(rt, sf_app_HvCanvas_cus_sel, k);
    const int32_t slot = k < length_of(rt, sf_app_HvCanvas_cus_tmp) ? elem(rt, sf_app_HvCanvas_cus_tmp, k) : -1;
    // A card that does not decode or whose slot lies outside 0..29 is dropped, and those after it
    // close the gap.
    if (decode_chip_entry(rt, chip) >= 0 && slot >= 0 && slot <= 29) listed.emplace_back(chip, slot);
  }
  // Compares folder slots, not chips, so two copies of one chip in different slots can both be
  // dealt.
  const auto listed_slot = [&](int32_t s) {
    return std::any_of(listed.begin(), listed.end(), [s](const auto& e) { return e.second == s; });
  };
  if (m.combat.custom_round == 1 && side.folder_f5 != 0 && folder > 0) {
    const int32_t s = std::clamp(Folder_reg_no(rt, folder), 0, 29);
    const int32_t chip = entry_or_0(rt, slots, s);
    if (((used >> s) & 1) == 0 && !listed_slot(s) && decode_chip_entry(rt, chip) >= 0 &&
        static_cast<int32_t>(listed.size()) < n)
      listed.emplace_back(chip, s);
  }
  // With n = 5, slots 3 and 4 listed and slot 0 used, this adds 1, 2 and 5.
  for (int32_t j = 0; j < 30 && static_cast<int32_t>(listed.size()) < n; ++j) {
    const int32_t chip = entry_or_0(rt, slots, j);
    if (((used >> j) & 1) == 0 && !listed_slot(j) && decode_chip_entry(rt, chip) >= 0) listed.emplace_back(chip, j);
  }
  // The shift relies on slots of 0..29, which each of the three sources keeps to.
  for (const auto& e : listed) used |= 1u << e.second;
  if (folder > 0) {
    write_folder_used_mask(rt, folder, used);
    int32_t unused = 0;
    for (int32_t j = 0; j < 30; ++j) unused += ((used >> j) & 1) == 0 ? 1 : 0;
    Folder_rest_cnt(rt, folder) = unused;
  }
  // Places beyond the dealt cards are overwritten too, so that nothing of an earlier hand remains.
  // Each array is checked for its own length.
  for (int32_t i = 0; i < 8; ++i) {
    const bool has = i < static_cast<int32_t>(listed.size());
    const size_t k = static_cast<size_t>(i);
    if (i < length_of(rt, sf_app_HvCanvas_cus_sel)) elem(rt, sf_app_HvCanvas_cus_sel, i) = has ? listed[k].first : -1;
    if (i < length_of(rt, sf_app_HvCanvas_cus_tmp)) elem(rt, sf_app_HvCanvas_cus_tmp, i) = has ? listed[k].second : -1;
    if (i < length_of(rt, sf_app_HvCanvas_cus_hand)) elem(rt, sf_app_HvCanvas_cus_hand, i) = has ? 1 : 0;
  }
  for (int32_t i = 0; i < std::min(5, length_of(rt, sf_app_HvCanvas_cus_pa)); ++i) elem(rt, sf_app_HvCanvas_cus_pa, i) = -1;
  for (int32_t i = 8; i < std::min(10, length_of(rt, sf_app_HvCanvas_cus_hand)); ++i)
    elem(rt, sf_app_HvCanvas_cus_hand, i) = 1;
  HvCanvas::TipSelCalc(rt, 0);
  if (listed.empty()) {
    sf_app_HvCanvas_cus_cur = 1;
    sf_app_HvCanvas_cus_area = 0;
  }
}

}  // namespace

void begin_custom_turn(DojaRuntime& rt, int32_t canvas) {
  PvpMatchState& m = pvp_match();
  VyrCombatState& c = m.combat;
  // Counted before deal_hand runs, which compares the number with 1 to find the first round.
  c.custom_round = static_cast<uint16_t>(c.custom_round + 1);
  m.phase = tovra::pvp::Phase::CUSTOM_SCREEN;
  c.custom_requested = c.ended_by_judge = 0;
  c.round_ticks = 0;
  m.committed = m.remote_commit_received = 0;
  m.custom_ticks = 0;
  m.cutscene_t = 0;
  c.custom_gauge = 0;
  c.sides[0].cus_gauge = c.sides[1].cus_gauge = 0;
  to_local_view(rt, m);
  // The checkpoint is taken with the local side loaded and before the custom screen touches
  // anything. commit_turn_and_begin_round goes back to it, so the dealt hand and the cursor work
  // below do not carry into combat; only the commits do.
  m.custom_combat = c;
  capture_game_statics(m.custom_statics);
  m.custom_heap.object_count = 0;
  tovra::pvp::capture_heap_image(rt, m.custom_heap, m.heap_watermark);
  m.custom_checkpoint_valid = 1;
  // The custom screen opens afresh.
  sf_app_HvCanvas_scene = 2;
  sf_app_HvCanvas_cas_cnt = 0;
  sf_app_HvCanvas_soul_cnt_cus = 0;
  sf_app_HvCanvas_pa_disp = 0;
  sf_app_HvCanvas_soul_tip = 0;
  sf_app_HvCanvas_cus_area = sf_app_HvCanvas_cus_cur = 0;
  sf_app_HvCanvas_cus_work_0 = sf_app_HvCanvas_cus_work_1 = sf_app_HvCanvas_cus_work_2 = 0;
  sf_app_HvCanvas_cus_work_3 = sf_app_HvCanvas_cus_work_4 = sf_app_HvCanvas_cus_work_5 = 0;
  sf_app_HvCanvas_cus_work_6 = 0;
  sf_app_HvCanvas_key_press = sf_app_HvCanvas_key_flags = 0;
  sf_app_HvCanvas_pa_no = -1;
  m.prev_custom_keys = static_cast<uint32_t>(rt.get_keypad_state());
  sf_app_Delv_muteki_cnt = sf_app_Delv_hide_cnt = sf_app_Delv_bind_cnt = 0;
  // The palette may still be the other side's from the last draw.
  if (sf_app_HvCanvas_delv > 0) switch_soul_palette(rt, sf_app_HvCanvas_soul_form);
  deal_hand(rt, m);
  if (canvas > 0) HvCanvas::bgmPlay(rt, 1, 22);
  tovra::reset_draw_commands();
}

void commit_turn_and_begin_round(DojaRuntime& rt, int32_t canvas) {
  (void)canvas;
  PvpMatchState& m = pvp_match();
  if (m.custom_checkpoint_valid) {
    // Drops what the custom screen did locally before either commit is applied. The flag is
    // cleared so that the checkpoint is used once.
    restore_battle_keeping_audio(rt, m.custom_combat, m.custom_statics, m.custom_heap);
    m.custom_checkpoint_valid = 0;
    m.soul_palette_loaded = -1;
  }
  const int l = m.local_idx & 1;
  tovra::CustomCommit commits[2] = {default_vyr_commit(), default_vyr_commit()};
  // Sorted by seat rather than by local and remote, so the loop applies side 0 before side 1
  // whichever of them is local.
  commits[l] = m.local_commit;
  commits[1 - l] = m.remote_commit;
  for (int side = 0; side < 2; ++side) {
    // The Soul code as the side could take it before the commit changes it.
    tovra::CustomCommit checked = commits[side];
    sanitize_vyr_commit(rt, m.combat.sides[side], checked);
    m.soul_codes[side] = soul_code(checked);
    apply_custom_commit(rt, side, commits[side]);
  }
  reset_round_rollback_buffers(rt);
  // Codes 1..6 start a form and 7 ends one; 0 asks for neither.
  const auto activates = [](uint8_t s) { return s >= 1 && s <= 6; };
  const bool activate = activates(m.soul_codes[0]) || activates(m.soul_codes[1]);
  const bool revert = m.soul_codes[0] == 7 || m.soul_codes[1] == 7;
  for (int side = 0; side < 2; ++side) {
    // When a cutscene is coming, a side with a code of its own does not get TipNext here. With
    // codes 3 and 0, only side 1 gets it; with 0 and 0, both do.
    if ((activate || revert) && m.soul_codes[side] != 0) continue;
    switch_to_side(rt, side);
    if (sf_app_HvCanvas_delv > 0) HvCanvas::TipNext(rt, sf_app_HvCanvas_delv);
    save_side_context(rt, side);
  }
  // An activation outranks a reversion: codes 2 and 7 play the cutscene from 1 with trance_revert
  // at 0. The reversion's own count starts at 100.
  if (activate) {
    m.trance_revert = 0;
    m.cutscene_t = 1;
    m.phase = tovra::pvp::Phase::TRANCE_CUTSCENE;
  } else if (revert) {
    m.trance_revert = 1;
    m.cutscene_t = 100;
    m.phase = tovra::pvp::Phase::TRANCE_CUTSCENE;
  } else {
    m.phase = tovra::pvp::Phase::ROUND_BANNER;
    m.banner_ticks = 0;
  }
  // The loop above may have left either side loaded.
  to_local_view(rt, m);
  tovra::reset_draw_commands();
}

bool finish_game(PvpMatchState& m, tovra::PvpSession& s) { return kSeries.finish(m, s); }

void award_local_win(PvpMatchState& m, tovra::PvpSession& s, MatchEnd reason) { kSeries.end_early(m, s, reason); }

void award_local_win_and_jingle(DojaRuntime& rt, MatchEnd reason) { kSeries.end_early_with_music(rt, pvp_match(), reason); }

void finish_game_and_jingle(DojaRuntime& rt, int32_t) { kSeries.finish_with_music(rt, pvp_match()); }

void advance_bo3_game(DojaRuntime& rt, PvpMatchState& m) { kSeries.advance(rt, m, sf_app_HvCanvas_mill); }

// Clears the combat state, builds the arena anew and opens its first custom turn. That order
// matters, because begin_custom_turn takes its checkpoint from the finished arena.
void start_next_bo3_game(DojaRuntime& rt, int32_t canvas) {
  PvpMatchState& m = pvp_match();
  const VyrSideContext& before = m.combat.sides[0];
  // Copied by value because before refers into m.combat, which is reset below.
  const int32_t last_form = before.soul_form, last_cnt = before.soul_cnt;
  const uint32_t last_mask = before.fol_used_mask;
  advance_bo3_game(rt, m);
  m.combat = VyrCombatState{};
  m.soul_palette_loaded = -1;
  m.custom_checkpoint_valid = 0;
  init_pvp_battle_arena(rt, canvas, &tovra::get_pvp_session());
  // Only with this fault switched on does side 0 carry its form, count and used chips over from
  // the last game.
  if (tovra::seeded_fault("bo3-keep-soul")) {
    VyrSideContext& s = m.combat.sides[0];
    s.soul_form = last_form;
    s.soul_cnt = last_cnt;
    s.fol_used_mask = last_mask;
  }
  begin_custom_turn(rt, canvas);
}

void end_pvp_session(DojaRuntime& rt, PvpMatchState& m, bool leave) {
  tovra::pvp::end_session_flags(rt, tovra::get_pvp_session(), leave);
  m.in_combat_tick = 0;
  kSeries.release_single_player(rt, m, sf_app_HvCanvas_bgm_reset, sf_app_HvCanvas_mill);
  // Cleared after the single-player state is released, so that a key from the battle does not act
  // in that game.
  sf_app_HvCanvas_key_press = 0;
  reset_match_round_state(m);
}

void cleanup_and_restore_singleplayer(DojaRuntime& rt, bool leave) {
  PvpMatchState& m = pvp_match();
  m.soul_palette_loaded = -1;
  m.custom_checkpoint_valid = 0;
  end_pvp_session(rt, m, leave);
  // These references name arrays of the battle's heap. load_side_context writes through a positive
  // one, and once the single-player heap is back the same number could name another object.
  m.combat.sides[0].dell_time_ref = m.combat.sides[1].dell_time_ref = 0;
}

}  // namespace vyr::VYR_NS::pvp
