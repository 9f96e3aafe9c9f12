#include "verify/qeb/match_fixtures.h"

#include <algorithm>
#include <memory>

#include "games/qeb/statics.h"
#include "pvp/qeb/combat.h"
#include "pvp/qeb/driver.h"

namespace qeb::QEB_NS::verify {

using namespace qeb::QEB_NS::pvp;

int32_t& witness(Witness w) {
  static int32_t table[static_cast<int>(Witness::Count)] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                             -1, -1, -1, -1, -1, -1, -1};
  return table[static_cast<int>(w)];
}

int32_t witness_or_2(Witness w) {
  const int32_t id = witness(w);
  return id < 1 ? 2 : id;
}

void restore_single_player_checkpoint(const SuiteContext& ctx) {
  tovra::pvp::restore_runtime_checkpoint(ctx.rt, ctx.checkpoint);
  restore_game_statics(ctx.statics);
}

void replace_match_record() {
  // The record holds 128 slots of snapshots: too large for the stack.
  auto fresh = std::make_unique<PvpMatchState>();
  pvp_match() = std::move(*fresh);
}

void clear_rollback_slots() {
  for (RollbackSlot& s : pvp_match().rollback_slots) s.turn = tovra::pvp::kEmptyTurn;
}

void setup_test_match(const SuiteContext& ctx, int32_t hp0, int32_t hp1, int32_t third_level0, int32_t third_level1,
                      int32_t first_level) {
  DojaRuntime& rt = ctx.rt;
  restore_single_player_checkpoint(ctx);
  replace_match_record();
  PvpMatchState& m = pvp_match();
  m.local_idx = 0;
  m.match_seed = tovra::pvp::kDefaultMatchSeed;
  m.phase = Phase::COMBAT;
  for (int i = 0; i < 2; ++i) {
    FighterBuild b;
    b.name = i == 0 ? "TEST_P0" : "TEST_P1";
    b.hp = 500;
    b.level[0] = std::clamp(first_level, 1, 5);
    b.level[1] = 5;
    b.level[2] = (i == 0 ? third_level0 : third_level1) & 0xFF;
    b.navi_chip_flag = 0;
    b.navi_chip = 0;
    b.parts.fill(0);
    b.folder.fill(512);
    m.builds[1 + i] = b;
  }
  init_pvp_battle_arena(rt, ctx.canvas);
  for (int i = 0; i < 2; ++i) {
    load_side_context(rt, i);
    sf_app_Delv_hp = i == 0 ? hp0 : hp1;
    sf_app_HvCanvas_now_hp = i == 0 ? hp0 : hp1;
    save_side_context(rt, i);
  }
  if (m.combat.board_orient != 0) {
    mirror_board(rt);
    m.combat.board_orient = 0;
  }
  sf_app_HvCanvas_cus_gage = 0;
  sf_app_HvCanvas_scene = 1;
  sf_app_HvCanvas_stop_cnt = 0;
  sf_app_HvCanvas_stop_len = 0;
}

void test_give_side_chips(const SuiteContext& ctx, int side, const std::vector<int32_t>& chips) {
  const int n = static_cast<int>(std::min<size_t>(chips.size(), 9));
  tovra::CustomCommit c;
  c.round = 1;
  c.bytes[0] = static_cast<uint8_t>(n - 1);
  c.bytes[1] = 5;
  c.bytes[2] = 0;
  c.bytes[3] = 0;
  c.single = -1;
  for (int i = 0; i < 9; ++i) c.values[i] = -1;
  for (int i = 0; i < n; ++i) c.values[n - 1 - i] = static_cast<int16_t>(chips[i]);
  c.word = 0;
  PvpMatchState& m = pvp_match();
  if (m.combat.board_orient != side) {
    mirror_board(ctx.rt);
    m.combat.board_orient = side;
  }
  apply_custom_commit(ctx.rt, side, c);
  if (m.combat.board_orient != 0) {
    mirror_board(ctx.rt);
    m.combat.board_orient = 0;
  }
}

uint32_t lcg_test_input(uint32_t turn, uint32_t side) {
  const uint32_t x = turn * 1103515245u + side * 0x3039u + 0x9E3779B9u;
  uint32_t keys = 0;
  if ((x & (1u << 18)) == 0 && turn % 5 == 0) keys |= 1u << (16 + ((x >> 16) & 7));
  if ((x & 0x700000u) == 0) keys |= 1u << 20;
  if ((x & 0x3000000u) != 0) keys |= 1u << 11;
  return keys;
}

uint16_t commit_round_key() {
  return round_key(pvp_match());
}

tovra::CustomCommit empty_commit(uint16_t round) {
  tovra::CustomCommit c;
  c.round = round;
  c.bytes[0] = 255;
  c.bytes[1] = 5;
  c.bytes[2] = 0;
  c.bytes[3] = 0;
  c.single = static_cast<int16_t>(0xFFFF);
  for (int16_t& v : c.values) v = static_cast<int16_t>(0xFFFF);
  c.word = 0;
  return c;
}

void push_scripted_key(DojaRuntime& rt, int32_t frame, int32_t key) { rt.scripted_keys.push_back({frame, frame, key}); }

void push_scripted_key_range(DojaRuntime& rt, int32_t first, int32_t last, int32_t key) {
  rt.scripted_keys.push_back({first, std::max(first, last), key});
}

}  // namespace qeb::QEB_NS::verify
