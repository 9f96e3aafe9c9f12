// Steps that several of the battle's own files take, kept out of methods.h
// because they are no translated methods.
#pragma once
#include <cstdint>

#include "games/qeb/build.h"

namespace tovra {
class DojaRuntime;
}

namespace qeb::QEB_NS::battle {

// Ends the navi's current attack or buster charge effect (Delv.ata_no) and
// resets the buster charge counter; nothing while there is none.
void end_navi_attack(tovra::DojaRuntime& rt);

}  // namespace qeb::QEB_NS::battle
