#pragma once

#include "core/files/FileHistory.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orrindel::FileUndo {

// Side copies that older versions left next to the user's files (".orrindel-bak",
// ".orrindel-writing"), copied into File History entries of their own, each exactly once.
// The side copies themselves are never touched.
struct LegacyImport {
    struct Skipped {
        std::filesystem::path path;
        std::string reason;
        friend bool operator==(const Skipped&, const Skipped&) = default;
    };

    std::vector<std::filesystem::path> imported;
    std::vector<Skipped> skipped;

    static LegacyImport run(const std::vector<std::filesystem::path>& files,
                            const FileHistory& history);

    friend bool operator==(const LegacyImport&, const LegacyImport&) = default;
};

} // namespace orrindel::FileUndo
