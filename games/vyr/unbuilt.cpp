// Bodies of the translated methods whose behaviour is not written yet. Each
// one ends the program with a clear line (std::logic_error naming it, exit
// code 3) unless a test probe answers in its place. A method moves out of
// this file when it is built.
#include "games/common/unbuilt.h"
#include "games/vyr/methods.h"

namespace vyr::VYR_NS {}  // every method of the game is built
