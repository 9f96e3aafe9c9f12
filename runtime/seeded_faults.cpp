#include "runtime/seeded_faults.h"

#include <mutex>
#include <set>

namespace tovra {

namespace {

std::mutex g_lock;
std::set<std::string> g_armed;
bool g_any = false;

}  // namespace

void arm_seeded_faults(const std::string& list) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_armed.clear();
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) g_armed.insert(list.substr(start, end - start));
    start = end + 1;
  }
  g_any = !g_armed.empty();
}

bool seeded_fault(const char* name) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_any && g_armed.count(name) != 0;
}

}  // namespace tovra
