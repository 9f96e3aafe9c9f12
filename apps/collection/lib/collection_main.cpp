// The collection program's entry: the startup guard before anything else,
// then its options, then the run.
#include <SDL.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "apps/collection/lib/options.h"
#include "host/shell/startup_guard.h"

namespace tovra {

int collection_main(int argc, char** argv, const BuildDescriptors& builds) {
  // Before SDL or any setting is touched.
  run_startup_guard(show_startup_block_box);
  SDL_Log("TOVRA SDL_main starting...");
  const CollectionOptions o = parse_collection_options(argc, argv);
  if (o.help) {
    const std::string usage = collection_usage(argc > 0 ? argv[0] : "");
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  if (!o.refused.empty()) {
    std::cerr << o.refused << "\n";
    return 1;
  }
  return run_collection(o, builds);
}

}  // namespace tovra
