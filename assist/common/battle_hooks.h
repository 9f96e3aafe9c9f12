// The battle hooks that both games and all four builds share: one function
// each, called through the per-game hook names of games/<game>/hooks.h.
#pragma once
#include <cstdint>

namespace tovra {
class DojaRuntime;
}

namespace tovra::assist {

// The player's plain Buster shot (kind 0, set up in mode 0): its power field
// times buster_mult.
void scale_buster_power(DojaRuntime& rt, int32_t ata, int32_t kind, int32_t mode);
int32_t scale_damage_taken(DojaRuntime& rt, int32_t damage);
int32_t scale_enemy_zenny(DojaRuntime& rt, int32_t type, int32_t amount);
bool force_chip_drop(DojaRuntime& rt);
bool always_escape(DojaRuntime& rt);
bool force_s_rank(DojaRuntime& rt);
// The Buster multiplier in effect: buster_mult while the assists act, else 1.
int32_t buster_mult_in_effect(DojaRuntime& rt);

// The attack object's power field.
inline constexpr int32_t kAtaPowField = 10;

}  // namespace tovra::assist
