// Refuses to start where the program `farlow` is installed or running. The
// server's own copy: the game programs' guard lives with the host shell,
// which the server does not link.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovra::server {

// The findings, in report order; empty when nothing was found. An empty
// own_path stands for this program's own executable.
std::vector<std::string> scan_for_blocked_program(const std::string& own_path = "");
std::string format_startup_block_message(const std::vector<std::string>& items);

using StartupBoxFn = std::function<void(const std::string& title, const std::string& text)>;
// Scans and, when anything is found, writes the message to standard error,
// calls the box (when given) and ends the process with exit code 1.
void run_startup_guard(const StartupBoxFn& box = {});

}  // namespace tovra::server
