// The four entry points of one translated game build, in the order the host
// calls the first three: static initialiser, application constructor, start.
// The key-event handler is called by the runtime's event pump.
#pragma once
#include <cstdint>

namespace tovra {

class DojaRuntime;

struct AppDescriptor {
  void (*static_init)(DojaRuntime& rt);
  int32_t (*app_init)(DojaRuntime& rt);
  void (*start)(DojaRuntime& rt, int32_t app);
  void (*process_event)(DojaRuntime& rt, int32_t frame, int32_t type, int32_t code);
  const char* name;  // "qeb::jp", "qeb::en", ...
};

}  // namespace tovra
