// The return addresses at the last JavaException thrown on this thread.
#pragma once
#include <string>

namespace tovra {

struct ThrowSite {
  static constexpr int kMaxFrames = 32;
  void* frames[kMaxFrames] = {};
  int depth = 0;
};

const ThrowSite& last_java_throw_site();

// The translated method nearest to the throw ("qeb::jp::HvCanvas::init"),
// empty when none of the frames can be named.
std::string translated_method_of(const ThrowSite& site);

}  // namespace tovra
