/*
 * Works out how to reverse a recorded change, and finds writes that were cut short. plan first
 * makes sure that the path still leads to the recorded file and that the saved copy matches its
 * hash, then builds the edit; each refusal is a thrown error. state and interruptedWrites instead
 * compare the file's present bytes with the recorded SHA-256 digests.
 */
#include "core/files/FileUndo.h"

#include "core/files/FileEdit.h"
#include "core/files/FileErrors.h"
#include "core/files/MarkedBlock.h"
#include "core/files/ResolvedPath.h"
#include "core/platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>

namespace orrindel::FileUndo {

namespace fs = std::filesystem;

// The base is initialised before the member, so the message is built while f still holds the path.
// The two constructors below rely on this too.
NothingToUndo::NothingToUndo(fs::path f)
    : DescribedError("There's nothing of Orrindel's left in " + f.filename().string() +
                     " to undo."),
      file(std::move(f)) {}

PathRedirected::PathRedirected(fs::path f)
    : DescribedError(f.filename().string() +
                     " now points to a different file than the one Orrindel changed, so Undo "
                     "won't write to it. Nothing was changed."),
      file(std::move(f)) {}

HistoryCopyUnusable::HistoryCopyUnusable(FileHistoryEntry e)
    : DescribedError("The saved copy for this change is missing or damaged, so Undo won't use "
                     "it. Nothing was changed."),
      entry(std::move(e)) {}

std::optional<Bytes> readRegularFile(const fs::path& file) {
    struct stat st {};
    // Checked before opening, so that a device or pipe found here isn't opened at all.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    // The path may have been replaced since lstat, so the type is checked again on the opened file
    // itself.
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    try {
        return readAll(fd.get(), file);
    } catch (const FileWriteError&) {
        return std::nullopt;
    }
}

State state(const FileHistoryEntry& entry) {
    struct stat st {};
    // Only ENOENT counts as missing; a file that can't be reached for another reason ends up as
    // changedSince.
    if (::lstat(entry.path.c_str(), &st) != 0 && errno == ENOENT)
        return State::missing;
    if (!entry.writtenSHA256)
        return State::changedSince;
    const auto bytes = readRegularFile(entry.path);
    if (!bytes)
        return State::changedSince;
    return FileHistory::sha256Hex(*bytes) == *entry.writtenSHA256 ? State::unchangedSince
                                                                  : State::changedSince;
}

namespace {

std::optional<Bytes> verifiedBeforeCopy(const FileHistoryEntry& entry, const FileHistory& history) {
    // No earlier content was recorded, which is no error: plan then tries to remove the marked
    // block.
    if (!entry.beforeSHA256)
        return std::nullopt;
    if (!isEntryId(entry.id))
        throw HistoryCopyUnusable(entry);
    const auto bytes = readRegularFile(history.beforeURL(entry));
    // A damaged copy throws instead of returning nothing, which plan would take for an entry
    // without earlier content.
    if (!bytes || FileHistory::sha256Hex(*bytes) != *entry.beforeSHA256)
        throw HistoryCopyUnusable(entry);
    return bytes;
}

} // namespace

FileEditPlan plan(const FileHistoryEntry& entry, const FileHistory& history) {
    const fs::path file = entry.path;
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        throw PathRedirected(file);
    // The check above sees a link only at the end of the path; this one also catches links in the
    // folders leading to it.
    if (resolvingSymlinks(file) != fs::path(entry.path))
        throw PathRedirected(file);
    const std::string action = entry.isFinding()
                                   ? "Restored the copy saved as \"" + entry.action + "\""
                                   : "Undid: " + entry.action;
    const std::optional<Bytes> before = verifiedBeforeCopy(entry, history);
    FileEditPlan result = FileEdit::plan(
        file, action, entry.markers, [&](const std::optional<Bytes>& current) -> Bytes {
            // The saved copy replaces the whole content, whatever the file holds now. Removing a
            // block instead starts from the current bytes.
            if (before)
                return *before;
            if (current && entry.markers) {
                if (auto removed = MarkedBlock::remove(*entry.markers, *current, file))
                    return *removed;
            }
            throw NothingToUndo(file);
        });
    // The target was resolved again while planning, so it is compared once more in case the path
    // changed after the first checks.
    if (result.target != fs::path(entry.path))
        throw PathRedirected(file);
    result.createMode = 0600;
    return result;
}

std::vector<FileHistoryEntry> interruptedWrites(const FileHistory& history) {
    std::vector<FileHistoryEntry> reported;
    std::set<std::string> seen;
    for (const auto& entry : history.entries()) {
        if (!entry.writtenSHA256)
            continue;
        // Entries come newest first, so just the latest write to each path is judged. Entries
        // without a written digest were skipped before this and don't hide an older one.
        if (!seen.insert(entry.path).second)
            continue;
        const auto current = readRegularFile(entry.path);
        if (!current)
            continue;
        const std::string digest = FileHistory::sha256Hex(*current);
        // The file holds the complete new or the complete old content, so no write stopped
        // halfway.
        if (digest == *entry.writtenSHA256 || (entry.beforeSHA256 && digest == *entry.beforeSHA256))
            continue;
        // Content that was meant to be empty has matched a digest above, so an empty file with a
        // recorded earlier state has lost its content.
        if (current->empty()) {
            if (entry.beforeSHA256)
                reported.push_back(entry);
            continue;
        }
        const bool validId = isEntryId(entry.id);
        if (validId) {
            if (const auto before = readRegularFile(history.beforeURL(entry))) {
                // With "a" before and "a\n\nb" written, a file holding "a\n" is the old text plus
                // a line break and isn't reported, though it also begins the written text. The
                // size test comes first to keep both ranges within current.
                const bool onlyLineBreaksAdded =
                    current->size() >= before->size() &&
                    std::equal(before->begin(), before->end(), current->begin()) &&
                    std::all_of(current->begin() + static_cast<long>(before->size()),
                                current->end(), [](std::uint8_t b) { return b == 13 || b == 10; });
                if (onlyLineBreaksAdded)
                    continue;
            }
        }
        if (!validId)
            continue;
        const auto written = readRegularFile(history.writtenURL(entry));
        if (!written || FileHistory::sha256Hex(*written) != *entry.writtenSHA256)
            continue;
        // With "abcdef" written, "abc" is reported and "abX" is not.
        if (current->size() < written->size() &&
            std::equal(current->begin(), current->end(), written->begin()))
            reported.push_back(entry);
    }
    return reported;
}

} // namespace orrindel::FileUndo
