// The four entry points of one translated game build, in the order the
// program entry calls the first three: static initialiser, application
// constructor, start. The key-event handler is called by the input side.
// Each build exposes one static table of these.
#pragma once
#include <cstdint>

namespace tovra {

class DojaRuntime;

struct AppDescriptor {
  void (*clinit)(DojaRuntime&);                                                   // static initialiser
  int32_t (*app_init)(DojaRuntime&);                                              // application constructor
  void (*start)(DojaRuntime&, int32_t app);                                       // main loop; returns rarely
  void (*process_event)(DojaRuntime&, int32_t frame, int32_t type, int32_t key);  // key-event handler
  const char* name = nullptr;                                                     // "qeb::jp", "qeb::en", ...
};

}  // namespace tovra
