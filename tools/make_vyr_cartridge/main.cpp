// make_vyr_cartridge <out-dir>: writes the four forms of the second game's
// synthetic cartridge, <out-dir>/installed/assets/...,
// <out-dir>/fresh/assets/..., <out-dir>/saved/assets/... and the
// verification suites' <out-dir>/suites/assets/... (see
// tools/fixtures/vyr_cartridge.h).
#include <cstdio>
#include <exception>
#include <string>

#include "tools/fixtures/vyr_cartridge.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_vyr_cartridge <out-dir>\n");
    return 2;
  }
  namespace cart = tovra::fixtures::vyr_cartridge;
  const std::string out = argv[1];
  try {
    if (!cart::write(cart::Form::Installed, out + "/installed") || !cart::write(cart::Form::Fresh, out + "/fresh") ||
        !cart::write(cart::Form::Saved, out + "/saved") || !cart::write(cart::Form::Suites, out + "/suites")) {
      std::fprintf(stderr, "make_vyr_cartridge: cannot write under %s\n", out.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_vyr_cartridge: %s\n", e.what());
    return 1;
  }
  return 0;
}
