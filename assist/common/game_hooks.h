// The field, gauge, touch and per-frame hooks, written once over a game
// binding G (assist/qeb/binding.h, assist/vyr/binding.h) that names the
// game's statics and methods; each game build instantiates it once, so every
// build has its own carries, passthrough flag and name cache.
//
// G provides: kRows and kWildBoss[kRows][2] (unlock chapter, boss number);
// int32_t& statics scene, map_no, move_cnt, chapter, teki_pt, map_x, map_y,
// map_sp, mes_no, warp_cnt, warp_flg, warp_wait, hp, now_hp, max_hp,
// over_flg, cus_gage, cur_area, cur_no, key_bits, max_sel, sel_cnt; the
// references ex_lv, map_data, data_table; move_chack(rt, canvas, dx, dy) and
// data_open(rt, block); custom_idle(), selectable(rt, slot), lower_button(),
// third_button().
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "assist/common/rules.h"
#include "games/common/jio.h"
#include "games/common/keys.h"
#include "host/config/host_settings.h"
#include "runtime/doja_runtime.h"
#include "runtime/online_battle.h"
#include "runtime/text_encoding.h"

namespace tovra::assist {

// An int array static's element, or `fallback` when the array is absent or
// the index outside it; never throws.
inline bool int_element(DojaRuntime& rt, int32_t array, int64_t i, int32_t& out) {
  if (array <= 0 || static_cast<uint64_t>(array) >= rt.object_count()) return false;
  const HeapObject& o = rt.heap[static_cast<size_t>(array)];
  if (i < 0 || static_cast<uint64_t>(i) >= o.ints.size()) return false;
  out = o.ints[static_cast<size_t>(i)];
  return true;
}

inline constexpr int32_t kSceneBattle = 1;
inline constexpr int32_t kSceneNetMap = 3;

template <class G>
struct GameHooks {
  // The remainder of the scaled walking steps, 0..99.
  static inline int32_t walk_carry = 0;
  // Set while the intercept runs the game's own step inside its walk.
  static inline bool passthrough = false;
  static inline GaugeCarry gauge;
  static inline std::unordered_map<int32_t, std::string> boss_names;

  static bool has_wild_boss(int32_t map) { return map >= 0 && map < G::kRows && G::kWildBoss[map][0] < 99; }

  static bool encounter_gate(DojaRuntime& rt, int32_t threshold, int32_t walked) {
    if (!assist_active(rt)) return threshold < walked;
    const AssistSettings& a = get_assist_settings(rt);
    if (a.encounter_rate_pct <= 0 || (a.wild_boss_only && !has_wild_boss(G::map_no()))) {
      G::move_cnt() = 0;
      return false;
    }
    return scaled_encounter(threshold, walked, a.encounter_rate_pct);
  }

  static int32_t ex_boss_tier(DojaRuntime& rt, int32_t boss) {
    const int32_t tier = get_assist_settings(rt).ex_boss_tier;
    if (tier >= 0) return std::min(tier, 3);
    int32_t v = 0;
    if (!int_element(rt, G::ex_lv(), boss, v)) return 0;
    return std::clamp(v, 0, 3);
  }

  static void spawn_wild_boss(DojaRuntime& rt, int32_t& boss, int32_t draw) {
    if (!assist_active(rt)) return;
    const AssistSettings& a = get_assist_settings(rt);
    const int32_t map = G::map_no();
    bool force = a.wild_boss_only && has_wild_boss(map);
    if (!force) {
      if (boss >= 0 && a.ex_boss_tier >= 0) {
        G::teki_pt() = 300 + 4 * boss + std::min(a.ex_boss_tier, 3);
        return;
      }
      force = a.show_ex_boss == 2 && boss < 0 && draw == 0 && has_wild_boss(map);
    }
    if (!force) return;
    const int32_t b = G::kWildBoss[map][1];
    boss = b;
    G::teki_pt() = 300 + 4 * b + ex_boss_tier(rt, b);
  }

  // The first enemy's name of an enemy group, read once from data blocks 31
  // (16 bytes a group, three 4-byte enemy entries from byte 4) and 29 (16
  // bytes an enemy, a zero-padded Shift_JIS name).
  static std::string resolve_boss_name(DojaRuntime& rt, int32_t group, int32_t boss) {
    if (auto it = boss_names.find(group); it != boss_names.end()) return it->second;
    std::string fallback = "Boss#" + std::to_string(boss);
    if (G::data_table() == 0 || online_battle_owns_game()) return fallback;
    std::string name;
    try {
      const int32_t in = G::data_open(rt, 31);
      if (in > 0) {
        const int32_t rec = new_byte_array(rt, 16);
        games::skip(rt, in, static_cast<int64_t>(group) * 16);
        games::read_array(rt, in, rec);
        games::close_input(rt, in);
        for (int32_t i = 0; i < 3; ++i) {
          const int32_t v = games::be32(rt, rec, 4 * i + 4);
          if (v == 0) continue;
          const int32_t names = G::data_open(rt, 29);
          if (names > 0) {
            const int32_t buf = new_byte_array(rt, 16);
            games::skip(rt, names, static_cast<int64_t>(v & 0xFF) * 16);
            games::read_array(rt, names, buf);
            games::close_input(rt, names);
            const auto& bytes = rt.get(buf).bytes;
            size_t n = 0;
            while (n < bytes.size() && bytes[n] != 0) ++n;
            if (n > 0) name = decode_game_text(rt, reinterpret_cast<const uint8_t*>(bytes.data()), n);
          }
          break;
        }
      }
    } catch (const JavaException&) {
      name.clear();
    }
    if (name.empty()) name = fallback;
    boss_names[group] = name;
    return name;
  }

  // Restores the walking statics and the flag on every way out of the walk.
  struct ScopeRestoreMoveStatics {
    int32_t x = G::map_x(), y = G::map_y(), sp = G::map_sp();
    ScopeRestoreMoveStatics() { passthrough = true; }
    ~ScopeRestoreMoveStatics() {
      G::map_x() = x;
      G::map_y() = y;
      G::map_sp() = sp;
      passthrough = false;
    }
  };

  // Whether the walk stops on the tile it has reached: a special tile, a warp
  // tile's trigger zone, or the first step off a warp tile.
  static bool stops_here(DojaRuntime& rt) {
    const int32_t x = G::map_x(), y = G::map_y();
    if (G::map_data() <= 0 || x < 0 || y + 5 < 0) return false;
    int32_t v = 0;
    if (!int_element(rt, G::map_data(), static_cast<int64_t>(x / 30) + static_cast<int64_t>((y + 5) / 30) * 24, v))
      return false;
    if ((v & 0x80) != 0 && G::warp_cnt() == 0) return true;
    if (v >= 7 && v <= 10) {
      const int32_t mx = x % 30, my = (y + 8) % 30;
      return G::warp_flg() == 0 && mx >= 9 && mx <= 21 && my >= 9 && my <= 21;
    }
    return G::warp_flg() != 0 && G::warp_wait() == 0;
  }

  static int32_t move_intercept(DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy) {
    if (passthrough || !assist_active(rt)) return -1;
    const int32_t pct = get_assist_settings(rt).run_speed_pct;
    if (pct == 100 || std::abs(dx) + std::abs(dy) != 1) return -1;
    const int32_t q = scaled_walk(walk_carry, G::map_sp(), pct);
    if (q <= 0) return 0;
    ScopeRestoreMoveStatics keep;
    int32_t moved = 0;
    do {
      const int32_t step = std::min(q - moved, 5);
      G::map_sp() = step;
      int32_t r = G::move_chack(rt, canvas, dx, dy);
      if (r == 0 && step > 1) {
        G::map_sp() = 1;
        r = G::move_chack(rt, canvas, dx, dy);
      }
      if (r <= 0) break;
      G::map_x() += r * dx;
      G::map_y() += r * dy;
      moved += r;
      if (G::mes_no() > 0) break;
      if (stops_here(rt)) break;
    } while (moved < q);
    return moved;
  }

  static void auto_full_hp(DojaRuntime& rt) {
    if (!assist_active(rt) || !get_assist_settings(rt).auto_full_hp) return;
    if (G::scene() == kSceneBattle || G::over_flg() != 0 || G::hp() <= 0 || G::max_hp() <= 0) return;
    G::hp() = G::max_hp();
    G::now_hp() = G::max_hp();
  }

  static int32_t scale_item_zenny(DojaRuntime& rt, int32_t kind, int32_t take, int32_t amount) {
    if (kind != 1 || take != 0 || amount <= 0 || G::scene() == kSceneBattle || !assist_active(rt)) return amount;
    return scaled_zenny(amount, get_assist_settings(rt).zenny_rate_pct);
  }

  static int32_t scale_custom_gauge(DojaRuntime& rt, int32_t step) {
    if (!assist_active(rt)) return step;
    const int32_t pct = get_assist_settings(rt).custom_gauge_pct;
    if (pct == 100) return step;
    return scaled_gauge_step(gauge, G::cus_gage(), step, pct);
  }

  static void custom_screen_touch(DojaRuntime& rt) {
    if (rt.tap_frames <= 0) return;
    rt.tap_frames = 0;
    if (!G::custom_idle()) return;
    TapState s;
    s.x = rt.tap_x;
    s.y = rt.tap_y;
    s.max_sel = G::max_sel();
    s.sel_cnt = G::sel_cnt();
    const int32_t slot = tap_grid_slot(s.x, s.y);
    s.slot_selectable = slot >= 0 && G::selectable(rt, slot);
    s.lower_button = G::lower_button();
    s.third_button = G::third_button();
    const TapAction act = custom_tap(s);
    if (act.area >= 0) G::cur_area() = act.area;
    if (act.slot >= 0) G::cur_no() = act.slot;
    if (act.select) G::key_bits() |= games::keys::kSelect;
    if (act.soft1) G::key_bits() |= games::keys::kSoft1;
  }

  // The encounter options on the net map and the boss-radar line of one frame.
  static void field_frame(DojaRuntime& rt, AssistStatus& hud) {
    if (G::scene() != kSceneNetMap || !assist_active(rt)) return;
    const AssistSettings& a = get_assist_settings(rt);
    const int32_t map = G::map_no();
    const bool boss_map = has_wild_boss(map);
    if (a.encounter_rate_pct <= 0 || (a.wild_boss_only && !boss_map)) G::move_cnt() = 0;
    if (a.show_ex_boss <= 0 && !a.wild_boss_only) return;
    RadarInput in;
    in.stealth = a.wild_boss_only;
    in.show_ex_boss = a.show_ex_boss;
    in.has_boss = boss_map;
    in.chapter = G::chapter();
    if (boss_map) {
      const int32_t b = G::kWildBoss[map][1];
      in.unlock_chapter = G::kWildBoss[map][0];
      in.name = resolve_boss_name(rt, 300 + 4 * b + ex_boss_tier(rt, b), b);
    }
    radar_line(in, hud.status_text, hud.status_colour);
  }
};

}  // namespace tovra::assist
