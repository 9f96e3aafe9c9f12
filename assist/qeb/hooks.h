// The first game's assist hooks, one copy per build.
#pragma once

// Each fills in the assist entries of its build's table of hooks: the
// program that links the assists calls it before the game runs.
namespace qeb::jp {
void install_assist_hooks();
}
namespace qeb::en {
void install_assist_hooks();
}
