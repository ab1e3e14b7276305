/*
 * Looks at a file without changing it and turns a proposed edit into a FileEditPlan. inspect
 * resolves links, refuses files that cannot be edited in place and captures identity and content;
 * plan passes that content to the caller's callback and stores the result. apply later compares
 * the captured values with the file, so both are taken from one open descriptor.
 */
#include "core/files/FileEdit.h"

#include "core/files/FileEncodingError.h"
#include "core/files/FileErrors.h"
#include "core/files/MarkedBlockErrors.h"
#include "core/files/ResolvedPath.h"
#include "core/platform/UniqueFd.h"
#include "core/store/Unicode.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orrindel::FileEdit {

void checkMode(const struct stat& status, const Path& file) {
    if (!S_ISREG(status.st_mode))
        throw NotRegularFile(file);
    if (status.st_mode & (S_ISUID | S_ISGID | S_ISVTX))
        throw SpecialPermissions(file);
}

namespace {

Path sideFile(const Path& path) {
    return Path(path.string() + ".orrindel-writing");
}

struct Inspected {
    Path target;
    std::optional<FileIdentity> identity;
    std::optional<Bytes> current;
};

Inspected inspect(const Path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        struct stat followed {};
        // stat follows the link and fails with ENOENT when its destination is missing, which must
        // not be mistaken for a file to create.
        if (::stat(file.c_str(), &followed) != 0 && errno == ENOENT)
            throw MarkedBlock::DanglingSymlink(file);
    }
    Inspected result{resolvingSymlinks(file), std::nullopt, std::nullopt};
    const Path& target = result.target;
    // A link and its target can lie in different folders, so a leftover is looked for beside both
    // names.
    for (const Path& p : {target, file}) {
        struct stat side {};
        if (::lstat(sideFile(p).c_str(), &side) == 0)
            throw InterruptedWrite(file, sideFile(p));
    }
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return result;
        throw fileWriteError(target);
    }
    if (!S_ISREG(st.st_mode))
        throw NotRegularFile(file);
    // O_NONBLOCK keeps the open from hanging if a FIFO has taken the name since lstat; the mode
    // check on the descriptor then rejects it.
    UniqueFd fd(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        throw fileWriteError(target);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        throw fileWriteError(target);
    checkMode(status, file);
    // The descriptor is read-only, so opening it proved nothing about writing.
    if (::access(target.c_str(), W_OK) != 0)
        throw MarkedBlock::NotWritable(file);
    result.identity = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                   static_cast<std::uint64_t>(status.st_ino)};
    Bytes current = readAll(fd.get(), target);
    if (!unicode::isValidUtf8(
            std::string_view(reinterpret_cast<const char*>(current.data()), current.size())))
        throw FileEncodingError(target);
    result.current = std::move(current);
    return result;
}

} // namespace

FileEditPlan plan(const Path& file, const std::string& action,
                  const std::optional<FileHistoryEntry::Markers>& markers,
                  const EditClosure& edit) {
    Inspected inspected = inspect(file);
    // The callback must run before inspected.current is moved into the plan below.
    Bytes newBytes = edit(inspected.current);
    return FileEditPlan{file,
                        std::move(inspected.target),
                        inspected.identity,
                        std::move(inspected.current),
                        std::move(newBytes),
                        action,
                        markers};
}

FileEditPlan plan(const Path& file, const std::string& action,
                  const std::optional<FileHistoryEntry::Markers>& markers,
                  const std::string& content) {
    // A newline is always added: "abc" becomes 4 bytes, and text already ending in one gets a
    // second.
    return plan(file, action, markers,
                [&](const std::optional<Bytes>&) { return toBytes(content + "\n"); });
}

} // namespace orrindel::FileEdit
