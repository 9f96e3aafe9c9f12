// This program tests the assist hooks as the shipped programs run them: each
// build's table of hooks holds them from start-up on.
#include "assist/qeb/hooks.h"
#include "assist/vyr/hooks.h"

namespace {
const bool kInstalled = (qeb::jp::install_assist_hooks(), qeb::en::install_assist_hooks(),
                         vyr::jp::install_assist_hooks(), vyr::en::install_assist_hooks(), true);
}  // namespace
