// make_qeb_cartridge <out-dir>: writes the three forms of the first game's
// synthetic cartridge, <out-dir>/installed/assets/...,
// <out-dir>/fresh/assets/... and <out-dir>/suites/assets/... (see
// tools/fixtures/qeb_cartridge.h).
#include <cstdio>
#include <exception>
#include <string>

#include "tools/fixtures/qeb_cartridge.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_qeb_cartridge <out-dir>\n");
    // Exit code 2 means a wrong argument count; 1 means that writing failed.
    return 2;
  }
  using tovra::fixtures::qeb_cartridge::Form;
  const std::string out = argv[1];
  try {
    // The || chain stops at the first form that fails: if Fresh cannot be written, Suites is not
    // tried, and what Installed wrote stays on disk.
    if (!tovra::fixtures::qeb_cartridge::write(Form::Installed, out + "/installed") ||
        !tovra::fixtures::qeb_cartridge::write(Form::Fresh, out + "/fresh") ||
        !tovra::fixtures::qeb_cartridge::write(Form::Suites, out + "/suites")) {
      std::fprintf(stderr, "make_qeb_cartridge: cannot write under %s\n", out.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    // Uncaught, an exception would end in std::terminate instead of exit code 1.
    std::fprintf(stderr, "make_qeb_cartridge: %s\n", e.what());
    return 1;
  }
  return 0;
}
