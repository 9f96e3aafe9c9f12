// A player's UDP socket in the relay tests, talking TVRP to the server.
#pragma once
#include "support.h"
#include "tests/common/udp_peer.h"
