#pragma once

#include "core/backup/RandomSource.h"
#include "core/store/Bytes.h"
#include "core/store/Date.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Backup files in a folder: a new file never replaces another, never stands half-written under
// its final name, and counts as written only once it has been read back byte for byte.
// Failures throw BackupFilesError.
namespace orrindel::BackupFiles {

using Path = std::filesystem::path;

inline constexpr std::string_view extension = ".orrindel-backup";
inline constexpr std::size_t defaultSizeLimit = 268'435'456;

// What a caller may bind for one operation.
struct Options {
    std::size_t sizeLimit = defaultSizeLimit;
    // Called after the temporary file is written and flushed, before it is moved into place; an
    // error abandons the write and is passed on.
    std::function<void()> afterWrite;
    // Replaces the read-back; a thrown error counts as nothing read back.
    std::function<std::optional<Bytes>(const Path&)> readBackOverride;
    // Makes no rename or link call and acts as if each had failed with this error number.
    std::optional<int> placeErrnoOverride;
    // The UUIDs of temporary names.
    RandomSource random = systemRandom();
};

struct FolderSummary {
    int count = 0;
    std::int64_t totalBytes = 0;
    std::optional<Path> newest;
    int notDownloaded = 0;

    friend bool operator==(const FolderSummary&, const FolderSummary&) = default;
};

// "Orrindel <yyyy-MM-dd HHmmss in the local time zone> <computer name>.orrindel-backup", with
// "/" and ":" of the name made "-".
std::string fileName(Date date, std::string_view computerName);

// Writes under the base name, or with " 2" to " 99" before the extension when it is taken. A
// missing folder is made, with the folders above it that are missing too.
Path writeNew(const Bytes& bytes, const Path& folder, std::string_view baseName,
              const Options& options = {});
// Writes exactly the one file at the location; its folder must exist.
void writeTo(const Bytes& bytes, const Path& location, const Options& options = {});
// A missing folder is an empty summary.
FolderSummary folderSummary(const Path& folder);

// The error numbers that mean a volume cannot rename exclusively or link.
bool isUnsupportedErrno(int error);

} // namespace orrindel::BackupFiles
