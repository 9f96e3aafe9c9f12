// Process list and image paths, folder variables and the per-user uninstall
// registry, in the shape the startup guard expects. On Linux the process list
// comes from /proc and no uninstall registry exists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovra::platform {

struct ProcessEntry {
  int64_t pid = 0;
  std::string name;  // file name of the process's executable image
};

// Every process visible to us; false when the list cannot be read.
bool list_processes(std::vector<ProcessEntry>& out);
// Full path of a process's executable image; empty when it cannot be read.
std::string process_image_path(int64_t pid);
// Whether a process of this id is running (a finished one waiting to be
// reaped is not).
bool process_running(int64_t pid);
// This process's id and executable path (empty when unknown).
int64_t own_process_id();
std::string own_executable_path();
// A folder variable (LOCALAPPDATA, APPDATA, ProgramFiles, ...): empty unless set.
std::string folder_variable(const char* name);
// Whether the current user's uninstall registry holds the key; never on Linux.
bool uninstall_key_exists(const std::string& name);

}  // namespace tovra::platform
