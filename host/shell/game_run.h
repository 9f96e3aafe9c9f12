// What every game program does around the translated game: name the build
// it was compiled for, run the build's entries, and say in words why a run
// ended badly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

class DojaRuntime;
class JavaException;
struct AppDescriptor;

// The build a program runs, as it was compiled (not as its files look).
struct CompiledBuild {
  bool known = false;
  bool en = false;
  bool second_game = false;
};
// From a descriptor's name ("qeb::jp", "vyr::en"); unknown without one.
CompiledBuild compiled_build_of(const AppDescriptor* app);
// Hands the build to runtime initialisation, which then decides the overlay
// name, the texts and the translation by it.
void set_compiled_build(const CompiledBuild& build);
const CompiledBuild& compiled_build();

// The .sav as runtime initialisation found it (absent: `existed` false).
void remember_sav_at_start(const std::string& path, bool existed, std::vector<uint8_t> bytes);

// Static initialiser, application constructor and start, in one handler.
// An exception that escapes is said on standard error in one line (and, with
// `log`, in the log); the ScratchPad is then not flushed over the .sav, whose
// data may be what the game failed on. A JavaException before the game ever
// wrote its save record means the game could not load its data: the .sav is
// put back as it was found. Returns 0, 2 (JavaException) or 3.
int run_game_entries(DojaRuntime& rt, const AppDescriptor* app, bool log);

// The line for an uncaught JavaException: the Java class, the translated
// method it came from, the failed check, and a cut-off ScratchPad file when
// the game read past its end.
std::string uncaught_java_exception_line(const DojaRuntime& rt, const JavaException& e);

}  // namespace tovra
