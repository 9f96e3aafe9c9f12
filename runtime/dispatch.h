// invoke_native: the one entry by which translated code calls the Java and
// DoJa class library. The rows are split by class family; each family's
// function returns false when it does not serve the class at all.
#pragma once
#include <cstdint>

namespace tovra {

class DojaRuntime;

uint64_t* invoke_native(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                        uint64_t* args, int argc);

namespace dispatch {
// Each writes the result to *out (already 0) and returns whether the class is
// one it serves. Class names arrive whole, in the JVM's internal form.
bool java_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                  uint64_t* args, int argc);  // java/..., com/nttdocomo/net/URLEncoder
bool io_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                uint64_t* args, int argc);  // java/io streams, Connector, JarInflater, HttpConnection
bool ui_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                uint64_t* args, int argc);  // com/nttdocomo/ui/... graphics and application rows
bool sound_classes(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                   uint64_t* args, int argc);  // AudioPresenter, MediaSound, MediaManager.getSound
}  // namespace dispatch

}  // namespace tovra
