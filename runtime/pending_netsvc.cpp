// Placeholder until the real definition is merged.
#include "runtime/http_connection.h"

namespace tovra {

void set_http_transport(HttpTransport) {}

}  // namespace tovra
