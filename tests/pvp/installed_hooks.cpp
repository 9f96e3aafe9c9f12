// The online battles here run with the assist hooks in each build's table of
// hooks, as the shipped programs do (they stay inert while a match runs).
#include "assist/qeb/hooks.h"

namespace {
const bool kInstalled = (qeb::jp::install_assist_hooks(), qeb::en::install_assist_hooks(), true);
}  // namespace
