/*
 * Replaces the global operator new and delete with malloc and free, and keeps the largest size
 * requested while armed. The two atomics are shared by the whole program, so probes must not
 * overlap: a second one would clear the maximum, and its end would disarm the first.
 */
#include "alloc_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<size_t> g_largest{0};

void* take(size_t n) {
  if (g_armed.load(std::memory_order_relaxed)) {
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // A failed exchange loads the current maximum into seen, so the loop ends once n is no longer
    // larger.
    while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
    }
  }
  // malloc(0) may return null, which would look like a failure.
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Every unaligned form, so that no block is made by one allocator and
// freed by the other (the sanitizers check that they match).
void* operator new(size_t n) { return take(n); }
void* operator new[](size_t n) { return take(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return take(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace limits_test {

AllocProbe::AllocProbe() {
  g_largest = 0;
  g_armed = true;
}
AllocProbe::~AllocProbe() { g_armed = false; }
size_t AllocProbe::largest() const { return g_largest.load(); }

}  // namespace limits_test
