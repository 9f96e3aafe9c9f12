// tovra_server: the service emulation, the battle lobby and the relay on one
// port.
#include "apps/server/lib/server.h"

int main(int argc, char** argv) { return tovra::server::server_main(argc, argv); }
