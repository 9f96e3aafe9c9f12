// tovra_collection: both games, every build, with a launcher.
#include "host/collection.h"

int main(int argc, char** argv) {
  // No game build is linked into this program yet: every row is "not compiled".
  tovra::BuildDescriptors builds;
  return tovra::collection_main(argc, argv, builds);
}
