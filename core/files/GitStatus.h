#pragma once

#include <string_view>

namespace orrindel {

// What git says about a file the application is about to write.
enum class GitStatus {
    ignored,       // in a repository, not tracked, ignored
    notIgnored,    // in a repository, not tracked, would be committed
    tracked,       // git tracks the file
    notRepository, // the folder is not inside a repository
    unknown,       // git is missing, timed out, or gave an answer not listed here
};

inline std::string_view toString(GitStatus s) {
    switch (s) {
    case GitStatus::ignored:
        return "ignored";
    case GitStatus::notIgnored:
        return "notIgnored";
    case GitStatus::tracked:
        return "tracked";
    case GitStatus::notRepository:
        return "notRepository";
    case GitStatus::unknown:
        return "unknown";
    }
    return "unknown";
}

} // namespace orrindel
