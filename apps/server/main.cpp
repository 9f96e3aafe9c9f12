#include "apps/server/lib/server.h"

int main(int argc, char** argv) { return tovra::server::server_main(argc, argv); }
