// The first game booted on the generated cartridge with a battle started and
// two sides built from the one navi: the arena that the combat-tick tests
// and the rollback benchmark play on. Include it after QEB_BUILD_EN is set.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "games/common/jio.h"
#include "games/common/pass_through.h"
#include "games/qeb/classes.h"
#include "games/qeb/methods.h"
#include "games/qeb/shell/main_loop.h"
#include "games/qeb/statics.h"
#include "platform/platform.h"
#include "pvp/qeb/combat.h"
#include "runtime/doja_runtime.h"
#include "runtime/java_random.h"

namespace qeb_pvp_test::QEB_NS {

using namespace qeb;
using namespace qeb::QEB_NS;
using namespace qeb::QEB_NS::pvp;
using tovra::DojaRuntime;
using tovra::games::at;

inline constexpr uint32_t kLeft = 1u << 16, kUp = 1u << 17, kRight = 1u << 18, kDown = 1u << 19;
inline constexpr uint32_t kSelect = 1u << 20, kSoft1 = 1u << 21, kSoft2 = 1u << 22;
inline constexpr uint32_t kBuster = 1u << 7;

// A probe that keeps every pass-through value; nothing is recorded.
class DataStandIn : public tovra::games::HookProbe {
 public:
  DataStandIn(DojaRuntime&, int32_t&) { tovra::games::set_hook_probe(this); }
  ~DataStandIn() override { tovra::games::set_hook_probe(nullptr); }
  bool hook(const char*, const char*, int64_t&) override { return false; }
};

// A copy of an int array (or an array of int arrays) as a new object.
inline int32_t copy_array(DojaRuntime& rt, int32_t src) {
  if (src <= 0) return 0;
  const int32_t n = static_cast<int32_t>(tovra::array_length(rt, src));
  const int32_t out = tovra::new_int_array(rt, n);
  rt.get(out).kind = rt.get(src).kind;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = at(rt, src, i);
    // Rows of a table are copied too, so the two sides share no object.
    const bool row = v > 0 && rt.get(src).kind == tovra::ObjectKind::RefArray;
    at(rt, out, i) = row ? copy_array(rt, v) : v;
  }
  return out;
}

struct Arena {
  DojaRuntime rt;
  int32_t canvas = 0;
  DataStandIn stand_in{rt, canvas};
  std::string sav_dir;

  explicit Arena(const std::string& cartridge, uint32_t seed = 0x13579bdf, int32_t group = 2) {
    restore_game_statics(tovra::StaticsSnapshot(kStaticSlotCount, 0));
    rt.fast_forward = 1;
    sav_dir = tovra::platform::make_private_temp_dir("pvparena");
    rt.jar_path = cartridge + "/bin/QeB.jar";
    rt.sp_path = cartridge + "/sp/QeB.sp";
    rt.sav_path = sav_dir + "/QeB.sp.sav";
    tovra::platform::read_file(rt.sp_path, rt.scratchpad);
    rt.data_offset = 0;
    tovra::create_standard_objects(rt);
    HvCanvas::clinit(rt);
    canvas = tovra::new_object(rt, kClass_HvCanvas, kFields_HvCanvas, 0);
    HvCanvas::init(rt, canvas);
    main_loop::setup(rt, canvas);
    rt.get(sf_app_HvCanvas_rnd).seed = static_cast<int64_t>(tovra::java::Random(7).raw_seed());
    sf_app_HvCanvas_scene = 3;
    sf_app_HvCanvas_ivent_flg = -1;
    sf_app_HvCanvas_now_hp = 300;
    sf_app_HvCanvas_max_hp = 300;
    const uint64_t before_battle = rt.object_count();
    HvCanvas::BattleInit(rt, canvas, group);
    // The custom screen's readiness flags, which the tick keeps.
    if (sf_app_HvCanvas_cus_ok <= 0) sf_app_HvCanvas_cus_ok = tovra::new_int_array(rt, 2);
    build_sides(seed);
    install_hit_hook();
    // Everything a combat turn can change lies from here on.
    m().heap_watermark = std::min<uint64_t>(before_battle, lowest_battle_reference());
  }
  ~Arena() { tovra::platform::remove_tree(sav_dir); }

  PvpMatchState& m() { return pvp_match(); }
  CombatState& c() { return pvp_match().combat; }

  void build_sides(uint32_t seed) {
    PvpMatchState& mm = m();
    mm.combat = CombatState{};
    mm.match_seed = seed;
    mm.local_idx = 0;
    mm.in_combat_tick = 0;
    mm.active_side = 0;
    mm.current_ata = 0;
    mm.round_start_turn = 0;
    init_sound_dedup_slots(mm.sound_dedup, tovra::pvp::kRollbackSlotCount);
    for (RollbackSlot& slot : mm.rollback_slots) slot = RollbackSlot{};
    mm.tray_tips[0] = -1;
    std::fill(std::begin(mm.tray_tips), std::end(mm.tray_tips), -1);
    std::fill(std::begin(mm.tray_flags), std::end(mm.tray_flags), 0);
    mm.local_permanently_consumed_mask = 0;
    const int32_t folder0 = at(rt, sf_app_HvCanvas_folder, 0);
    save_side_context(rt, 0);
    // Side 1: its own navi, attack objects, arrays and folder.
    const int32_t delv = tovra::new_object(rt, kClass_Delv, kFields_Delv, 0);
    Delv::init(rt, delv);
    const int32_t ata = tovra::new_ref_array(rt, 30);
    for (int32_t i = 0; i < 30; ++i) {
      const int32_t a = tovra::new_object(rt, kClass_Ata, kFields_Ata, 0);
      Ata::init(rt, a, i);
      at(rt, ata, i) = a;
    }
    const int32_t folder = tovra::new_object(rt, kClass_Folder, kFields_Folder, 0);
    for (int32_t f = 0; f < kFields_Folder; ++f) *tovra::field_i32(rt, folder, f) = *tovra::field_i32(rt, folder0, f);
    Folder_ent(rt, folder) = copy_array(rt, Folder_ent(rt, folder0));
    Folder_dealt(rt, folder) = copy_array(rt, Folder_dealt(rt, folder0));
    sf_app_HvCanvas_delv = delv;
    sf_app_HvCanvas_ata = ata;
    sf_app_HvCanvas_tip_tbl = copy_array(rt, sf_app_HvCanvas_tip_tbl);
    sf_app_HvCanvas_part_cnt = copy_array(rt, sf_app_HvCanvas_part_cnt);
    sf_app_Delv_atk_bonus = copy_array(rt, sf_app_Delv_atk_bonus);
    sf_app_Delv_delv_pose_a = copy_array(rt, sf_app_Delv_delv_pose_a);
    sf_app_Delv_delv_pose_b = copy_array(rt, sf_app_Delv_delv_pose_b);
    sf_app_Delv_delv_pose = copy_array(rt, sf_app_Delv_delv_pose);
    HvCanvas::DelvInit(rt, delv);
    at(rt, sf_app_HvCanvas_folder, 0) = folder;
    save_side_context(rt, 1);
    at(rt, sf_app_HvCanvas_folder, 0) = folder0;
    for (SideContext& s : mm.combat.sides) {
      s.max_hp = 300;
      s.hp = 300;
      s.pos_x = s.prev_pos_x = 1;
      s.pos_y = s.prev_pos_y = 1;
      s.own_cus_sp = 1;
    }
    mm.combat.custom_round = 1;
    mm.combat.board_orient = 0;
    ensure_board_orient(rt, 0);
    load_side_context(rt, 0);
    sync_opponent_as_enemy(rt, 0);
  }

  uint64_t lowest_battle_reference() {
    uint64_t low = rt.object_count();
    auto note = [&](int32_t r) {
      if (r > 0) low = std::min<uint64_t>(low, static_cast<uint64_t>(r));
    };
    note(sf_app_HvCanvas_panel);
    note(sf_app_HvCanvas_okimono);
    note(sf_app_HvCanvas_ene);
    note(sf_app_HvCanvas_rnd);
    note(sf_app_HvCanvas_wana_pow);
    note(sf_app_HvCanvas_folder);
    note(sf_app_HvCanvas_cus_sel);
    note(sf_app_HvCanvas_cus_tip);
    if (tovra::array_length(rt, sf_app_HvCanvas_tip) > 131) note(at(rt, sf_app_HvCanvas_tip, 131));
    for (const SideContext& s : c().sides) {
      for (int32_t r : {s.delv, s.ata, s.folder, s.chip_table, s.navi_param, s.atk_plus, s.pose_a, s.pose_b, s.act_tbl})
        note(r);
      if (s.folder > 0) {
        note(Folder_ent(rt, s.folder));
        note(Folder_dealt(rt, s.folder));
      }
    }
    return std::max<uint64_t>(low, 1);
  }

  // The chip id of folder slot p of a side's folder.
  int32_t folder_chip(int side, int32_t p) {
    const int32_t f = c().sides[side].folder;
    const int32_t e = at(rt, Folder_ent(rt, f), p);
    return (at(rt, sf_app_HvCanvas_tip_tbl, e) >> 8) & 0xFF;
  }
  // What sets one fighter apart from the other; the built sides share the
  // defaults, which would hide a rule that reads the wrong side's value.
  struct Fighter {
    int32_t gauge_speed = 1;    // its own custom-gauge speed
    int32_t invincible = 0;     // invincibility ticks left
    int32_t guard = 0;          // guard kind, 0 none
    int32_t guard_power = 60;   // the power of the guard's answer
    int32_t counter_power = 0;  // the substitute's counterattack, 0 the default
  };
  void set_fighter(int side, const Fighter& f) {
    SideContext& s = c().sides[side];
    s.own_cus_sp = f.gauge_speed;
    s.muteki = f.invincible;
    s.tf_power_tbl[0] = f.counter_power;
    s.han = f.guard;
    s.aura_ata = f.guard > 0 ? 4 : -1;
    if (f.guard > 0) {
      const int32_t g = at(rt, s.ata, 4);
      Ata_layer(rt, g) = 1;
      Ata_id(rt, g) = 23;
      Ata_power(rt, g) = f.guard_power;
    }
  }

  int32_t tip(int32_t id) { return at(rt, sf_app_HvCanvas_tip, id); }
  // The technique record of a chip.
  int32_t waza_of(int32_t id) { return at(rt, sf_app_HvCanvas_tbl_d, Tip_waza_no(rt, tip(id))); }
  // Makes chip `id` a time-freeze chip of `length` frames.
  void make_freeze_chip(int32_t id, int32_t length) { TblRec_dim(rt, waza_of(id)) = length; }

  // A commit of the given chip ids (at most 9).
  static tovra::CustomCommit commit_of(const std::vector<int32_t>& ids) {
    tovra::CustomCommit k{};
    k.bytes[0] = static_cast<uint8_t>(static_cast<int8_t>(static_cast<int>(ids.size()) - 1));
    k.bytes[1] = 5;
    k.single = -1;
    for (int i = 0; i < 9; ++i) k.values[i] = i < static_cast<int>(ids.size()) ? static_cast<int16_t>(ids[i]) : -1;
    return k;
  }
  void give_hand(int side, const std::vector<int32_t>& ids) {
    ensure_board_orient(rt, side);
    apply_custom_commit(rt, side, commit_of(ids));
    ensure_board_orient(rt, 0);
  }

  void tick(uint32_t in0, uint32_t in1) { step_combat_tick(rt, canvas, in0, in1); }
};

// Bot keys: moves, chips, buster holds and releases, now and then a soft key.
struct Bot {
  std::mt19937 rng;
  uint32_t held = 0;
  explicit Bot(uint32_t seed) : rng(seed) {}
  uint32_t next() {
    const uint32_t r = rng() % 100;
    uint32_t k = held & kBuster;
    if (r < 10) k = 0;
    else if (r < 22) k = kBuster;
    else if (r < 30) k |= kSelect;
    else if (r < 36) k |= kUp;
    else if (r < 42) k |= kDown;
    else if (r < 46) k |= kLeft;
    else if (r < 50) k |= kRight;
    else if (r < 51) k |= kSoft1;
    held = k;
    return k;
  }
};

// FNV-1a over 32-bit words.
struct Digest {
  uint32_t h = 2166136261u;
  void word(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 16777619u;
    }
  }
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 16777619u;
    }
  }
};

// Every static and every object of the heap, the sound queues, the frame
// clock and the music aside (they pass through a restore unchanged).
inline uint32_t full_digest(DojaRuntime& rt) {
  tovra::StaticsSnapshot s;
  capture_game_statics(s);
  const int skip_slots[] = {slot_HvCanvas_mill, slot_HvCanvas_win_mill, slot_HvCanvas_snd_lv, slot_HvCanvas_bgm_reset,
                            slot_HvCanvas_now_bgm};
  for (int sl : skip_slots) s[static_cast<size_t>(sl)] = 0;
  Digest d;
  d.bytes(s.data(), s.size() * sizeof(int64_t));
  const int32_t skip_objects[] = {sf_app_HvCanvas_m_audio, sf_app_HvCanvas_ch_cnt, sf_app_HvCanvas_ch_pri,
                                  sf_app_HvCanvas_ch_se, sf_app_HvCanvas_se_no, sf_app_HvCanvas_se_pri};
  d.word(static_cast<uint32_t>(rt.heap.size()));
  for (size_t i = 1; i < rt.heap.size(); ++i) {
    if (std::find(std::begin(skip_objects), std::end(skip_objects), static_cast<int32_t>(i)) != std::end(skip_objects))
      continue;
    const tovra::HeapObject& o = rt.heap[i];
    d.word(static_cast<uint32_t>(o.kind));
    d.bytes(o.ints.data(), o.ints.size() * sizeof(int32_t));
    d.bytes(o.longs.data(), o.longs.size() * sizeof(int64_t));
    d.bytes(o.bytes.data(), o.bytes.size());
    d.bytes(o.text.data(), o.text.size());
    d.word(static_cast<uint32_t>(o.seed));
    d.word(static_cast<uint32_t>(o.seed >> 32));
  }
  return d.h;
}

// The combat record field by field (its padding left out).
inline uint32_t combat_digest(const CombatState& c) {
  Digest d;
  for (const SideContext& s : c.sides) d.bytes(&s, offsetof(SideContext, nondim_ticks) + 1);
  for (const TfRecord& r : c.tf) d.bytes(&r, sizeof r);
  for (const TfSavedAction& a : c.tf_saved) {
    d.word(a.saved);
    d.word(a.hitstun);
    d.bytes(&a.joutai, sizeof a - offsetof(TfSavedAction, joutai));
  }
  for (int32_t v : {c.board_orient, c.tf_side, int32_t{c.tf_run_side}, int32_t{c.tf_prev_side}, int32_t{c.tf_ticks},
                    int32_t{c.tf_unwind}, int32_t{c.tf_unwind_ticks}, static_cast<int32_t>(c.combat_turn),
                    int32_t{c.custom_round}, c.shared_cus_sp, int32_t{c.custom_requested}, c.winner, c.damage_dealt[0],
                    c.damage_dealt[1], int32_t{c.final_turn_ticks_left}, int32_t{c.ended_by_judge}})
    d.word(static_cast<uint32_t>(v));
  return d.h;
}

}  // namespace qeb_pvp_test::QEB_NS
