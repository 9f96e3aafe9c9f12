// The collection program's command line and its entry: the options read and
// refused, the usage text, and the start around the run of host/shell.
#pragma once
#include <string>

#include "host/shell/collection.h"

namespace tovra {

// Reads the options (also passes --fps on to the settings).
CollectionOptions parse_collection_options(int argc, char** argv);
// The usage text of --help.
std::string collection_usage(const char* program);
// The whole program: the startup guard, the options (--help, a refused
// value), then run_collection; returns its exit code.
int collection_main(int argc, char** argv, const BuildDescriptors& builds);

}  // namespace tovra
