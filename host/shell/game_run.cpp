/*
 * Runs a translated game's three entry points and turns whatever escapes them into one line of
 * text and an exit code. Before the run, the program hands in the compiled build and a copy of the
 * .sav through two setters, which fill this code's process-wide state. When a Java failure ends
 * the run, that copy decides whether the .sav is put back and whether the message mentions a short
 * save. The Java class is worked out from the failed check recorded in the exception, the method
 * from the stack frames captured at the throw.
 */
#include "host/shell/game_run.h"

#include <SDL.h>
#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>

#include "host/shell/throw_site.h"
#include "platform/platform.h"
#include "runtime/app_descriptor.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/scratchpad.h"
#include "runtime/java_exception.h"

namespace tovra {

namespace {

CompiledBuild g_build;

// An in-memory copy of the .sav from before the game ran. Until remember_sav_at_start sets
// `known`, put_back_sav and short_sav_note do nothing.
struct SavAtStart {
  std::string path;
  bool known = false, existed = false;
  std::vector<uint8_t> bytes;
} g_sav;

void put_back_sav() {
  // Once a save record has been written, the file holds the game's own progress and must not be
  // rolled back.
  if (!g_sav.known || save_record_write_count() != 0) return;
  std::vector<uint8_t> now;
  const bool exists = platform::read_file(g_sav.path, now);
  // Nothing is touched when the file is already as it was: present with the same bytes, or absent
  // then and absent now.
  if (g_sav.existed ? exists && now == g_sav.bytes : !exists) return;
  // A file that existed gets its old bytes back; one that did not exist is removed.
  if (g_sav.existed) platform::write_file_atomic(g_sav.path, g_sav.bytes);
  else std::remove(g_sav.path.c_str());
}

// A .sav shorter than the data area, laid over it at the start, is what the
// game ran on when its heap ran out: another game's save cut short before
// anything in it shows whose it is grows the heap without end.
std::string short_sav_note(const DojaRuntime& rt) {
  // The comparison guards the unsigned subtraction: an offset at or past the end gives an area of
  // 0 instead of a huge number, and with 0 no note is made.
  const uint64_t area = rt.scratchpad.size() > rt.data_offset ? rt.scratchpad.size() - rt.data_offset : 0;
  if (!g_sav.known || !g_sav.existed || g_sav.bytes.empty() || g_sav.bytes.size() >= area) return "";
  return "; the game ran on the short save file " + g_sav.path + " laid over its data (" +
         std::to_string(g_sav.bytes.size()) + " of the " + std::to_string(area) +
         " bytes of the ScratchPad's data area): another game's save cut short, or a damaged one";
}

// Searching backwards from position 0 can only match at the very start, so the rest of a long
// symbol name is not scanned.
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string demangled(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // A symbol that is not a mangled C++ name comes back unchanged. The demangler allocates its
  // result with malloc, hence the free below.
  if (status != 0 || !d) return name;
  std::string out = d;
  std::free(d);
  return out;
}

// "qeb::jp::HvCanvas::init(tovra::DojaRuntime&, int)" -> "qeb::jp::HvCanvas::init"
std::string without_parameters(std::string name) {
  const size_t open = name.find('(');
  if (open != std::string::npos) name.erase(open);
  return name;
}

struct JavaClass {
  const char* name;
  std::string detail;
};

// The order of the tests counts: a "get" with index 0 is a null reference and must be caught
// before the general "get", which reports a bad reference. The failed checks named in `where` come
// before `ref` is looked at.
JavaClass class_of(const DojaRuntime& rt, const JavaException& e) {
  const std::string where = e.where ? e.where : "";
  const std::string index = std::to_string(e.index), length = std::to_string(e.length);
  if (where == "iaload" || where == "baload" || where == "bastore")
    return {"java.lang.ArrayIndexOutOfBoundsException", where + " index " + index + ", length " + length};
  if (where == "div") return {"java.lang.ArithmeticException", "/ by zero"};
  if (where == "get" && e.index == 0) return {"java.lang.NullPointerException", "null reference"};
  if (where == "get")
    return {"java.lang.IllegalArgumentException", "reference " + index + " outside the heap of " + length + " objects"};
  if (where == "field_i32" || where == "field_i64")
    return {"java.lang.IncompatibleClassChangeError", where + " field " + index + " of an object with " + length + " fields"};
  if (e.ref > 1) {
    std::string detail = "object " + std::to_string(e.ref);
    // The class and text are read only if the reference lies inside the heap; otherwise the
    // message keeps just the number.
    if (static_cast<size_t>(e.ref) < rt.heap.size()) {
      const HeapObject& o = rt.heap[static_cast<size_t>(e.ref)];
      detail += " of class " + std::to_string(o.class_id);
      if (!o.text.empty()) detail += ": " + o.text;
    }
    return {"a thrown Java object", detail};
  }
  return {"java.lang.RuntimeException", "a failed runtime check"};
}

}  // namespace

// "vyr::en" splits into "vyr" and "en" and sets all three flags. A null descriptor, a name without
// "::" or an unlisted half returns the default, with `known` false.
CompiledBuild compiled_build_of(const AppDescriptor* app) {
  CompiledBuild b;
  if (!app || !app->name) return b;
  const std::string name = app->name;
  const size_t sep = name.find("::");
  if (sep == std::string::npos) return b;
  const std::string game = name.substr(0, sep), build = name.substr(sep + 2);
  if ((game != "qeb" && game != "vyr") || (build != "jp" && build != "en")) return b;
  b.known = true;
  b.en = build == "en";
  b.second_game = game == "vyr";
  return b;
}

void remember_sav_at_start(const std::string& path, bool existed, std::vector<uint8_t> bytes) {
  g_sav.path = path;
  g_sav.known = true;
  g_sav.existed = existed;
  g_sav.bytes = std::move(bytes);
}

void set_compiled_build(const CompiledBuild& build) { g_build = build; }
const CompiledBuild& compiled_build() { return g_build; }

std::string translated_method_of(const ThrowSite& site) {
  // Frame 0 is passed over, then frames without a symbol and frames outside the three namespaces,
  // so runtime helpers on the stack do not hide the game method that called them.
  for (int i = 1; i < site.depth; ++i) {
    Dl_info info{};
    if (!dladdr(site.frames[i], &info) || !info.dli_sname) continue;
    const std::string name = without_parameters(demangled(info.dli_sname));
    if (starts_with(name, "qeb::") || starts_with(name, "vyr::") || starts_with(name, "tovra::games::")) return name;
  }
  return "";
}

std::string uncaught_java_exception_line(const DojaRuntime& rt, const JavaException& e) {
  const JavaClass c = class_of(rt, e);
  const std::string method = translated_method_of(last_java_throw_site());
  std::string line = "[Uncaught JavaException] ";
  line += c.name;
  line += " in " + (method.empty() ? std::string("a method that cannot be named") : method);
  line += " (" + c.detail + ", ref=" + std::to_string(e.ref) + ")";
  // The first short read is added whichever check failed, since bad data may cause an exception
  // well after it was read.
  const ShortScratchpadRead& r = first_short_scratchpad_read();
  if (r.seen) {
    line += "; the game read " + std::to_string(r.length) + " bytes at " + std::to_string(r.pos) +
            ", past the end of the " + std::to_string(r.area) + "-byte ScratchPad: " + rt.sp_path + " is cut short";
    if (g_sav.existed) line += " or " + g_sav.path + " is damaged";
  }
  return line;
}

int run_game_entries(DojaRuntime& rt, const AppDescriptor* d, bool log) {
  int code = 0;
  // Handlers are tried from top to bottom. std::bad_alloc derives from std::exception, so it must
  // stand above that handler or running out of memory would end as code 3 without the .sav being
  // put back.
  try {
    // Thrown inside the try, so a program without a game build is reported by the std::exception
    // handler and returns 3.
    if (!d || !d->clinit || !d->app_init || !d->start) throw std::logic_error("this program has no game build");
    // The static initialiser runs before the constructor, whose returned reference is what start
    // needs.
    d->clinit(rt);
    const int32_t app = d->app_init(rt);
    d->start(rt, app);
  } catch (const JavaOutOfMemoryError& e) {
    // The shift turns bytes into megabytes: 268435456 >> 20 is 256.
    const std::string what =
        std::string(e.what()) + ": heap budget " + std::to_string(e.budget >> 20) + " MB" + short_sav_note(rt);
    if (log) SDL_Log("TOVRA Uncaught JavaException %s", what.c_str());
    std::cerr << "[Uncaught JavaException] " << what << std::endl;
    put_back_sav();
    code = 2;
  } catch (const std::bad_alloc&) {
    // The budget allowed it but the machine did not: for the game the same
    // Error as an allocation past the budget.
    const std::string what = "java.lang.OutOfMemoryError: the machine refused memory within the heap budget " +
                             std::to_string(rt.heap_budget >> 20) + " MB" + short_sav_note(rt);
    if (log) SDL_Log("TOVRA Uncaught JavaException %s", what.c_str());
    std::cerr << "[Uncaught JavaException] " << what << std::endl;
    put_back_sav();
    code = 2;
  } catch (const JavaException& e) {
    if (log) SDL_Log("TOVRA Uncaught JavaException ref=%d", e.ref);
    std::cerr << uncaught_java_exception_line(rt, e) << std::endl;
    put_back_sav();
    code = 2;
  } catch (const std::exception& e) {
    if (log) SDL_Log("TOVRA Fatal Error: %s", e.what());
    std::cerr << "[Fatal Error] " << e.what() << std::endl;
    // Code 3 is not a Java failure, so here and in the last handler the .sav is left as it is.
    code = 3;
  } catch (...) {
    if (log) SDL_Log("TOVRA Fatal Error: unknown exception");
    std::cerr << "[Fatal Error] unknown exception" << std::endl;
    code = 3;
  }
  // What the game left unsaved after a failure is not written over the .sav:
  // the failure may have come from that file's own data.
  if (code != 0) rt.dirty = 0;
  return code;
}

}  // namespace tovra
