/*
 * Declares the errors that planning and applying an edit throw, each with its user message in
 * DescribedError and its facts as fields a caller can use. Those that also derive from Honest go
 * through writeAndVerify's last handler untouched, while another exception caught there is turned
 * into MayHaveChanged. An absent original in these types means the edit created the file.
 */
#pragma once

#include "core/files/DescribedError.h"
#include "core/files/FileHistoryEntry.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace orrindel::FileEdit {

using Path = std::filesystem::path;
using OptionalPath = std::optional<std::filesystem::path>;

// Adopted by the errors whose message already tells the user that the file may hold
// something other than what was planned; apply passes them on unchanged.
struct Honest {
    virtual ~Honest() = default;
};

struct NotRegularFile : DescribedError {
    explicit NotRegularFile(Path file);
    Path file;
};

struct SpecialPermissions : DescribedError {
    explicit SpecialPermissions(Path file);
    Path file;
};

struct InterruptedWrite : DescribedError {
    InterruptedWrite(Path file, Path sidecar);
    Path file;
    Path sidecar;
};

struct ChangedSincePreview : DescribedError {
    explicit ChangedSincePreview(Path file);
    Path file;
};

struct EmptyFileLeft : DescribedError {
    EmptyFileLeft(Path file, std::exception_ptr reason);
    Path file;
    // What stopped the edit, kept so a caller can look further than the message.
    std::exception_ptr reason;
};

struct DiscardFailed : DescribedError {
    DiscardFailed(std::exception_ptr primary, FileHistoryEntry entry);
    // The failure that ended the edit; the failed discard itself is not kept.
    std::exception_ptr primary;
    FileHistoryEntry entry;
};

struct ChangedAfterWriting : DescribedError, Honest {
    ChangedAfterWriting(Path file, FileHistoryEntry found);
    Path file;
    // Entry whose before copy is the content found after the write.
    FileHistoryEntry found;
};

struct ReplacedWhileWriting : DescribedError, Honest {
    ReplacedWhileWriting(Path file, FileHistoryEntry entry, OptionalPath original,
                         bool otherNamesHoldChange);
    Path file;
    FileHistoryEntry entry;
    OptionalPath original;
    bool otherNamesHoldChange;
};

// Thrown once the earlier content has been read back and matched, so it is not Honest.
struct WriteUndone : DescribedError {
    WriteUndone(Path file, FileHistoryEntry entry, OptionalPath original,
                std::exception_ptr underlying);
    Path file;
    FileHistoryEntry entry;
    OptionalPath original;
    std::exception_ptr underlying;
};

struct MayHaveChanged : DescribedError, Honest {
    MayHaveChanged(Path file, FileHistoryEntry entry, OptionalPath original, bool foundNotSaved,
                   std::exception_ptr underlying);
    Path file;
    FileHistoryEntry entry;
    OptionalPath original;
    // True when the bytes now in the file could not be read or saved to File History.
    bool foundNotSaved;
    std::exception_ptr underlying;
};

std::string historySentence(const FileHistoryEntry& entry, const OptionalPath& original);

} // namespace orrindel::FileEdit
