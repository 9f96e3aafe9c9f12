// The native dispatcher's lookup: a call by class, method and descriptor
// resolved to the method that serves it.
#include "runtime/dispatch.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <link.h>
#endif

namespace tovra {

// Prefix and whole-string tests against literals, unrolled at compile time:
// each byte is compared only after the ones before it matched, so a shorter
// string is never read past its end.
template <size_t N, size_t... I>
static inline bool literal_prefix(const char* s, const char (&lit)[N], std::index_sequence<I...>) {
  return ((s[I] == lit[I]) && ...);
}
template <size_t N>
static inline bool starts_with(const char* s, const char (&lit)[N]) {
  return literal_prefix(s, lit, std::make_index_sequence<N - 1>{});
}
template <size_t N>
static inline bool same(const char* s, const char (&lit)[N]) {
  return literal_prefix(s, lit, std::make_index_sequence<N>{});  // the NUL too
}

// Classes are told apart by family first so that a call costs a few short
// comparisons; each family then compares whole class names.
static void dispatch_by_name(DojaRuntime& rt, uint64_t* result, const char* cls, const char* method, const char* desc,
                      uint64_t* args, int argc) {
  if (starts_with(cls, "com/nttdocomo/")) {
    const char* rest = cls + 14;
    if (starts_with(rest, "ui/")) {
      const char* ui = rest + 3;
      if (same(ui, "AudioPresenter") || same(ui, "MediaSound") ||
          (same(ui, "MediaManager") && same(method, "getSound"))) {
        dispatch::sound_classes(rt, result, cls, method, desc, args, argc);
      } else {
        dispatch::ui_classes(rt, result, cls, method, desc, args, argc);
      }
    } else if (same(rest, "net/URLEncoder")) {
      dispatch::java_classes(rt, result, cls, method, desc, args, argc);
    } else {
      dispatch::io_classes(rt, result, cls, method, desc, args, argc);
    }
  } else if (starts_with(cls, "java/")) {
    if (starts_with(cls + 5, "io/") && !same(cls + 8, "PrintStream"))
      dispatch::io_classes(rt, result, cls, method, desc, args, argc);
    else
      dispatch::java_classes(rt, result, cls, method, desc, args, argc);
  } else if (starts_with(cls, "javax/microedition/io/")) {
    dispatch::io_classes(rt, result, cls, method, desc, args, argc);
  } else if (same(cls, "app/HvCanvas")) {
    dispatch::ui_classes(rt, result, cls, method, desc, args, argc);  // the games' Canvas subclass
  }
}

namespace {

// The program's own read-only segments: text named by a pointer into them
// (the string literals of translated code) can never change, so the row it
// resolved to can be remembered by the pointers alone.
struct ReadOnlySpans {
  std::vector<std::pair<uintptr_t, uintptr_t>> spans;
  bool holds(const char* p) const {
    const auto a = reinterpret_cast<uintptr_t>(p);
    for (const auto& [lo, hi] : spans)
      if (a >= lo && a < hi) return true;
    return false;
  }
};

const ReadOnlySpans& read_only_spans() {
  static const ReadOnlySpans spans = [] {
    ReadOnlySpans r;
#if defined(__linux__)
    // The first object listed is the program itself, which is never unloaded.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          auto* out = static_cast<ReadOnlySpans*>(data);
          for (int i = 0; i < info->dlpi_phnum; ++i) {
            const auto& ph = info->dlpi_phdr[i];
            if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) != 0) continue;
            const uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
            out->spans.emplace_back(lo, lo + ph.p_memsz);
          }
          return 1;
        },
        &r);
#endif
    return r;
  }();
  return spans;
}

}  // namespace

namespace dispatch {

Row hot_row(const char* cls, const char* method, const char* desc) {
  if (same(cls, "com/nttdocomo/ui/Graphics")) return graphics_row(method, desc);
  if (starts_with(cls, "java/")) return java_row(cls, method, desc);
  return nullptr;
}

thread_local constinit ResolvedCall resolved_calls[kResolvedSlots];

uint64_t* invoke_unresolved(DojaRuntime& rt, uint64_t* out, const char* cls, const char* method, const char* desc,
                            uint64_t* args, int argc) {
  ResolvedCall& slot = resolved_calls[resolved_slot(cls, method, desc)];
  const ReadOnlySpans& ro = read_only_spans();
  if (!(slot.cls == cls && slot.method == method && slot.desc == desc) && ro.holds(cls) && ro.holds(method) &&
      ro.holds(desc)) {
    slot = ResolvedCall{cls, method, desc, hot_row(cls, method, desc)};
    if (slot.row) {
      *out = slot.row(rt, args, argc);
      return out;
    }
  }
  // The families write into a local slot so that a call that throws leaves
  // the caller's slot as it was.
  uint64_t result = 0;
  dispatch_by_name(rt, &result, cls, method, desc, args, argc);
  *out = result;
  return out;
}

}  // namespace dispatch

}  // namespace tovra
