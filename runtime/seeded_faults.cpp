/*
 * Keeps two process-wide sets of names, armed faults and chosen test suites, behind one mutex.
 * Each setter parses a comma-separated list and replaces its whole set; the queries look a name
 * up. An empty set means no fault in the one case, but every suite in the other.
 */
#include "runtime/seeded_faults.h"

#include <mutex>
#include <set>

namespace tovra {

namespace {

std::mutex g_lock;
std::set<std::string> g_armed;
bool g_any = false;
std::set<std::string> g_suites;

std::set<std::string> split_names(const std::string& list) {
  std::set<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    // Empty pieces are dropped: "a,,b" gives a and b.
    if (end > start) names.insert(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

void arm_seeded_faults(const std::string& list) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_armed = split_names(list);
  g_any = !g_armed.empty();
}

void select_self_test_suites(const std::string& list) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_suites = split_names(list);
}

bool self_test_suite_selected(const char* name) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_suites.empty() || g_suites.count(name) != 0;
}

bool seeded_fault(const char* name) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_any && g_armed.count(name) != 0;
}

}  // namespace tovra
