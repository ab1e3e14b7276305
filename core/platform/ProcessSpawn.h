#pragma once

#include <map>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orrindel {

// How a child starts. It always begins with an empty signal mask, whatever this process blocks.
struct SpawnSettings {
    enum class Group { inherit, newGroup, newSession };

    // The signals put back to their default disposition in the child.
    sigset_t defaultSignals{};
    Group group = Group::inherit;
    // Redirections of the child's descriptors; none when null.
    const posix_spawn_file_actions_t* fileActions = nullptr;
};

struct SpawnResult {
    pid_t pid = -1;
    // The error number posix_spawn gave; 0 when the child started.
    int error = 0;
};

// Starts `path` (no search along PATH) with `arguments` as its whole argument vector, the first
// being its program name, and exactly `environment` as its environment.
SpawnResult spawnProcess(const std::string& path, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const SpawnSettings& settings);

} // namespace orrindel
