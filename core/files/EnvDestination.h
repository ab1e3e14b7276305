#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orrindel {

// A file's identity on its volume.
struct FileID {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;

    friend bool operator==(const FileID&, const FileID&) = default;
};

// Where a .env file is to be written, as it was when the user picked it: compared again before
// the write, so nothing changes that the preview did not show.
struct EnvDestination {
    std::filesystem::path folder; // links in its path resolved
    std::string name;
    FileID folderID;
    std::optional<FileID> existing; // the regular file at the name, if any

    std::filesystem::path fileURL() const { return folder / name; }

    friend bool operator==(const EnvDestination&, const EnvDestination&) = default;
};

} // namespace orrindel
