// The first game's verification suites, one copy per build.
#pragma once

// install_self_test_suites makes the build run the assist and autosave
// suites when asked to; install_pvp_suites makes its online battle driver
// run the battle suites when the runtime's battle-suite flag is set.
namespace qeb::jp::verify {
void install_self_test_suites();
void install_pvp_suites();
}
namespace qeb::en::verify {
void install_self_test_suites();
void install_pvp_suites();
}
