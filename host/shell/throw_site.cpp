// Where the last JavaException was thrown: an uncaught one is reported with
// the translated method it came from, and by the time the program entry
// catches it the stack that knew has been unwound.
//
// The C++ runtime's __cxa_throw is wrapped: a JavaException's return
// addresses are kept, then the real function throws. The programs export
// their symbols, so the addresses can be named later.
#include <dlfcn.h>
#include <execinfo.h>

#include <typeinfo>

#include "host/shell/throw_site.h"
#include "runtime/java_exception.h"

namespace tovra {

namespace {

thread_local ThrowSite g_site;

using ThrowFn = void (*)(void*, std::type_info*, void (*)(void*));

ThrowFn real_throw() {
  static const ThrowFn fn = reinterpret_cast<ThrowFn>(dlsym(RTLD_NEXT, "__cxa_throw"));
  return fn;
}

}  // namespace

const ThrowSite& last_java_throw_site() { return g_site; }

}  // namespace tovra

extern "C" [[noreturn]] void __cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*)) {
  if (type && *type == typeid(tovra::JavaException))
    tovra::g_site.depth = backtrace(tovra::g_site.frames, tovra::ThrowSite::kMaxFrames);
  tovra::real_throw()(thrown, type, destroy);
  __builtin_unreachable();
}
