/*
 * Starts a child through posix_spawn with its signal state, process group and environment set
 * explicitly. The settings go into an attributes object that is destroyed on every way out, the
 * arguments and environment become null-terminated pointer arrays, and the spawn's outcome comes
 * back as a pid or an error number.
 */
#include "core/platform/ProcessSpawn.h"

namespace orrindel {
namespace {

struct SpawnAttributes {
    posix_spawnattr_t value;
    SpawnAttributes() { posix_spawnattr_init(&value); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// The pointers lead into `strings`, which must outlive the result and stay unchanged while it is
// used.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

SpawnResult spawnProcess(const std::string& path, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const SpawnSettings& settings) {
    SpawnAttributes attributes;
    sigset_t emptyMask;
    sigemptyset(&emptyMask);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (settings.group == SpawnSettings::Group::newGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 gives the child a new group whose id is its own pid.
        posix_spawnattr_setpgroup(&attributes.value, 0);
    } else if (settings.group == SpawnSettings::Group::newSession) {
        flags |= POSIX_SPAWN_SETSID;
    }
    posix_spawnattr_setsigdefault(&attributes.value, &settings.defaultSignals);
    posix_spawnattr_setsigmask(&attributes.value, &emptyMask);
    // Attributes set above take effect only when their flag is set here.
    posix_spawnattr_setflags(&attributes.value, flags);

    std::vector<std::string> argv = arguments;
    std::vector<std::string> envp;
    for (const auto& [name, value] : environment)
        envp.push_back(name + "=" + value);
    auto argvPointers = pointers(argv);
    auto envpPointers = pointers(envp);
    SpawnResult result;
    result.error = posix_spawn(&result.pid, path.c_str(), settings.fileActions, &attributes.value,
                               argvPointers.data(), envpPointers.data());
    // The pid is unspecified after a failed spawn.
    if (result.error != 0)
        result.pid = -1;
    return result;
}

} // namespace orrindel
