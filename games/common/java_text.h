// Text as translated code builds it: a java.lang.StringBuffer on the heap,
// appended piece by piece (a null String or object appends "null"), and
// PrintStream.println for the games' log lines.
#pragma once
#include <cstdint>
#include <string>

#include "games/common/jcall.h"

namespace tovra::games {

class JavaStringBuffer {
 public:
  explicit JavaStringBuffer(DojaRuntime& rt) : rt_(rt) {
    ref_ = new_object(rt, 0, 0, 0);
    jcall(rt, "java/lang/StringBuffer", "<init>", "()V", ref_);
  }
  // Appends a String (or any object's text); 0 appends "null".
  JavaStringBuffer& str(int32_t ref) {
    jcall(rt_, "java/lang/StringBuffer", "append", "(Ljava/lang/String;)Ljava/lang/StringBuffer;", ref_, ref);
    return *this;
  }
  JavaStringBuffer& obj(int32_t ref) {
    jcall(rt_, "java/lang/StringBuffer", "append", "(Ljava/lang/Object;)Ljava/lang/StringBuffer;", ref_, ref);
    return *this;
  }
  JavaStringBuffer& lit(const char* text) { return str(new_string_literal(rt_, text)); }
  JavaStringBuffer& num(int32_t v) {
    jcall(rt_, "java/lang/StringBuffer", "append", "(I)Ljava/lang/StringBuffer;", ref_, v);
    return *this;
  }
  JavaStringBuffer& chr(int32_t c) {
    jcall(rt_, "java/lang/StringBuffer", "append", "(C)Ljava/lang/StringBuffer;", ref_, c);
    return *this;
  }
  int32_t to_string() {
    return jcall_int(rt_, "java/lang/StringBuffer", "toString", "()Ljava/lang/String;", ref_);
  }

 private:
  DojaRuntime& rt_;
  int32_t ref_ = 0;
};

// System.out.println(text), of a String or of a new String of the text.
inline void java_println(DojaRuntime& rt, int32_t text) {
  jcall(rt, "java/io/PrintStream", "println", "(Ljava/lang/String;)V", int32_t{0}, text);
}
inline void java_println(DojaRuntime& rt, const std::string& text) { java_println(rt, new_string(rt, text)); }

inline void java_gc(DojaRuntime& rt) { jcall(rt, "java/lang/System", "gc", "()V"); }

}  // namespace tovra::games
