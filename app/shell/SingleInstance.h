#pragma once

#include "app/shell/InstanceLock.h"
#include "core/platform/UniqueFd.h"
#include "core/tool/Environment.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace orrindel {

// What a second start of the application sends to the running one instead of a link.
inline constexpr std::string_view reopenRequest = "reopen";

// Where the applications of one namespace meet: the namespace's socket (the one the tool
// connects to) and its lock file, in the user's private run-time folder.
struct HandOffPlace {
    std::filesystem::path folder;
    std::string namespaceName;

    static HandOffPlace of(const Environment& environment);
    std::filesystem::path socket() const;
    std::filesystem::path lockFile() const;
};

// The start of an application: the first of its namespace claims it and listens; a later one
// hands "reopen" to the running one and ends.
struct SingleInstance {
    struct Claimed {
        InstanceLock lock;
        UniqueFd socket;
        std::filesystem::path socketPath;
    };
    struct HandedOver {};
    struct Failed {
        std::string message;
    };
    using Outcome = std::variant<Claimed, HandedOver, Failed>;

    // `executable` is this process's own; only a peer running it is told to reopen.
    static Outcome begin(const Environment& environment, const std::string& executable,
                         std::chrono::milliseconds timeLimit = std::chrono::seconds(15));
};

} // namespace orrindel
