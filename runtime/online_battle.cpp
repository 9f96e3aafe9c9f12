/*
 * Defines the one hook table, all null until something fills it.
 */
#include "runtime/online_battle.h"

namespace tovra {

constinit OnlineBattleHooks online_battle_hooks;

}  // namespace tovra
