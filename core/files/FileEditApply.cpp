/*
 * Carries out a planned edit by writing the user's file in place and then checking what it holds.
 * apply opens or creates the target, records the change in File History before any content is
 * written, and hands both to writeAndVerify as an Edit. If the write throws, recoverFailedWrite
 * judges from the bytes on disk whether nothing changed, the write stopped midway or the content
 * is something else, and restores the old content only in the middle case. One descriptor is held
 * for the whole edit, so reads and writes reach the same file even if its name is moved.
 */
#include "core/files/FileEdit.h"

#include "core/files/FileErrors.h"
#include "core/files/MarkedBlockErrors.h"
#include "core/files/ResolvedPath.h"
#include "core/platform/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orrindel::FileEdit {

namespace {

// An edit in progress: the target open for reading and writing, and its recorded entry.
struct Edit {
    const FileEditPlan& plan;
    const FileHistory& history;
    const IO& io;
    UniqueFd fd;
    FileHistoryEntry entry;

    const Path& file() const { return plan.file; }
    const Path& target() const { return plan.target; }
    // A file this plan creates is expected to be empty, so later comparisons need no separate case
    // for it.
    Bytes expected() const { return plan.current.value_or(Bytes{}); }
    OptionalPath original() const {
        if (!plan.current)
            return std::nullopt;
        return history.beforeURL(entry);
    }

    // True while the target's name, and the link the caller gave if there was one, still lead to
    // the open file. A failed stat counts as no.
    bool isSameFile() const {
        struct stat open {};
        struct stat named {};
        if (::fstat(fd.get(), &open) != 0 || ::lstat(target().c_str(), &named) != 0)
            return false;
        // lstat does not follow links, so a symbolic link put in the target's place counts as a
        // replacement even if it points to the same file.
        if (!S_ISREG(named.st_mode) || open.st_dev != named.st_dev || open.st_ino != named.st_ino)
            return false;
        return file() == target() || resolvingSymlinks(file()) == target();
    }

    bool otherNamesHoldChange() const {
        struct stat open {};
        if (::fstat(fd.get(), &open) != 0)
            return false;
        // With two hard links and the target replaced by another file, st_nlink is 1 and the
        // target no longer matches, so 1 is left and the result is true. With a single name
        // replaced, 0 is left.
        auto links = static_cast<long>(open.st_nlink);
        struct stat named {};
        if (::lstat(target().c_str(), &named) == 0 && named.st_dev == open.st_dev &&
            named.st_ino == open.st_ino)
            --links;
        return links > 0;
    }

    std::optional<Bytes> tryRead() const {
        try {
            return readAll(fd.get(), target());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    FileHistoryEntry recordFound(const Bytes& found, const std::string& action) const {
        return history.record(target().string(), action, found, std::nullopt, plan.markers,
                              std::nullopt, history.clock());
    }

    // Removes the entry of a change that certainly did not happen, then throws `error`.
    [[noreturn]] void discardAndThrow(std::exception_ptr error) const {
        try {
            history.discard(entry.id);
        } catch (...) {
            throw DiscardFailed(error, entry);
        }
        std::rethrow_exception(error);
    }

    // The user's file is left alone here. Both outcomes are Honest errors, so writeAndVerify
    // passes them on.
    [[noreturn]] void saveFoundContent(const Bytes& found, const std::string& action) const {
        FileHistoryEntry saved;
        try {
            saved = recordFound(found, action);
        } catch (...) {
            throw MayHaveChanged(file(), entry, original(), true, std::current_exception());
        }
        throw ChangedAfterWriting(file(), saved);
    }
};

void makeFolders(const Path& folder) {
    if (folder.empty())
        return;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return;
    makeFolders(folder.parent_path());
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        throw fileWriteError(folder);
}

void callAfterRecord(Edit& edit) {
    try {
        edit.io.afterRecord(edit.target());
    } catch (...) {
        auto error = std::current_exception();
        // Nothing has been written yet, so a throwing hook takes the entry back, after the
        // descriptor is closed.
        edit.fd.reset();
        edit.discardAndThrow(error);
    }
}

Edit createFile(const FileEditPlan& plan, const FileHistory& history, const IO& io) {
    makeFolders(plan.target.parent_path());
    io.beforeOpen(plan.target);
    // O_EXCL makes the open fail if anything now has this name, so a file that appeared after
    // planning is reported as changed and not overwritten.
    UniqueFd fd(::open(plan.target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       plan.createMode));
    if (!fd) {
        if (errno == EPERM || errno == EACCES || errno == EROFS)
            throw MarkedBlock::NotWritable(plan.file);
        if (errno == EEXIST)
            throw ChangedSincePreview(plan.file);
        throw fileWriteError(plan.target);
    }
    FileHistoryEntry entry;
    try {
        io.afterCreate(fd.get());
        // open's mode passes through the umask: 0644 under umask 077 gives 0600. fchmod sets the
        // planned mode exactly.
        if (::fchmod(fd.get(), plan.createMode) != 0)
            throw fileWriteError(plan.target);
        entry = history.record(plan.target.string(), plan.action, std::nullopt, plan.newBytes,
                               plan.markers, std::nullopt, history.clock());
    } catch (...) {
        throw EmptyFileLeft(plan.file, std::current_exception());
    }
    Edit edit{plan, history, io, std::move(fd), std::move(entry)};
    callAfterRecord(edit);
    return edit;
}

Edit openFile(const FileEditPlan& plan, const FileHistory& history, const IO& io) {
    io.beforeOpen(plan.target);
    UniqueFd fd(::open(plan.target.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        // The target was resolved while planning, so a symbolic link here is new; O_NOFOLLOW
        // refuses it with ELOOP.
        if (errno == ENOENT || errno == ELOOP)
            throw ChangedSincePreview(plan.file);
        if (errno == EPERM || errno == EACCES || errno == EROFS)
            throw MarkedBlock::NotWritable(plan.file);
        if (errno == EISDIR)
            throw NotRegularFile(plan.file);
        throw fileWriteError(plan.target);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        throw fileWriteError(plan.target);
    checkMode(status, plan.file);
    const FileIdentity identity{static_cast<std::uint64_t>(status.st_dev),
                                static_cast<std::uint64_t>(status.st_ino)};
    // Device and inode catch a file swapped for another with equal bytes; the read below catches
    // an edit made in place. apply comes here only when identity is set.
    if (identity != *plan.identity)
        throw ChangedSincePreview(plan.file);
    if (readAll(fd.get(), plan.target) != *plan.current)
        throw ChangedSincePreview(plan.file);
    // Recorded before the first byte changes, so the earlier content is already in File History if
    // the process dies during the write.
    FileHistoryEntry entry =
        history.record(plan.target.string(), plan.action, plan.current, plan.newBytes, plan.markers,
                       std::nullopt, history.clock());
    Edit edit{plan, history, io, std::move(fd), std::move(entry)};
    callAfterRecord(edit);
    return edit;
}

[[noreturn]] void recoverFailedWrite(std::exception_ptr writeError, const WriteProgress& progress,
                                     const Edit& edit) {
    const auto found = edit.tryRead();
    if (!found)
        throw MayHaveChanged(edit.file(), edit.entry, edit.original(), true, writeError);
    const Bytes expected = edit.expected();
    // The entry describes no change and is removed. A created file that was truncated with nothing
    // written also ends here, as both sides are empty.
    if (*found == expected) {
        std::exception_ptr error =
            edit.plan.current ? std::make_exception_ptr(MarkedBlock::NotWritable(edit.file()))
                              : std::make_exception_ptr(EmptyFileLeft(edit.file(), writeError));
        edit.discardAndThrow(error);
    }
    const Bytes& planned = edit.plan.newBytes;
    // Only our own partial write may be overwritten. If 4 of 10 bytes were reported written, the
    // file must hold exactly those first 4; anything else is saved and left alone. The size test
    // keeps the range inside the planned bytes.
    const bool isUnfinishedWrite =
        progress.truncated && progress.written <= planned.size() &&
        *found == Bytes(planned.begin(), planned.begin() + static_cast<long>(progress.written));
    if (!isUnfinishedWrite)
        edit.saveFoundContent(*found, "Found after writing");

    // Restoring overwrites these bytes, so they are saved first, and no restore is tried if that
    // fails.
    try {
        edit.recordFound(*found, "Found before restoring");
    } catch (...) {
        throw MayHaveChanged(edit.file(), edit.entry, edit.original(), true,
                             std::current_exception());
    }
    if (!edit.isSameFile())
        throw ReplacedWhileWriting(edit.file(), edit.entry, edit.original(), false);
    Bytes again;
    try {
        // Recording took time; a second read notices a save by another app in between, which the
        // restore would erase.
        again = readAll(edit.fd.get(), edit.target());
    } catch (...) {
        throw MayHaveChanged(edit.file(), edit.entry, edit.original(), true,
                             std::current_exception());
    }
    if (again != *found)
        edit.saveFoundContent(again, "Found after writing");
    try {
        edit.io.restore(edit.fd.get(), expected);
    } catch (...) {
        throw MarkedBlock::RestoreFailed(edit.file(), edit.original());
    }
    const auto restored = edit.tryRead();
    if (restored && *restored == expected)
        throw WriteUndone(edit.file(), edit.entry, edit.original(), writeError);
    throw MarkedBlock::RestoreFailed(edit.file(), edit.original());
}

Result writeAndVerify(const Edit& edit) {
    const auto before = edit.tryRead();
    // Last check before truncation, because recording and hooks ran after the file was opened.
    // Nothing is changed yet, so the entry can still be discarded.
    if (!before || *before != edit.expected() || !edit.isSameFile())
        edit.discardAndThrow(std::make_exception_ptr(ChangedSincePreview(edit.file())));

    WriteProgress progress;
    try {
        edit.io.write(edit.fd.get(), edit.plan.newBytes, progress);
    } catch (...) {
        recoverFailedWrite(std::current_exception(), progress, edit);
    }

    try {
        edit.io.afterWrite(edit.target());
        const Bytes found = readAll(edit.fd.get(), edit.target());
        // Identity comes before content: matching bytes do not confirm the change if the name now
        // leads to another file.
        if (!edit.isSameFile())
            throw ReplacedWhileWriting(edit.file(), edit.entry, edit.original(),
                                       edit.otherNamesHoldChange());
        if (found != edit.plan.newBytes)
            edit.saveFoundContent(found, "Found after writing");
        return Result{edit.entry};
    } catch (const Honest&) {
        throw;
    } catch (...) {
        throw MayHaveChanged(edit.file(), edit.entry, edit.original(), false,
                             std::current_exception());
    }
}

} // namespace

// Writing into the existing file keeps its inode, and with it the hard links. progress is updated
// after each successful call, which lets recoverFailedWrite tell how far the write got.
void writeInPlace(int fd, const Bytes& data, WriteProgress& progress) {
    while (::ftruncate(fd, 0) != 0) {
        if (errno != EINTR)
            throw fileWriteError(std::nullopt);
    }
    progress.truncated = true;
    std::size_t offset = 0;
    while (offset < data.size()) {
        // pwrite may take fewer bytes than asked. If it takes 4 of 10, the next call sends 6 at
        // offset 4.
        const ssize_t n =
            ::pwrite(fd, data.data() + offset, data.size() - offset, static_cast<off_t>(offset));
        if (n > 0) {
            offset += static_cast<std::size_t>(n);
            progress.written += static_cast<std::size_t>(n);
        } else if (n == 0) {
            throw FileWriteError(0, std::nullopt);
        } else if (errno != EINTR) {
            throw fileWriteError(std::nullopt);
        }
    }
    // A failure here comes after all bytes were counted; recoverFailedWrite then treats the
    // complete new content as an unfinished write and restores.
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            throw fileWriteError(std::nullopt);
    }
}

Result apply(const FileEditPlan& plan, const FileHistory& history) {
    return apply(plan, history, IO::live());
}

Result apply(const FileEditPlan& plan, const FileHistory& history, const IO& io) {
    // An unchanged plan touches neither disk nor history and gives a Result without an entry. A
    // missing file never counts as unchanged, so a plan with empty bytes still creates it.
    if (plan.isUnchanged())
        return Result{};
    const Edit edit = plan.identity ? openFile(plan, history, io) : createFile(plan, history, io);
    return writeAndVerify(edit);
}

} // namespace orrindel::FileEdit
