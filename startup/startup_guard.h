// Refuses to start where the program `farlow` is installed or running.
// Shared by the game programs and the server, so it needs no window.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tovra {

// The findings, in report order; empty when nothing was found. An empty
// own_path means this program's own executable.
std::vector<std::string> scan_for_blocked_program(const std::string& own_path = "");
std::string format_startup_block_message(const std::vector<std::string>& items);
using StartupBoxFn = std::function<void(const std::string& title, const std::string& text)>;
// Scans and, when anything is found, reports on standard error and through
// the box and ends the process with exit code 1.
void run_startup_guard(const StartupBoxFn& box = {});

// Helpers of the scan.
std::string normalize_path(const std::string& path);
bool same_path(const std::string& a, const std::string& b);
std::vector<std::string> collect_existing_paths(const std::vector<std::string>& candidates,
                                                const std::string& own_path);

}  // namespace tovra
